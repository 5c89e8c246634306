#pragma once
// Places beyond the current room and the people in it: the sky map, sea crossings, travel
// places, frozen scenes, topics and name plates. Views of client state take the fields they read.
#include <cstdint>
#include <map>
#include <optional>
#include <span>

#include "quests/quests.hpp"
#include "views/view.hpp"

namespace tarvoln::views {

// The level the sky map uses: the character's, else the captured one, else 1.
uint32_t sky_level(std::optional<uint32_t> character_level, std::optional<uint32_t> captured_level);

// One 14-key row per area, areas 1 to 6.
Array sky_map(Vector2i room, uint32_t level);
// One row per sailing destination of a docked room.
Array crossings(Vector2i room);
// Windgate places and cave stones, in travel order; the level is the character's, or 1 without one.
Array travel_places(uint32_t level, std::span<const RoomId> attuned_rooms, std::span<const CaveId> attuned_caves);
// The frozen scenes of a room.
Array stills(Vector2i room);
// The topics a character answers that are offered now; the id is cut to 16 bits.
Array topics(int64_t npc, const std::map<QuestId, quests::QuestView>& quests);
// "Name · Role", or the name alone; "?" for an unknown character.
String npc_plate(int64_t npc);

}  // namespace tarvoln::views
