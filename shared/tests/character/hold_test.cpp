/*
 * Checks the rift creatures: how their records are found and how level, stats, kill XP and combat
 * record follow from them. Each number has two sources. With a reference row in the registry, kill
 * XP and the combat record are scaled from that row; without one they come from the average over
 * the cave's creatures. Tests of the averaged path pass a changed copy of the registry to the
 * overloads that take one, while the shorter calls use the shipped content.
 */
#include "character/hold.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvoln;
using namespace tarvoln::hold;

namespace {

const CreatureId ROOT_WRAITH{13};

// The shipped content without its reference rows, so the averaged path of every rule is taken.
Registry without_twins() {
  // A copy by value, so clearing the rows here leaves the shared registry whole for the other
  // tests.
  Registry r = registry::registry();
  r.twins.clear();
  return r;
}

}  // namespace

TEST(HoldLookups, ByAreaCreatureAndRoom) {
  struct Row {
    const char* name;
    uint16_t area_id, creature, room;
    uint32_t level;
  } want[] = {
      {"Hollows Warden Rift", 1, 11, 200, 9},     {"Spindlewood Warden Rift", 2, 12, 201, 20},
      {"Rootdeep Warden Rift", 101, 13, 202, 4},  {"Wallow Warden Rift", 102, 14, 203, 6},
      {"Petalfall Warden Rift", 103, 15, 204, 9}, {"Cairnfall Warden Rift", 104, 16, 205, 17},
      {"Sunward Warden Rift", 107, 32, 206, 20},  {"Cinderwell Warden Rift", 108, 33, 207, 25},
      {"Kilnheart Warden Rift", 109, 34, 208, 32},
  };
  const auto all = holds();
  // Fatal on a mismatch, because the loop uses the same index for both lists.
  ASSERT_EQ(all.size(), std::size(want));
  for (size_t i = 0; i < all.size(); ++i) {
    const Row& w = want[i];
    EXPECT_EQ(all[i].name, w.name);
    // Addresses are compared, not contents: each lookup must return the very element that holds()
    // exposes, so a copy with equal fields would fail.
    EXPECT_EQ(hold_for_area(w.area_id), &all[i]) << w.name;
    EXPECT_EQ(hold_of_creature(CreatureId{w.creature}), &all[i]) << w.name;
    EXPECT_TRUE(is_hold_creature(CreatureId{w.creature}));
    EXPECT_EQ(hold_of_room(RoomId{w.room, 0}), &all[i]) << w.name;
    EXPECT_EQ(hold_room(w.area_id), w.room);
    EXPECT_EQ(level(CreatureId{w.creature}), w.level) << w.name;
  }
  // Room 202 belongs to Rootdeep, but only with 0 as the second part of the id.
  EXPECT_EQ(hold_of_room(RoomId{202, 1}), nullptr);
  EXPECT_EQ(hold_of_room(RoomId{5, 0}), nullptr);
  EXPECT_EQ(hold_for_area(3), nullptr);
  EXPECT_EQ(hold_room(3), std::nullopt);
  EXPECT_EQ(hold_of_creature(CreatureId{7}), nullptr);
  EXPECT_FALSE(is_hold_creature(CreatureId{7}));
  EXPECT_EQ(level(CreatureId{7}), std::nullopt);

  // These levels explain the 4 in the Rootdeep row above: (1 + 5 + 6) / 3 = 4.
  const auto rootdeep = cave_creatures(101);
  EXPECT_EQ(std::vector<CaveCreature>(rootdeep.begin(), rootdeep.end()),
            (std::vector<CaveCreature>{{CreatureId{1}, 1}, {CreatureId{60}, 5}, {CreatureId{2}, 6}}));
  EXPECT_TRUE(cave_creatures(999).empty());
}

TEST(HoldNumbers, RootWraithStats) {
  // In order these are the kill XP, health, damage and armor that the averaged tests below expect.
  // They hold here although the shipped registry has a reference row for this creature.
  EXPECT_EQ(stats(ROOT_WRAITH, 0), (RiftStats{348, 1272, 14, 10}));
  EXPECT_EQ(stats(ROOT_WRAITH, 4), (RiftStats{552, 2491, 25, 18}));
  EXPECT_EQ(stats(CreatureId{7}, 0), std::nullopt);
  // Extra levels past the ends of the range saturate instead of wrapping.
  const auto far = stats(ROOT_WRAITH, std::numeric_limits<uint32_t>::max());
  ASSERT_TRUE(far);
  // Level 4 plus the largest extra would wrap to 3 and give a weak creature. The base level itself
  // takes no extras and stays at 4.
  EXPECT_EQ(far->health, std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(level(ROOT_WRAITH), 4u);
}

TEST(HoldNumbers, LevelOfAMeanRoundsHalvesUp) {
  // The mean is 1.5, so truncating would give 1.
  static const CaveCreature list[] = {{CreatureId{1}, 1}, {CreatureId{2}, 2}};
  // C++ has no arrays of length zero, so a one-element array backs the empty span below.
  static const CaveCreature empty[1] = {};
  Registry r = without_twins();
  r.caves[0].creatures = list;  // Rootdeep, whose rift is the Root Wraith's
  EXPECT_EQ(level(r, ROOT_WRAITH), 2u);
  // An empty list has no mean. Level, stats and combat record then come back empty, and kill XP is
  // a plain 0.
  r.caves[0].creatures = std::span<const CaveCreature>(empty, 0);
  EXPECT_EQ(level(r, ROOT_WRAITH), std::nullopt);
  EXPECT_EQ(stats(r, ROOT_WRAITH, 0), std::nullopt);
  EXPECT_EQ(kill_xp(r, ROOT_WRAITH, 0, 4), 0u);
  EXPECT_EQ(combatant(r, ROOT_WRAITH, 0, false), std::nullopt);
}

TEST(HoldKillXp, PayScaledFromTheReferenceRow) {
  const Twin* twin = registry::registry().twin(ROOT_WRAITH, std::nullopt);
  ASSERT_NE(twin, nullptr);
  // The player's level runs from 1 to 200 without changing the result: the reduction for a level
  // gap belongs to the averaged path. Extra levels count, raising the creature from 4 to 8.
  for (uint32_t extra : {0u, 4u})
    for (uint32_t player : {1u, 4u, 50u, 200u})
      EXPECT_EQ(kill_xp(ROOT_WRAITH, extra, player), formulas::twin_grant(1988, twin->level, 4 + extra))
          << extra << " " << player;
  EXPECT_EQ(kill_xp(CreatureId{7}, 0, 4), 0u);
}

// Full XP up to 4 levels above the creature, half from 5 and a tenth from 10. At level 4 that is
// 348, 174 and 34.8 → 35. Four extra levels move the steps along with the creature, so player 12
// still gets the full 552.
TEST(HoldKillXp, AveragedByPlayerLevel) {
  const Registry r = without_twins();
  struct Case {
    uint32_t extra, player;
    uint64_t want;
  } cases[] = {
      {0, 1, 348}, {0, 8, 348}, {0, 9, 174}, {0, 13, 174}, {0, 14, 35}, {0, 300, 35},
      {4, 12, 552}, {4, 13, 276}, {4, 18, 55},
  };
  for (const auto& c : cases) EXPECT_EQ(kill_xp(r, ROOT_WRAITH, c.extra, c.player), c.want) << c.extra << " " << c.player;
}

TEST(HoldCombatant, AveragedRecord) {
  const Registry r = without_twins();
  const auto plain = combatant(r, ROOT_WRAITH, 0, false);
  ASSERT_TRUE(plain);
  // The whole record is compared, so every field other than these three must match an ordinary
  // level-4 creature.
  formulas::Combatant want = formulas::creature_combatant_at(4);
  want.health = 1272;
  want.damage = 14;
  want.armor = 10;
  EXPECT_EQ(*plain, want);

  // The flag scales health and damage after the extra levels are applied; armor keeps its
  // unflagged value.
  const auto fierce = combatant(r, ROOT_WRAITH, 4, true);
  ASSERT_TRUE(fierce);
  EXPECT_EQ(fierce->health, 1744u);  // 2,491 × 0.7 = 1,743.7
  EXPECT_EQ(fierce->damage, 40u);    // 25 × 1.6
  EXPECT_EQ(fierce->armor, 18u);
  EXPECT_EQ(fierce->level, 8u);
  EXPECT_EQ(combatant(CreatureId{7}, 0, false), std::nullopt);
}

// With a reference row the fighting numbers come from the row and its swing, and the plain damage
// field stays that of an ordinary creature. The flag therefore scales the swing by 1.6 and leaves
// damage at 8.
TEST(HoldCombatant, ReferenceRecordAndTheFierceFlag) {
  Registry r = without_twins();
  Twin t;
  t.creature = ROOT_WRAITH;
  t.level = 4;
  t.health = 0;
  t.ac = 96;
  t.swing = {11, 16};
  t.finesse = 4;
  t.hit = 4;
  r.twins = {t};
  const auto plain = combatant(r, ROOT_WRAITH, 0, false);
  ASSERT_TRUE(plain);
  // Without the flag a health of 0 is passed on as it is; the floor of 1 comes with the scaling.
  EXPECT_EQ(plain->health, 0u);
  EXPECT_EQ(plain->swing, (formulas::Swing{11, 16}));
  EXPECT_EQ(plain->ac, 96);
  EXPECT_EQ(plain->damage, 8u);  // the level-4 creature's
  const auto fierce = combatant(r, ROOT_WRAITH, 0, true);
  ASSERT_TRUE(fierce);
  EXPECT_EQ(fierce->health, 1u);  // never 0
  EXPECT_EQ(fierce->swing, (formulas::Swing{18, 26}));  // 17.6 and 25.6
  EXPECT_EQ(fierce->boss_swing, (formulas::Swing{0, 0}));
  EXPECT_EQ(fierce->damage, 8u);

  r.twins[0].health = 1000;
  EXPECT_EQ(combatant(r, ROOT_WRAITH, 0, true)->health, 700u);
  // Rounding 31.5 gives 32, but a product taken in 64 bits would round to 31, so the width of this
  // multiplication is part of the result.
  r.twins[0].health = 45;  // 45 × 0.7f is 31.5 in 32 bits, just under it in 64
  EXPECT_EQ(combatant(r, ROOT_WRAITH, 0, true)->health, 32u);
  // Extra levels carry the row to the new level.
  const auto deep = combatant(r, ROOT_WRAITH, 4, false);
  ASSERT_TRUE(deep);
  EXPECT_EQ(deep->level, 8u);
  EXPECT_EQ(deep->finesse, 8u);
}
