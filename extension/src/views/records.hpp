#pragma once
// The dictionaries of the records that many signals and queries carry: one key contract for
// players, creatures, allies, items, combat outcomes, rooms and waystones wherever they appear.
#include <optional>
#include <string>
#include <string_view>

#include "character/formulas.hpp"
#include "character/items.hpp"
#include "views/view.hpp"
#include "world/rooms.hpp"

namespace tarvoln::views {

// "Wayfarer", "Windcaller", "Bulwark", "Skirmisher".
std::string_view class_name(Class c);

// "force", "insight", "finesse", "health", "mana".
Dictionary stats_dict(const Stats& stats);

// The 23 keys of an owned item.
Dictionary item_dict(const items::Item& item);
// "10–14 swing (12–20 on bosses)"; empty for an item that does not swing.
std::string swing_text(const items::ItemStats& stats);

// Whether a wearer (none before the character has arrived) meets the item's tier gate.
bool wears_rank(const items::Item& item, const std::optional<items::Wearer>& wearer);

// A hit's steps, total and chances as lines; empty without a breakdown.
std::string breakdown_text(const std::optional<formulas::HitBreakdown>& breakdown);

// "room", "name", "area", "island" of a room with a windgate spot.
Dictionary waystone_dict(const Room& room);

// An island's name through the area's row; "?" when either is missing.
std::string_view island_name(AreaId area);

}  // namespace tarvoln::views
