/*
 * Turns fixed world data into the dictionaries and numbers that the scripts read to draw and walk
 * a room. layout_dict does most of the work: it flattens a room's tiles, exits and people, adds
 * one mouth_dict for each cave mouth and, for a cave room whose definition is found, a
 * cave_place_dict. room_layout and first_step look the room up by its coordinates first and give
 * an empty answer when there is none. No state is kept between calls, so they can come in any
 * order.
 */
#include "views/layout.hpp"

#include <string>

#include "quests/story.hpp"
#include "views/records.hpp"
#include "world/caves.hpp"
#include "world/cindral.hpp"
#include "world/content.hpp"

namespace tarvoln::views {

namespace {

values::Rect2i rect(const Rect& r) { return {{r.x, r.y}, {r.width, r.height}}; }

Vector2i spot(const std::optional<Pos>& p) { return or_no_tile(p); }

}  // namespace

// Grass is the fallback, so an area without its own case here, even an unknown one, still gets a
// look.
std::string_view area_look(AreaId area) {
  if (area.value == 3) return "volcano";
  if (area.value == 6) return "desert";
  return "grass";
}

// The cave id is tried as a full cave first and as a Cindral slot second. If neither knows it,
// levels and gate stay at 1 and "built" is false.
Dictionary mouth_dict(const Mouth& mouth) {
  const CaveDef* cave = caves::cave(mouth.cave);
  uint32_t lowest = 1, highest = 1, gate = 1;
  if (cave) {
    std::tie(lowest, highest) = cave->levels();
    const auto* level = std::get_if<Gate::Level>(&cave->gate);
    // Only a Gate::Level holds a level number; a gate of another kind reports 99.
    gate = level ? level->level : 99;
  } else if (const cindral::Slot* slot = cindral::slot(mouth.cave)) {
    lowest = slot->low;
    highest = slot->high;
    gate = slot->gate_level;
  }
  const auto name = caves::cave_name(mouth.cave);
  const auto art = caves::mouth_art(mouth.cave);
  return dict({
      {"cave", id(mouth.cave)},
      {"name", name ? *name : UNKNOWN},
      {"built", cave != nullptr},
      {"gate", gate},
      {"levels", level_text(lowest, highest)},
      {"door", vec(mouth.anchor)},
      {"doors", rect(mouth.door)},
      {"front", vec(mouth.front)},
      {"rect", rect(mouth.outer)},
      {"sprite", art ? art->first : std::string_view()},
      {"stone", vec(mouth.stone)},
      {"stone_front", vec(mouth.stone_front)},
  });
}

Dictionary cave_place_dict(const Room& room, const CaveDef& cave) {
  // With layout 1, `rooms` counts floors and `per_floor` the rooms on each: 3 and 4 give 3 floors
  // of 4. With another layout, `rooms` counts rooms, so 5 gives one floor of 5.
  const bool floors_layout = cave.layout == 1;
  const int64_t floors = floors_layout ? cave.rooms : 1;
  const int64_t per_floor = floors_layout ? cave.per_floor : cave.rooms;
  std::string names;
  for (CreatureId boss : BossRoom::bosses(BossRoom{room.boss_flag}, cave)) {
    const CreatureDef* def = content::creature(boss);
    // Skipped before the separator is added, so an unknown creature leaves no stray " and " in the
    // text.
    if (!def) continue;
    if (!names.empty()) names += " and ";
    names += def->name;
  }
  const char* bosses = room.boss_flag == 1 ? "boss" : room.boss_flag == 2 ? "last" : "";
  return dict({
      {"id", id(cave.id)},
      {"name", cave.name},
      {"order", room.order + 1},
      {"rooms", caves::room_count(cave)},
      {"floor", room.floor + 1},
      {"floors", floors},
      {"step", room.step + 1},
      {"per_floor", per_floor},
      {"bosses", bosses},
      {"boss_names", std::move(names)},
  });
}

Dictionary layout_dict(const Room& room) {
  values::PackedInt32Array tiles;
  {
    // Each tile is widened to 32 bits in the room's own order, so an index into the packed array
    // is also an index into room.tiles.
    std::vector<int32_t> codes(room.tiles.size());
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<int32_t>(room.tiles[i]);
    tiles = values::PackedInt32Array(std::move(codes));
  }
  // Parallel arrays: index i describes the same exit in all five, so each pass must push exactly
  // one value to each.
  Array exits, exit_to, exit_names, exit_sealable, exit_inner;
  for (const Exit& e : room.exits) {
    exits.push_back(vec(e.pos));
    exit_to.push_back(room_id(e.to));
    const Room* target = rooms::room(e.to);
    // Named only when the exit leads into another area; the same area or an unknown target gives
    // an empty string, which keeps the index aligned.
    exit_names.push_back(target && target->area_name != room.area_name ? target->area_name : std::string());
    exit_sealable.push_back(false);
    // True when the exit lies off the room's border: with width 20, x must be 1 to 18. In 64-bit
    // arithmetic a width of 0 gives -1, so the test simply fails.
    exit_inner.push_back(e.pos.x > 0 && e.pos.y > 0 && int64_t{e.pos.x} < int64_t{room.width} - 1 &&
                         int64_t{e.pos.y} < int64_t{room.height} - 1);
  }
  Array npcs;
  for (const auto& [npc, pos] : room.npcs) {
    const story::NpcDef* def = story::npc(npc);
    npcs.push_back(dict({{"id", id(npc)}, {"name", def ? def->name : UNKNOWN}, {"pos", vec(pos)}}));
  }
  Array mouths;
  for (const Mouth& m : room.mouths) mouths.push_back(mouth_dict(m));
  // Stays empty outside caves and when the cave has no definition; the "cave" key is present
  // either way.
  Dictionary cave;
  if (room.is_cave_room()) {
    if (const CaveDef* def = caves::cave(room.cave)) cave = cave_place_dict(room, *def);
  }
  return dict({
      {"id", room_id(room.id)},
      {"name", room.name},
      {"area", room.area_name},
      {"area_id", id(room.area)},
      {"island", island_name(room.area)},
      {"look", area_look(room.area)},
      {"width", room.width},
      {"height", room.height},
      {"tiles", std::move(tiles)},
      {"exits", std::move(exits)},
      {"exit_to", std::move(exit_to)},
      {"exit_names", std::move(exit_names)},
      {"npcs", std::move(npcs)},
      {"safe", room.safe.has_value()},
      {"dock", room.dock ? vec(room.dock->first) : NO_TILE},
      {"waystone", spot(room.waystone)},
      {"well", spot(room.well)},
      {"gate", spot(room.gate)},
      {"mouths", std::move(mouths)},
      {"exit_sealable", std::move(exit_sealable)},
      {"exit_inner", std::move(exit_inner)},
      {"cave", std::move(cave)},
  });
}

Dictionary room_layout(Vector2i room) {
  const Room* r = rooms::room(room_id(room));
  return r ? layout_dict(*r) : Dictionary();
}

int64_t first_step(Vector2i room, Vector2i from, Vector2i to) {
  const Room* r = rooms::room(room_id(room));
  // A goal that cannot be entered is never reached: skip the search.
  if (!r || from == to || !r->walkable(to.x, to.y)) return NONE;
  const Pos start{from.x, from.y};
  const Pos goal{to.x, to.y};
  // The search may enter only walkable tiles. The goal passed that test above, while the start
  // tile is not tested here.
  const auto step = r->first_step(
      start, [r](Pos p) { return r->walkable(p.x, p.y); }, [goal](Pos p) { return p == goal; });
  return step ? static_cast<int64_t>(*step) : NONE;
}

values::PackedStringArray terrain_names() {
  values::PackedStringArray out;
  for (std::string_view name : rooms::TERRAIN_NAMES) out.push_back(String(name));
  return out;
}

values::PackedStringArray dir_names() { return {"up", "down", "left", "right"}; }

}  // namespace tarvoln::views
