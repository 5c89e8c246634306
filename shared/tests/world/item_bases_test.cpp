/*
 * Pins the shipped item bases and drop tables: the exact order of their rows, sample rows in full,
 * and the lookups by id and by creature and cave. Drop entries refer to a base by its id, while
 * the drop table checks find their tables by position, so a row added, moved or removed can upset
 * several expectations at once.
 */
#include "world/item_bases.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace tarvoln;
using namespace tarvoln::items;

namespace {

std::vector<uint16_t> ids_of(std::span<const ItemBase> rows) {
  std::vector<uint16_t> out;
  for (const ItemBase& b : rows) out.push_back(b.id.value);
  return out;
}

}  // namespace

TEST(ItemBases, EveryRowInRegistryOrder) {
  // Ids have gaps and are not positions: 10 is the seventh row. Ids 81 to 91 come last because the
  // three cave modules append their bases behind the registry's own 45.
  const std::vector<uint16_t> want = {1,  2,  3,  4,  5,  6,  10, 11, 12, 20, 21, 22, 23, 24, 31, 32, 33, 34, 35,
                                      40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 70, 71, 72, 73,
                                      74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91};
  EXPECT_EQ(ids_of(bases()), want);
  EXPECT_EQ(bases().size(), 56u);
}

TEST(ItemBases, SampleRowsCarryEveryColumn) {
  // The values are positional, so they depend on the field order of ItemBase; a field put in the
  // middle shifts those behind it.
  const ItemBase want[] = {
      {ItemBaseId{1}, "Driftwood Staff", Slot::Weapon, std::nullopt, 1, 0, {2, 6}, {1, 4}, {}, 0, 1, 0, 0, {}},
      {ItemBaseId{4}, "Galeglass Wand", Slot::Weapon, std::nullopt, 8, 0, {5, 15}, {5, 15}, {0, 4, 0, 0, 200}, 0, 0,
       0, 0, {0, 7, 0, 0, 0}},
      {ItemBaseId{21}, "Barkplate Helm", Slot::Helm, std::nullopt, 9, 0, {0, 0}, {0, 0}, {2, 2, 0, 100, 100}, 8, 0,
       0, 10, {5, 0, 0, 0, 0}},
      {ItemBaseId{23}, "Buckhide Jerkin", Slot::Armor, std::nullopt, 8, 8, {0, 0}, {0, 0}, {0, 0, 0, 250, 0}, 36, 2,
       0, 3, {}},
      {ItemBaseId{31}, "Lanternbrass Ring", Slot::Hand, std::nullopt, 6, 0, {0, 0}, {0, 0}, {0, 0, 0, 60, 120}, 0, 0,
       0, 5, {}},
      {ItemBaseId{34}, "Homespun Leathers", Slot::Armor, Class::Skirmisher, 1, 1, {0, 0}, {0, 0}, {0, 0, 0, 0, 50}, 12,
       2, 1, 0, {}},
      {ItemBaseId{54}, "Cinder Robe", Slot::Armor, Class::Windcaller, 36, 36, {0, 0}, {0, 0}, {0, 5, 0, 0, 350}, 42, 0,
       0, 14, {}},
      {ItemBaseId{74}, "Raider's Fork", Slot::Weapon, std::nullopt, 18, 18, {34, 52}, {36, 55}, {}, 0, 0, 0, 0, {}},
      {ItemBaseId{80}, "Cairnheart", Slot::Hand, std::nullopt, 20, 20, {0, 0}, {0, 0}, {3, 3, 3, 350, 0}, 4, 2, 2, 8,
       {}},
      {ItemBaseId{85}, "Oracle's Lance", Slot::Weapon, std::nullopt, 25, 25, {42, 70}, {17, 32}, {0, 5, 0, 150, 800},
       0, 0, 1, 0, {}},
      {ItemBaseId{91}, "Ashveil", Slot::Helm, std::nullopt, 32, 32, {0, 0}, {0, 0}, {0, 3, 0, 0, 300}, 10, 0, 0, 8,
       {}},
  };
  for (const ItemBase& w : want) {
    const ItemBase* got = item_base(w.id);
    ASSERT_NE(got, nullptr) << w.id.value;
    EXPECT_EQ(*got, w) << w.name;
  }
}

TEST(ItemBases, ArmourLinesBelongToTheirClass) {
  // Mail, Leathers and Robe of every line, keyed by class rather than by column position.
  for (uint16_t first : {40, 43, 46, 49, 52}) {
    // The class follows from the place in each line of three: ids 40, 41 and 42 belong to Bulwark,
    // Skirmisher and Windcaller.
    EXPECT_EQ(item_base(ItemBaseId{first})->class_, Class::Bulwark) << first;
    EXPECT_EQ(item_base(ItemBaseId{uint16_t(first + 1)})->class_, Class::Skirmisher) << first;
    EXPECT_EQ(item_base(ItemBaseId{uint16_t(first + 2)})->class_, Class::Windcaller) << first;
  }
  for (const ItemBase& b : bases()) {
    // OtherHand is a slot with a name, but no base is made for it.
    EXPECT_NE(b.slot, Slot::OtherHand) << b.name;
    // Only ids 33 to 54 may carry a class: the five armour lines, and before them bases such as
    // 34, a Skirmisher's.
    if (b.id.value < 33 || b.id.value > 54) {
      EXPECT_FALSE(b.class_.has_value()) << b.name;
    }
  }
}

TEST(ItemBases, LookupMisses) {
  // 0 and 65535 are the ends of the id type, 7 falls in a gap, and 92 is one past the last row.
  for (uint16_t id : {0, 7, 92, 65535}) EXPECT_EQ(item_base(ItemBaseId{id}), nullptr) << id;
}

TEST(ItemBases, SlotNames) {
  const char* want[] = {"Weapon", "Shield", "Helm", "Armor", "Hand", "Other hand"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(slot_name(ALL_SLOTS[i]), want[i]);
}

TEST(DropTables, EveryRowInRegistryOrder) {
  const uint16_t want[] = {2, 7, 13, 8, 14, 11, 5, 9, 15, 65, 10, 16, 66, 12, 21, 32, 29, 33, 31, 34};
  ASSERT_EQ(drop_tables().size(), 20u);
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(drop_tables()[i].creature.value, want[i]) << i;
  size_t bound = 0;
  // Adding the bool counts the bound tables. They are the first row, creature 2 in cave 1, and the
  // seventh, creature 5 in cave 3.
  for (const DropTable& t : drop_tables()) bound += t.cave.has_value();
  EXPECT_EQ(bound, 2u);
}

TEST(DropTables, EntriesInOrderWithTheirFloats) {
  const DropTable& root_wraith = drop_tables()[2];
  // The chances are fractions, so 0.005 is half a per cent, and they are compared exactly, without
  // a tolerance.
  const DropEntry want[] = {{ItemBaseId{10}, 0.005f}, {ItemBaseId{70}, 0.005f}, {ItemBaseId{78}, 0.005f},
                            {ItemBaseId{4}, 0.005f},  {ItemBaseId{24}, 0.005f}, {ItemBaseId{71}, 0.0005f}};
  ASSERT_EQ(root_wraith.entries.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(root_wraith.entries[i], want[i]) << i;

  const DropTable& oracle = drop_tables()[16];
  EXPECT_EQ(oracle.creature, CreatureId{29});
  ASSERT_EQ(oracle.entries.size(), 6u);
  EXPECT_EQ(oracle.entries[3], (DropEntry{ItemBaseId{86}, 0.01f}));
  EXPECT_EQ(oracle.entries[4], (DropEntry{ItemBaseId{80}, 0.1f}));
  EXPECT_EQ(drop_tables()[12].entries[0], (DropEntry{ItemBaseId{76}, 0.75f}));
}

TEST(DropTables, CaveBindingDecidesTheMatch) {
  // The expected value is the address of a row, so a copy with equal contents would not pass. An
  // unbound table answers for any cave and for none: creature 7 gets the same row with no cave, in
  // cave 1 and in cave 9.
  const auto* rows = drop_tables().data();
  struct Case {
    uint16_t creature;
    std::optional<uint8_t> cave;
    const DropTable* want;
  } cases[] = {
      {2, 1, &rows[0]},        // bound to Rootdeep
      {2, 2, nullptr},         {2, std::nullopt, nullptr},  // a bound table never answers without its cave
      {7, std::nullopt, &rows[1]}, {7, 1, &rows[1]},     {7, 9, &rows[1]},
      {5, 3, &rows[6]},        {5, 4, nullptr},           {5, std::nullopt, nullptr},
      {1, std::nullopt, nullptr}, {1, 1, nullptr},  // Reedfin drops nothing
      {34, std::nullopt, &rows[19]},
  };
  for (const Case& c : cases) {
    std::optional<CaveId> cave;
    if (c.cave) cave = CaveId{*c.cave};
    // The cave prints through int because a uint8_t goes to the stream as a character; -1 stands
    // for no cave.
    EXPECT_EQ(drop_table(CreatureId{c.creature}, cave), c.want)
        << c.creature << " in " << (c.cave ? int(*c.cave) : -1);
  }
}
