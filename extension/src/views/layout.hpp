#pragma once
// A static room as the scripts draw and walk it: its layout, its cave mouths and, in a cave, its
// place in the cave; and the static room questions that need no client state.
#include <cstdint>

#include "views/view.hpp"
#include "world/registry.hpp"
#include "world/rooms.hpp"

namespace tarvoln::views {

// The 22 keys of a room; the base of the room and Warden Rift dictionaries.
Dictionary layout_dict(const Room& room);
// The 12 keys of one cave mouth.
Dictionary mouth_dict(const Mouth& mouth);
// The 10 keys of a cave room's place in its cave.
Dictionary cave_place_dict(const Room& room, const CaveDef& cave);

// layout_dict of the room, or an empty Dictionary when there is none.
Dictionary room_layout(Vector2i room);
// The first direction (0 to 3) of a shortest walk between two tiles of the room; -1 when the room
// is unknown, the tiles are the same or no walk exists.
int64_t first_step(Vector2i room, Vector2i from, Vector2i to);
values::PackedStringArray terrain_names();
values::PackedStringArray dir_names();

// "volcano", "desert" or "grass", by the area alone.
std::string_view area_look(AreaId area);

}  // namespace tarvoln::views
