#pragma once
// Body armor: the starter chests, the five-rung questline with its shop prices and sell values,
// and the record of what was paid for each piece, which caps what giving it back refunds.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "character/items.hpp"
#include "character/reliquary.hpp"
#include "world/world.hpp"

namespace tarvoln::armor {

inline constexpr std::array<std::pair<Class, ItemBaseId>, 3> STARTERS{{
    {Class::Bulwark, ItemBaseId{33}},
    {Class::Skirmisher, ItemBaseId{34}},
    {Class::Windcaller, ItemBaseId{35}},
}};

struct Rung {
  uint64_t sell = 0;   // base sell value of its pieces
  uint32_t level = 0;  // its pieces' base value and wear level
  std::array<ItemBaseId, 3> pieces{};  // Bulwark, Skirmisher, Windcaller
  uint8_t number = 0;
};

inline constexpr std::array<Rung, 5> RUNGS{{
    {500, 1, {ItemBaseId{40}, ItemBaseId{41}, ItemBaseId{42}}, 1},
    {1000, 6, {ItemBaseId{43}, ItemBaseId{44}, ItemBaseId{45}}, 2},
    {1500, 16, {ItemBaseId{46}, ItemBaseId{47}, ItemBaseId{48}}, 3},
    {2500, 26, {ItemBaseId{49}, ItemBaseId{50}, ItemBaseId{51}}, 4},
    {3500, 36, {ItemBaseId{52}, ItemBaseId{53}, ItemBaseId{54}}, 5},
}};

// (limit, step): an amount below the limit rounds to the step; at or above the last, 100,000.
inline constexpr std::array<std::pair<uint64_t, uint64_t>, 4> PRICE_STEPS{{
    {10'000, 500},
    {100'000, 1'000},
    {1'000'000, 5'000},
    {10'000'000, 25'000},
}};

// (base, mark number) → the amounts paid, one per piece, ascending, at most 500.
using PaidKey = std::pair<ItemBaseId, uint8_t>;
using Paid = std::map<PaidKey, std::vector<uint64_t>>;

inline constexpr size_t MAX_PAID = 500;

// One key of the payments in message form.
struct PaidEntry {
  ItemBaseId base;
  uint8_t mark = 0;
  std::vector<uint64_t> paid;

  friend bool operator==(const PaidEntry&, const PaidEntry&) = default;
  TARVOLN_WIRE(base, mark, paid)
};

bool is_starter(ItemBaseId base);
bool is_questline(ItemBaseId base);
// Neither a starter chest nor a questline piece.
bool on_buy_list(ItemBaseId base);
// None for Wayfarer.
std::optional<ItemBaseId> starter_chest(Class c);
// Rungs 1 to 5; nullptr otherwise.
const Rung* rung(uint8_t number);
std::optional<std::pair<const Rung*, Class>> rung_of(ItemBaseId base);
// The class's piece of each rung, rung 1 first; empty for Wayfarer.
std::vector<ItemBaseId> ladder(Class c);
// The ladder's pieces the player has found.
std::vector<ItemBaseId> on_shop(Class c, const reliquary::Collection& found);

// How many item-tier gates (Tempered to Voidtouched) the wearer's pools meet, 0 to 5.
uint8_t pool_rank(const items::Wearer& wearer);
double level_scale(uint32_t level, uint8_t rank);
// To a multiple of the price step of its size; never below 500.
uint64_t round_price(double x);
uint64_t price(const items::Item& item, const items::Wearer& wearer);
// 0 for anything but a questline piece.
uint64_t sell_value(const items::Item& item, float bonus);

void record_paid(Paid& paid, const items::Item& item, uint64_t amount, uint32_t count);
// The lower cap, or less when a smaller payment is recorded.
uint64_t refund_quote(const Paid& paid, const items::Item& item, uint64_t cap_a, uint64_t cap_b);
// As quoted; takes the smallest payment off the record.
uint64_t refund(Paid& paid, const items::Item& item, uint64_t cap_a, uint64_t cap_b);
// Drops keys that are no questline piece, have an impossible mark or no amounts; sorts and cuts.
void sanitize_paid(Paid& paid);
std::vector<PaidEntry> paid_entries(const Paid& paid);
// Lists are taken as sent; of repeated keys the last entry wins.
Paid paid_from(const std::vector<PaidEntry>& entries);

}  // namespace tarvoln::armor
