/*
 * Checks the level, stat, pool, XP, price and kill-reward formulas against exact numbers. Most
 * tests walk a local array of cases and print the inputs on failure, so one bad row does not hide
 * the next. The level tables come first because later expectations build on them: apply_xp spends
 * the per-level costs, and twin_grant and the kill rewards scale the kill XP. The limits of the
 * integer types appear throughout, where results must saturate or clamp instead of wrapping. Kill
 * rewards run twice, on a small hand-built registry and on the shipped content.
 */
#include "character/formulas.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

using namespace tarvoln;
using namespace tarvoln::formulas;

namespace {
constexpr uint32_t U32_MAX = std::numeric_limits<uint32_t>::max();
constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();
}  // namespace

TEST(LevelTables, TellingRows) {
  // The cost of a level does not always rise: level 74 costs 75,000,000 and level 75 only
  // 5,000,000, while kill XP and motes stay the same across that step.
  struct Case {
    uint32_t level;
    uint64_t to_next, kill, motes;
  } cases[] = {
      {1, 300, 60, 2},          {2, 300, 60, 2},           {3, 300, 60, 2},
      {4, 1200, 86, 2},         {30, 225000, 2744, 17},    {50, 1638400, 4706, 20},
      {74, 75000000, 96154, 47}, {75, 5000000, 96154, 47}, {97, 230000000, 156783, 56},
      {98, 230000000, 156783, 56},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(xp_to_next(c.level), c.to_next) << c.level;
    EXPECT_EQ(kill_xp(c.level), c.kill) << c.level;
    EXPECT_EQ(motes_per_kill(c.level), c.motes) << c.level;
  }
}

TEST(LevelTables, SumRunsAndShape) {
  // std::accumulate adds in the type of its start value. A plain 0 would add in int, whose limit
  // of 2,147,483,647 is below this sum.
  EXPECT_EQ(std::accumulate(XP_TO_NEXT.begin(), XP_TO_NEXT.end(), uint64_t{0}), 2829999700u);
  EXPECT_EQ(XP_TABLE_SUM, 2829999700u);
  // Levels 1-3 at 300, 4-7 at 1,200, then runs of three doubling up to 153,600.
  for (uint32_t l = 1; l <= 28; ++l) {
    // Integer division makes the runs of three: levels 8 to 10 shift by 0, and level 28 shifts by
    // (28 - 8) / 3 = 6, so 2,400 becomes 153,600.
    uint64_t want = l <= 3 ? 300 : l <= 7 ? 1200 : 2400u << ((l - 8) / 3);
    EXPECT_EQ(xp_to_next(l), want) << l;
  }
  std::vector<uint32_t> falls;
  // Kill XP and motes may stay level but never drop, while the cost may. Each level that is
  // cheaper than the one before is collected, so a new dip or a lost one changes the list.
  for (uint32_t l = 2; l <= 98; ++l) {
    EXPECT_GE(kill_xp(l), kill_xp(l - 1)) << l;
    EXPECT_GE(motes_per_kill(l), motes_per_kill(l - 1)) << l;
    if (xp_to_next(l) < xp_to_next(l - 1)) falls.push_back(l);
  }
  EXPECT_EQ(falls, (std::vector<uint32_t>{34, 58, 63, 75, 89, 90, 95}));
  // Spot checks across the rows of each table.
  EXPECT_EQ(xp_to_next(32), 312600u);
  EXPECT_EQ(xp_to_next(65), 10454120u);
  EXPECT_EQ(xp_to_next(88), 145000000u);
  EXPECT_EQ(kill_xp(56), 7479u);
  EXPECT_EQ(kill_xp(96), 153524u);
  EXPECT_EQ(motes_per_kill(73), 37u);
}

// Level 0 reads the first row and levels past 98 read the last. The kill count is a division
// rounded up: 300 / 60 is exactly 5, and 230,000,000 / 156,783 is just under 1,467.
TEST(LevelTables, LookupsClampTheLevel) {
  EXPECT_EQ(xp_to_next(0), 300u);
  EXPECT_EQ(xp_to_next(150), 230000000u);
  EXPECT_EQ(kill_xp(0), 60u);
  EXPECT_EQ(motes_per_kill(U32_MAX), 56u);
  EXPECT_EQ(kills_to_next(1), 5u);
  EXPECT_EQ(kills_to_next(98), 1467u);
  EXPECT_EQ(kills_to_next(4), 14u);  // 1,200 / 86 rounds up
}

// The Skirmisher rows fit level / 2 + 3, level / 3 + 3 and level + 2, giving 8, 6 and 12 at level
// 10. At the largest level the + 2 saturates. Level 0 gives the level-1 stats.
TEST(ClassStats, ByClassAndLevel) {
  struct Case {
    Class c;
    uint32_t level;
    Stats want;
  } cases[] = {
      {Class::Wayfarer, 0, {3, 3, 3, 0, 0}},       {Class::Wayfarer, 1, {3, 3, 3, 0, 0}},
      {Class::Wayfarer, 10, {12, 6, 8, 0, 0}},     {Class::Bulwark, 10, {12, 6, 8, 0, 0}},
      {Class::Windcaller, 10, {5, 14, 8, 0, 0}},   {Class::Skirmisher, 10, {8, 6, 12, 0, 0}},
      {Class::Windcaller, 300, {102, 304, 153, 0, 0}},
      {Class::Skirmisher, U32_MAX, {U32_MAX / 2 + 3, U32_MAX / 3 + 3, U32_MAX, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(stats_at(c.c, c.level), c.want) << stats_text(stats_at(c.c, c.level));
  // stats_at leaves 304 for the same class and level; base_stats cuts it to 255.
  EXPECT_EQ(base_stats(Class::Windcaller, 300), (Stats{102, 255, 153, 0, 0}));
  // The cap of 255 covers the first three stats only. The last two, which count bought health and
  // mana, pass through whatever their size.
  EXPECT_EQ(capped(Stats{300, 10, 256, 70000, 80000}), (Stats{255, 10, 255, 70000, 80000}));
}

// Pools stop growing at level 99, so level 150 gives the same numbers.
TEST(Pools, HealthAndManaAtLevel) {
  struct Case {
    Class c;
    uint32_t level, health, mana;
  } cases[] = {
      {Class::Windcaller, 1, 70, 80},    {Class::Wayfarer, 0, 100, 50},     {Class::Wayfarer, 2, 151, 84},
      {Class::Windcaller, 2, 113, 123},  // 112.5 and 122.5 round up
      {Class::Bulwark, 99, 7597, 883},   {Class::Bulwark, 150, 7597, 883},  {Class::Skirmisher, 99, 5931, 2549},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(health_at(c.c, c.level), c.health) << c.level;
    EXPECT_EQ(mana_at(c.c, c.level), c.mana) << c.level;
  }
  // The Windcaller's 80 mana at level 1 plus the 7 bought points; the 5 in the health slot must
  // not count. The next line checks that this addition saturates.
  EXPECT_EQ(max_mana(Class::Windcaller, Stats{0, 0, 0, 5, 7}, 1), 87u);
  EXPECT_EQ(max_mana(Class::Windcaller, Stats{0, 0, 0, 0, U32_MAX}, 1), U32_MAX);
}

// The rows fit max × (100 + bonus) / 5,000, rounded up and never under 1: 1,001 with no bonus is
// 20.02, so 21. A bonus of -300 turns the factor negative and must still give 1. The last row
// needs more than 32 bits.
TEST(Pools, Regeneration) {
  struct Case {
    uint32_t max;
    int32_t bonus;
    uint64_t want;
  } cases[] = {
      {100, 0, 2},  {1000, 0, 20},  {1001, 0, 21},   {100, 50, 3},   {0, 0, 1},
      {100, -100, 1}, {100, -300, 1},
      {U32_MAX, std::numeric_limits<int32_t>::max(), 1844674491981811u},
  };
  for (const auto& c : cases) EXPECT_EQ(health_regen(c.max, c.bonus), c.want) << c.max << " " << c.bonus;
  EXPECT_EQ(regen(0), 1u);
  EXPECT_EQ(regen(100), 2u);
  EXPECT_EQ(regen(101), 3u);
  // An exact 2% rounded up would be 85,899,346. The expected value lies on the grid of 32-bit
  // floats, which are 8 apart at this size, so moving the sum to integers or doubles would change
  // it.
  EXPECT_EQ(regen(U32_MAX), 85899344u);
}

// A kill may pay what is left of this level plus the whole next one: at level 3 with 100 XP that
// is 300 - 100 + 1,200. Level 98 has no next table row, so only its own remainder counts, down to
// 0. From 99 there is no cap.
TEST(Xp, KillCapAndWallet) {
  EXPECT_EQ(kill_xp_cap(0, 0), 600u);
  EXPECT_EQ(kill_xp_cap(3, 100), 300u + 1200u - 100u);
  EXPECT_EQ(kill_xp_cap(97, 0), 460000000u);
  EXPECT_EQ(kill_xp_cap(98, 10), 229999990u);
  EXPECT_EQ(kill_xp_cap(98, 300000000), 0u);
  EXPECT_EQ(kill_xp_cap(99, 0), U64_MAX);

  EXPECT_EQ(xp_wallet_cap(0), 5000000000u);
  EXPECT_EQ(xp_wallet_cap(1), 50000000000u);
  EXPECT_EQ(xp_wallet_cap(15), 50000000000000u);
  // Arguments past 15 give the cap for 15.
  EXPECT_EQ(xp_wallet_cap(200), xp_wallet_cap(15));

  EXPECT_EQ(with_quickmarrow(1000, 0), 1000u);
  EXPECT_EQ(with_quickmarrow(1000, 3), 1300u);
  EXPECT_EQ(with_quickmarrow(7, 1), 7u);  // 7.7 truncates
  // Ten steps of 10% double the amount, and U64_MAX is odd, so twice its half is one short of it.
  // The result fits in 64 bits, but multiplying by 20 before dividing by 10 would not.
  EXPECT_EQ(with_quickmarrow(U64_MAX / 2, 10), U64_MAX - 1);
  EXPECT_EQ(with_quickmarrow(U64_MAX, 255), U64_MAX);
}

// Up to level 98 the XP is progress within the level; from 99 it is a running total. The last row
// shows both: the whole table is spent to reach 99, its sum is given back, and 12 levels at
// 230,000,000 then leave 69,999,700 at level 111.
TEST(Xp, ApplyTakesEveryLevelItPaysFor) {
  struct Case {
    uint32_t level;
    uint64_t xp, gained;
    uint32_t cap;
    uint32_t want_level;
    uint64_t want_xp;
    uint32_t want_gained;
  } cases[] = {
      {1, 0, 299, 99, 1, 299, 0},
      {1, 0, 300, 99, 2, 0, 1},
      {0, 0, 300, 99, 1, 0, 1},
      {1, 100, 1000, 99, 4, 200, 3},
      {1, 0, 1000, 2, 2, 700, 1},                                   // the cap stops the climb
      {98, 5, 230000000, 99, 99, 5 + 2829999700u, 1},               // leaving 98 adds the table's sum
      {99, 5, 1000, 99, 99, 1005, 0},                               // at the cap only the XP grows
      {99, 7, 5 * 230000000ull, 1000, 104, 7, 5},                   // past 99 each level costs 230,000,000
      {99, 7, 5 * 230000000ull, 101, 101, 7 + 3 * 230000000ull, 2},
      {1, 0, 2829999700u, 99, 99, 2829999700u, 98},                 // the whole table, back to the total
      {1, 0, 2829999700u, 200, 111, 69999700u, 110},
  };
  for (const auto& c : cases) {
    // apply_xp changes its level and XP arguments in place, so each case works on its own copies.
    uint32_t level = c.level;
    uint64_t xp = c.xp;
    EXPECT_EQ(apply_xp(level, xp, c.gained, c.cap), c.want_gained) << c.level << "+" << c.gained;
    EXPECT_EQ(level, c.want_level) << c.level << "+" << c.gained;
    EXPECT_EQ(xp, c.want_xp) << c.level << "+" << c.gained;
  }
}

// Some 4.29 billion levels are gained in one call, so stepping through them one at a time would
// make this test crawl.
TEST(Xp, ApplyWithAHugeCapIsClosedForm) {
  uint32_t level = 99;
  uint64_t xp = 0;
  const uint32_t gained = apply_xp(level, xp, U64_MAX, U32_MAX);
  EXPECT_EQ(level, U32_MAX);
  EXPECT_EQ(gained, U32_MAX - 99);
  // The count is widened to 64 bits before the multiplication, which would otherwise wrap in 32.
  EXPECT_EQ(xp, U64_MAX - uint64_t{U32_MAX - 99} * 230000000u);

  level = 1;
  // A wrapping sum would be 6, too little to leave level 1.
  xp = U64_MAX - 3;
  apply_xp(level, xp, 10, U32_MAX);  // the add saturates first
  EXPECT_EQ(level, U32_MAX);
}

// The XP is scaled by the kill XP of the two levels and rounded to nearest, then multiplied by
// 0.875 and truncated. The last row tells the two roundings apart: 11,222,964,290,199.75 goes up
// to …200, and 0.875 of that is exactly the expected value.
TEST(Xp, TwinGrant) {
  struct Case {
    uint32_t xp, source, level;
    uint64_t want;
  } cases[] = {
      {1988, 4, 4, 1739},      // 1988 × 0.875 = 1739.5, rounded down
      {1988, 4, 8, 2851},      // 1988 × 141 / 86 = 3259.4 → 3259; × 0.875 = 2851.6 → 2851
      {0, 4, 4, 1},            // at least 1
      {100, 150, 200, 87},     // both clamp to 98: ratio 1
      {U32_MAX, 1, 98, 9820093753925},
  };
  for (const auto& c : cases) EXPECT_EQ(twin_grant(c.xp, c.source, c.level), c.want) << c.xp << " " << c.level;
}

// Health costs a flat 200,000 until 100,000 points are bought, then 120,000 + 20,000 for each full
// 20,000 bought. Mana is flat at 400,000 until 50,000, then 240,000 + 40,000 for each full 10,000:
// at 50,000 that is 440,000.
TEST(PoolPrices, ByPointsBought) {
  struct Case {
    Pool pool;
    uint32_t bought;
    uint64_t want;
  } cases[] = {
      {Pool::Health, 0, 200000},      {Pool::Health, 99999, 200000},  {Pool::Health, 100000, 220000},
      {Pool::Health, 120000, 240000}, {Pool::Mana, 0, 400000},        {Pool::Mana, 49999, 400000},
      {Pool::Mana, 50000, 440000},    {Pool::Health, U32_MAX, 120000 + 20000ull * (U32_MAX / 20000)},
      {Pool::Mana, U32_MAX, 240000 + 40000ull * (U32_MAX / 10000)},
  };
  for (const auto& c : cases) EXPECT_EQ(pool_price(c.pool, c.bought), c.want) << c.bought;
  EXPECT_EQ(pool_prices(Stats{9, 9, 9, 100000, 50000}), std::make_pair(uint64_t{220000}, uint64_t{440000}));
}

TEST(PoolPrices, BuyRefusesOrPays) {
  using O = PoolPurchase::Outcome;
  uint64_t xp = U64_MAX;
  Stats bought{1, 2, 3, 4, 5};
  // The level is checked before the XP, so a full wallet does not help at 98. The price comes back
  // as 0 and neither the wallet nor the stats change.
  EXPECT_EQ(buy_pool(98, xp, bought, Pool::Health), (PoolPurchase{O::LevelTooLow, 0}));
  EXPECT_EQ(xp, U64_MAX);
  EXPECT_EQ(bought, (Stats{1, 2, 3, 4, 5}));

  xp = 399999;
  // One XP short. This refusal does report the price, and again nothing is taken.
  EXPECT_EQ(buy_pool(99, xp, bought, Pool::Mana), (PoolPurchase{O::NotEnoughXp, 400000}));
  EXPECT_EQ(xp, 399999u);
  EXPECT_EQ(bought, (Stats{1, 2, 3, 4, 5}));

  xp = 500000;
  EXPECT_EQ(buy_pool(99, xp, bought, Pool::Health), (PoolPurchase{O::Bought, 200000}));
  EXPECT_EQ(xp, 300000u);
  EXPECT_EQ(bought, (Stats{1, 2, 3, 5, 5}));
  EXPECT_EQ(buy_pool(150, xp, bought, Pool::Mana).outcome, O::NotEnoughXp);

  // The price here is 240,000 + 40,000 × 429,496 = 17,180,080,000, which the wallet covers. The
  // purchase succeeds although the count can't grow.
  bought.mana = U32_MAX;
  xp = U64_MAX;
  EXPECT_EQ(buy_pool(99, xp, bought, Pool::Mana).outcome, O::Bought);
  EXPECT_EQ(bought.mana, U32_MAX);  // the count saturates
}

// Target 3 stands for 201 to 300. 150 + 10 is lifted to 201 and 295 + 10 is held at 300, while a
// value of 0 goes straight to 300. The next target is the new value / 100 + 1, so 300 leads to 4.
// With a step of 0 both numbers come back as given.
TEST(NextStep, StaysInTheTargetsHundred) {
  struct Case {
    uint64_t value, target;
    uint32_t step;
    uint64_t want_value, want_next;
  } cases[] = {
      {0, 3, 10, 300, 4},  {250, 3, 10, 260, 3},  {150, 3, 10, 201, 3},  {295, 3, 10, 300, 4},
      {5, 0, 10, 0, 1},    {0, 0, 0, 0, 0},       {50, 1, 0, 50, 1},
      {U64_MAX, U64_MAX, U32_MAX, U64_MAX, U64_MAX / 100 + 1},
  };
  for (const auto& c : cases) {
    auto [v, n] = next_step(c.value, c.target, c.step);
    EXPECT_EQ(v, c.want_value) << c.value << " " << c.target;
    EXPECT_EQ(n, c.want_next) << c.value << " " << c.target;
  }
}

namespace {

// A registry of a few rows, to reach every branch of the kill rewards.
Registry small_registry() {
  // Each boss takes a different path: 7 has neither ratios nor a reference row, 8 has ratios and 9
  // has a reference row tied to cave 3.
  Registry r;
  r.bosses = {CreatureId{7}, CreatureId{8}, CreatureId{9}};
  r.boss_ratio_table = {{CreatureId{8}, BossRatios{2.0f, 3.0f, 1.2f, 1.0f}}};
  Twin t;
  t.key = "bound";
  t.creature = CreatureId{9};
  t.cave = CaveId{3};
  t.level = 9;
  t.xp = 1000;
  r.twins = {t};
  return r;
}

CreatureDef creature(uint16_t id, uint32_t level) { return CreatureDef{"c", "", level, CreatureId{id}}; }

}  // namespace

TEST(KillRewards, ByLevelGapBossAndReferenceRow) {
  const Registry r = small_registry();
  struct Case {
    uint32_t player;
    CreatureDef creature;
    std::optional<CaveId> cave;
    KillRewards want;
  } cases[] = {
      {20, creature(1, 20), std::nullopt, {1129, 13}},
      {24, creature(1, 20), std::nullopt, {1129, 13}},
      {25, creature(1, 20), std::nullopt, {565, 13}},  // 564.5 rounds away from zero
      {29, creature(1, 20), std::nullopt, {565, 13}},
      {32, creature(1, 20), std::nullopt, {113, 13}},  // 112.9
      {1, creature(1, 20), std::nullopt, {1129, 13}},   // a player below the creature loses nothing
      {1, creature(7, 20), std::nullopt, {5 * 1129, 5 * 13}},
      {6, creature(8, 6), std::nullopt, {103, 10}},  // 86 × 1.2 (the float widened), no factor five
      {16, creature(8, 6), std::nullopt, {11, 10}},  // 86 × 0.1 = 8.6 → 9; 9 × 1.2 = 10.8 → 11
      {9, creature(9, 9), CaveId{3}, {875, 15}},     // the reference row; the boss factor leaves its XP
      {9, creature(9, 9), std::nullopt, {875, 15}},  // no cave: the first row whatever its cave
      {9, creature(9, 9), CaveId{2}, {5 * 141, 15}},
      {9, creature(9, 98), CaveId{3}, {twin_grant(1000, 9, 98), 5 * 56}},
      {150, creature(1, 0), std::nullopt, {6, 2}},  // level 0 reads level 1; a tenth of 60
  };
  for (const auto& c : cases)
    EXPECT_EQ(kill_rewards_in(r, c.player, c.creature, c.cave), c.want)
        << c.player << " vs " << c.creature.id.value << " at " << c.creature.level;
}

TEST(KillRewards, ShippedContent) {
  // Deepbole: a boss with neither reference row nor ratios.
  const CreatureDef* deepbole = registry::registry().creature(CreatureId{17});
  // A fatal check, since the lines below dereference the pointer.
  ASSERT_NE(deepbole, nullptr);
  EXPECT_EQ(kill_rewards(99, *deepbole), (KillRewards{5 * 156783, 5 * 56}));
  // The half is rounded before the factor five: 5 × 78,392 = 391,960, where rounding last would
  // give 391,958.
  EXPECT_EQ(kill_rewards(104, *deepbole), (KillRewards{5 * 78392, 5 * 56}));  // 78,391.5 rounds up
}
