/*
 * Checks the dictionaries and texts that the view layer makes from items, hit breakdowns and
 * rooms. The table-driven tests build small records by value, pass each through one view function
 * and compare the result with literal text, so a changed wording, sign or rounding shows up here.
 * Item bases and rooms are looked up by fixed id in the game's own tables, so those tests also
 * depend on that content. Dictionary fields are read through the typed helpers of the check
 * namespace.
 */
#include "views/records.hpp"

#include <gtest/gtest.h>

#include "view_check.hpp"
#include "world/rooms.hpp"

namespace tarvoln::views {
namespace {

using items::Item;
using items::Mark;
using items::Tier;
namespace c = check;

// On a Plain item the mark decides the rarity: Unmarked is Common, Single and Double are both
// Unique. The higher tiers here read Legendary with or without a mark, and only they have a gate
// text. The gate's Mana figure is half its Health figure, and Voidtouched asks sixteen times what
// Tempered does (1,280,000 against 80,000).
TEST(ItemDict, RarityAndGateFollowTierAndMark) {
  struct Case {
    Tier tier;
    Mark mark;
    const char* rarity;
    const char* gate;
  } cases[] = {
      {Tier::Plain, Mark::Unmarked, "Common", ""},
      {Tier::Plain, Mark::Single, "Unique", ""},
      {Tier::Plain, Mark::Double, "Unique", ""},
      {Tier::Tempered, Mark::Unmarked, "Legendary",
       "Needs Tempered strength: 80,000 max Health or 40,000 max Mana (no gear), at level 99"},
      {Tier::Voidtouched, Mark::Double, "Legendary",
       "Needs Voidtouched strength: 1,280,000 max Health or 640,000 max Mana (no gear), at level 99"},
  };
  for (const auto& k : cases) {
    Dictionary d = item_dict(Item{ItemBaseId{71}, k.tier, k.mark, false});
    EXPECT_EQ(c::text(d, "rarity"), k.rarity);
    EXPECT_EQ(c::text(d, "gate"), k.gate);
    // Rank and mark are passed on as the enums' numeric values, so renumbering Tier or Mark
    // changes the data without failing this test.
    EXPECT_EQ(c::num(d, "rank"), static_cast<int64_t>(k.tier));
    EXPECT_EQ(c::num(d, "mark"), static_cast<int64_t>(k.mark));
  }
}

TEST(ItemDict, SlotPathAndFlagsOfKnownAndUnknownBases) {
  Dictionary saber = item_dict(Item{ItemBaseId{71}, Tier::Plain, Mark::Unmarked, true});
  EXPECT_EQ(c::text(saber, "slot"), "Weapon");
  EXPECT_EQ(c::num(saber, "slot_index"), 0);
  EXPECT_EQ(c::text(saber, "path"), "");
  EXPECT_TRUE(c::flag(saber, "locked"));
  EXPECT_TRUE(c::flag(saber, "sellable"));
  EXPECT_FALSE(c::flag(saber, "questline"));
  EXPECT_NE(c::text(saber, "proc"), "");  // the saber carries a proc

  Dictionary starter = item_dict(Item{ItemBaseId{33}});
  EXPECT_EQ(c::text(starter, "slot"), "Armor");
  EXPECT_EQ(c::num(starter, "slot_index"), 3);
  EXPECT_EQ(c::text(starter, "path"), "Bulwark");
  EXPECT_FALSE(c::flag(starter, "sellable"));
  EXPECT_EQ(c::text(starter, "proc"), "");

  Dictionary ladder = item_dict(Item{ItemBaseId{42}});
  EXPECT_EQ(c::text(ladder, "path"), "Windcaller");
  EXPECT_TRUE(c::flag(ladder, "questline"));

  // An id without a base still gives a full dictionary with placeholders, -1 standing for no slot
  // because 0 is the Weapon slot. The tier word is still put before the placeholder name.
  Dictionary unknown = item_dict(Item{ItemBaseId{65535}, Tier::Coronal});
  EXPECT_EQ(c::text(unknown, "slot"), "?");
  EXPECT_EQ(c::num(unknown, "slot_index"), -1);
  EXPECT_EQ(c::text(unknown, "path"), "");
  EXPECT_EQ(c::text(unknown, "swing"), "");
  EXPECT_EQ(c::num(unknown, "wear"), 0);
  EXPECT_EQ(c::text(unknown, "name"), "Coronal Unknown item");
}

TEST(ItemDict, SwingText) {
  struct Case {
    // Low and high, then low and high against bosses. The boss part shows when it is set and
    // differs at either end, so {10, 14, 10, 20} has it and {10, 14, 10, 14} does not. A normal
    // high of 0 empties the whole text, even with a boss range present.
    std::array<uint32_t, 4> swing;
    const char* text;
  } cases[] = {
      {{10, 14, 10, 14}, "10\u201314 swing"},
      {{10, 14, 12, 20}, "10\u201314 swing (12\u201320 on bosses)"},
      {{10, 14, 0, 0}, "10\u201314 swing"},
      {{10, 14, 10, 20}, "10\u201314 swing (10\u201320 on bosses)"},
      {{0, 0, 12, 20}, ""},
      {{5, 0, 0, 0}, ""},
  };
  for (const auto& k : cases) {
    items::ItemStats s;
    s.swing = k.swing;
    EXPECT_EQ(swing_text(s), k.text);
  }
  // A real base with a boss range of its own.
  EXPECT_EQ(c::text(item_dict(Item{ItemBaseId{71}}), "swing"), "50\u201378 swing (52\u201382 on bosses)");
  EXPECT_EQ(c::text(item_dict(Item{ItemBaseId{76}}), "swing"), "76\u2013108 swing");
}

// Plain needs no wearer at all. The higher tiers need a known wearer at level 99 with either
// Health or Mana at the threshold: 79,999 with 39,999 is one short on both and fails, 0 with
// 40,000 passes. Level 98 fails even with 4,000,000 of each.
TEST(WearsRank, TierGatesAtLevel99) {
  auto w = [](uint32_t level, uint32_t health, uint32_t mana) {
    return std::optional<items::Wearer>(items::Wearer{{}, level, health, mana});
  };
  struct Case {
    Tier tier;
    std::optional<items::Wearer> wearer;
    bool wears;
  } cases[] = {
      {Tier::Plain, std::nullopt, true},
      {Tier::Plain, w(1, 0, 0), true},
      {Tier::Tempered, std::nullopt, false},
      {Tier::Tempered, w(99, 80000, 0), true},
      {Tier::Tempered, w(99, 79999, 39999), false},
      {Tier::Tempered, w(99, 0, 40000), true},
      {Tier::Tempered, w(98, 4000000, 4000000), false},
      {Tier::Voidtouched, w(99, 1279999, 640000), true},
      {Tier::Voidtouched, w(99, 1279999, 639999), false},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(wears_rank(Item{ItemBaseId{71}, k.tier}, k.wearer), k.wears) << static_cast<int>(k.tier);
  }
}

formulas::Step step(formulas::Source s, formulas::Op op, float v) { return {s, op, v}; }

// The first step has no sign and no decimals, so 2.5 prints as 2 (ties go to even); later
// additions carry a sign and two decimals unless nearly whole, so 4.005 prints as +4. A hit chance
// of 100 or NaN is left out, and with both chances 0 the whole line goes. A Minimum step of 1 is
// dropped beside a total of 23 but kept when the total is 1. The total is printed as given, not
// worked out again from the steps.
TEST(BreakdownText, LinesChancesAndTheMinimumStep) {
  using formulas::Op;
  using formulas::Source;
  using B = formulas::HitBreakdown;
  struct Case {
    const char* what;
    B breakdown;
    const char* text;
  } cases[] = {
      {"worked example",
       B{{step(Source::Attack, Op::Add, 12), step(Source::Bonus, Op::Add, 3.5f), step(Source::Critical, Op::Multiply, 1.5f),
          step(Source::Minimum, Op::AtLeast, 1)},
         23, true, false, 100, 12.5f},
       "Crit 12.5%\nAttack  12\nBonus  +3.50\nCritical  \u00d71.50\n= 23 (crit)"},
      {"hit part below 100",
       B{{step(Source::Attack, Op::Add, 40)}, 40, false, false, 85, 5}, "Hit 85%, Crit 5.0%\nAttack  40\n= 40"},
      {"no chances, minimum kept when it matters",
       B{{step(Source::Attack, Op::Add, 2), step(Source::Defense, Op::Add, -4), step(Source::Minimum, Op::AtLeast, 1)}, 1,
         false, false, 0, 0},
       "Attack  2\nDefense  \u22124\nMinimum  at least 1\n= 1"},
      {"only a minimum step of exactly 1 is dropped",
       B{{step(Source::Attack, Op::Add, 9), step(Source::Minimum, Op::AtLeast, 2), step(Source::Dam, Op::AtLeast, 1)}, 9,
         false, false, 0, 0},
       "Attack  9\nMinimum  at least 2\nDam  at least 1\n= 9"},
      {"near-whole bonus and ties to even",
       B{{step(Source::Attack, Op::Add, 2.5f), step(Source::Bonus, Op::Add, 4.005f), step(Source::Surge, Op::Add, 0.5f),
          step(Source::Force, Op::Multiply, 1.125f)},
         9, false, false, 0, 0.25f},
       "Hit 0%, Crit 0.2%\nAttack  2\nBonus  +4\nSurge  +0.50\nForce  \u00d71.12\n= 9"},
      {"server floats that are not numbers",
       B{{step(Source::Attack, Op::Add, std::numeric_limits<float>::quiet_NaN()),
          step(Source::Class, Op::Multiply, std::numeric_limits<float>::infinity()),
          step(Source::Warded, Op::Add, -std::numeric_limits<float>::infinity())},
         0, false, false, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()},
       "Crit inf%\nAttack  NaN\nClass  \u00d7inf\nWarded  \u2212inf\n= 0"},
      {"no steps", B{{}, 4294967295u, true, false, 0, 0}, "= 4294967295 (crit)"},
  };
  for (const auto& k : cases) EXPECT_EQ(breakdown_text(k.breakdown), k.text) << k.what;
  EXPECT_EQ(breakdown_text(std::nullopt), "");
}

TEST(WaystoneDict, DockRoomsWithoutAStoneAreNamedByTheirArea) {
  const Room* dock = rooms::room(RoomId{0, 0});
  // ASSERT rather than EXPECT, because the lines below dereference the pointer and a missing room
  // must end the test here.
  ASSERT_NE(dock, nullptr);
  ASSERT_FALSE(dock->waystone);
  Dictionary d = waystone_dict(*dock);
  EXPECT_EQ(c::keys(d), (std::vector<std::string>{"room", "name", "area", "island"}));
  EXPECT_EQ(c::text(d, "name"), dock->area_name + " dock");
  EXPECT_EQ(c::at(d, "room"), Variant(Vector2i{0, 0}));

  const Room* stone = rooms::room(RoomId{0, 1});
  ASSERT_NE(stone, nullptr);
  ASSERT_TRUE(stone->waystone);
  EXPECT_EQ(c::text(waystone_dict(*stone), "name"), stone->name);

  // A copy, since the looked-up room is const. Only its area changes, to one for which no island
  // is found.
  Room orphan = *stone;
  orphan.area = AreaId{77};
  EXPECT_EQ(c::text(waystone_dict(orphan), "island"), "?");
}

}  // namespace
}  // namespace tarvoln::views
