// The three ways a script int becomes a message field, at the edges of 64-bit input.
#include "client/commands.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace tarvoln::client {
namespace {

// Runs 64-bit inputs through fit, clamp_to and cut, then checks that text_is compares exactly. One
// table drives most of it: a row holds an input and the result expected from each of six calls, so
// a new edge case is one more row. fit answers with an empty optional when the value is out of
// range, clamp_to moves it to the nearer bound, and cut keeps only the low bits.
constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
constexpr int64_t MAX = std::numeric_limits<int64_t>::max();

// Rows fill these fields by position, so a field added in the middle shifts every row. For 65537,
// byte and ranged are empty, clamped stops at 999, cut16 keeps 65537 - 65536 = 1, and both wide
// fields hold the value itself.
struct Edge {
  int64_t in;
  std::optional<uint8_t> byte;      // fit<uint8_t>
  std::optional<uint16_t> ranged;   // fit<uint16_t>(v, 5, 300)
  uint16_t clamped;                 // clamp_to<uint16_t>(v, 1, 999)
  uint16_t cut16;                   // cut<uint16_t>
  std::optional<uint64_t> unsigned64;  // fit<uint64_t>
  std::optional<uint32_t> u32;      // fit<uint32_t>
};

TEST(Narrowing, EdgesOfEveryForm) {
  const Edge cases[] = {
      {MIN, std::nullopt, std::nullopt, 1, 0, std::nullopt, std::nullopt},
      {-1, std::nullopt, std::nullopt, 1, 65535, std::nullopt, std::nullopt},
      {0, 0, std::nullopt, 1, 0, 0, 0},
      {5, 5, 5, 5, 5, 5, 5},
      {255, 255, 255, 255, 255, 255, 255},
      {256, std::nullopt, 256, 256, 256, 256, 256},
      {300, std::nullopt, 300, 300, 300, 300, 300},
      {301, std::nullopt, std::nullopt, 301, 301, 301, 301},
      {1000, std::nullopt, std::nullopt, 999, 1000, 1000, 1000},
      {65536, std::nullopt, std::nullopt, 999, 0, 65536, 65536},
      {65537, std::nullopt, std::nullopt, 999, 1, 65537, 65537},
      {4294967295, std::nullopt, std::nullopt, 999, 65535, 4294967295u, 4294967295u},
      {4294967296, std::nullopt, std::nullopt, 999, 0, 4294967296u, std::nullopt},
      // A huge value whose low bits are small must not pass as small.
      {(int64_t{1} << 32) + 3, std::nullopt, std::nullopt, 999, 3, (uint64_t{1} << 32) + 3, std::nullopt},
      {MAX, std::nullopt, std::nullopt, 999, 65535, static_cast<uint64_t>(MAX), std::nullopt},
  };
  for (const auto& c : cases) {
    // All rows share the checks below, so the trace is what tells which input failed.
    SCOPED_TRACE(c.in);
    EXPECT_EQ(fit<uint8_t>(c.in), c.byte);
    EXPECT_EQ(fit<uint16_t>(c.in, 5, 300), c.ranged);
    EXPECT_EQ(clamp_to<uint16_t>(c.in, 1, 999), c.clamped);
    EXPECT_EQ(cut<uint16_t>(c.in), c.cut16);
    EXPECT_EQ(fit<uint64_t>(c.in), c.unsigned64);
    EXPECT_EQ(fit<uint32_t>(c.in), c.u32);
  }
}

TEST(Narrowing, ClampIntoWholeNarrowRange) {
  EXPECT_EQ(clamp_to<uint8_t>(MIN), 0);
  EXPECT_EQ(clamp_to<uint8_t>(MAX), 255);
  EXPECT_EQ(clamp_to<int32_t>(MIN), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(clamp_to<int32_t>(MAX), std::numeric_limits<int32_t>::max());
  // Given bounds win over the type's own range: -7 becomes 5 rather than 0, and 250 stops at 100
  // although it fits a uint8_t.
  EXPECT_EQ(clamp_to<uint8_t>(-7, 5, 100), 5);
  EXPECT_EQ(clamp_to<uint8_t>(250, 5, 100), 100);
}

TEST(Narrowing, TextsCompareExactly) {
  EXPECT_TRUE(text_is(values::String("global"), "global"));
  EXPECT_FALSE(text_is(values::String("Global"), "global"));
  EXPECT_FALSE(text_is(values::String(" global"), "global"));
  EXPECT_FALSE(text_is(values::String(""), "global"));
}

}  // namespace
}  // namespace tarvoln::client
