/*
 * Decides where one piece of loot ends up and which pack item, if any, is given up for motes to
 * make room. `place` reads the node ranks from the holdings, tries the vault, then a free slot,
 * and turns to the tithe only when the pack is full. It changes nothing itself: it returns a
 * placement, whose index refers to the pack span as it was passed in.
 */
#include "character/pack.hpp"

#include "character/armor.hpp"

#include <algorithm>

namespace tarvoln::pack {

namespace {

constexpr NodeId HOLLOW_BONES{2}, COURIER_WISP{3}, PYRE_TITHE{4};

using items::Item;
using items::Mark;
using items::Tier;

bool plain(const Item& item) { return item.tier == Tier::Plain && item.mark == Mark::Unmarked; }

// Starter chests and armor questline pieces are never given up for motes.
bool kept_armor(ItemBaseId base) { return armor::is_starter(base) || armor::is_questline(base); }

bool deposits(const Item& item, const AutoDeposit& auto_deposit, uint8_t wisp) {
  return wisp >= 4 && auto_deposit.contains(item.base);
}

// Multiplies before dividing, so the fraction is lost only once, at the end: 50 percent of a price
// of 33 is 1650 / 100, or 16 motes.
uint64_t share(uint64_t percent, const Item& item) { return percent * items::sell_price(item) / 100; }

}  // namespace

// The cap of 5 ranks tops the result out at 110, which fits a uint8_t.
uint8_t pack_slots(uint8_t hollow_bones) { return static_cast<uint8_t>(50 + 12 * std::min<uint8_t>(hollow_bones, 5)); }

uint8_t capacity(const ossuary::Nodes& nodes) { return pack_slots(ossuary::rank(nodes, HOLLOW_BONES)); }

uint8_t wisp(const ossuary::Nodes& nodes) { return ossuary::rank(nodes, COURIER_WISP); }

std::optional<uint64_t> tithe_percent(uint8_t pyre_tithe) {
  if (pyre_tithe == 0) return std::nullopt;
  // Rank 1 reads index 0; rank 0 has to return first, or the subtraction would point before the
  // table.
  return TITHE[std::min<uint8_t>(pyre_tithe, 5) - 1];
}

uint64_t tithe_value(const Item& item, uint8_t pyre_tithe) {
  auto percent = tithe_percent(pyre_tithe);
  return percent ? share(*percent, item) : 0;
}

bool spinnable(const Item& item, const AutoDeposit& auto_deposit, uint8_t wisp) {
  return !item.locked && plain(item) && !kept_armor(item.base) && !deposits(item, auto_deposit, wisp);
}

std::optional<size_t> cheapest_spinnable(std::span<const Item> pack, const AutoDeposit& auto_deposit, uint8_t wisp) {
  std::optional<size_t> best;
  uint64_t best_price = 0;
  for (size_t i = 0; i < pack.size(); ++i) {
    if (!spinnable(pack[i], auto_deposit, wisp)) continue;
    const uint64_t price = items::sell_price(pack[i]);
    // The strict comparison keeps the earlier of two equal prices, and `!best` lets the first
    // candidate in although `best_price` starts at 0.
    if (!best || price < best_price) {
      best = i;
      best_price = price;
    }
  }
  return best;
}

bool better(const Item& loot, const Item& item, bool wanted) {
  if (!plain(loot)) return true;
  if (items::sell_price(loot) > items::sell_price(item)) return true;
  return wanted;
}

Placement place(const Item& loot, const Holdings& h) {
  const uint8_t w = wisp(h.nodes);
  const bool vault_has_room = h.vault.size() < VAULT_FULL;
  if (deposits(loot, h.auto_deposit, w) && vault_has_room) return {Placement::Vault{}};
  if (h.pack.size() < capacity(h.nodes)) return {Placement::Pack{}};

  const uint8_t t = ossuary::rank(h.nodes, PYRE_TITHE);
  if (t == 0) return {Placement::Leave{}};
  const uint64_t percent = *tithe_percent(t);

  if (auto i = cheapest_spinnable(h.pack, h.auto_deposit, w)) {
    auto same_locked = [&](const Item& it) {
      // A locked twin in the pack, in the vault or worn makes the loot wanted, which lets it win
      // even without a higher price.
      return it.locked && it.base == loot.base && it.tier == loot.tier && it.mark == loot.mark;
    };
    const bool wanted = std::any_of(h.pack.begin(), h.pack.end(), same_locked) ||
                        std::any_of(h.vault.begin(), h.vault.end(), same_locked) ||
                        std::any_of(h.worn.slots.begin(), h.worn.slots.end(),
                                    [&](const std::optional<Item>& it) { return it && same_locked(*it); });
    if (better(loot, h.pack[*i], wanted)) return {Placement::Replace{*i, share(percent, h.pack[*i])}};
  }

  // Reached by a marked or tiered loot only when nothing in the pack may be given up.
  if (!plain(loot)) return vault_has_room ? Placement{Placement::Vault{}} : Placement{Placement::Leave{}};
  if (loot.locked || kept_armor(loot.base)) return {Placement::Leave{}};
  // Loot on the auto-deposit list gets here only when the vault had no room, and it is left rather
  // than tithed.
  if (deposits(loot, h.auto_deposit, w)) return {Placement::Leave{}};
  return {Placement::Tithe{share(percent, loot)}};
}

}  // namespace tarvoln::pack
