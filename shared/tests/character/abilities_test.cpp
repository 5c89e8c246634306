/*
 * Pins the ability table and the rules computed from it. The first tests look rows up by id or by
 * name and compare transcribed numbers and texts; the PerRank tests then ask the same rows for
 * cooldown, cost, reach and healing at a given rank, including ranks past the last entry. The
 * remaining tests call free functions that hold the rule of a single ability. Everything reads
 * constant data, so no test depends on another.
 */
#include "character/abilities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace tarvoln;
using namespace tarvoln::abilities;

namespace {

// Searches the table in order. An unknown name records a failure and still returns the first row,
// because the reference needs something to refer to; the checks after it then run against the
// wrong ability.
const AbilityDef& named(std::string_view name) {
  for (const auto& a : all())
    if (a.name == name) return a;
  ADD_FAILURE() << "no ability " << name;
  return all().front();
}

}  // namespace

TEST(AbilityTable, RowsAndLookup) {
  ASSERT_EQ(all().size(), 51u);
  std::set<uint8_t> ids;
  for (const auto& a : all()) {
    EXPECT_TRUE(ids.insert(a.id.value).second) << a.name;
    EXPECT_EQ(ability(a.id), &a) << a.name;
    EXPECT_FALSE(a.description.empty()) << a.name;
    // A row has either no cooldown list or seven entries, indexed by rank 0 to 6, with no cooldown
    // at rank 0.
    EXPECT_TRUE(a.cooldowns.empty() || (a.cooldowns.size() == 7 && a.cooldowns[0] == 0)) << a.name;
  }
  EXPECT_EQ(*ids.begin(), 2);
  EXPECT_EQ(*ids.rbegin(), 98);
  // Ids have gaps: 0 and 1 lie below the first row, 3 falls between rows, and 99 is one past the
  // last.
  for (uint8_t id : {0, 1, 3, 99, 255}) EXPECT_EQ(ability(AbilityId{id}), nullptr) << int(id);
  const AbilityDef* mend = ability(STARTER);
  ASSERT_NE(mend, nullptr);
  EXPECT_EQ(mend->name, "Mend");
  EXPECT_EQ(mend->class_, EVERY_CLASS);
  EXPECT_EQ(mend->kind, Kind::Heal);
}

TEST(AbilityTable, RowsTranscribed) {
  const auto& wildfire = named("Wildfire");
  EXPECT_EQ(wildfire.id, AbilityId{71});
  EXPECT_EQ(wildfire.class_, static_cast<uint8_t>(Class::Bulwark));
  EXPECT_EQ(wildfire.effect, Effect::Rage);
  EXPECT_EQ(wildfire.cost, 2000u);
  EXPECT_EQ(wildfire.stance_gap, 9380u);
  EXPECT_EQ(wildfire.stance_gap_extra, 3000u);
  const auto& shear = named("Shear");
  EXPECT_EQ(shear.health_mult, 2.4f);
  EXPECT_EQ(shear.mana_mult, 7.0f);
  // Exact float comparison works because the expected value is the same float division, not a
  // rounded decimal.
  EXPECT_EQ(named("Pinpoint").health_cost, 2.0f / 3.0f);
  EXPECT_EQ(named("Last Light").max_health_cost, 0.15f);
  const auto& snare = named("Snare");
  EXPECT_EQ(std::vector<uint32_t>(snare.cooldowns.begin(), snare.cooldowns.end()),
            (std::vector<uint32_t>{0, 0, 0, 0, 200, 200, 1250}));
  EXPECT_EQ(named("Sunfall").cost_share, 0.15f);
  EXPECT_EQ(named("Rime").gap_max, 50u);
  EXPECT_EQ(named("Rime").gap_min, 15u);
  EXPECT_EQ(named("Needlerun").auto_price, 20000u);
}

TEST(AbilityTable, QuotedDescriptions) {
  EXPECT_EQ(named("Mend").description,
            "A small heal, cast often. Casts itself whenever you're hurt (Skills sets how hurt).");
  EXPECT_EQ(named("Challenge").description,
            "Every creature within reach comes to your side, and each one (up to six) returns 3% of your max "
            "Mana, at least 15. Free, so it works at 0 Mana. Reach and Mana grow each rank; at 6, the room.");
  EXPECT_EQ(named("Bastion").description,
            "Your Ultimate, a whirling blow: three and a half times your max Health to every creature in the "
            "room. Free to cast.");
}

TEST(AbilityTable, KindAndEffectNames) {
  EXPECT_EQ(kind_name(Kind::Attack), "Attack");
  EXPECT_EQ(kind_name(Kind::Ultimate), "Ultimate");
  EXPECT_EQ(effect_name(Effect::Mend), "Mend");
  EXPECT_EQ(effect_name(Effect::DeathTrap), "DeathTrap");
  EXPECT_EQ(effect_name(Effect::CarveArrow), "CarveArrow");
  EXPECT_EQ(effect_name(Effect::DoomsFire), "DoomsFire");
  // Ties the count to the enum: an effect appended after DoomsFire has to move both EFFECT_COUNT
  // and this line.
  EXPECT_EQ(static_cast<size_t>(Effect::DoomsFire) + 1, EFFECT_COUNT);
}

// The three classes with an ultimate are dereferenced directly, so each needs its row; Wayfarer
// has none and gets a null pointer.
TEST(AbilityTable, UltimateOfEachClass) {
  EXPECT_EQ(ultimate(Class::Bulwark)->name, "Bastion");
  EXPECT_EQ(ultimate(Class::Skirmisher)->name, "Shear");
  EXPECT_EQ(ultimate(Class::Windcaller)->name, "Eye of the Gale");
  EXPECT_EQ(ultimate(Class::Wayfarer), nullptr);
}

// Ranks are used as indexes without a range check by the caller, so an index past the end must
// read the last entry (200 in a list of seven gives entry 6), and an empty list gives 0.
TEST(PerRank, AtReadsTheLastEntryPastTheEnd) {
  const uint32_t seven[] = {0, 1, 2, 3, 4, 5, 6};
  const uint32_t three[] = {7, 8, 9};
  EXPECT_EQ(at(std::span<const uint32_t>(seven), 4), 4u);
  EXPECT_EQ(at(std::span<const uint32_t>(seven), 200), 6u);
  EXPECT_EQ(at(std::span<const uint32_t>(three), 5), 9u);
  EXPECT_EQ(at(std::span<const uint32_t>(), 3), 0u);
}

// Cooldowns are counted in tenths of a second, so Windstep's 42 at rank 2 is 4.2 seconds. Vault at
// rank 9 reads its last entry, 10, while Fury has the same 600 at rank 0 as at rank 4.
TEST(PerRank, Cooldowns) {
  struct Case {
    std::string_view name;
    uint8_t rank;
    uint32_t tenths;
    float secs;
  } cases[] = {
      {"Vault", 9, 10, 1.0f}, {"Vault", 0, 0, 0.0f},   {"Vault", 2, 40, 4.0f},
      {"Fury", 4, 600, 60.0f}, {"Fury", 0, 600, 60.0f}, {"Windstep", 2, 42, 4.2f},
  };
  for (const auto& c : cases) {
    const auto& a = named(c.name);
    EXPECT_EQ(a.cooldown_at(c.rank), c.tenths) << c.name << " " << int(c.rank);
    EXPECT_EQ(a.cooldown_secs(c.rank), c.secs) << c.name << " " << int(c.rank);
  }
}

// Covers costs that follow max Mana and costs that do not. Gust Bolt takes a tenth of it, so 0
// Mana costs 0, whereas Mend never drops below 5 in these rows, even with no Mana. Fury's 30
// ignores the pool, and Snare at rank 9 costs what its last rank does.
TEST(PerRank, ManaCost) {
  struct Case {
    std::string_view name;
    uint8_t rank;
    uint32_t max_mana, cost;
  } cases[] = {
      {"Mend", 1, 4000, 5},         // 5.2 rounds to 5
      {"Mend", 6, 40000, 100},
      {"Mend", 0, 5500, 6},         // 5.5 rounds up to 6, kept
      {"Mend", 0, 0, 5},
      {"Gust Bolt", 3, 1000, 100},
      {"Gust Bolt", 3, 0, 0},
      {"Fury", 3, 100000, 30},
      {"Hex", 2, 1000000, 60},
      {"Snare", 3, 0, 200},
      {"Snare", 9, 0, 1200},
      {"Windstep", 1, 0, 30},
      {"Windstep", 6, 0, 0},
      {"Rime", 1, 4294967295u, 42949672},
  };
  for (const auto& c : cases)
    EXPECT_EQ(named(c.name).cost_at(c.rank, c.max_mana), c.cost) << c.name << " " << int(c.rank) << " " << c.max_mana;
}

// Reach can grow with rank and end in the WHOLE_ROOM marker: Dash goes from 3 at rank 1 to the
// whole room at rank 6. Waylay at rank 200 stays at its last step, 6.
TEST(PerRank, Reach) {
  EXPECT_EQ(named("Dash").reach_at(6), WHOLE_ROOM);
  EXPECT_EQ(named("Dash").reach_at(1), 3u);
  EXPECT_EQ(named("Vault").reach_at(5), 8u);
  EXPECT_EQ(named("Waylay").reach_at(3), 3u);
  EXPECT_EQ(named("Waylay").reach_at(200), 6u);
  EXPECT_EQ(named("Windstep").reach_at(5), 10u);
  EXPECT_EQ(named("Windstep").reach_at(6), WHOLE_ROOM);
  for (uint8_t r : {0, 3, 255}) EXPECT_EQ(named("Bastion").reach_at(r), WHOLE_ROOM);
  // Reaches that grow in the rank texts stay at their row's value here.
  EXPECT_EQ(named("Rend").reach_at(6), 1u);
  EXPECT_EQ(named("Challenge").reach_at(6), 0u);
  EXPECT_EQ(named("Gust Bolt").reach_at(2), 10u);
}

TEST(PerRank, Heal) {
  const auto& mend = named("Mend");
  // At rank 6 a pool of 100000 heals exactly 1%, but 7597 heals 280 where 1% would be about 76, so
  // small pools get more than their share.
  EXPECT_EQ(mend.heal_at(6, 7597), 280u);
  EXPECT_EQ(mend.heal_at(6, 100000), 1000u);
  EXPECT_EQ(mend.heal_at(0, 0), 50u);
  EXPECT_EQ(mend.heal_at(9, 100000), 1000u);
  EXPECT_EQ(mend.heal_at(1, 100000), 340u);
  EXPECT_EQ(mend.heal_at(6, 4294967295u), 42949672u);
  // Abilities without a heal of their own answer 0 whatever the pool.
  EXPECT_EQ(named("Lull").heal_at(6, 100000), 0u);
  EXPECT_EQ(named("Fury").heal_at(3, 100000), 0u);
}

TEST(SingleAbilityRules, ChallengeMana) {
  EXPECT_EQ(challenge_mana_each(1, 400), 15u);  // 12 is raised to 15
  // Nine creatures count as six: 6 × 15 = 90.
  EXPECT_EQ(challenge_mana(1, 400, 9), 90u);
  EXPECT_EQ(challenge_mana_each(6, 10000), 600u);
  EXPECT_EQ(challenge_mana(6, 10000, 2), 1200u);
  EXPECT_EQ(challenge_mana(6, 10000, 0), 0u);
  EXPECT_EQ(challenge_mana(0, 1000000, 3), 45u);  // rank 0 shares nothing: the floor of 15
  EXPECT_EQ(challenge_mana(1, 500, 1), 15u);     // exactly 15 is below 16
  // 3% of 534 is 16.02, and the fraction counts as a whole point.
  EXPECT_EQ(challenge_mana(1, 534, 1), 17u);
  // The creature count must be cut to six before multiplying; UINT64_MAX times the share would
  // wrap.
  EXPECT_EQ(challenge_mana(6, 4294967295u, UINT64_MAX), 6u * challenge_mana_each(6, 4294967295u));
}

// A max Mana of 1800 makes the ratio 1, so the result there is the bare rate: 3 at rank 1 and 18
// at rank 6 or above. Larger pools grow by the power 1.27 and stop at 5,000,000.
TEST(SingleAbilityRules, PoiseMana) {
  EXPECT_EQ(poise_mana(0, 1000000), 0.0f);
  EXPECT_EQ(poise_mana(1, 1800), 3.0f);
  EXPECT_EQ(poise_mana(9, 1800), 18.0f);
  EXPECT_EQ(poise_mana(1, 0), 0.0f);
  EXPECT_EQ(poise_mana(6, 4294967295u), 5000000.0f);
  // Repeats the formula in float, since a double could floor differently: 5.556^1.27 is about
  // 8.83, times 18 is 158.9, floored to 158.
  EXPECT_EQ(poise_mana(6, 10000), std::floor(std::pow(10000.0f / 1800.0f, 1.27f) * 18.0f));
}

// The chance is still 0 at a pool of 320000 and reaches 0.5 at 1280000 for rank 6, where it stays
// for the largest pool.
TEST(SingleAbilityRules, EchoChance) {
  EXPECT_EQ(echo_chance(6, 320000), 0.0f);
  EXPECT_EQ(echo_chance(6, 0), 0.0f);
  EXPECT_EQ(echo_chance(6, 100), 0.0f);
  EXPECT_EQ(echo_chance(6, 1280000), 0.5f);
  EXPECT_EQ(echo_chance(1, 640000), 0.125f);
  EXPECT_EQ(echo_chance(0, 640000), 0.0f);
  EXPECT_EQ(echo_chance(6, 4294967295u), 0.5f);
}

// The roll must be strictly below a limit for the immunity to fail. That limit is 70 at a first
// argument of 0, and is held between 30 and 105, so the extreme int32_t values must not overflow
// on the way.
TEST(SingleAbilityRules, ImmunityFails) {
  EXPECT_TRUE(immunity_fails(-200, 29.9f));
  EXPECT_FALSE(immunity_fails(-200, 30.0f));
  EXPECT_TRUE(immunity_fails(70, 104.9f));
  EXPECT_FALSE(immunity_fails(INT32_MAX, 105.0f));
  EXPECT_TRUE(immunity_fails(INT32_MIN, 0.0f));
  EXPECT_FALSE(immunity_fails(0, 70.0f));
  EXPECT_TRUE(immunity_fails(1, 70.0f));
}
