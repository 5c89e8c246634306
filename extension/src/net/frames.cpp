#include "net/frames.hpp"

#include <algorithm>

namespace tarvoln::net {

namespace {

// Bytes of the header that its first two announce: extended length and mask key included.
size_t header_size(const uint8_t* head) {
  const uint8_t len7 = head[1] & 0x7F;
  size_t n = 2 + (len7 == 126 ? 2 : len7 == 127 ? 8 : 0);
  if (head[1] & 0x80) n += 4;
  return n;
}

}  // namespace

size_t FrameMeter::pass(std::span<const uint8_t> bytes, bool stop_after_answer) {
  if (fault_ != Fault::none) return 0;
  const uint8_t* const begin = bytes.data();
  const uint8_t* p = begin;
  const uint8_t* const end = p + bytes.size();
  // Where the header under way began, when that was in these bytes.
  const uint8_t* head_start = nullptr;
  static constexpr uint8_t blank_line[4] = {'\r', '\n', '\r', '\n'};
  while (p < end) {
    switch (phase_) {
      case Phase::answer:
        // A successful upgrade answer has no body: the frames start right after its head.
        answer_end_ = *p == blank_line[answer_end_] ? answer_end_ + 1 : (*p == '\r' ? 1 : 0);
        ++p;
        if (answer_end_ == 4) {
          phase_ = Phase::header;
          if (stop_after_answer) return static_cast<size_t>(p - begin);
        }
        break;
      case Phase::header:
        if (head_len_ == 0) head_start = p;
        head_[head_len_++] = *p++;
        if (head_len_ >= 2 && head_len_ == header_size(head_)) {
          header_done();
          if (fault_ != Fault::none) return head_start ? static_cast<size_t>(head_start - begin) : 0;
        }
        break;
      case Phase::payload: {
        const auto skip = static_cast<size_t>(std::min<uint64_t>(payload_left_, static_cast<uint64_t>(end - p)));
        p += skip;
        payload_left_ -= skip;
        if (payload_left_ == 0) phase_ = Phase::header;
        break;
      }
    }
  }
  return bytes.size();
}

void FrameMeter::header_done() {
  head_len_ = 0;
  const uint8_t opcode = head_[0] & 0x0F;
  const uint8_t len7 = head_[1] & 0x7F;
  uint64_t len = len7;
  if (len7 == 126) {
    len = (uint64_t{head_[2]} << 8) | head_[3];
  } else if (len7 == 127) {
    len = 0;
    for (int i = 2; i < 10; ++i) len = (len << 8) | head_[i];
    if (len >> 63) {
      fault_ = Fault::length_top_bit;
      return;
    }
  }
  if (opcode & 0x8) {
    if (len > 125) {
      fault_ = Fault::control_too_long;
      return;
    }
  } else {
    // A text or binary frame starts a message; a continuation adds to the one under way.
    if (opcode != 0) message_ = 0;
    if (len > limit_ - std::min(message_, limit_)) {
      message_ += len;  // below 2^63 each, so the sum cannot wrap
      fault_ = Fault::too_large;
      return;
    }
    message_ += len;
  }
  payload_left_ = len;
  phase_ = len > 0 ? Phase::payload : Phase::header;
}

}  // namespace tarvoln::net
