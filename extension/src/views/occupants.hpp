#pragma once
// The dictionaries of the protocol records a room entry and a fight carry: players, creatures,
// allies, buried things, the room itself, combat outcomes and the current cave run.
#include <optional>
#include <span>

#include "protocol/messages.hpp"
#include "views/records.hpp"

namespace tarvoln::views {

// The 11 keys of a player as every client sees it.
Dictionary player_dict(const protocol::PlayerView& player);
// The 11 keys of a creature on the map.
Dictionary creature_dict(const protocol::CreatureView& creature);
// The 7 keys of an ally.
Dictionary ally_dict(const protocol::AllyView& ally);
// "kind" and "pos" per buried thing, in list order.
Array buried_array(std::span<const protocol::BuriedView> buried);
// The world room's layout (empty when unknown) with "players", "creatures", "allies", "buried".
Dictionary room_dict(const protocol::RoomView& view);
// A fight's or a loot step's outcome; "kind" first.
Dictionary combat_dict(const protocol::CombatEvent& event);
// The cave_changed payload: empty without a run.
Dictionary cave_run_dict(const std::optional<protocol::CaveRun>& run, bool depths_open);

// Whether the own character (none before it has arrived) meets the item's tier gate.
bool wears_rank(const items::Item& item, const protocol::CharacterView* character);

}  // namespace tarvoln::views
