/*
 * Prices body armor, sorts pieces into starter and questline by id range, and keeps the payments
 * that limit refunds. A price grows with the wearer's level and pools, shrinks for low-value
 * pieces, is rounded, and only then multiplied for the mark; a sell value depends on the rung and
 * a bonus alone. Payments enter the caller's Paid map through record_paid, refund_quote reads the
 * lowest one and refund also removes it. Since paid_from checks nothing, sanitize_paid is what
 * restores the map's key, order and size rules.
 */
#include "character/armor.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"

namespace tarvoln::armor {

namespace {

// Column order of Rung::pieces.
constexpr Class COLUMNS[3] = {Class::Bulwark, Class::Skirmisher, Class::Windcaller};

std::optional<size_t> column(Class c) {
  for (size_t i = 0; i < 3; ++i)
    if (COLUMNS[i] == c) return i;
  return std::nullopt;
}

// floor(x + 0.5), saturating at both ends; NaN gives 0.
uint64_t to_amount(double x) { return num::sat_cast<uint64_t>(std::floor(x + 0.5)); }

// Copies of one base with different marks get separate keys, so a low payment for one mark does
// not lower the refund of another.
PaidKey key_of(const items::Item& item) { return {item.base, static_cast<uint8_t>(item.mark)}; }

}  // namespace

bool is_starter(ItemBaseId base) { return base.value >= 33 && base.value <= 35; }

bool is_questline(ItemBaseId base) { return base.value >= 40 && base.value <= 54; }

bool on_buy_list(ItemBaseId base) { return !is_starter(base) && !is_questline(base); }

std::optional<ItemBaseId> starter_chest(Class c) {
  for (const auto& [cls, base] : STARTERS)
    if (cls == c) return base;
  return std::nullopt;
}

const Rung* rung(uint8_t number) {
  if (number < 1 || number > RUNGS.size()) return nullptr;
  return &RUNGS[number - 1];
}

std::optional<std::pair<const Rung*, Class>> rung_of(ItemBaseId base) {
  if (!is_questline(base)) return std::nullopt;
  // Relies on the ids running without gaps, three to a rung in COLUMNS order: base 47 has offset
  // 7, giving RUNGS[2] (rung 3) and column 1, Skirmisher.
  const unsigned offset = base.value - 40u;
  return std::pair{&RUNGS[offset / 3], COLUMNS[offset % 3]};
}

std::vector<ItemBaseId> ladder(Class c) {
  std::vector<ItemBaseId> out;
  if (const auto col = column(c))
    for (const Rung& r : RUNGS) out.push_back(r.pieces[*col]);
  return out;
}

std::vector<ItemBaseId> on_shop(Class c, const reliquary::Collection& found) {
  std::vector<ItemBaseId> out = ladder(c);
  std::erase_if(out, [&](ItemBaseId base) { return !found.contains(base); });
  return out;
}

uint8_t pool_rank(const items::Wearer& wearer) {
  uint8_t rank = 0;
  // Meeting either the Health or the Mana side of a gate counts; tiers without a gate are passed
  // over.
  for (items::Tier tier : items::ALL_TIERS)
    if (const auto gate = items::tier_gate(tier))
      rank += wearer.max_health >= gate->max_health || wearer.max_mana >= gate->max_mana;
  return rank;
}

// Ranks one and two multiply by 2.75 each, ranks three to five by 2 each. Level 75 at rank 4 gives
// 2.75² × 2² × 2 = 60.5.
double level_scale(uint32_t level, uint8_t rank) {
  const int r = std::min<int>(rank, 5);
  const int p = std::min(r, 2);
  const double l = 1.0 + (static_cast<double>(std::clamp(level, 25u, 99u)) - 25.0) / 50.0;
  return std::pow(2.0, r - p) * (std::pow(2.75, p) * l);
}

uint64_t round_price(double x) {
  const uint64_t b = to_amount(x);
  uint64_t step = 100'000;
  for (const auto& [limit, s] : PRICE_STEPS)
    if (b < limit) {
      step = s;
      break;
    }
  const uint64_t n = to_amount(static_cast<double>(std::max<uint64_t>(b, 1)) / static_cast<double>(step));
  // An amount of 200 rounds to zero steps of 500, so the lower bound of one step applies.
  return std::max(num::sat_mul(step, n), step);
}

uint64_t price(const items::Item& item, const items::Wearer& wearer) {
  const items::ItemBase* def = item.def();
  const uint32_t v = def ? std::max(def->value, 1u) : 1;
  // Whole steps of ten, in signed integers (every questline piece lies below 86): the division
  // truncates toward zero, so values 17 to 25 share one step.
  const int64_t steps = (static_cast<int64_t>(v) - 86) / 10;
  const double g = std::min(std::ldexp(1.0, static_cast<int>(std::min<int64_t>(steps, 64))), 1.0);
  const double s = level_scale(wearer.level, pool_rank(wearer));
  const double raw = s * 25'000.0 * g;
  // Value 36 gives -5 steps, a factor of 1/32; at level 25 and rank 0 the raw 781.25 rounds to
  // 1,000, and mark 2 makes it 9,000.
  const uint64_t q = round_price(raw);
  constexpr double MARK_FACTOR[3] = {1.0, 3.0, 9.0};
  const auto m = std::min<size_t>(static_cast<size_t>(item.mark), 2);
  return to_amount(MARK_FACTOR[m] * static_cast<double>(q));
}

uint64_t sell_value(const items::Item& item, float bonus) {
  const auto place = rung_of(item.base);
  if (!place) return 0;
  return to_amount((static_cast<double>(bonus) + 1.0) * static_cast<double>(place->first->sell));
}

void record_paid(Paid& paid, const items::Item& item, uint64_t amount, uint32_t count) {
  std::vector<uint64_t>& list = paid[key_of(item)];
  // More copies than the cap could never all be kept.
  list.insert(list.end(), std::min<size_t>(count, MAX_PAID), amount);
  // Sorting before the cut means the largest payments are dropped and the smallest 500 stay.
  if (list.size() >= 2) std::ranges::sort(list);
  if (list.size() > MAX_PAID) list.resize(MAX_PAID);
}

uint64_t refund_quote(const Paid& paid, const items::Item& item, uint64_t cap_a, uint64_t cap_b) {
  const uint64_t m = std::min(cap_a, cap_b);
  const auto it = paid.find(key_of(item));
  // A list from the server need not be sorted.
  if (it == paid.end() || it->second.empty()) return m;
  return std::min(m, std::ranges::min(it->second));
}

uint64_t refund(Paid& paid, const items::Item& item, uint64_t cap_a, uint64_t cap_b) {
  // Quoted before the erase, which would change the minimum. The payment goes even when a cap sets
  // the amount: with 1,000 and 3,000 recorded and caps of 5,000 and 2,500, two refunds give 1,000,
  // then 2,500, and the key disappears.
  const uint64_t amount = refund_quote(paid, item, cap_a, cap_b);
  const auto it = paid.find(key_of(item));
  if (it == paid.end()) return amount;
  std::vector<uint64_t>& list = it->second;
  if (!list.empty()) list.erase(std::ranges::min_element(list));
  if (list.empty()) paid.erase(it);
  return amount;
}

void sanitize_paid(Paid& paid) {
  std::erase_if(paid, [](const auto& kv) {
    const auto& [key, list] = kv;
    return !is_questline(key.first) || key.second > 2 || list.empty();
  });
  for (auto& [key, list] : paid) {
    std::ranges::sort(list);
    if (list.size() > MAX_PAID) list.resize(MAX_PAID);
  }
}

std::vector<PaidEntry> paid_entries(const Paid& paid) {
  std::vector<PaidEntry> out;
  out.reserve(paid.size());
  for (const auto& [key, list] : paid) out.push_back({key.first, key.second, list});
  return out;
}

Paid paid_from(const std::vector<PaidEntry>& entries) {
  Paid out;
  for (const PaidEntry& e : entries) out[{e.base, e.mark}] = e.paid;
  return out;
}

}  // namespace tarvoln::armor
