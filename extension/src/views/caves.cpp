/*
 * Builds the dictionaries and small values that describe caves, holds, rifts, trials and hunting
 * meters to scripts. Most functions look a definition up by id or area, then copy its fields into
 * a dictionary; an unknown id yields an empty result, a placeholder name or a zero, depending on
 * the function. Cave descriptions go through cave_dict, which adds one depth_row for each depth
 * shown. The hold preview is made up from the room's layout alone, with invented creatures, so it
 * needs no live room state.
 */
#include "views/caves.hpp"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "base/numeric.hpp"
#include "character/hold.hpp"
#include "views/layout.hpp"
#include "views/occupants.hpp"
#include "world/caves.hpp"
#include "world/content.hpp"
#include "world/rooms.hpp"

namespace tarvoln::views {

namespace {

// Counted in steps along the two axes, not as a straight line.
constexpr uint32_t PEEK_RADIUS = 6;
constexpr size_t PEEK_MAX = 9;
// Preview creatures are numbered from here, so nine of them take 900000 to 900008.
constexpr uint32_t PEEK_FIRST_ID = 900000;

// Only x names the area; y is ignored.
uint16_t area_of(Vector2i room) { return num::clamp_to<uint16_t>(room.x); }

std::string_view name_or_empty(CreatureId id) {
  const CreatureDef* def = content::creature(id);
  return def ? def->name : std::string_view{};
}

Dictionary depth_row(const CaveDef& cave, Depth depth, const GateInputs& gate, LevelRange levels) {
  // Holds either a pass or the reason for refusal, which becomes "why" below.
  const auto check = caves::check_gate(cave, depth, gate.level, gate.bought, gate.novas);
  std::string needs;
  if (depth == Depth::I) {
    const auto* level = std::get_if<Gate::Level>(&cave.gate);
    needs = level && level->level == 1 ? std::string("Open from level 1") : cave.gate.text();
  } else {
    // front() needs at least one entry, so a deeper depth may be passed only for a cave that has
    // deeper gates.
    needs = cave.deeper_gates.front().text();
  }
  // A cave of levels 10 to 12 shows 14 to 16 at a deeper depth.
  const uint32_t extra = depth == Depth::I ? 0 : 4;
  return dict({{"index", static_cast<int64_t>(depth == Depth::I ? 0 : 1)},
               {"name", depth_name(depth)},
               {"open", static_cast<bool>(check)},
               {"why", check ? std::string() : check.error().text()},
               {"needs", needs},
               {"levels", fmt::format("Creatures level {}–{}", levels.first + extra, levels.second + extra)},
               {"drops", "Plain gear"}});
}

}  // namespace

Dictionary cave_info(int64_t cave_id, const GateInputs& gate, bool depths_open) {
  // Tested before the cast to 8 bits, where 256 would turn into cave 0.
  if (cave_id < 0 || cave_id > 255) return {};
  const CaveDef* cave = caves::cave(CaveId{static_cast<uint8_t>(cave_id)});
  return cave ? cave_dict(*cave, gate, depths_open) : Dictionary{};
}

Dictionary cave_dict(const CaveDef& def, const GateInputs& gate, bool depths_open) {
  const CaveDef* cave = &def;
  const LevelRange levels = cave->levels();
  // Layout 1 multiplies: 3 rooms with 4 per floor give 12. The product must stay within 255 to
  // survive the 8-bit cast.
  const int64_t rooms =
      cave->layout == 1 ? static_cast<uint8_t>(cave->rooms * cave->per_floor) : int64_t{cave->rooms};
  Array kinds;
  for (const auto& [creature, level] : cave->creatures) kinds.push_back(id(creature));
  Array depths;
  for (Depth depth : shown_depths(*cave, depths_open)) depths.push_back(depth_row(*cave, depth, gate, levels));
  return dict({{"id", id(cave->id)},
               {"name", cave->name},
               {"blurb", cave->description},
               {"levels", level_text(levels.first, levels.second)},
               {"rooms", rooms},
               {"boss", name_or_empty(cave->boss)},
               {"last_boss", cave->second_boss ? name_or_empty(*cave->second_boss) : std::string_view{}},
               {"kinds", std::move(kinds)},
               {"boss_kinds", array_of(cave->bosses(), [](CreatureId c) { return id(c); })},
               {"depths", std::move(depths)},
               {"depths_open", depths_open}});
}

// Gives the room's layout with up to nine posed creatures around its centre, or an empty
// dictionary when the area has no hold or room. The result is the same each time for the same room
// data.
Dictionary hold_peek(Vector2i room_vec) {
  const uint16_t area = area_of(room_vec);
  const HoldDef* h = hold::hold_for_area(area);
  const auto zone = hold::hold_room(area);
  if (!h || !zone) return {};
  const Room* room = rooms::room(RoomId{*zone, 0});
  if (!room) return {};

  Dictionary d = layout_dict(*room);
  const int32_t cx = room->width / 2;
  const int32_t cy = room->height / 2;
  struct Near {
    uint32_t dist;
    int32_t mix;
    Pos tile;
  };
  std::vector<Near> near;
  for (Pos p : room->spawn_tiles()) {
    // Widened to 64 bits before subtracting. With the centre at (7, 5), tile (9, 6) is 2 + 1 = 3
    // away and is kept.
    const int64_t dist = std::abs(int64_t{p.x} - cx) + std::abs(int64_t{p.y} - cy);
    if (dist > PEEK_RADIUS) continue;
    // The mix shuffles tiles of equal distance in a repeatable way: (9, 6) gives (78 + 63) % 5 =
    // 1.
    near.push_back(Near{static_cast<uint32_t>(dist), (13 * p.y + 7 * p.x) % 5, p});
  }
  std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
    // The coordinates come last to break ties, so the order does not depend on how spawn_tiles
    // lists the tiles.
    return std::tuple(a.dist, a.mix, a.tile.x, a.tile.y) < std::tuple(b.dist, b.mix, b.tile.x, b.tile.y);
  });
  const uint32_t level = hold::level(h->creature).value_or(1);
  Array creatures;
  // Takes every other candidate, which spaces the creatures out: 5 near tiles give 3 creatures,
  // and 17 are needed for all nine.
  for (size_t k = 0, i = 0; k < near.size() && i < PEEK_MAX; k += 2, ++i) {
    const Pos tile = near[k].tile;
    protocol::CreatureView view{};
    view.id = PEEK_FIRST_ID + static_cast<uint32_t>(i);
    view.kind = h->creature;
    view.pos = tile;
    // Creatures turn towards the middle; one on the centre column faces left.
    view.facing = tile.x < cx ? Dir::Right : Dir::Left;
    view.health = 1;
    view.max_health = 1;
    view.level = level;
    // The third and seventh placed are wardens, so they appear only with at least 5 and 13 near
    // tiles.
    view.warden = i == 2 || i == 6;
    creatures.push_back(creature_dict(view));
  }
  set(d, "creatures", std::move(creatures));
  set(d, "players", Array{});
  set(d, "hold_name", h->name);
  return d;
}

Dictionary rift_info(Vector2i room, bool depths_open) {
  const uint16_t area = area_of(room);
  const HoldDef* h = hold::hold_for_area(area);
  if (!h) return {};
  const CaveDef* cave = caves::cave_for_area(h->area_id);
  // "depths" is true only when the caller has depths open and the area's cave has a deeper gate.
  return dict({{"name", h->name},
               {"minutes", 5},
               {"max", 35},
               {"warden_chance", 0.05f},
               {"warden_drop", 3.0},
               {"depths", depths_open && cave && !cave->deeper_gates.empty()},
               {"entry", journal_entry(h->creature, std::nullopt, true)}});
}

// An unknown cave still gives a full dictionary, with the placeholder name; the depth's name is
// blank while depths are closed.
Dictionary cave_cleared_dict(CaveId cave, Depth depth, bool depths_open) {
  const CaveDef* def = caves::cave(cave);
  return dict({{"cave", id(cave)},
               {"name", def ? def->name : UNKNOWN},
               {"depth_name", depths_open ? depth_name(depth) : std::string_view{}}});
}

Dictionary wick_dict(const protocol::WickView& view) {
  static constexpr std::string_view NEXT[] = {"First", "Second", "Third", "Fourth"};
  Array trials;
  // "done" compares the raw counts, not the converted values stored beside them, and paying
  // exactly the need is enough.
  for (const protocol::TrialView& t : view.trials)
    trials.push_back(dict({{"text", t.text},
                           {"paid", bits(t.paid)},
                           {"need", capped(t.need)},
                           {"progress", num::group(t.paid)},
                           {"offering", t.offering},
                           {"done", t.paid >= t.need}}));
  // held counts from zero, so 0 gives "First" and 3 gives "Fourth"; from 4 on the name is empty
  // and the array is not read.
  return dict({{"held", int64_t{view.held}},
               {"barred", view.barred},
               {"stones", int64_t{view.stones}},
               {"stone_name", "Sapglass"},
               {"open", view.open},
               {"next_name", view.held < 4 ? NEXT[view.held] : std::string_view{}},
               {"trials", std::move(trials)}});
}

Dictionary meters_dict(const hunt::MetersView& m) {
  return dict({{"dps", m.dps},
               {"xp_per_min", m.xp_per_min},
               {"xp_per_hour", m.xp_per_hour},
               {"session_dps", m.session_dps},
               {"session_xp_per_hour", m.session_xp_per_hour},
               {"session_secs", int64_t{m.session_secs}}});
}

Array cave_report_rows(const std::vector<hunt::CaveReportRow>& rows) {
  return array_of(rows, [](const hunt::CaveReportRow& r) {
    const CaveDef* def = caves::cave(r.cave);
    return dict({{"cave", id(r.cave)},
                 {"cave_name", def ? def->name : UNKNOWN},
                 {"depth", depth_name(r.depth)},
                 {"depth_index", static_cast<int64_t>(r.depth)},
                 {"dps", r.dps},
                 {"taken", r.taken},
                 {"xp_per_hour", r.xp_per_hour},
                 {"best_dps", r.best_dps}});
  });
}

// Empty when nothing is holding, and also for a value outside the three cases.
std::string_view holding_name(const std::optional<protocol::AdvanceHold>& holding) {
  if (!holding) return {};
  switch (*holding) {
    case protocol::AdvanceHold::Boss: return "boss";
    case protocol::AdvanceHold::Rift: return "rift";
    case protocol::AdvanceHold::Barred: return "barred";
  }
  return {};
}

// An area without a hold gets a general name instead of an empty one.
std::string_view hold_name(uint16_t area) {
  const HoldDef* h = hold::hold_for_area(area);
  return h ? h->name : std::string_view("the Warden Rift");
}

String creature_name(int64_t id) {
  const CreatureDef* def = content::creature(CreatureId{static_cast<uint16_t>(id)});
  return String(def ? def->name : UNKNOWN);
}

// Returns 0 for an unknown creature.
int64_t creature_level(int64_t id) {
  const CreatureDef* def = content::creature(CreatureId{static_cast<uint16_t>(id)});
  return def ? def->level : 0;
}

bool is_boss(int64_t id) {
  // Refused before the 16-bit cast, so 65536 is not mistaken for creature 0.
  if (id < 0 || id > 65535) return false;
  return content::is_boss(CreatureId{static_cast<uint16_t>(id)});
}

}  // namespace tarvoln::views
