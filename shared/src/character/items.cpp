/*
 * Computes what an item is worth to its wearer, who may wear it, and how likely drop tables are to
 * yield it. An item holds a base id, a tier and a mark; its stats come from the base row, are
 * scaled by tier and then by mark, and equipment sums them over the worn slots. The drop half has
 * two sides that must agree: roll_rare performs a drop from rolls passed in, while the rate
 * functions compute the chances of that same procedure. Both use capped_rate for boosted chances
 * and variants to spread a hit over a family of bases.
 */
#include "character/items.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "base/numeric.hpp"
#include "world/registry.hpp"

namespace tarvoln::items {

namespace {

// The largest 32-bit unsigned value, which a double holds exactly. Clamping to it happens before
// rounding.
constexpr double U32_TOP = 4294967295.0;

// A 64-bit product into 0..4294967295, then up to the next integer.
uint32_t ceil_u32(double x) { return num::sat_cast<uint32_t>(std::ceil(std::clamp(x, 0.0, U32_TOP))); }
// ⌊x + 0.5⌋ of the clamped product.
uint32_t round_u32(double x) { return num::sat_cast<uint32_t>(std::floor(std::clamp(x, 0.0, U32_TOP) + 0.5)); }

// Per forge step k = 1..5 (index k − 1).
constexpr double STEP_A[5] = {1.6, 2.56, 4.096, 6.5536, 10.48576};
// For health, mana and armor. As with the other two tables, each factor multiplies the plain
// value, not the previous tier's.
constexpr double STEP_B[5] = {2.0, 3.2, 6.4, 12.8, 25.6};
// For the swings of bases that give neither health nor mana.
constexpr double STEP_C[5] = {1.7, 2.72, 4.352, 6.9632, 11.14112};

// Keeps tiers in order: a rank is at least one point above the previous rank forged three steps,
// however small the scaled value is.
uint32_t next_rank(uint32_t previous, uint32_t scaled) { return std::max(num::sat_add(forged(previous, 3), 1u), scaled); }

// Small values grow by the floor, large ones by the table. For p = 1 the first tier gives 5, since
// 1 forged three steps is 4, while the scaled value is only 2. For p = 100 it gives 160, above the
// floor of 151.
uint32_t ranked_stat(uint32_t p, unsigned t) {
  if (p == 0) return 0;
  uint32_t v = p;
  for (unsigned k = 0; k < t; ++k) v = next_rank(v, ceil_u32(STEP_A[k] * p));
  return v;
}

// Same climb as ranked_stat with the steeper table and ordinary rounding: 100 becomes 200, then
// 320.
uint32_t ranked_pool(uint32_t p, unsigned t) {
  if (p == 0) return 0;
  uint32_t v = p;
  for (unsigned k = 0; k < t; ++k) v = next_rank(v, round_u32(STEP_B[k] * p));
  return v;
}

// Zero and negative values pass through unchanged, so a penalty doesn't grow with the tier. The
// early return also keeps the cast to unsigned valid.
int32_t ranked_signed(int32_t p, unsigned t, std::optional<int32_t> cap) {
  if (p <= 0) return p;
  int32_t v = p;
  for (unsigned k = 0; k < t; ++k) {
    const uint32_t next = next_rank(static_cast<uint32_t>(v), ceil_u32(STEP_A[k] * p));
    v = num::clamp_to<int32_t>(next);
    // Applied at every step, so the next one starts from the capped value. With a cap of 150, a
    // plain 100 scales to 160 and ends at 150.
    if (cap) v = std::min(v, *cap);
  }
  return v;
}

uint32_t marked(uint32_t v, float m) {
  return num::sat_cast<uint32_t>(num::round_half_away(static_cast<float>(v) * m));
}

float mark_factor(Mark m) {
  switch (m) {
    case Mark::Unmarked: return 1.0f;
    case Mark::Single: return 1.15f;
    case Mark::Double: return 1.3f;
  }
  return 1.0f;
}

std::string_view mark_sign(Mark m) {
  switch (m) {
    case Mark::Unmarked: return "";
    case Mark::Single: return " ◆";
    case Mark::Double: return " ◆◆";
  }
  return "";
}

// Serves as the number of ranking steps, as an index into the step tables and as a shift count. It
// must stay within 0 to 5, the length of those tables.
unsigned tier_number(Tier t) { return static_cast<unsigned>(t); }

}  // namespace

std::string_view tier_name(Tier tier) {
  switch (tier) {
    case Tier::Plain: return "Plain";
    case Tier::Tempered: return "Tempered";
    case Tier::Flarelit: return "Flarelit";
    case Tier::Sunforged: return "Sunforged";
    case Tier::Coronal: return "Coronal";
    case Tier::Voidtouched: return "Voidtouched";
  }
  return "Plain";
}

// Each factor applies to the unforged value, and each step gains at least one point over the last.
// So 10 goes to 12, 13 and 15, while 1 goes to 2, 3 and 4. More than three steps count as three,
// and zero stays zero.
uint32_t forged(uint32_t v, uint32_t steps) {
  if (v == 0) return 0;
  if (steps == 0) return v;
  const double x = v;
  uint32_t s = std::max(num::sat_add(v, 1u), ceil_u32(1.15 * x));
  if (steps == 1) return s;
  s = std::max(num::sat_add(s, 1u), ceil_u32(1.3 * x));
  if (steps == 2) return s;
  return std::max(num::sat_add(s, 1u), ceil_u32(1.5 * x));
}

ItemStats plain_stats(const ItemBase& row) {
  ItemStats s;
  s.stats = row.bonus;
  // Flattened to four numbers: the normal pair, then the boss pair. Summing and scaling rely on
  // this order.
  s.swing = {row.swing.first, row.swing.second, row.boss_swing.first, row.boss_swing.second};
  s.armor = row.armor;
  s.hit = row.hit;
  s.dam = row.dam;
  s.healing = row.healing;
  return s;
}

ItemStats rank_stats(const ItemBase& row, Tier tier) {
  ItemStats s = plain_stats(row);
  const unsigned t = tier_number(tier);
  if (t == 0) return s;
  // The plain values are kept apart because every formula below scales from them while `s` is
  // overwritten.
  const ItemStats p = s;
  s.stats.force = ranked_stat(p.stats.force, t);
  s.stats.insight = ranked_stat(p.stats.insight, t);
  s.stats.finesse = ranked_stat(p.stats.finesse, t);
  s.stats.health = ranked_pool(p.stats.health, t);
  s.stats.mana = ranked_pool(p.stats.mana, t);
  s.hit = ranked_signed(p.hit, t, std::nullopt);
  s.dam = ranked_signed(p.dam, t, std::nullopt);
  s.healing = ranked_signed(p.healing, t, 150);
  if ((row.slot == Slot::Helm || row.slot == Slot::Hand) && p.armor > 0)
    s.armor = std::max(p.armor, std::min(round_u32(STEP_B[t - 1] * p.armor), 20u));
  // Bases that give health or mana get the lower swing factors: a swing of 10 becomes 16 at the
  // first tier instead of 17. The choice reads the base row, not the ranked stats.
  const double* f = (row.bonus.health != 0 || row.bonus.mana != 0) ? STEP_A : STEP_C;
  for (auto& x : s.swing) x = round_u32(f[t - 1] * x);
  return s;
}

// Both thresholds double with each tier, and the mana one is half the health one. No value means
// the tier asks for neither.
std::optional<TierGate> tier_gate(Tier tier) {
  switch (tier) {
    case Tier::Plain: return std::nullopt;
    case Tier::Tempered: return TierGate{80000, 40000};
    case Tier::Flarelit: return TierGate{160000, 80000};
    case Tier::Sunforged: return TierGate{320000, 160000};
    case Tier::Coronal: return TierGate{640000, 320000};
    case Tier::Voidtouched: return TierGate{1280000, 640000};
  }
  return std::nullopt;
}

std::optional<std::string> rank_gate_text(Tier tier) {
  // Takes the numbers from the gate that can_equip tests, so the text can't drift from the rule.
  const auto gate = tier_gate(tier);
  if (!gate) return std::nullopt;
  return fmt::format("Needs {} strength: {} max Health or {} max Mana (no gear)", tier_name(tier),
                     num::group(gate->max_health), num::group(gate->max_mana));
}

uint64_t sell_price(const Item& item) {
  const ItemBase* def = item.def();
  const uint64_t value = def ? std::max(def->value, 1u) : 1;
  // Fifteen times the base value, doubled once per tier number: a value of 10 sells for 150 at 0
  // and 600 at 2. The mark doesn't count. The 64-bit type leaves room for the largest 32-bit value
  // at the highest tier.
  return (value * 15) << tier_number(item.tier);
}

// Looks the row up by id on each call. The result can be null, and the methods below fall back to
// defaults then.
const ItemBase* Item::def() const { return item_base(base); }

std::string Item::name() const {
  const ItemBase* row = def();
  std::string out;
  if (tier != Tier::Plain) {
    out += tier_name(tier);
    out += ' ';
  }
  out += row ? row->name : std::string_view("Unknown item");
  out += mark_sign(mark);
  return out;
}

std::optional<Slot> Item::slot() const {
  const ItemBase* row = def();
  if (!row) return std::nullopt;
  return row->slot;
}

uint32_t Item::wear_level() const {
  const ItemBase* row = def();
  return row ? row->wear_level : 0;
}

Stats Item::requirements() const {
  const ItemBase* row = def();
  return row ? row->req : Stats{};
}

// The mark multiplies the already ranked and rounded values. It raises the five stats and armor;
// swings, hit, dam and healing depend on the tier alone.
ItemStats Item::stats() const {
  const ItemBase* row = def();
  if (!row) return {};
  ItemStats s = rank_stats(*row, tier);
  const float m = mark_factor(mark);
  s.stats.force = marked(s.stats.force, m);
  s.stats.insight = marked(s.stats.insight, m);
  s.stats.finesse = marked(s.stats.finesse, m);
  s.stats.health = marked(s.stats.health, m);
  s.stats.mana = marked(s.stats.mana, m);
  s.armor = marked(s.armor, m);
  return s;
}

bool Item::can_equip(const Wearer& w) const {
  const Stats req = requirements();
  // The health and mana requirements are tested against the wearer's maximum pools, not against
  // the stats of the same name.
  if (w.stats.force < req.force || w.stats.insight < req.insight || w.stats.finesse < req.finesse ||
      w.max_health < req.health || w.max_mana < req.mana)
    return false;
  if (tier != Tier::Plain && w.level < 99) return false;
  if (const ItemBase* row = def(); row && w.level < row->wear_level) return false;
  const auto gate = tier_gate(tier);
  if (!gate) return true;
  // Either pool is enough: a Tempered item accepts 80000 health or 40000 mana.
  return w.max_health >= gate->max_health || w.max_mana >= gate->max_mana;
}

ItemStats Equipment::totals() const {
  ItemStats sum;
  for (const auto& [slot, item] : iter()) {
    const ItemStats s = item.stats();
    sum.stats.force = num::sat_add(sum.stats.force, s.stats.force);
    sum.stats.insight = num::sat_add(sum.stats.insight, s.stats.insight);
    sum.stats.finesse = num::sat_add(sum.stats.finesse, s.stats.finesse);
    sum.stats.health = num::sat_add(sum.stats.health, s.stats.health);
    sum.stats.mana = num::sat_add(sum.stats.mana, s.stats.mana);
    for (size_t i = 0; i < 4; ++i) sum.swing[i] = num::sat_add(sum.swing[i], s.swing[i]);
    sum.armor = num::sat_add(sum.armor, s.armor);
    sum.hit = num::sat_add(sum.hit, s.hit);
    sum.dam = num::sat_add(sum.dam, s.dam);
    sum.healing = num::sat_add(sum.healing, s.healing);
  }
  return sum;
}

// A hand item goes to the first free hand and, when both are taken, to Slot::Hand. Other items get
// their own slot even if it is occupied, so the caller must deal with what is worn there.
std::optional<Slot> Equipment::slot_for(const Item& item) const {
  const auto slot = item.slot();
  if (!slot || *slot != Slot::Hand) return slot;
  if (!(*this)[Slot::Hand]) return Slot::Hand;
  if (!(*this)[Slot::OtherHand]) return Slot::OtherHand;
  return Slot::Hand;
}

// Returns copies in ALL_SLOTS order, leaving out empty slots; changing them doesn't touch the
// equipment.
std::vector<std::pair<Slot, Item>> Equipment::iter() const {
  std::vector<std::pair<Slot, Item>> out;
  for (Slot s : ALL_SLOTS)
    if (const auto& item = (*this)[s]) out.emplace_back(s, *item);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Drop rates

std::vector<ItemBaseId> variants(ItemBaseId base) { return registry::registry().variants(base); }

// A base reached through several entries appears more than once.
std::vector<ItemBaseId> bases(const DropTable& table) {
  std::vector<ItemBaseId> out;
  for (const auto& [base, chance] : table.entries) {
    const auto family = variants(base);
    out.insert(out.end(), family.begin(), family.end());
  }
  return out;
}

// Tests membership only; an entry with chance 0 still counts.
bool drops(const DropTable& table, ItemBaseId base) {
  const auto all = bases(table);
  return std::find(all.begin(), all.end(), base) != all.end();
}

float capped_rate(float chance, float boost) {
  // A boost can't lower a chance: anything below 1, and NaN, counts as 1.
  const float b = std::isnan(boost) ? 1.0f : std::max(boost, 1.0f);
  return std::clamp(chance * b, 0.0f, 1.0f);
}

namespace {
double unit(float p) { return static_cast<double>(std::clamp(p, 0.0f, 1.0f)); }

// Descending under the total order of doubles (NaN sorts by its sign and payload, never breaks the sort).
bool above(double a, double b) {
  auto key = [](double v) {
    const int64_t bits = std::bit_cast<int64_t>(v);
    // Negative doubles order backwards as integers. Flipping all bits but the sign reverses them,
    // so one integer comparison orders both signs.
    return bits < 0 ? bits ^ std::numeric_limits<int64_t>::max() : bits;
  };
  return key(a) > key(b);
}
}  // namespace

// The chance that an entry hits and is then the one picked, when every entry rolls alone and one
// hit is chosen evenly. Two entries at 0.5 give 0.375 each, together the 0.75 that at least one
// hits. The work grows with the cube of the number of entries.
std::vector<double> real_rates(std::span<const float> chances) {
  std::vector<double> p;
  p.reserve(chances.size());
  for (float c : chances) p.push_back(unit(c));
  std::vector<double> out;
  out.reserve(p.size());
  std::vector<double> q, next;
  for (size_t i = 0; i < p.size(); ++i) {
    // q[k] is the chance that exactly k of the other entries looked at so far have hit; before the
    // first one, zero hits are certain.
    q.assign(1, 1.0);
    for (size_t j = 0; j < p.size(); ++j) {
      if (j == i) continue;
      next.assign(q.size() + 1, 0.0);
      for (size_t k = 0; k < next.size(); ++k) {
        // Still k hits because entry j missed, or k reached from k - 1 because it hit.
        const double stay = k < q.size() ? q[k] * (1.0 - p[j]) : 0.0;
        const double join = k > 0 ? q[k - 1] * p[j] : 0.0;
        next[k] = stay + join;
      }
      q.swap(next);
    }
    double f = 0.0;
    // With k other hits the entry wins one time in k + 1.
    for (size_t k = 0; k < q.size(); ++k) f += q[k] / static_cast<double>(k + 1);
    out.push_back(p[i] * f);
  }
  return out;
}

std::vector<BaseRate> table_rates(const DropTable& table, float boost) {
  std::vector<float> capped;
  capped.reserve(table.entries.size());
  for (const auto& [base, chance] : table.entries) capped.push_back(capped_rate(chance, boost));
  const auto rates = real_rates(capped);
  std::vector<BaseRate> out;
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const auto family = variants(table.entries[i].first);
    // Avoids dividing by zero below. The entry has still taken its part in the rates of the
    // others, which were computed over the whole table.
    if (family.empty()) continue;
    const double share = rates[i] / static_cast<double>(family.size());
    for (ItemBaseId member : family) {
      // A member shared by several entries gets one row with the shares added.
      auto it = std::find_if(out.begin(), out.end(), [&](const BaseRate& r) { return r.first == member; });
      if (it != out.end())
        it->second += share;
      else
        out.emplace_back(member, share);
    }
  }
  // Highest rate first; the stable sort leaves equal rates in table order.
  std::stable_sort(out.begin(), out.end(), [](const BaseRate& a, const BaseRate& b) { return above(a.second, b.second); });
  return out;
}

double table_any(const DropTable& table, float boost) {
  if (table.entries.empty()) return 0.0;
  double none = 1.0;
  // Multiplies the chances that each entry misses; the complement is the chance of at least one
  // hit.
  for (const auto& [base, chance] : table.entries) none *= 1.0 - static_cast<double>(capped_rate(chance, boost));
  return 1.0 - none;
}

// Applies no boost, unlike table_any, so boosted chances must be passed in already multiplied.
double any_rare_rate(std::span<const float> chances) {
  if (chances.empty()) return 0.0;
  double none = 1.0;
  for (float c : chances) none *= 1.0 - unit(c);
  return 1.0 - none;
}

std::optional<Item> roll_rare(std::span<const DropEntry> entries, float boost, Tier tier, std::span<const float> rolls,
                              float pick) {
  std::vector<ItemBaseId> hits;
  // Rolls pair with entries by position; entries without a roll can't hit, and surplus rolls are
  // ignored. The strict comparison below means a chance of 0 loses even to a roll of 0.
  const size_t n_pairs = std::min(entries.size(), rolls.size());
  for (size_t i = 0; i < n_pairs; ++i)
    if (capped_rate(entries[i].second, boost) > rolls[i]) hits.push_back(entries[i].first);
  if (hits.empty()) return std::nullopt;

  const size_t n = hits.size();
  // One pick makes both choices: the whole part of `h` selects the hit and the fraction the family
  // member. With two hits and a pick of 0.8, `h` is 1.6 and selects index 1; the remaining 0.6
  // over three members is 1.8, again index 1.
  const float h = static_cast<float>(n) * std::min(std::max(pick, 0.0f), 0.999999f);
  const float whole = std::floor(h);
  const size_t i = std::min(n - 1, num::sat_cast<size_t>(whole));
  const ItemBaseId hit = hits[i];
  const auto family = variants(hit);
  ItemBaseId dropped = hit;
  if (!family.empty()) {
    const size_t o = family.size();
    const float rest = (h - whole) * static_cast<float>(o);
    // The minimum keeps the index inside the family should the float product round up to its size.
    dropped = family[std::min(o - 1, num::sat_cast<size_t>(std::floor(rest)))];
  }
  return Item{dropped, tier, Mark::Unmarked, false};
}

}  // namespace tarvoln::items
