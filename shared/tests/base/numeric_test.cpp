/*
 * Exercises the numeric helpers at the edges of their ranges: casts and arithmetic stop at the
 * nearest limit of the target type, where plain C++ would wrap or be undefined. Rounding and
 * number text follow, with their tie rules pinned by exact halves. The tests share no state, so
 * their order does not matter.
 */
#include "base/numeric.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvoln::num;

TEST(SatCast, SaturatesAndTruncates) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(sat_cast<uint32_t>(nan), 0u);
  EXPECT_EQ(sat_cast<uint32_t>(-5.0), 0u);
  // 4294967296.0 is 2^32, one past the largest uint32_t, and a double holds it exactly.
  EXPECT_EQ(sat_cast<uint32_t>(4294967296.0), 4294967295u);
  EXPECT_EQ(sat_cast<uint32_t>(inf), 4294967295u);
  EXPECT_EQ(sat_cast<uint32_t>(2.99), 2u);
  EXPECT_EQ(sat_cast<int32_t>(-2.99), -2);
  EXPECT_EQ(sat_cast<int32_t>(-inf), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(sat_cast<uint64_t>(1e30), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(sat_cast<int64_t>(9.3e18), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(sat_cast<uint8_t>(255.9f), 255);
  EXPECT_EQ(sat_cast<uint16_t>(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(SatArith, ClampsAtTheEnds) {
  EXPECT_EQ(sat_add<uint32_t>(4294967295u, 1), 4294967295u);
  EXPECT_EQ(sat_add<int32_t>(-2147483647, -5), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(sat_sub<uint32_t>(3, 5), 0u);
  // 70000 × 70000 is 4,900,000,000; a plain 32-bit product would wrap to 605,032,704.
  EXPECT_EQ(sat_mul<uint32_t>(70000, 70000), 4294967295u);
  EXPECT_EQ(sat_mul<int64_t>(-4000000000000, 4000000000000), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(clamp_to<uint8_t>(-3), 0);
  EXPECT_EQ(clamp_to<uint16_t>(70000), 65535);
  EXPECT_EQ(clamp_to<int32_t>(uint64_t{1} << 40), std::numeric_limits<int32_t>::max());
}

TEST(Rounding, HalvesGoAwayFromZero) {
  EXPECT_EQ(round_half_away(2.5), 3.0);
  EXPECT_EQ(round_half_away(-2.5), -3.0);
  EXPECT_EQ(round_half_away(2.4999), 2.0);
  EXPECT_EQ(round_half_away(0.5f), 1.0f);
}

// Unlike round_half_away, fixed sends an exact tie to the even digit: 2.5 gives "2" here, and
// 0.375 gives "0.38" because 7 is odd. The float rows need float digits: 0.1f widened to double
// would print a longer tail.
TEST(NumberText, FixedAndShortestForms) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {fixed(0.125, 2), "0.12"},  // exact tie to even
      {fixed(0.375, 2), "0.38"},
      {fixed(99.4, 1), "99.4"},
      {fixed(2.5, 0), "2"},
      {fixed(1.6263, 4), "1.6263"},
      {shortest(1.5), "1.5"},
      {shortest(0.25), "0.25"},
      {shortest(3.0), "3"},
      {shortest(2.6000001f), "2.6000001"},
      {shortest(0.1f), "0.1"},
      {shortest(1e16), "10000000000000000"},
      {shortest(0.0947), "0.0947"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(NumberText, GroupsThousands) {
  EXPECT_EQ(group(0), "0");
  EXPECT_EQ(group(999), "999");
  EXPECT_EQ(group(1000), "1,000");
  EXPECT_EQ(group(2829999700), "2,829,999,700");
  EXPECT_EQ(group(18446744073709551615ull), "18,446,744,073,709,551,615");
}
