/*
 * Pins the class names, level growth, wire bytes and text forms of the world types to literal
 * expected values. The wire tests compare encoded bytes one way and decode bytes the other,
 * including input that must be refused, so a changed encoding fails here even when writer and
 * reader still agree with each other. The tests share no state.
 */
#include "world/world.hpp"

#include <gtest/gtest.h>

#include "world/grid.hpp"
#include "wire/wire.hpp"

using namespace tarvoln;
using Bytes = std::vector<uint8_t>;

// Only letter case is forgiven: a trailing or inner space, an extra letter, the empty string and a
// non-ASCII letter each give nullopt.
TEST(ClassName, FoldsAsciiCaseOnly) {
  struct Case {
    const char* name;
    std::optional<Class> want;
  } cases[] = {
      {"wayfarer", Class::Wayfarer}, {"Wayfarer", Class::Wayfarer},   {"WAYFARER", Class::Wayfarer},
      {"wayfarer ", std::nullopt},   {"way farer", std::nullopt},     {"wayfarers", std::nullopt},
      {"", std::nullopt},            {"WindCaller", Class::Windcaller}, {"bulwark", Class::Bulwark},
      {"SKIRMISHER", Class::Skirmisher}, {"bulwärk", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(classes::from_name(c.name), c.want) << c.name;
}

TEST(ClassGrowth, OneInTheEveryLevelStat) {
  EXPECT_EQ(classes::growth(Class::Windcaller), (Stats{0, 1, 0, 0, 0}));
  EXPECT_EQ(classes::growth(Class::Bulwark), (Stats{1, 0, 0, 0, 0}));
  EXPECT_EQ(classes::growth(Class::Wayfarer), (Stats{1, 0, 0, 0, 0}));
  EXPECT_EQ(classes::growth(Class::Skirmisher), (Stats{0, 0, 1, 0, 0}));
}

// The every-level rate starts at level 2, so level 6 has gained 5; the others are level / 2 and
// level / 3, here 3 and 2. Level 0 must give 0, not wrap around.
TEST(Growth, GainedByLevel) {
  struct Case {
    uint32_t level, every, second, third;
  } cases[] = {
      {0, 0, 0, 0}, {1, 0, 0, 0}, {2, 1, 1, 0}, {3, 2, 1, 1}, {6, 5, 3, 2},
      {4294967295u, 4294967294u, 2147483647u, 1431655765u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(growth::gained(Growth::EveryLevel, c.level), c.every);
    EXPECT_EQ(growth::gained(Growth::EverySecondLevel, c.level), c.second);
    EXPECT_EQ(growth::gained(Growth::EveryThirdLevel, c.level), c.third);
  }
}

TEST(WorldWire, ByteForms) {
  // 900 is 7 * 128 + 4, so its varint is 0x84 (4 plus the continuation bit), then 0x07.
  EXPECT_EQ(wire::to_bytes(RoomId{900, 0}), (Bytes{0x84, 0x07, 0x00}));
  EXPECT_EQ(wire::to_bytes(RoomId{0, 4}), (Bytes{0x00, 0x04}));
  // Zigzag coding turns -1 into 1 and 2 into 4.
  EXPECT_EQ(wire::to_bytes(Pos{-1, 2}), (Bytes{0x01, 0x04}));
  EXPECT_EQ(wire::to_bytes(Stats{3, 3, 3, 0, 0}), (Bytes{3, 3, 3, 0, 0}));
  EXPECT_EQ(wire::to_bytes(Stats{300, 0, 0, 0, 0}), (Bytes{0xAC, 0x02, 0, 0, 0, 0}));
  // A single raw byte; a varint of 200 would need two.
  EXPECT_EQ(wire::to_bytes(CaveId{200}), (Bytes{0xC8}));
  EXPECT_EQ(wire::to_bytes(Depth::II), (Bytes{0x01}));
  EXPECT_EQ(wire::to_bytes(Class::Skirmisher), (Bytes{0x03}));
  EXPECT_EQ(wire::to_bytes(Dir::Right), (Bytes{0x03}));
  EXPECT_EQ(wire::to_bytes(CreatureId{300}), (Bytes{0xAC, 0x02}));
}

TEST(WorldWire, RefusesBadIndicesAndCutInput) {
  auto err = [](auto r) { return r ? std::optional<wire::WireError>{} : std::optional{r.error()}; };
  EXPECT_EQ(err(wire::from_bytes<Dir>(Bytes{4})), wire::WireError::OutOfRange);
  EXPECT_EQ(err(wire::from_bytes<Class>(Bytes{4})), wire::WireError::OutOfRange);
  EXPECT_EQ(err(wire::from_bytes<Depth>(Bytes{2})), wire::WireError::OutOfRange);
  // The first three bytes would decode to 81919, which does not fit 16 bits.
  EXPECT_EQ(err(wire::from_bytes<RoomId>(Bytes{0xFF, 0xFF, 0x04, 0})), wire::WireError::BadVarint);
  EXPECT_EQ(err(wire::from_bytes<RoomId>(Bytes{0x84, 0x07})), wire::WireError::EndOfData);
  EXPECT_EQ(err(wire::from_bytes<Stats>(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x10})), wire::WireError::BadVarint);
  auto room = wire::from_bytes<RoomId>(Bytes{0x84, 0x07, 0x00});
  ASSERT_TRUE(room);
  EXPECT_EQ(*room, (RoomId{900, 0}));
  auto pos = wire::from_bytes<Pos>(Bytes{0x01, 0x04});
  ASSERT_TRUE(pos);
  EXPECT_EQ(*pos, (Pos{-1, 2}));
}

TEST(WorldText, ValidatorForms) {
  EXPECT_EQ(id_text(CaveId{7}), "CaveId(7)");
  EXPECT_EQ(id_text(CreatureId{21}), "CreatureId(21)");
  EXPECT_EQ(stats_text(Stats{1, 2, 3, 4, 5}), "Stats { force: 1, insight: 2, finesse: 3, health: 4, mana: 5 }");
}
