/*
 * Turns a class and level into stats and pools, prices kills in XP and motes, and spends XP on
 * levels or pool points. Stats run from stats_at through the 255 cap to geared_stats, while pools
 * come from the linear curves of pools_of. Rewards and level costs read the tables through a
 * clamped index, so a level outside them uses the nearest entry. Nothing is kept between calls:
 * apply_xp and buy_pool change the caller's level, XP and bought points in place.
 */
#include "character/formulas.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/numeric.hpp"

namespace tarvoln::formulas {

namespace {

constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();

uint32_t stat_level(uint32_t level) { return level == 0 ? 1 : level; }

// Levels gained past the first, as the pool curves count them: 0 at levels 0 and 1, at most 98.
float curve_steps(uint32_t level) { return level <= 1 ? 0.0f : static_cast<float>(std::min(level, 99u) - 1); }

size_t table_index(uint32_t level) { return std::clamp<uint32_t>(level, 1, LEVELS) - 1; }

uint32_t pool_value(float base, float per_level, uint32_t level) {
  return num::sat_cast<uint32_t>(num::round_half_away(base + curve_steps(level) * per_level));
}

}  // namespace

ClassPools pools_of(Class c) {
  switch (c) {
    case Class::Wayfarer: return {100.0f, 51.0f, 50.0f, 34.0f};
    case Class::Windcaller: return {70.0f, 42.5f, 80.0f, 42.5f};
    case Class::Bulwark: return {100.0f, 76.5f, 50.0f, 8.5f};
    case Class::Skirmisher: return {100.0f, 59.5f, 50.0f, 25.5f};
  }
  return {100.0f, 51.0f, 50.0f, 34.0f};
}

// Integer division steps the lesser stats: a level 10 Wayfarer has force 12, insight 10 / 3 + 3 =
// 6 and finesse 8. Unlike the pools, stats keep growing past level 99 until capped limits them.
Stats stats_at(Class c, uint32_t level) {
  const uint32_t l = stat_level(level);
  auto plus = [](uint32_t v, uint32_t n) { return num::sat_add(v, n); };
  switch (c) {
    case Class::Wayfarer:
    case Class::Bulwark: return {plus(l, 2), l / 3 + 3, l / 2 + 3, 0, 0};
    case Class::Windcaller: return {l / 3 + 2, plus(l, 4), l / 2 + 3, 0, 0};
    case Class::Skirmisher: return {l / 2 + 3, l / 3 + 3, plus(l, 2), 0, 0};
  }
  return {};
}

Stats capped(const Stats& s) {
  return {std::min(s.force, 255u), std::min(s.insight, 255u), std::min(s.finesse, 255u), s.health, s.mana};
}

Stats base_stats(Class c, uint32_t level) { return capped(stats_at(c, level)); }

// The addition saturates before the min, so a huge bonus cannot wrap to a small stat; 250 plus 20
// ends at 255.
Stats geared_stats(Class c, uint32_t level, const items::Equipment& gear) {
  const Stats b = base_stats(c, level);
  const items::ItemStats t = gear.totals();
  auto sum = [](uint32_t a, uint32_t g) { return std::min(num::sat_add(a, g), 255u); };
  return {sum(b.force, t.stats.force), sum(b.insight, t.stats.insight), sum(b.finesse, t.stats.finesse), t.stats.health,
          t.stats.mana};
}

uint32_t health_at(Class c, uint32_t level) {
  const ClassPools p = pools_of(c);
  return pool_value(p.health_base, p.health_per_level, level);
}

uint32_t mana_at(Class c, uint32_t level) {
  const ClassPools p = pools_of(c);
  return pool_value(p.mana_base, p.mana_per_level, level);
}

uint32_t max_mana(Class c, const Stats& bought, uint32_t level) { return num::sat_add(mana_at(c, level), bought.mana); }

uint32_t geared_max_mana(Class c, uint32_t level, const Stats& bought, const items::Equipment& gear) {
  return num::sat_add(num::sat_add(mana_at(c, level), gear.totals().stats.mana), bought.mana);
}

items::Wearer wearer(Class c, uint32_t level, const Stats& bought) {
  return {base_stats(c, level), level, num::sat_add(health_at(c, level), bought.health), max_mana(c, bought, level)};
}

// Two percent of the maximum, scaled by the bonus and rounded up: 1000 health with a bonus of 50
// gives 300000 / 10000 = 30.
uint64_t health_regen(uint32_t max_health, int32_t bonus_percent) {
  // 2 × 4,294,967,295 × (100 + 2,147,483,647) does not fit 64 bits.
  const __int128 x = __int128{2} * max_health * (__int128{100} + bonus_percent);
  // Also catches a bonus of -100 or less, whose negative product would become huge in the unsigned
  // cast.
  if (x < 2) return 1;
  return static_cast<uint64_t>((x + 9999) / 10000);
}

uint32_t regen(uint32_t max_pool) {
  const float v = std::ceil(static_cast<float>(max_pool) * 0.02f);
  return std::max(num::sat_cast<uint32_t>(v), 1u);
}

uint64_t xp_to_next(uint32_t level) { return XP_TO_NEXT[table_index(level)]; }
uint64_t kill_xp(uint32_t level) { return KILL_XP[table_index(level)]; }
uint64_t motes_per_kill(uint32_t level) { return MOTES_PER_KILL[table_index(level)]; }

// Rounds up: level 4 needs 1200 XP at 86 a kill, and (1200 + 85) / 86 is 14.
uint64_t kills_to_next(uint32_t level) {
  const uint64_t need = xp_to_next(level);
  const uint64_t per = kill_xp(level);
  return (need + per - 1) / per;
}

// The room left in this level and the next: at level 3 with 100 XP held it is 300 + 1200 - 100 =
// 1400. Level 98 counts its own entry alone, and higher levels have no limit.
uint64_t kill_xp_cap(uint32_t level, uint64_t xp_held) {
  if (level > LEVELS) return U64_MAX;
  const uint64_t rest = xp_to_next(level);
  const uint64_t next = level == LEVELS ? 0 : level == 0 ? xp_to_next(1) : xp_to_next(level + 1);
  const uint64_t cap = rest + next;
  return cap > xp_held ? cap - xp_held : 0;
}

uint64_t xp_wallet_cap(uint8_t rank) { return XP_WALLET[std::min<uint8_t>(rank, 15)] * 50000000 + 5000000000; }

uint64_t with_quickmarrow(uint64_t xp, uint8_t rank) {
  const unsigned __int128 v = static_cast<unsigned __int128>(xp) * (10u + rank) / 10u;
  return v > U64_MAX ? U64_MAX : static_cast<uint64_t>(v);
}

// From level 1 with no XP, a gain of 700 pays 300 twice and ends at level 3 with 100 left,
// returning 2.
uint32_t apply_xp(uint32_t& level, uint64_t& xp, uint64_t gained, uint32_t level_cap) {
  const uint32_t start = level;
  xp = num::sat_add(xp, gained);
  while (level < level_cap && level <= LEVELS) {
    const uint64_t need = xp_to_next(level);
    if (xp < need) break;
    xp -= need;
    const uint32_t left = level++;
    if (left == LEVELS) xp = num::sat_add(xp, XP_TABLE_SUM);
  }
  // From level 99 on every level costs level 98's entry and adds nothing: take them all at once.
  if (level > LEVELS && level < level_cap) {
    const uint64_t need = XP_TO_NEXT[LEVELS - 1];
    // Limited by both the cap and the XP held, so neither subtraction can wrap. Level 99 with
    // 500,000,000 XP and a cap of 200 gains 2 levels and keeps 40,000,000.
    const uint64_t levels = std::min<uint64_t>(level_cap - level, xp / need);
    level += static_cast<uint32_t>(levels);
    xp -= levels * need;
  }
  return level - start;
}

// Scales by the ratio of the two kill_xp entries, then keeps seven eighths, rounded down: 1000 XP
// at an equal level grants 875.
uint64_t twin_grant(uint32_t source_xp, uint32_t source_level, uint32_t level) {
  const double ratio =
      source_level == level ? 1.0 : static_cast<double>(kill_xp(level)) / static_cast<double>(kill_xp(source_level));
  const double carried = num::round_half_away(static_cast<double>(source_xp) * ratio);
  return std::max<uint64_t>(num::sat_cast<uint64_t>(std::floor(carried * 0.875)), 1);
}

KillRewards kill_rewards_in(uint32_t player_level, const CreatureDef& creature, std::optional<CaveId> cave) {
  return kill_rewards_in(registry::registry(), player_level, creature, cave);
}

// Motes are set first because the twin branch returns early; that branch also ignores the level
// gap. Otherwise a player of level 20 killing a level 12 creature has a gap of 8 and gets half of
// 253, rounded to 127. Boss ratios replace the factor of 5 for XP but not for motes.
KillRewards kill_rewards_in(const Registry& reg, uint32_t player_level, const CreatureDef& creature,
                            std::optional<CaveId> cave) {
  const uint32_t k = creature.level;
  const uint64_t f = reg.is_boss(creature.id) ? 5 : 1;
  KillRewards out;
  out.motes = motes_per_kill(k) * f;
  if (const Twin* twin = reg.twin(creature.id, cave)) {
    out.xp = twin_grant(twin->xp, twin->level, k);
    return out;
  }
  const uint32_t gap = player_level > k ? player_level - k : 0;
  const double factor = gap < 5 ? 1.0 : gap < 10 ? 0.5 : 0.1;
  const uint64_t base =
      std::max<uint64_t>(num::sat_cast<uint64_t>(num::round_half_away(static_cast<double>(kill_xp(k)) * factor)), 1);
  if (const auto ratios = reg.boss_ratios(creature.id)) {
    const double xp = num::round_half_away(static_cast<double>(base) * static_cast<double>(ratios->xp));
    out.xp = std::max<uint64_t>(num::sat_cast<uint64_t>(xp), 1);
  } else {
    out.xp = base * f;
  }
  return out;
}

KillRewards kill_rewards(uint32_t player_level, const CreatureDef& creature) {
  return kill_rewards_in(player_level, creature, std::nullopt);
}

// The max keeps the first prices flat: Health costs 200,000 until 100,000 points are bought, then
// 220,000; Mana costs 400,000 until 50,000 points, then 440,000.
uint64_t pool_price(Pool pool, uint32_t bought) {
  if (pool == Pool::Health) return 120000 + 20000 * std::max<uint64_t>(4, bought / 20000);
  return 240000 + 40000 * std::max<uint64_t>(4, bought / 10000);
}

std::pair<uint64_t, uint64_t> pool_prices(const Stats& bought) {
  return {pool_price(Pool::Health, bought.health), pool_price(Pool::Mana, bought.mana)};
}

// Buys one point a call; a refusal leaves xp and bought unchanged. The price is taken before count
// rises, since it depends on count.
PoolPurchase buy_pool(uint32_t level, uint64_t& xp, Stats& bought, Pool pool) {
  if (level < 99) return {PoolPurchase::Outcome::LevelTooLow, 0};
  uint32_t& count = pool == Pool::Health ? bought.health : bought.mana;
  const uint64_t price = pool_price(pool, count);
  if (xp < price) return {PoolPurchase::Outcome::NotEnoughXp, price};
  xp -= price;
  count = num::sat_add(count, 1u);
  return {PoolPurchase::Outcome::Bought, price};
}

// With target 6 and step 30 the range is 501 to 600: a value of 550 moves to 580, and one more
// step reaches 610, rounded up to 7. A value of 0 goes straight to 600.
std::pair<uint64_t, uint64_t> next_step(uint64_t value, uint64_t target, uint32_t step) {
  const uint64_t top = num::sat_mul<uint64_t>(target, 100);
  const uint64_t bottom = top < 99 ? 0 : top - 99;
  uint64_t v = top;
  if (value != 0) v = std::clamp(num::sat_add<uint64_t>(value, step), bottom, top);
  const uint64_t reach = num::sat_add<uint64_t>(v, step);
  return {v, reach / 100 + (reach % 100 != 0 ? 1 : 0)};
}

}  // namespace tarvoln::formulas
