#include "character/reliquary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "world/registry.hpp"
#include "wire/wire.hpp"

using namespace tarvoln;
using items::Item;
using items::Mark;
using items::Tier;
using reliquary::Recorded;

namespace {

bool has(const std::vector<ItemBaseId>& ids, uint16_t id) {
  return std::ranges::find(ids, ItemBaseId{id}) != ids.end();
}

}  // namespace

TEST(Reliquary, RecordingFinds) {
  reliquary::Collection c;
  struct Step {
    Item item;
    Recorded outcome;
    reliquary::Found after;
  } steps[] = {
      {{ItemBaseId{71}, Tier::Tempered, Mark::Unmarked}, Recorded::FirstFind, {2, 0}},
      {{ItemBaseId{71}, Tier::Tempered, Mark::Unmarked}, Recorded::NothingNew, {2, 0}},
      {{ItemBaseId{71}, Tier::Plain, Mark::Double}, Recorded::NewTierOrMark, {3, 2}},
      {{ItemBaseId{71}, Tier::Plain, Mark::Single}, Recorded::NothingNew, {3, 2}},
      // A new tier with a lower mark keeps the best mark.
      {{ItemBaseId{71}, Tier::Voidtouched, Mark::Unmarked}, Recorded::NewTierOrMark, {35, 2}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(reliquary::record(c, s.item), s.outcome) << s.item.name();
    EXPECT_EQ(c.at(ItemBaseId{71}), s.after) << s.item.name();
  }
  // A better mark alone, at a tier already found.
  reliquary::Collection m;
  reliquary::record(m, {ItemBaseId{70}, Tier::Plain, Mark::Unmarked});
  EXPECT_EQ(reliquary::record(m, {ItemBaseId{70}, Tier::Plain, Mark::Single}), Recorded::NewTierOrMark);
  EXPECT_EQ(m.at(ItemBaseId{70}), (reliquary::Found{1, 1}));

  // Unknown bases and bases nothing gives (the starter weapon) stay out.
  for (uint16_t base : {999, 1}) {
    EXPECT_EQ(reliquary::record(c, {ItemBaseId{base}, Tier::Plain, Mark::Unmarked}), Recorded::NothingNew);
    EXPECT_FALSE(c.contains(ItemBaseId{base}));
  }
  EXPECT_EQ(c.size(), 1u);
}

TEST(Reliquary, PoolCountsAndEntries) {
  const std::vector<ItemBaseId> pool = reliquary::pool();
  EXPECT_TRUE(std::ranges::is_sorted(pool));
  EXPECT_EQ(std::ranges::adjacent_find(pool), pool.end());
  // Family members of drop entries (5 → 6, 10 → 11 and 12, 24 → 31) and the questline rewards
  // count; the starter weapons and chests nobody gives do not.
  for (uint16_t id : {6, 11, 12, 31, 40, 54, 71, 91}) EXPECT_TRUE(reliquary::in_pool(ItemBaseId{id})) << id;
  for (uint16_t id : {1, 2, 3, 33, 35, 999}) EXPECT_FALSE(reliquary::in_pool(ItemBaseId{id})) << id;

  // A reward base that the registry does not hold is left out.
  Registry without = Registry::build({});
  std::erase_if(without.item_bases, [](const items::ItemBase& b) { return b.id == ItemBaseId{40}; });
  const std::vector<ItemBaseId> smaller = without.pool();
  EXPECT_FALSE(has(smaller, 40));
  EXPECT_TRUE(has(smaller, 41));
  EXPECT_FALSE(has(smaller, 81));  // a module's base, absent without the modules

  reliquary::Collection c{{ItemBaseId{80}, {1, 0}}, {ItemBaseId{4}, {4, 1}}, {ItemBaseId{1}, {1, 0}}};
  EXPECT_EQ(reliquary::found_count(c), 2u);
  const std::vector<reliquary::Entry> want = {
      {ItemBaseId{1}, {1, 0}}, {ItemBaseId{4}, {4, 1}}, {ItemBaseId{80}, {1, 0}}};
  EXPECT_EQ(reliquary::entries(c), want);
  EXPECT_EQ(reliquary::found_count({}), 0u);
}

TEST(Reliquary, EntryMessageForm) {
  const reliquary::Entry e{ItemBaseId{300}, {0x21, 2}};
  const std::vector<uint8_t> bytes = wire::to_bytes(e);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xAC, 0x02, 0x21, 0x02}));
  EXPECT_EQ(*wire::from_bytes<reliquary::Entry>(bytes), e);
  // Both found bytes are taken as they come.
  EXPECT_EQ(*wire::from_bytes<reliquary::Found>(std::vector<uint8_t>{0xFF, 0x09}), (reliquary::Found{0xFF, 9}));
}

TEST(Reliquary, Tabs) {
  using items::Slot;
  using reliquary::Tab;
  const std::pair<Slot, Tab> want[] = {{Slot::Weapon, Tab::Weapons},       {Slot::Armor, Tab::Armor},
                                       {Slot::Helm, Tab::Helms},           {Slot::Shield, Tab::ShieldsAndHands},
                                       {Slot::Hand, Tab::ShieldsAndHands}, {Slot::OtherHand, Tab::ShieldsAndHands}};
  for (const auto& [slot, tab] : want) EXPECT_EQ(reliquary::tab_of(slot), tab);
  std::vector<std::string_view> names;
  for (Tab t : reliquary::ALL_TABS) names.push_back(reliquary::tab_name(t));
  EXPECT_EQ(names, (std::vector<std::string_view>{"Weapons", "Armor", "Helms", "Shields and hands"}));
}

TEST(Reliquary, BestSource) {
  struct Case {
    uint16_t base;
    Tier tier;
    std::optional<uint8_t> cave;
  } cases[] = {
      // Rootdeep's Reedfin, Morrow Augur and Morrow Raider don't drop it; its boss does.
      {70, Tier::Plain, 1},
      {70, Tier::Tempered, std::nullopt},
      // Bloomhorn's table, bound to Petalfall.
      {79, Tier::Plain, 3},
      // Through the family of 24 on Morrow Raider's Rootdeep table.
      {31, Tier::Plain, 1},
      {1, Tier::Plain, std::nullopt},
      {999, Tier::Plain, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = reliquary::rank_source(ItemBaseId{c.base}, c.tier);
    if (!c.cave) {
      EXPECT_FALSE(got.has_value()) << c.base;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.base;
    EXPECT_EQ(*got, (std::pair{CaveId{*c.cave}, Depth::I})) << c.base;
  }
}

TEST(Reliquary, DropSources) {
  using S = reliquary::Source;
  // Reedmother first as a cave creature; of the rift creatures Root Wraith (level 4) and Wallow
  // Wraith (6) come before Hollow and Petal Wraith (9), which fall beyond three.
  EXPECT_EQ(reliquary::drop_sources(ItemBaseId{71}),
            (std::vector<S>{{{CaveId{1}}, CreatureId{7}, false}, {{}, CreatureId{13}, true}, {{}, CreatureId{14}, true}}));
  // Through the entries for base 10.
  EXPECT_EQ(reliquary::drop_sources(ItemBaseId{11}),
            (std::vector<S>{{{CaveId{1}}, CreatureId{7}, false}, {{}, CreatureId{13}, true}}));
  // A table bound to a cave names only that cave, though Bloomhorn lives in three.
  EXPECT_EQ(reliquary::drop_sources(ItemBaseId{79}),
            (std::vector<S>{{{CaveId{3}}, CreatureId{5}, false}, {{}, CreatureId{15}, true}}));
  EXPECT_TRUE(reliquary::drop_sources(ItemBaseId{1}).empty());
  EXPECT_TRUE(reliquary::drop_sources(ItemBaseId{999}).empty());
}
