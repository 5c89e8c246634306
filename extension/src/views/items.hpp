#pragma once
// Owned items, the pack, the armor shop and the reliquary as the scripts see them. The builders
// that need the client record are members of TarvolnClient; these read only what they are given.
#include <cstdint>

#include "character/items.hpp"
#include "character/ossuary.hpp"
#include "character/reliquary.hpp"
#include "views/view.hpp"

namespace tarvoln::views {

// The six slot names in slot order.
values::PackedStringArray slot_names();
// 50 plus 12 a Hollow Bones rank (ranks above 5 as 5).
int64_t pack_slots(const ossuary::Nodes& nodes);
// What the Courier Wisp and Pyre Tithe ranks allow.
Dictionary pack_powers(const ossuary::Nodes& nodes);
// The item dictionary of one item made from script arguments; empty when any is out of range or
// the base is unknown.
Dictionary item_info(int64_t base, int64_t tier, int64_t mark);

// One base's row in its reliquary tab; `found` is null for a base never found.
Dictionary reliquary_slot(const items::ItemBase& base, const reliquary::Found* found);
// The collection against the pool: counts, per-tier and per-mark rows, and the four tabs.
Dictionary reliquary_info(const reliquary::Collection& collection, bool depths_open);

}  // namespace tarvoln::views
