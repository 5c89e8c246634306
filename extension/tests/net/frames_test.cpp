/*
 * Feeds a FrameMeter the bytes a server would send, an HTTP upgrade answer followed by WebSocket
 * frames, and compares its verdict with the expected fault. The helpers build those bytes by hand,
 * so lengths can be written in forms a normal server would not choose and headers can announce
 * payloads that never follow. feed gives the fault so far, while pass tells how many leading bytes
 * of a chunk may go on. A meter keeps its place between calls, so each stream needs a new one.
 */
#include "net/frames.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvoln::net {
namespace {

using Fault = FrameMeter::Fault;
using Bytes = std::vector<uint8_t>;

const std::string ANSWER = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n";

// A server frame's header, in the length form asked for (7, 16 or 64 bits), masked or not.
Bytes head(uint8_t first, uint64_t len, int form, bool masked = false) {
  Bytes b{first};
  const uint8_t mask = masked ? 0x80 : 0;
  if (form == 7) {
    // The length shares its byte with the mask bit, so this form fits only lengths below 126; 126
    // and 127 in this place announce the longer forms.
    b.push_back(static_cast<uint8_t>(mask | len));
  } else if (form == 16) {
    b.push_back(mask | 126);
    b.push_back(static_cast<uint8_t>(len >> 8));
    b.push_back(static_cast<uint8_t>(len));
  } else {
    // Eight length bytes follow, highest first: 65537 gives 127, then 0 0 0 0 0 1 0 1.
    b.push_back(mask | 127);
    for (int i = 7; i >= 0; --i) b.push_back(static_cast<uint8_t>(len >> (8 * i)));
  }
  if (masked) b.insert(b.end(), {1, 2, 3, 4});
  return b;
}

Bytes frame(uint8_t first, size_t len, int form = 0, bool masked = false) {
  // Form 0 picks the shortest that fits: 125 takes 7 bits, 126 and 65535 take 16, 65536 takes 64.
  // A form given by the caller is kept, so a small length can be written long.
  if (form == 0) form = len < 126 ? 7 : len <= 0xFFFF ? 16 : 64;
  Bytes b = head(first, len, form, masked);
  b.resize(b.size() + len, 0x55);
  return b;
}

Bytes stream(std::initializer_list<Bytes> frames) {
  Bytes b(ANSWER.begin(), ANSWER.end());
  for (const auto& f : frames) b.insert(b.end(), f.begin(), f.end());
  return b;
}

struct Case {
  const char* name;
  Bytes bytes;
  Fault fault;
  uint64_t announced;  // with too_large
};

TEST(FrameMeter, ChecksEveryHeaderWhateverTheChunks) {
  const uint8_t bin = 0x82, bin_more = 0x02, cont = 0x00, cont_end = 0x80, text = 0x81, ping = 0x89, close = 0x88;
  // The cap of 65536 is on the payload of one message. Fragments of 3 * 30000 make 90000 and fail;
  // 30000 + 35536 is exactly the cap and passes, the ping of 125 between them not being counted.
  // Three whole messages of 60000 pass because the sum starts afresh with each.
  const Case cases[] = {
      {"AtTheCap", stream({frame(bin, 65536)}), Fault::none, 0},
      {"OneOver", stream({frame(bin, 65537)}), Fault::too_large, 65537},
      {"TextCountsToo", stream({frame(text, 70000)}), Fault::too_large, 70000},
      {"MessagesAreCountedApart", stream({frame(bin, 60000), frame(bin, 60000), frame(text, 60000)}), Fault::none, 0},
      {"FragmentsAddUp", stream({frame(bin_more, 30000), frame(cont, 30000), frame(cont_end, 30000)}),
       Fault::too_large, 90000},
      {"FragmentsToTheCap", stream({frame(bin_more, 30000), frame(ping, 125), frame(cont_end, 35536)}), Fault::none, 0},
      {"LongFormOfASmallLength", stream({frame(bin, 5, 64), frame(bin, 5, 16)}), Fault::none, 0},
      // The server must not mask, but the key is skipped all the same, so the next header is found.
      {"MaskedFrames", stream({frame(bin, 300, 16, true), frame(bin, 65537)}), Fault::too_large, 65537},
      {"EmptyFrames", stream({frame(bin_more, 0), frame(cont, 0), frame(cont_end, 0), frame(close, 0)}), Fault::none,
       0},
      {"TopBit", stream({head(bin, uint64_t{1} << 63, 64)}), Fault::length_top_bit, 0},
      {"AllOnes", stream({head(cont, ~uint64_t{0}, 64)}), Fault::length_top_bit, 0},
      {"TopBitOnAControlFrame", stream({head(ping, uint64_t{1} << 63, 64)}), Fault::length_top_bit, 0},
      {"LongControlFrame", stream({frame(ping, 126)}), Fault::control_too_long, 0},
      // The blank line ends the answer even right after a lone line feed or a carriage return.
      {"OddAnswer", [] {
         const std::string a = "HTTP/1.1 101 OK\r\nX: \n\r\r\n\r\n";
         Bytes b(a.begin(), a.end());
         Bytes f = frame(bin, 65537);
         b.insert(b.end(), f.begin(), f.end());
         return b;
       }(),
       Fault::too_large, 65537},
  };
  for (const auto& k : cases) {
    // One byte at a time cuts each header at every possible place, and the last size feeds the
    // stream whole. The verdict must not depend on the cut.
    for (size_t chunk : {size_t{1}, size_t{3}, size_t{4096}, k.bytes.size()}) {
      SCOPED_TRACE(std::string(k.name) + " in chunks of " + std::to_string(chunk));
      FrameMeter meter(65536);
      for (size_t at = 0; at < k.bytes.size(); at += chunk) {
        const size_t n = std::min(chunk, k.bytes.size() - at);
        meter.feed(std::span<const uint8_t>(k.bytes.data() + at, n));
      }
      EXPECT_EQ(meter.fault(), k.fault);
      if (k.fault == Fault::too_large) {
        EXPECT_EQ(meter.announced(), k.announced);
      }
    }
  }
}

TEST(FrameMeter, LooksAtNothingAfterAFault) {
  FrameMeter meter(65536);
  // Bit 62 is set and bit 63 is not, so the length is well formed and merely too large. With bit
  // 63 it would be the other fault.
  Bytes b = stream({head(0x82, uint64_t{1} << 62, 64)});
  EXPECT_EQ(meter.feed(b), Fault::too_large);
  EXPECT_EQ(meter.announced(), uint64_t{1} << 62);
  // What follows cannot change the verdict, even bytes that would read as another header.
  const Bytes after = head(0x82, uint64_t{1} << 63, 64);
  EXPECT_EQ(meter.feed(after), Fault::too_large);
  EXPECT_EQ(meter.announced(), uint64_t{1} << 62);
}

// What may go up of each chunk: everything before the offending header, wherever it begins.
TEST(FrameMeter, PassesWhatComesBeforeTheOffendingHeader) {
  const Bytes good = frame(0x82, 300);
  // A header alone, without payload: the fault must come from the announced length, before any of
  // the payload arrives.
  const Bytes bad = head(0x82, 65537, 64);
  const Bytes ping = head(0x89, 126, 16);
  struct Chunked {
    const char* name;
    std::vector<Bytes> chunks;
    // Counted from the start of the chunk. With an answer of 56 bytes and a good frame of 4 + 300,
    // GoodThenBad passes 56 + 608 = 664.
    std::vector<size_t> passed;  // for each chunk
    Fault fault;
  };
  const auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const Bytes answer(ANSWER.begin(), ANSWER.end());
  const Chunked cases[] = {
      {"AllGood", {cat({answer, good}), good}, {answer.size() + good.size(), good.size()}, Fault::none},
      {"GoodThenBad", {cat({answer, good, good, bad, good})}, {answer.size() + 2 * good.size()}, Fault::too_large},
      {"BadAtTheStartOfAChunk", {answer, cat({bad, good})}, {answer.size(), 0}, Fault::too_large},
      // The header's first bytes went up with the chunk before; nothing of the second does.
      {"BadAcrossChunks", {cat({answer, good, Bytes(bad.begin(), bad.begin() + 3)}), Bytes(bad.begin() + 3, bad.end())},
       {answer.size() + good.size() + 3, 0}, Fault::too_large},
      {"LongPing", {cat({answer, good, ping})}, {answer.size() + good.size()}, Fault::control_too_long},
      {"NothingAfterAFault", {cat({answer, bad}), good}, {answer.size(), 0}, Fault::too_large},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    FrameMeter meter(65536);
    for (size_t i = 0; i < k.chunks.size(); ++i) EXPECT_EQ(meter.pass(k.chunks[i]), k.passed[i]) << "chunk " << i;
    EXPECT_EQ(meter.fault(), k.fault);
  }
}

TEST(FrameMeter, StopsAfterTheAnswerWhenAsked) {
  FrameMeter meter(65536);
  const Bytes all = stream({frame(0x82, 65537)});
  // The answer ends in CR LF CR LF and the cut leaves LF CR LF for the second chunk, so the meter
  // must carry its place in the blank line from one call to the next.
  const size_t split = ANSWER.size() - 3;  // the blank line comes across two chunks
  EXPECT_EQ(meter.pass(std::span<const uint8_t>(all.data(), split), true), split);
  EXPECT_FALSE(meter.past_answer());
  // Three bytes complete the answer and pass stops there. The frame behind it is over the cap but
  // still unexamined, so there is no fault yet, and the caller must offer those bytes again.
  EXPECT_EQ(meter.pass(std::span<const uint8_t>(all.data() + split, all.size() - split), true), 3u);
  EXPECT_TRUE(meter.past_answer());
  EXPECT_EQ(meter.fault(), Fault::none);
  // The frames after it are looked at when they are passed again.
  EXPECT_EQ(meter.pass(std::span<const uint8_t>(all.data() + ANSWER.size(), all.size() - ANSWER.size())), 0u);
  EXPECT_EQ(meter.fault(), Fault::too_large);
}

}  // namespace
}  // namespace tarvoln::net
