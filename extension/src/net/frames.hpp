#pragma once
// The frame lengths a server announces, checked as its bytes arrive.
//
// The WebSocket layer learns a frame's length from its header and would then read that many bytes
// whatever they come to; the checks here run on the raw stream below it, so a header that
// announces too much ends the link before any byte of its payload is asked for, while everything
// the server sent before that header is still there to be delivered.
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvoln::net {

class FrameMeter {
 public:
  enum class Fault : uint8_t {
    none,
    // The data frames of one message announce more than `limit` bytes in all.
    too_large,
    // A 64-bit length with its most significant bit set, which the protocol forbids.
    length_top_bit,
    // A control frame of more than 125 bytes.
    control_too_long,
  };

  explicit FrameMeter(uint64_t limit) : limit_(limit) {}

  // The next bytes of the stream from the server, its upgrade answer first. Returns how many of
  // them come before the header of a frame at fault: all of them while none is, none once one was
  // found before. With `stop_after_answer`, nothing past the blank line that ends the upgrade
  // answer is looked at either, and the count stops there.
  size_t pass(std::span<const uint8_t> bytes, bool stop_after_answer = false);
  // The same, for the verdict alone.
  Fault feed(std::span<const uint8_t> bytes) {
    pass(bytes);
    return fault_;
  }

  Fault fault() const { return fault_; }
  // With `too_large`: the message's length as announced up to the offending header, included.
  uint64_t announced() const { return message_; }
  // Whether the upgrade answer has ended: the bytes from now on are frames.
  bool past_answer() const { return phase_ != Phase::answer; }

 private:
  void header_done();

  enum class Phase : uint8_t { answer, header, payload };
  uint64_t limit_;
  Phase phase_ = Phase::answer;
  Fault fault_ = Fault::none;
  uint8_t answer_end_ = 0;  // how much of the blank line that ends the upgrade answer has come
  uint8_t head_[14] = {};
  uint8_t head_len_ = 0;
  uint64_t payload_left_ = 0;
  uint64_t message_ = 0;  // the data bytes announced for the message under way
};

}  // namespace tarvoln::net
