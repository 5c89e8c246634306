// Combat records, hit and critical chances, and the hit breakdown (module formulas).
#include <algorithm>
#include <cmath>
#include <limits>

#include "character/formulas.hpp"
#include "base/numeric.hpp"

namespace tarvoln::formulas {

namespace {

// Levels above 99 count as 99, so the result stays within 0 to 98.
float curve_steps(uint32_t level) { return level <= 1 ? 0.0f : static_cast<float>(std::min(level, 99u) - 1); }

int32_t class_armor(uint32_t level) { return level == 0 ? 99 : 100 - static_cast<int32_t>(std::min(level, 99u)); }

uint32_t main_stat(Class c, const Stats& s) {
  switch (c) {
    case Class::Wayfarer:
    case Class::Bulwark: return s.force;
    case Class::Windcaller: return s.insight;
    case Class::Skirmisher: return s.finesse;
  }
  return s.force;
}

float class_bonus(Class c) {
  switch (c) {
    case Class::Wayfarer:
    case Class::Bulwark: return 9.0f;
    case Class::Windcaller: return 0.0f;
    case Class::Skirmisher: return 7.5f;
  }
  return 0.0f;
}

uint32_t rounded(float v) { return num::sat_cast<uint32_t>(num::round_half_away(v)); }

float as_float(uint64_t v) { return static_cast<float>(v); }

}  // namespace

// The damage sum is made in 64 bits so that large stats cannot wrap; level 10 with a main stat of
// 12 gives 10 + 2 × 12 = 34.
Combatant combatant_from_stats(Class c, const Stats& s, uint32_t level) {
  const ClassPools p = pools_of(c);
  const float v = curve_steps(level);
  Combatant out;
  out.health = num::sat_add(rounded(p.health_base + v * p.health_per_level), s.health);
  out.mana = num::sat_add(rounded(p.mana_base + v * p.mana_per_level), s.mana);
  out.damage = num::clamp_to<uint32_t>(uint64_t{level} + 2 * uint64_t{main_stat(c, s)});
  out.ac = class_armor(level);
  out.spell_power = 1.0f + as_float(uint64_t{s.insight} + 1) * 0.5f * 0.01f;
  out.finesse = s.finesse;
  out.force = s.force;
  out.level = level;
  out.class_bonus = class_bonus(c);
  out.player = true;
  return out;
}

Combatant player_combatant(Class c, uint32_t level) { return combatant_from_stats(c, stats_at(c, level), level); }

// geared_stats already carries the gear's health and mana, so only the bought points are added
// here. The ac set by combatant_from_stats knows the level alone and is replaced.
Combatant geared_combatant(Class c, uint32_t level, const Stats& bought, const items::Equipment& gear) {
  const items::ItemStats t = gear.totals();
  Combatant out = combatant_from_stats(c, geared_stats(c, level, gear), level);
  out.armor = t.armor;
  out.hit = t.hit;
  out.dam = static_cast<uint32_t>(std::clamp(t.dam, 0, 255));
  out.swing = {t.swing[0], t.swing[1]};
  out.boss_swing = {t.swing[2], t.swing[3]};
  out.ac = player_armor(level, num::clamp_to<int32_t>(t.armor));
  out.health = num::sat_add(out.health, bought.health);
  out.mana = num::sat_add(out.mana, bought.mana);
  return out;
}

// Two points of armor take one off the ac: level 99 with 200 armor gives 1 - 100 = -99.
int32_t player_armor(uint32_t level, int32_t armor) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{class_armor(level)} - armor / 2, -127, 127));
}

uint32_t reference_health(uint32_t level) { return rounded(100.0f + curve_steps(level) * 76.5f); }

// Linear between the two knots around the level, which must stay in ascending order. Level 7 lies
// between 4 and 10, so t is 3 / 6 and the share 0.0225.
float creature_hit_share(uint32_t level) {
  struct Knot {
    uint32_t level;
    float share;
  };
  static constexpr Knot knots[] = {{1, 0.04f},   {4, 0.025f}, {10, 0.02f},  {25, 0.021f},
                                   {43, 0.063f}, {60, 0.14f}, {95, 0.22f}, {99, 0.22f}};
  const uint32_t l = level == 0 ? 1 : std::min(level, 99u);
  if (l > 98) return 0.22f;
  size_t i = 0;
  while (i + 2 < std::size(knots) && knots[i + 1].level <= l) ++i;
  const Knot a = knots[i];
  const Knot b = knots[i + 1];
  const float t = static_cast<float>(l - a.level) / static_cast<float>(b.level - a.level);
  return a.share + (b.share - a.share) * t;
}

// Level 1 gives 75 + 109 = 184 health, times 0.7 and rounded 129; its damage is 100 × 0.04 × 0.7 =
// 2.8, rounded to 3.
Combatant creature_combatant_at(uint32_t level) {
  const uint64_t n = level;
  const float scale = level == 0 || level == 1 ? 0.7f : level == 2 ? 0.8f : level == 3 ? 0.9f : 1.0f;
  // n (2n + 73) + 109 passes 64 bits for levels above about three billion.
  const unsigned __int128 raw = static_cast<unsigned __int128>(n) * (2 * n + 73) + 109;
  Combatant out;
  out.health = rounded(static_cast<float>(raw) * scale);
  const float hit = static_cast<float>(reference_health(level)) * creature_hit_share(level) * scale;
  // carried divides by this damage, so it must not be 0.
  out.damage = std::max(rounded(hit), 1u);
  out.armor = num::clamp_to<uint32_t>(2 * n + 2);
  out.finesse = level;
  out.level = level;
  out.hit = num::clamp_to<int32_t>(level);
  out.spell_power = 1.0f;
  return out;
}

namespace {
// A reference number carried to another level by the ratio of the level numbers; 1 below 2.
uint32_t carried(uint32_t v, uint32_t to, uint32_t from) {
  // from must not be 0; the callers pass health and damage from creature_combatant_at, which are
  // at least 1.
  const double x = num::round_half_away(static_cast<double>(v) * static_cast<double>(to) / static_cast<double>(from));
  const uint32_t r = num::sat_cast<uint32_t>(x);
  return r < 2 ? 1 : r;
}

uint32_t scaled(uint32_t v, float f) { return std::max(rounded(static_cast<float>(v) * f), 1u); }
}  // namespace

Combatant creature_combatant_in(const CreatureDef& creature, std::optional<CaveId> cave) {
  return creature_combatant_in(registry::registry(), creature, cave);
}

// The first match decides: a twin row, then boss ratios, then the plain boss factors. The first
// two return early, so the adjustments do not stack.
Combatant creature_combatant_in(const Registry& reg, const CreatureDef& creature, std::optional<CaveId> cave) {
  const uint32_t k = creature.level;
  Combatant out = creature_combatant_at(k);
  out.boss = reg.is_boss(creature.id);
  if (const Twin* twin = reg.twin(creature.id, cave)) {
    const uint32_t s = twin->level;
    // At the row's own level its numbers are taken as they are. Otherwise they scale by the ratio
    // of the two level-based records: a swing of 30 with damages of 16 here and 8 there becomes
    // 60.
    if (k == s) {
      out.health = twin->health;
      out.swing = {twin->swing.first, twin->swing.second};
    } else {
      const Combatant a = creature_combatant_at(k);
      const Combatant b = creature_combatant_at(s);
      out.health = carried(twin->health, a.health, b.health);
      out.swing = {carried(twin->swing.first, a.damage, b.damage), carried(twin->swing.second, a.damage, b.damage)};
    }
    out.ac = twin->ac;
    out.boss_swing = {0, 0};
    // Zero stays zero; at another level the creature's own level replaces the row's value, so
    // finesse 55 from a level 40 row becomes 50 on a level 50 creature.
    auto own = [&](uint32_t v) { return v == 0 ? 0u : k == s ? v : k; };
    out.finesse = own(twin->finesse);
    out.hit = num::clamp_to<int32_t>(own(twin->hit));
    return out;
  }
  if (const auto ratios = reg.boss_ratios(creature.id)) {
    out.health = scaled(out.health, ratios->health);
    out.damage = scaled(out.damage, ratios->damage);
    return out;
  }
  if (out.boss) {
    out.health = num::sat_mul(out.health, 4u);
    out.damage = rounded(static_cast<float>(out.damage) * 1.2f);
  }
  return out;
}

Combatant creature_combatant(const CreatureDef& creature) { return creature_combatant_in(creature, std::nullopt); }

// A level 10 player with 12 finesse and no hit against a level 10 creature with 10 finesse gets 22
// × 0.75 + 55 - 20 × 0.5 = 61.5. A creature starts from 95 and moves by the level difference.
float hit_chance(const Combatant& a, const Combatant& d) {
  float h;
  if (a.player) {
    h = as_float(uint64_t{a.level} + a.finesse) * 0.75f + 55.0f + static_cast<float>(a.hit) -
        as_float(uint64_t{d.level} + d.finesse) * 0.5f;
  } else {
    h = 95.0f + as_float(a.level) - as_float(d.level) - as_float(d.finesse) / 5.0f;
  }
  return std::clamp(h, 5.0f, 100.0f);
}

float creature_hit_chance(const Combatant& a, const Combatant& d, uint32_t penalty) {
  const float h = 95.0f + as_float(a.level) - as_float(d.level) - as_float(d.finesse) / 5.0f - as_float(penalty);
  return std::clamp(h, 5.0f, 100.0f);
}

float crit_chance(const Combatant& a, const Combatant& d, float crit_bonus) {
  // hit_chance stops at 100, so at most 5 points count here and edge tops out near 2.63.
  const float over = std::max(hit_chance(a, d) - 95.0f, 0.0f);
  const float own = a.player ? static_cast<float>(a.hit) / 3.0f + 3.0f : static_cast<float>(a.hit) / 5.0f;
  const float edge = over > 0.0f ? 5.0f * over / 193.0f + 2.5f : 0.0f;
  const float c = 100.0f * crit_bonus + edge + own;
  return std::min(std::max(c, a.player ? 1.0f : 0.0f), 30.0f);
}

// Raises high to low where needed, because hit_steps subtracts low from high unsigned and would
// wrap on a reversed range.
Swing swing_range(const Combatant& a, const Combatant& d) {
  if (a.boss_swing.low != 0 && a.boss_swing.high != 0 && d.boss)
    return {a.boss_swing.low, std::max(a.boss_swing.high, a.boss_swing.low)};
  return {a.swing.low, std::max(a.swing.high, a.swing.low)};
}

float fold(std::span<const Step> steps) {
  float total = 0.0f;
  for (const Step& s : steps) {
    switch (s.op) {
      case Op::Add: total += s.value; break;
      case Op::Multiply: total *= s.value; break;
      case Op::AtLeast:
        if (total < s.value) total = s.value;
        break;
    }
  }
  return total;
}

Result<std::vector<Step>, wire::WireError> read_step_list(std::span<const uint8_t> in) {
  return wire::from_bytes<std::vector<Step>>(in);
}

// Lists the blow as steps in the order fold applies them, and that order is part of the formula.
// Critical comes before Defense: 40 damage against 20 armor crits for 40 × 3 - 10 = 110, while the
// other order would give 90.
std::vector<Step> hit_steps(const Combatant& a, const Combatant& d, const HitMods& mods, bool rolled,
                            float damage_roll, bool critical) {
  std::vector<Step> out;
  auto add = [&](Source s, float v) { out.push_back({s, Op::Add, v}); };
  auto times = [&](Source s, float v) { out.push_back({s, Op::Multiply, v}); };
  const float e = std::clamp(damage_roll, 0.0f, 1.0f);

  if (a.player && !mods.ability) {
    const Swing r = swing_range(a, d);
    float x;
    if (rolled) {
      // Both ends count, so 10 to 20 has a span of 11. A roll of 1 would reach 21, and the min
      // brings it back to 20.
      const float span = as_float(uint64_t{r.high} - r.low + 1);
      x = static_cast<float>(std::min(num::sat_cast<uint32_t>(static_cast<float>(r.low) + span * e), r.high));
    } else {
      x = (static_cast<float>(r.low) + static_cast<float>(r.high)) * 0.5f;
    }
    const float w = 0.5f * x;
    add(Source::WeaponRoll, w);
    if (mods.brightedge > 0.0f) add(Source::Brightedge, w * mods.brightedge);
    add(Source::Dam, 2.5f * static_cast<float>(std::max(a.dam, 1u)));
    add(Source::Force, 0.125f * static_cast<float>(std::max(a.force, 1u)));
    if (a.class_bonus > 0.0f) add(Source::Class, a.class_bonus);
  } else if (!a.player && a.swing.high > 0 && !mods.ability) {
    const float lo = static_cast<float>(a.swing.low);
    const float hi = static_cast<float>(std::max(a.swing.high, a.swing.low));
    // A swing of 10 to 20 rolls 11 to 20, and 21 only at a roll of 1; the extra 0.5 makes the
    // unrolled value 15.5, the mean of 11 to 20.
    add(Source::WeaponRoll, rolled ? std::floor(lo + (hi - lo) * e) + 1.0f : (lo + hi) * 0.5f + 0.5f);
  } else {
    add(Source::Attack, static_cast<float>(a.damage));
    times(Source::Roll, rolled ? damage_roll * 0.3f + 0.85f : 1.0f);
    if (mods.ability) times(Source::Ability, *mods.ability);
  }

  // Both shares join after Roll and Ability, so those two do not scale them, but the factors below
  // do.
  if (mods.pool_share > 0.0f) add(Source::PoolShare, mods.pool_share);
  if (mods.health_share > 0.0f) add(Source::HealthShare, mods.health_share * static_cast<float>(d.health));
  if (mods.surge) times(Source::Surge, 1.15f);
  if (mods.bonus != 1.0f) times(Source::Bonus, mods.bonus);
  if (critical) times(Source::Critical, 3.0f);
  if (!mods.ignore_defense) {
    // The test is for presence, so an ac of 0 still takes this path with a factor of 1. An ac of
    // -50 halves the damage, and below -100 the factor turns negative.
    if (d.ac)
      times(Source::Defense, static_cast<float>(*d.ac) / 100.0f + 1.0f);
    else
      add(Source::Defense, -0.5f * static_cast<float>(d.armor));
  }
  // Held at 0 or more, since a negative factor here could turn a total that Defense made negative
  // back into positive damage.
  if (mods.curse != 0) times(Source::Cursed, std::max(static_cast<float>(mods.curse) / 100.0f + 1.0f, 0.0f));
  if (mods.guarded) times(Source::Guarded, 0.6f);
  if (mods.ward != 1.0f) times(Source::Warded, std::max(mods.ward, 0.0f));
  // Must stay last: it lifts whatever the factors left to at least 1, even after an ability of 0.
  out.push_back({Source::Minimum, Op::AtLeast, 1.0f});
  return out;
}

namespace {
float chosen_crit_chance(const Combatant& a, const Combatant& d, const HitMods& mods) {
  if (mods.sure_crit) return 100.0f;
  if (mods.no_crit) return 0.0f;
  return crit_chance(a, d, mods.crit_bonus);
}
}  // namespace

// Works out a blow that has already landed, hence the hit_chance of 100 that swing overwrites. The
// comparison is strict, so a crit chance of 0 fails even on a roll of 0.
HitBreakdown hit(const Combatant& a, const Combatant& d, const HitMods& mods, float damage_roll, float crit_roll) {
  const float c = chosen_crit_chance(a, d, mods);
  const bool critical = c > crit_roll * 100.0f;
  HitBreakdown out;
  out.steps = hit_steps(a, d, mods, true, damage_roll, critical);
  out.damage = num::sat_cast<uint32_t>(std::floor(out.total()));
  out.crit = critical;
  out.missed = false;
  out.hit_chance = 100.0f;
  out.crit_chance = c;
  return out;
}

HitBreakdown swing(const Combatant& a, const Combatant& d, const HitMods& mods, float hit_roll, float damage_roll,
                   float crit_roll) {
  const float h = hit_chance(a, d);
  // A miss leaves steps empty and damage 0. At a chance of 100 a roll below 1 cannot miss.
  if (hit_roll * 100.0f >= h) {
    HitBreakdown out;
    out.missed = true;
    out.hit_chance = h;
    out.crit_chance = crit_chance(a, d, mods.crit_bonus);
    return out;
  }
  HitBreakdown out = hit(a, d, mods, damage_roll, crit_roll);
  out.hit_chance = h;
  return out;
}

// Weighs the two outcomes by chance: landing 0.8, 10 percent crit, 300 and 100 damage give 0.8 ×
// (30 + 90) = 96. They are folded separately because flat armor and the minimum keep a critical
// from being exactly three times the plain hit.
float expected_hit(const Combatant& a, const Combatant& d, const HitMods& mods) {
  const float c = chosen_crit_chance(a, d, mods);
  const float landing = mods.ability ? 1.0f : hit_chance(a, d) / 100.0f;
  const float crit = fold(hit_steps(a, d, mods, false, 0.0f, true));
  if (c >= 100.0f) return landing * crit;
  const float plain = fold(hit_steps(a, d, mods, false, 0.0f, false));
  return landing * ((c / 100.0f) * crit + (1.0f - c / 100.0f) * plain);
}

// The Windcaller's ability of 0 cancels Attack and makes expected_hit count the blow as landed,
// leaving pool_share. With 1000 mana and spell_power 1 that is 154; a level 10 creature's 22 armor
// takes 11, and 143 × 10 / 24 is about 59.6.
float expected_dps(Class c, uint32_t creature_level, const Combatant& a) {
  const Combatant d = creature_combatant_at(creature_level);
  HitMods mods;
  float interval = 8.0f;
  switch (c) {
    case Class::Windcaller:
      mods.ability = 0.0f;
      mods.no_crit = true;
      mods.pool_share = std::max(std::floor(static_cast<float>(a.mana) * 0.154f * a.spell_power), 1.0f);
      interval = 24.0f;
      break;
    case Class::Wayfarer: interval = 8.0f; break;
    case Class::Bulwark: interval = 9.0f; break;
    case Class::Skirmisher: interval = 6.0f; break;
  }
  return expected_hit(a, d, mods) * 10.0f / interval;
}

}  // namespace tarvoln::formulas
