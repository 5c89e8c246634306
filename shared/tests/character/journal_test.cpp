/*
 * Checks what the journal shows about caves, creatures and drops, and the rules of the Motebelly.
 * Expected values come partly from literals and partly from the modules the journal reads, such as
 * the registry, formulas, hold and items, so a disagreement between the journal and those modules
 * fails here. A card is chosen by kind of creature: fixed numbers, a rift's numbers, or a level
 * formula. Drop rows depend on the cave, which selects the table, and on the deep flag, which
 * raises the chances by half.
 */
#include "character/journal.hpp"

#include <gtest/gtest.h>

#include "character/formulas.hpp"
#include "character/hold.hpp"
#include "character/motebelly.hpp"

using namespace tarvoln;
using namespace tarvoln::journal;

namespace {

const CaveDef& cave(uint8_t id) {
  const CaveDef* c = registry::registry().cave(CaveId{id});
  if (!c) throw std::runtime_error("no cave");
  return *c;
}

}  // namespace

TEST(DepthOrder, ShippedCaves) {
  struct Case {
    uint8_t cave;
    uint32_t first, second;
  } cases[] = {
      {1, 1, 5},   {2, 6, 10},  {3, 9, 13},  {4, 17, 21}, {5, 9, 13},
      {6, 20, 24}, {7, 20, 24}, {8, 25, 29}, {9, 32, 36},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(depth_order(cave(c.cave), Depth::I), c.first) << int{c.cave};
    EXPECT_EQ(depth_order(cave(c.cave), Depth::II), c.second) << int{c.cave};
  }
}

TEST(DepthOrder, GateKinds) {
  static const CaveCreature at_zero[] = {{CreatureId{1}, 0}};
  static const Gate bought_deeper[] = {Gate{Gate::Bought{250}}};
  static const Gate level_deeper[] = {Gate{Gate::Level{1}}, Gate{Gate::Level{70}}};
  // This is a copy, so changing its gates and creatures leaves the registry's cave as it was. A
  // level gate gives the larger of gate and base level: 40 over base 1 is 40. A bought gate lands
  // past level 99, so 250 gives 99 + 250 = 349, and the largest amount stops at the 32-bit maximum
  // instead of wrapping.
  CaveDef c = cave(1);  // lowest level 1
  c.gate = Gate::Bought{0};
  EXPECT_EQ(depth_order(c, Depth::I), 100u);
  c.gate = Gate::Bought{250};
  EXPECT_EQ(depth_order(c, Depth::I), 349u);
  c.gate = Gate::Level{40};
  EXPECT_EQ(depth_order(c, Depth::I), 40u);
  c.deeper_gates = bought_deeper;
  EXPECT_EQ(depth_order(c, Depth::II), 349u);
  c.deeper_gates = level_deeper;
  EXPECT_EQ(depth_order(c, Depth::II), 5u);  // the first deeper gate, level 1, below base 5

  c.creatures = at_zero;  // base 0
  c.gate = Gate::Level{1};
  EXPECT_EQ(depth_order(c, Depth::I), 0u);  // a level-1 gate leaves even a base of 0
  c.gate = Gate::Level{2};
  EXPECT_EQ(depth_order(c, Depth::I), 2u);
  c.gate = Gate::Bought{std::numeric_limits<uint32_t>::max()};
  EXPECT_EQ(depth_order(c, Depth::I), std::numeric_limits<uint32_t>::max());
}

TEST(Card, FixedRiftAndOrdinary) {
  EXPECT_EQ(card(CreatureId{19}, std::nullopt, std::nullopt, 0), std::nullopt);

  EXPECT_EQ(card(CreatureId{17}, CaveId{4}, std::nullopt, 4), (Card{18950000, 99, 2350000, 12000, 0}));
  // For this creature the given level changes only the level on the card; XP, Health, damage and
  // armor stay fixed.
  EXPECT_EQ(card(CreatureId{17}, std::nullopt, 30, 0), (Card{18950000, 30, 2350000, 12000, 0}));

  // A rift creature reads its rift: the given level plays no part.
  const CreatureId root_wraith{13};
  for (uint32_t extra : {0u, 4u}) {
    const auto c = card(root_wraith, CaveId{1}, 50, extra);
    ASSERT_TRUE(c);
    const auto k = hold::combatant(root_wraith, extra, false);
    ASSERT_TRUE(k);
    EXPECT_EQ(c->level, 4 + extra);
    EXPECT_EQ(c->xp, hold::kill_xp(root_wraith, extra, 4 + extra));
    EXPECT_EQ(c->health, k->health);
    // The card shows the hardest hit, so it takes the larger of the flat damage and the top of the
    // swing.
    EXPECT_EQ(c->damage, std::max(k->damage, k->swing.high));
    EXPECT_EQ(c->armor, k->armor);
  }
  const Twin* twin = registry::registry().twin(root_wraith, std::nullopt);
  ASSERT_NE(twin, nullptr);
  // The expected card below has level 4 written into it, so a change to the registry's twin should
  // stop the test here first.
  ASSERT_EQ(twin->level, 4u);
  EXPECT_EQ(card(root_wraith, std::nullopt, std::nullopt, 0),
            (Card{formulas::twin_grant(1988, 4, 4), 4, twin->health, std::max(8u, twin->swing.second), 10}));

  // An ordinary creature without a reference row, read at its level plus 4.
  const formulas::Combatant at39 = formulas::creature_combatant_at(39);
  EXPECT_EQ(card(CreatureId{40}, std::nullopt, std::nullopt, 4),
            (Card{formulas::kill_xp(39), 39, at39.health, at39.damage, at39.armor}));
  // The given level replaces the creature's own. These numbers are also the base for the boss
  // ratios below: 1039 × 0.54 gives 561, 16 × 3.15 gives 50 and 141 × 1.2 gives 169.
  EXPECT_EQ(card(CreatureId{40}, std::nullopt, 10, 0), (Card{141, 10, 1039, 16, 22}));

  // Reedmother's reference row holds in Rootdeep only; elsewhere her boss ratios do
  // (health × 0.54, damage × 3.15, XP × 1.2).
  EXPECT_EQ(card(CreatureId{7}, CaveId{2}, 10, 0), (Card{169, 10, 561, 50, 22}));
}

TEST(Drops, RatesByCaveAndDepth) {
  // Morrow Raider's only table is bound to Rootdeep.
  EXPECT_TRUE(drops(CreatureId{2}, std::nullopt, false).empty());
  EXPECT_TRUE(drops(CreatureId{2}, CaveId{2}, false).empty());
  const auto raider = drops(CreatureId{2}, CaveId{1}, false);
  // The chance is stored as a float, so the expected value widens 0.05f; a plain double 0.05 would
  // fail the exact comparison. The entry covers a family of two, 24 and 31, and each gets half.
  const double half = static_cast<double>(0.05f) / 2;
  EXPECT_EQ(raider, (std::vector<DropRow>{{ItemBaseId{24}, half}, {ItemBaseId{31}, half}}));
  EXPECT_EQ(any_drop(CreatureId{2}, CaveId{1}, false), static_cast<double>(0.05f));
  EXPECT_EQ(any_drop(CreatureId{2}, std::nullopt, false), 0.0);

  EXPECT_TRUE(drops(CreatureId{1}, CaveId{1}, true).empty());
  EXPECT_EQ(any_drop(CreatureId{1}, CaveId{1}, true), 0.0);

  // Reedmother: the table's order of equal rates, then the deep rates raised by half.
  const auto reed = drops(CreatureId{7}, std::nullopt, false);
  ASSERT_EQ(reed.size(), 7u);
  EXPECT_EQ(reed.front().base, ItemBaseId{70});
  EXPECT_EQ(reed.back().base, ItemBaseId{71});
  const auto deep = drops(CreatureId{7}, CaveId{1}, true);
  // Cave 1 has no table of its own for this creature, so the one without a cave applies. Passing
  // 1.5 directly must give the same rows to the last bit.
  const auto direct = items::table_rates(*registry::registry().drop_table(CreatureId{7}, std::nullopt), 1.5f);
  ASSERT_EQ(deep.size(), direct.size());
  for (size_t i = 0; i < deep.size(); ++i) {
    EXPECT_EQ(deep[i].base, direct[i].first);
    EXPECT_EQ(deep[i].rate, direct[i].second);
  }
  EXPECT_GT(deep[0].rate, reed[0].rate);

  // The Grafted Cairn: 0.75 × 1.5 caps at 1, so deep it always drops.
  EXPECT_NEAR(any_drop(CreatureId{66}, std::nullopt, false), 0.7525, 1e-7);
  EXPECT_EQ(any_drop(CreatureId{66}, std::nullopt, true), 1.0);
  // The other entry's 0.01 × 1.5 = 0.015 wins half of its hits, which leaves the sure one at
  // 0.9925.
  const auto cairn = drops(CreatureId{66}, std::nullopt, true);
  ASSERT_EQ(cairn.size(), 2u);
  EXPECT_NEAR(cairn[0].rate, 1.0 - static_cast<double>(0.015f) / 2, 1e-9);
}

TEST(Motebelly, MotesAndTexts) {
  EXPECT_EQ(motebelly::motes(), 40u);
  const std::string habit =
      "It never fights. Come within 4 steps and it runs, but you're faster: corner it and it bursts into 40 motes, "
      "twenty kills' worth. Gone in 60 seconds if nobody does.";
  EXPECT_EQ(motebelly::habit(), habit);
  EXPECT_EQ(motebelly::first_sighting(),
            "Something fat and jingling is in the grass: a Motebelly, gorged on the motes the hunt leaves lying "
            "about. " +
                habit + " They turn up now and then wherever there's hunting on Verdance.");
}

TEST(Motebelly, RoamsOnlyWhereVerdanceHunts) {
  // Area, spawns and rift are set separately so that each false row fails on a single condition:
  // the wrong area, no spawns, or being a rift.
  auto room = [](uint16_t area, bool spawns, bool rift) {
    Room r;
    r.area = AreaId{area};
    if (spawns) r.spawns = {Spawn{3, CreatureId{1}, 4}};
    if (rift) r.rift_of = uint16_t{101};
    return r;
  };
  struct Case {
    Room room;
    bool want;
  } cases[] = {
      {room(1, true, false), true},   {room(2, true, false), true},  {room(5, true, false), true},
      {room(3, true, false), false},  {room(6, true, false), false}, {room(99, true, false), false},
      {room(0, true, false), false},  {room(1, false, false), false}, {room(1, true, true), false},
  };
  for (const auto& c : cases) EXPECT_EQ(motebelly::roams(c.room), c.want) << c.room.area.value;
}
