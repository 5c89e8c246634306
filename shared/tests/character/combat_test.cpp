/*
 * Follows a blow from fighter to damage. The first tests build combatants from a level, a class or
 * raw stats; the chance tests set two of them against each other; hit_steps then lists the blow as
 * ordered steps, which fold reduces to a number and hit or swing turns into a HitBreakdown. The
 * later tests cover that breakdown's wire form and creatures whose numbers come from a registry.
 * Many expected values rest on the same pair, a level-10 Wayfarer and a level-10 creature, so a
 * change to either moves several tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "character/formulas.hpp"

using namespace tarvoln;
using namespace tarvoln::formulas;

namespace {

constexpr uint32_t U32_MAX = std::numeric_limits<uint32_t>::max();

// Keeps the order of the steps and drops their values, for tests that care about sequence alone.
std::vector<Source> sources(const std::vector<Step>& steps) {
  std::vector<Source> out;
  for (const auto& s : steps) out.push_back(s.source);
  return out;
}

}  // namespace

// Armor is 2 + 2 × level, so level 50 has 102; finesse and hit equal the level. Damage stays at
// 1671 from level 99 to 100, while health and armor go on rising.
TEST(CreatureCombatant, ByLevel) {
  struct Case {
    uint32_t level, health, damage, armor;
  } cases[] = {
      {0, 76, 3, 2},        {1, 129, 3, 4},          {4, 433, 8, 10},        {10, 1039, 16, 22},
      {50, 8759, 365, 102}, {99, 26938, 1671, 200},  {100, 27409, 1671, 202},
  };
  for (const auto& c : cases) {
    const Combatant k = creature_combatant_at(c.level);
    EXPECT_EQ(k.health, c.health) << c.level;
    EXPECT_EQ(k.damage, c.damage) << c.level;
    EXPECT_EQ(k.armor, c.armor) << c.level;
    EXPECT_EQ(k.finesse, c.level);
    EXPECT_EQ(k.level, c.level);
    EXPECT_EQ(k.hit, static_cast<int32_t>(c.level));
    EXPECT_FALSE(k.ac);
    EXPECT_FALSE(k.player);
    EXPECT_FALSE(k.boss);
    EXPECT_EQ(k.spell_power, 1.0f);
  }
  // Far levels saturate instead of wrapping.
  const Combatant top = creature_combatant_at(U32_MAX);
  EXPECT_EQ(top.health, U32_MAX);
  EXPECT_EQ(top.armor, U32_MAX);
  // hit is a signed 32-bit field, so it stops at half the range that health and armor reach.
  EXPECT_EQ(top.hit, std::numeric_limits<int32_t>::max());
}

// The share of the reference health that a creature's blow takes: it falls from 0.04 at level 1 to
// 0.02 at level 10, then climbs to 0.22 from level 95 on. Both factors are flat from level 99,
// which is why damage stops there: 7597 × 0.22 = 1671.3.
TEST(CreatureCombatant, HitShareCurve) {
  EXPECT_NEAR(creature_hit_share(50), 0.0947f, 0.00005f);
  EXPECT_EQ(creature_hit_share(0), 0.04f);
  EXPECT_EQ(creature_hit_share(1), 0.04f);
  EXPECT_EQ(creature_hit_share(10), 0.02f);
  EXPECT_EQ(creature_hit_share(95), 0.22f);
  EXPECT_EQ(creature_hit_share(99), 0.22f);
  EXPECT_EQ(creature_hit_share(5000), 0.22f);
  // Not a straight line from level 1 to 10, which would give about 0.0267 at level 7.
  EXPECT_NEAR(creature_hit_share(7), 0.0225f, 1e-6f);
  EXPECT_EQ(reference_health(0), 100u);
  EXPECT_EQ(reference_health(99), 7597u);
  EXPECT_EQ(reference_health(1000), 7597u);
}

TEST(PlayerCombatant, FromClassAndLevel) {
  const Combatant w = player_combatant(Class::Wayfarer, 10);
  EXPECT_EQ(w.health, 559u);  // 100 + 9 × 51
  EXPECT_EQ(w.mana, 356u);
  EXPECT_EQ(w.damage, 34u);  // 10 + 2 × force 12
  EXPECT_EQ(w.ac, 90);
  EXPECT_EQ(w.finesse, 8u);
  EXPECT_EQ(w.force, 12u);
  EXPECT_EQ(w.class_bonus, 9.0f);
  EXPECT_EQ(w.spell_power, 1.0f + 7.0f * 0.5f * 0.01f);
  EXPECT_TRUE(w.player);
  EXPECT_EQ(w.armor, 0u);
  EXPECT_EQ(w.hit, 0);

  EXPECT_EQ(player_combatant(Class::Windcaller, 1).class_bonus, 0.0f);
  EXPECT_EQ(player_combatant(Class::Skirmisher, 1).class_bonus, 7.5f);
  EXPECT_EQ(player_combatant(Class::Windcaller, 10).damage, 38u);  // main stat insight 14
  // The level is held within 1 to 99 before the armor class is derived as 100 − level: level 0
  // gives 99 and level 150 gives 1.
  EXPECT_EQ(player_combatant(Class::Wayfarer, 0).ac, 99);
  EXPECT_EQ(player_combatant(Class::Wayfarer, 150).ac, 1);

  // Bought pools and huge stats saturate.
  const Combatant big = combatant_from_stats(Class::Skirmisher, Stats{0, 0, U32_MAX, U32_MAX, U32_MAX}, U32_MAX);
  EXPECT_EQ(big.damage, U32_MAX);
  EXPECT_EQ(big.health, U32_MAX);
  EXPECT_EQ(big.mana, U32_MAX);
}

// Lower is better. The result is 100 − level − armor / 2, with the half cut toward zero: at level
// 10, 21 armor takes off 10 and −21 adds 10. It is then held within −127 to 127, and the smallest
// int32_t must get there without overflowing.
TEST(PlayerCombatant, ArmorClass) {
  struct Case {
    uint32_t level;
    int32_t armor, want;
  } cases[] = {
      {0, 0, 99},     {1, 0, 99},       {10, 0, 90},     {10, 21, 80},    {10, -21, 100},
      {99, 400, -127}, {1, -1000, 127},  {200, 0, 1},     {50, std::numeric_limits<int32_t>::min(), 127},
  };
  for (const auto& c : cases) EXPECT_EQ(player_armor(c.level, c.armor), c.want) << c.level << " " << c.armor;
}

TEST(HitChance, WayfarerAgainstCreatureOfItsLevel) {
  const Combatant w = player_combatant(Class::Wayfarer, 10);
  const Combatant k = creature_combatant_at(10);
  EXPECT_FLOAT_EQ(hit_chance(w, k), 58.5f);
  EXPECT_FLOAT_EQ(crit_chance(w, k, 0.0f), 3.0f);
  EXPECT_FLOAT_EQ(hit_chance(k, w), 93.4f);
  EXPECT_FLOAT_EQ(crit_chance(k, w, 0.0f), 2.0f);
  // The last argument comes off in whole percentage points: 93.4 − 10 = 83.4.
  EXPECT_FLOAT_EQ(creature_hit_chance(k, w, 10), 83.4f);
  EXPECT_FLOAT_EQ(creature_hit_chance(w, k, 0), 93.0f);  // the creature rule, whatever kind attacks
  // The edge is a fraction here while chances are percentages, so 0.05 adds 5 points to 3.
  EXPECT_FLOAT_EQ(crit_chance(w, k, 0.05f), 8.0f);
}

// Extreme hit values press against the limits: hit chance stays within 5 to 100, and crit chance
// tops out at 30 with a floor that depends on who attacks.
TEST(HitChance, StaysInBounds) {
  Combatant strong = player_combatant(Class::Skirmisher, 99);
  strong.hit = 300;
  const Combatant weak = creature_combatant_at(1);
  EXPECT_EQ(hit_chance(strong, weak), 100.0f);
  EXPECT_EQ(crit_chance(strong, weak, 0.0f), 30.0f);  // 300 / 3 + 3 + the edge
  Combatant clumsy = player_combatant(Class::Windcaller, 1);
  clumsy.hit = -300;
  EXPECT_EQ(hit_chance(clumsy, creature_combatant_at(200)), 5.0f);
  EXPECT_EQ(crit_chance(clumsy, creature_combatant_at(200), 0.0f), 1.0f);  // a player's floor
  // An edge of −1 takes off 100 points, enough to reach the floor.
  EXPECT_EQ(crit_chance(creature_combatant_at(1), strong, -1.0f), 0.0f);  // a creature's floor
  EXPECT_EQ(creature_hit_chance(weak, strong, 1000), 5.0f);
  // The player's share of the hit bonus is not truncated: 4 / 3 + 3.
  Combatant p = player_combatant(Class::Wayfarer, 10);
  p.hit = 4;
  Combatant far = creature_combatant_at(40);
  EXPECT_FLOAT_EQ(crit_chance(p, far, 0.0f), 4.0f / 3.0f + 3.0f);
  // Over 95: 5 × over / 193 + 2.5 joins in.
  p.hit = 40;
  // The hit value adds point for point: 58.5 + 40 = 98.5, which is 3.5 over 95.
  const float h = hit_chance(p, creature_combatant_at(10));
  EXPECT_FLOAT_EQ(h, 98.5f);
  EXPECT_FLOAT_EQ(crit_chance(p, creature_combatant_at(10), 0.0f), 5.0f * 3.5f / 193.0f + 2.5f + 40.0f / 3.0f + 3.0f);
}

// A whole chain worked by hand. The additions make 13, and defense takes 11 to leave 2. A critical
// triples before defense comes off: 13 × 3 − 11 = 28.
TEST(HitSteps, WayfarerChainAtLevelTen) {
  const Combatant w = player_combatant(Class::Wayfarer, 10);
  const Combatant k = creature_combatant_at(10);
  const HitMods neutral;
  const auto plain = hit_steps(w, k, neutral, false, 0.0f, false);
  EXPECT_EQ(plain, (std::vector<Step>{{Source::WeaponRoll, Op::Add, 0.0f},
                                      {Source::Dam, Op::Add, 2.5f},
                                      {Source::Force, Op::Add, 1.5f},
                                      {Source::Class, Op::Add, 9.0f},
                                      {Source::Defense, Op::Add, -11.0f},
                                      {Source::Minimum, Op::AtLeast, 1.0f}}));
  EXPECT_EQ(fold(plain), 2.0f);
  EXPECT_EQ(fold(hit_steps(w, k, neutral, false, 0.0f, true)), 28.0f);
  // Hit chance times the mix of plain and critical damage: 0.585 × (0.97 × 2 + 0.03 × 28) =
  // 1.6263.
  EXPECT_NEAR(expected_hit(w, k, neutral), 1.6263f, 0.00005f);
  // One blow every 0.8 seconds: 1.6263 × 10 / 8 = 2.033.
  EXPECT_NEAR(expected_dps(Class::Wayfarer, 10, w), 2.033f, 0.0005f);

  HitMods sure;
  sure.sure_crit = true;
  // A sure critical removes the plain share but not the chance to miss.
  EXPECT_FLOAT_EQ(expected_hit(w, k, sure), 0.585f * 28.0f);
}

// The order of the steps is part of the result, because additions and multiplications do not
// commute. Steps with no effect are left out, as Class is for a Windcaller, whose class bonus is
// 0.
TEST(HitSteps, StepKindsAndOrder) {
  const Combatant k = creature_combatant_at(10);
  const Combatant w = player_combatant(Class::Wayfarer, 1);
  const HitMods neutral;
  EXPECT_EQ(sources(hit_steps(k, w, neutral, true, 0.5f, false)),
            (std::vector<Source>{Source::Attack, Source::Roll, Source::Defense, Source::Minimum}));
  EXPECT_EQ(sources(hit_steps(player_combatant(Class::Windcaller, 5), k, neutral, false, 0, false)),
            (std::vector<Source>{Source::WeaponRoll, Source::Dam, Source::Force, Source::Defense, Source::Minimum}));

  HitMods all;
  // Setting an ability switches a player's blow from the weapon chain to the Attack and Roll pair
  // that creatures use.
  all.ability = 2.0f;
  all.pool_share = 10.0f;
  all.health_share = 0.1f;
  all.surge = true;
  all.bonus = 1.5f;
  all.curse = 20;
  all.guarded = true;
  all.ward = 0.5f;
  EXPECT_EQ(sources(hit_steps(w, k, all, false, 0, true)),
            (std::vector<Source>{Source::Attack, Source::Roll, Source::Ability, Source::PoolShare, Source::HealthShare,
                                 Source::Surge, Source::Bonus, Source::Critical, Source::Defense, Source::Cursed,
                                 Source::Guarded, Source::Warded, Source::Minimum}));
  all.ignore_defense = true;
  // Two fewer than above: Defense is ignored and this blow is no critical.
  EXPECT_EQ(sources(hit_steps(w, k, all, false, 0, false)).size(), 11u);

  HitMods bright;
  bright.brightedge = 0.5f;
  Combatant armed = w;
  armed.swing = {10, 20};
  const auto steps = hit_steps(armed, k, bright, false, 0, false);
  ASSERT_GE(steps.size(), 2u);
  // A player's swing counts half: the middle of 10 to 20 is 15, so 7.5. Brightedge adds its share
  // of that, 0.5 × 7.5 = 3.75.
  EXPECT_EQ(steps[0], (Step{Source::WeaponRoll, Op::Add, 7.5f}));
  EXPECT_EQ(steps[1], (Step{Source::Brightedge, Op::Add, 3.75f}));
}

TEST(HitSteps, DefenseAndCurse) {
  const Combatant k = creature_combatant_at(1);
  const Combatant novice = player_combatant(Class::Wayfarer, 1);
  const auto on_novice = hit_steps(k, novice, HitMods{}, false, 0, false);
  ASSERT_EQ(on_novice.size(), 4u);
  // Against a player, defense multiplies by 1 + armor class / 100, so 99 gives 1.99; against a
  // creature it is subtracted instead.
  EXPECT_EQ(on_novice[2], (Step{Source::Defense, Op::Multiply, 1.99f}));
  EXPECT_FLOAT_EQ(fold(on_novice), 3.0f * 1.99f);

  Combatant armored = novice;
  armored.ac = -100;
  // An armor class of −100 makes the factor 0, and the Minimum step brings the blow back up to 1.
  EXPECT_EQ(fold(hit_steps(k, armored, HitMods{}, false, 0, false)), 1.0f);
  armored.ac = -127;
  EXPECT_EQ(hit(k, armored, HitMods{}, 0.5f, 0.99f).damage, 1u);

  HitMods curse;
  curse.curse = 50;
  auto steps = hit_steps(k, novice, curse, false, 0, false);
  EXPECT_EQ(steps[3], (Step{Source::Cursed, Op::Multiply, 1.5f}));
  curse.curse = 7;  // a fraction, not a truncated quotient
  steps = hit_steps(k, novice, curse, false, 0, false);
  EXPECT_EQ(steps[3], (Step{Source::Cursed, Op::Multiply, 1.07f}));
  curse.curse = -300;
  steps = hit_steps(k, novice, curse, false, 0, false);
  // 1 − 300 / 100 would be −2; the factor stops at 0 so that a blow never turns negative.
  EXPECT_EQ(steps[3], (Step{Source::Cursed, Op::Multiply, 0.0f}));
  EXPECT_EQ(fold(steps), 1.0f);
}

// A player's swing is rolled in whole numbers, both ends included, then halved: a roll of 0.5 over
// the 11 values from 10 to 20 picks 15, so 7.5, and 0.99 already picks 20. Rolls outside 0 to 1
// are held at the ends.
TEST(HitSteps, Rolls) {
  Combatant w = player_combatant(Class::Wayfarer, 10);
  w.swing = {10, 20};
  const Combatant k = creature_combatant_at(10);
  struct Case {
    float roll, want;
  } player_rolls[] = {{0.0f, 5.0f}, {0.5f, 7.5f}, {0.99f, 10.0f}, {1.0f, 10.0f}, {2.0f, 10.0f}, {-1.0f, 5.0f}};
  for (const auto& c : player_rolls)
    EXPECT_EQ(hit_steps(w, k, HitMods{}, true, c.roll, false)[0].value, c.want) << c.roll;

  Combatant swinger = creature_combatant_at(10);
  swinger.swing = {4, 8};
  // A creature's swing is not halved, and its low end is left out: 4 to 8 yields 5 to 8, with 6.5
  // as the middle when nothing is rolled.
  EXPECT_EQ(hit_steps(swinger, w, HitMods{}, true, 0.0f, false)[0], (Step{Source::WeaponRoll, Op::Add, 5.0f}));
  EXPECT_EQ(hit_steps(swinger, w, HitMods{}, true, 0.99f, false)[0].value, 8.0f);
  EXPECT_EQ(hit_steps(swinger, w, HitMods{}, false, 0.0f, false)[0].value, 6.5f);

  // The roll of damage is unclamped: r × 0.3 + 0.85.
  const auto rolled = hit_steps(k, w, HitMods{}, true, 2.0f, false);
  EXPECT_EQ(rolled[1], (Step{Source::Roll, Op::Multiply, 2.0f * 0.3f + 0.85f}));

  // Boss swing only against a boss, and only with both bounds set.
  Combatant armed = w;
  armed.boss_swing = {30, 40};
  Combatant boss = k;
  boss.boss = true;
  EXPECT_EQ(swing_range(armed, boss), (Swing{30, 40}));
  EXPECT_EQ(swing_range(armed, k), (Swing{10, 20}));
  // A high bound of 0 marks the boss swing as unset, so the ordinary swing is used even against a
  // boss.
  armed.boss_swing = {30, 0};
  EXPECT_EQ(swing_range(armed, boss), (Swing{10, 20}));
  armed.swing = {25, 20};
  // A low bound above the high one lifts the high one, so the range is never reversed.
  EXPECT_EQ(swing_range(armed, k), (Swing{25, 25}));
}

TEST(Hit, LandsMissesAndCrits) {
  const Combatant w = player_combatant(Class::Wayfarer, 10);
  const Combatant k = creature_combatant_at(10);

  // hit takes the blow as landed, hence the chance of 100; its two rolls are for damage and for
  // the critical. 0.5 is far above the 3% chance, so this one is plain.
  const HitBreakdown plain = hit(w, k, HitMods{}, 0.0f, 0.5f);
  EXPECT_FALSE(plain.crit);
  EXPECT_EQ(plain.damage, 2u);
  EXPECT_EQ(plain.hit_chance, 100.0f);
  EXPECT_EQ(plain.crit_chance, 3.0f);

  // 0.02 is 2%, below the 3% chance.
  const HitBreakdown crit = hit(w, k, HitMods{}, 0.0f, 0.02f);
  EXPECT_TRUE(crit.crit);
  EXPECT_EQ(crit.damage, 28u);

  HitMods sure;
  sure.sure_crit = true;
  sure.no_crit = true;
  EXPECT_TRUE(hit(w, k, sure, 0.0f, 0.999f).crit);  // sure_crit wins
  EXPECT_EQ(hit(w, k, sure, 0.0f, 0.999f).crit_chance, 100.0f);
  HitMods never;
  never.no_crit = true;
  EXPECT_FALSE(hit(w, k, never, 0.0f, 0.0f).crit);

  // swing rolls to hit first: 0.6 is 60, not below 58.5, so it misses and returns before any steps
  // are built.
  const HitBreakdown missed = swing(w, k, sure, 0.6f, 0.0f, 0.0f);
  EXPECT_TRUE(missed.missed);
  EXPECT_TRUE(missed.steps.empty());
  EXPECT_EQ(missed.damage, 0u);
  EXPECT_FALSE(missed.crit);
  EXPECT_EQ(missed.hit_chance, 58.5f);
  EXPECT_EQ(missed.crit_chance, 3.0f);  // sure_crit is not consulted on a miss

  // A roll that reaches the chance exactly misses.
  const Combatant strong = player_combatant(Class::Skirmisher, 99);
  // The chance is 100 here, yet a roll of 1.0 is not below it, so callers should draw rolls under
  // 1.
  EXPECT_TRUE(swing(strong, creature_combatant_at(1), HitMods{}, 1.0f, 0.0f, 0.5f).missed);
  EXPECT_FALSE(swing(strong, creature_combatant_at(1), HitMods{}, 0.99f, 0.0f, 0.5f).missed);

  const HitBreakdown landed = swing(w, k, HitMods{}, 0.5f, 0.0f, 0.5f);
  EXPECT_FALSE(landed.missed);
  EXPECT_EQ(landed.hit_chance, 58.5f);
  EXPECT_EQ(landed.damage, 2u);

  // A blow that folds to NaN deals nothing rather than an undefined amount.
  HitMods odd;
  odd.bonus = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(hit(w, k, odd, 0.0f, 0.5f).damage, 0u);
  odd = HitMods{};
  odd.bonus = std::numeric_limits<float>::infinity();
  // An infinite blow saturates at the largest uint32_t, unlike NaN, which becomes 0.
  EXPECT_EQ(hit(w, k, odd, 0.0f, 0.5f).damage, U32_MAX);
}

// The fold starts at 0 and applies the steps in order: 0 + 3, then × 1.5, is 4.5. AtLeast raises a
// lower value and leaves a higher one, and a NaN bound changes nothing.
TEST(Hit, FoldOps) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(fold(std::vector<Step>{}), 0.0f);
  EXPECT_EQ(fold(std::vector<Step>{{Source::Attack, Op::Add, 3.0f}, {Source::Roll, Op::Multiply, 1.5f}}), 4.5f);
  EXPECT_EQ(fold(std::vector<Step>{{Source::Attack, Op::Add, 3.0f}, {Source::Minimum, Op::AtLeast, 5.0f}}), 5.0f);
  EXPECT_EQ(fold(std::vector<Step>{{Source::Attack, Op::Add, 7.0f}, {Source::Minimum, Op::AtLeast, 5.0f}}), 7.0f);
  EXPECT_EQ(fold(std::vector<Step>{{Source::Attack, Op::Add, 3.0f}, {Source::Minimum, Op::AtLeast, nan}}), 3.0f);
  HitBreakdown b;
  b.steps = {{Source::Attack, Op::Add, 2.0f}, {Source::Critical, Op::Multiply, 3.0f}};
  EXPECT_EQ(b.total(), 6.0f);
}

TEST(Hit, WindcallerCastsForItsDps) {
  const Combatant wc = player_combatant(Class::Windcaller, 10);
  const Combatant k = creature_combatant_at(10);
  // mana 463 × 0.154 × spell power 1.075 = 76.65 → 76; the ability multiplies the attack by 0.
  HitMods cast;
  cast.ability = 0.0f;
  cast.no_crit = true;
  cast.pool_share = 76.0f;
  // Multiplying by 0 removes the attack, so what remains is the pool share less the creature's
  // defense.
  EXPECT_EQ(fold(hit_steps(wc, k, cast, false, 0, false)), 76.0f - 11.0f);
  // A cast every 2.4 seconds, with no hit chance factored in: 65 × 10 / 24 is about 27.1.
  EXPECT_FLOAT_EQ(expected_dps(Class::Windcaller, 10, wc), 65.0f * 10.0f / 24.0f);
  // The other classes strike at their own pace.
  const Combatant b = player_combatant(Class::Bulwark, 10);
  // Bulwark strikes every 0.9 seconds and Skirmisher every 0.6.
  EXPECT_FLOAT_EQ(expected_dps(Class::Bulwark, 10, b), expected_hit(b, k, HitMods{}) * 10.0f / 9.0f);
  const Combatant s = player_combatant(Class::Skirmisher, 10);
  EXPECT_FLOAT_EQ(expected_dps(Class::Skirmisher, 10, s), expected_hit(s, k, HitMods{}) * 10.0f / 6.0f);
}

// Fixes the byte layout, which both ends of a connection must share. Floats are little-endian, so
// 12.5 ends in 0x48, 0x41. Reordering the fields or renumbering a Source or Op changes these
// bytes.
TEST(HitBreakdownWire, RoundTripAndRefusals) {
  HitBreakdown b;
  b.steps = {{Source::Attack, Op::Add, 12.5f}, {Source::Minimum, Op::AtLeast, 1.0f}};
  b.damage = 300;
  b.crit = true;
  b.hit_chance = 58.5f;
  b.crit_chance = 3.0f;
  const auto bytes = wire::to_bytes(b);
  // Two steps: source, op, four float bytes each; then damage varint 300, two bools, two floats.
  const std::vector<uint8_t> want = {2,    0,    0,    0x00, 0x00, 0x48, 0x41, 17,   2,    0x00, 0x00,
                                     0x80, 0x3F, 0xAC, 0x02, 1,    0,    0x00, 0x00, 0x6A, 0x42, 0x00,
                                     0x00, 0x40, 0x40};
  EXPECT_EQ(bytes, want);
  auto back = wire::from_bytes<HitBreakdown>(bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, b);

  const std::vector<uint8_t> list = {1, 17, 2, 0x00, 0x00, 0x80, 0x3F};
  auto steps = read_step_list(list);
  ASSERT_TRUE(steps.ok());
  EXPECT_EQ(*steps, (std::vector<Step>{{Source::Minimum, Op::AtLeast, 1.0f}}));

  // 17 is the highest source and 2 the highest op that decode; the next value of either is
  // refused. The third list announces two steps but carries the bytes of one.
  const std::vector<uint8_t> bad_source = {1, 18, 2, 0, 0, 0x80, 0x3F};
  const std::vector<uint8_t> bad_op = {1, 0, 3, 0, 0, 0x80, 0x3F};
  const std::vector<uint8_t> short_list = {2, 0, 0, 0, 0, 0x80, 0x3F};
  EXPECT_EQ(read_step_list(bad_source).error(), wire::WireError::OutOfRange);
  EXPECT_EQ(read_step_list(bad_op).error(), wire::WireError::OutOfRange);
  EXPECT_EQ(read_step_list(short_list).error(), wire::WireError::EndOfData);
}

namespace {

// A small registry with a creature for each path: 7 is a boss with no numbers of its own, 8 and 10
// have ratios, 9 has a reference row bound to cave 3, and 11 has a row without a cave and is not a
// boss.
Registry creature_registry() {
  Registry r;
  r.bosses = {CreatureId{7}, CreatureId{8}, CreatureId{9}, CreatureId{10}};
  r.boss_ratio_table = {{CreatureId{8}, BossRatios{2.0f, 3.0f, 1.2f, 1.0f}},
                        {CreatureId{10}, BossRatios{0.0001f, 0.0f, 1.0f, 1.0f}}};
  Twin t;
  t.key = "source";
  t.creature = CreatureId{9};
  t.cave = CaveId{3};
  t.level = 10;
  t.health = 2078;  // twice the level-10 creature
  t.ac = 90;
  t.swing = {16, 48};  // one and three times its damage
  t.finesse = 12;
  t.hit = 0;
  r.twins = {t};
  Twin tiny = t;
  tiny.creature = CreatureId{11};
  tiny.cave = std::nullopt;
  tiny.health = 0;
  tiny.swing = {1, 3};
  r.twins.push_back(tiny);
  return r;
}

// Only the id and level matter to these tests.
CreatureDef creature(uint16_t id, uint32_t level) { return CreatureDef{"c", "", level, CreatureId{id}}; }

}  // namespace

// In its own cave and at its own level, the row replaces health, swing, armor class, finesse and
// hit, while damage and armor stay those of a level-10 creature.
TEST(CreatureCombatantIn, ReferenceRowAtItsOwnLevel) {
  const Registry r = creature_registry();
  const Combatant c = creature_combatant_in(r, creature(9, 10), CaveId{3});
  Combatant want = creature_combatant_at(10);
  want.boss = true;
  want.health = 2078;
  want.swing = {16, 48};
  want.ac = 90;
  want.finesse = 12;
  want.hit = 0;
  EXPECT_EQ(c, want);
  // Bound to cave 3: in cave 2 the creature is a plain boss of its level.
  const Combatant elsewhere = creature_combatant_in(r, creature(9, 10), CaveId{2});
  EXPECT_EQ(elsewhere.health, 4 * 1039u);
  EXPECT_EQ(elsewhere.damage, 19u);  // 16 × 1.2 = 19.2
  EXPECT_FALSE(elsewhere.ac);
}

TEST(CreatureCombatantIn, ReferenceRowCarriedToAnotherLevel) {
  const Registry r = creature_registry();
  // With no cave given, the row applies although it is bound to cave 3.
  const Combatant c = creature_combatant_in(r, creature(9, 50), std::nullopt);
  // health 2078 × 8759 / 1039; swing 16 × 365 / 16 and 48 × 365 / 16.
  EXPECT_EQ(c.health, 17518u);
  // Swings scale with the damage of the two levels, 365 against 16, so 48 becomes 1095; health
  // scales with health.
  EXPECT_EQ(c.swing, (Swing{365, 1095}));
  EXPECT_EQ(c.finesse, 50u);  // the level, as the row's finesse is not 0
  EXPECT_EQ(c.hit, 0);        // the row's hit is 0
  EXPECT_EQ(c.damage, 365u);
  EXPECT_EQ(c.armor, 102u);
  EXPECT_EQ(c.boss_swing, (Swing{0, 0}));

  // Carried numbers below 2 become 1.
  const Combatant tiny = creature_combatant_in(r, creature(11, 1), std::nullopt);
  EXPECT_EQ(tiny.health, 1u);
  EXPECT_EQ(tiny.swing, (Swing{1, 1}));
}

// A boss with ratios uses them in place of the usual factors of 4 for health and 1.2 for damage:
// creature 8 gets 2 × 1039 = 2078 health and 3 × 16 = 48 damage.
TEST(CreatureCombatantIn, BossRatiosAndBossFactors) {
  const Registry r = creature_registry();
  const Combatant ratio = creature_combatant_in(r, creature(8, 10), std::nullopt);
  EXPECT_EQ(ratio.health, 2078u);
  EXPECT_EQ(ratio.damage, 48u);
  EXPECT_TRUE(ratio.boss);
  // Ratios of 0.0001 and 0 would leave nothing, so health and damage are held at 1.
  const Combatant floor = creature_combatant_in(r, creature(10, 10), std::nullopt);
  EXPECT_EQ(floor.health, 1u);
  EXPECT_EQ(floor.damage, 1u);

  const Combatant boss = creature_combatant_in(r, creature(7, 1), std::nullopt);
  EXPECT_EQ(boss.health, 4 * 129u);
  EXPECT_EQ(boss.damage, 4u);  // 3 × 1.2 = 3.6
  const Combatant huge = creature_combatant_in(r, creature(7, 4000000000u), std::nullopt);
  EXPECT_EQ(huge.health, U32_MAX);  // four times the health saturates

  // Creature 1 is in none of the registry's tables, so it matches the plain creature of its level.
  const Combatant plain = creature_combatant_in(r, creature(1, 10), std::nullopt);
  EXPECT_EQ(plain, creature_combatant_at(10));
  // The process-wide registry holds no reference row for Frostwhelp.
  EXPECT_EQ(creature_combatant(creature(40, 10)), creature_combatant_at(10));
}
