/*
 * Builds the rows that scripts show for places outside the current room and for the people in it.
 * Each function joins fixed world or story tables with the few client facts it is handed, such as
 * a level, the attuned places or the quest states, and returns a fresh result. Nothing is cached,
 * so a caller asks again after those facts change. A missing area or character definition does not
 * drop a row; its name becomes UNKNOWN instead.
 */
#include "views/map.hpp"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "quests/story.hpp"
#include "views/layout.hpp"
#include "views/records.hpp"
#include "world/caves.hpp"
#include "world/cindral.hpp"
#include "world/content.hpp"
#include "world/rooms.hpp"

namespace tarvoln::views {

namespace {

constexpr uint16_t FIRST_AREA = 1;
// sky_map loops over this inclusive range, so an area with a higher id gets no row until this is
// raised.
constexpr uint16_t LAST_AREA = 6;
// Wickhaven Dock: where every player starts, open to travel from the first level.
constexpr RoomId HOME{0, 1};

// Indexed by character id minus 1, so ids 1 to 6 have a role and the order must follow the ids.
constexpr std::string_view ROLES[6] = {"Dockmaster", "Trader", "Vault keeper", "Gardener", "Cook", "Kindled"};

template <class T>
bool holds(std::span<const T> list, const T& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

values::PackedStringArray cave_names(AreaId area) {
  values::PackedStringArray names;
  for (const CaveDef* cave : caves::caves_on(area)) names.push_back(String(cave->name));
  // Adds the Cindral slots that have no cave definition yet. Slots that do have one are skipped,
  // as the caves_on loop is the source for defined caves.
  for (const cindral::Slot& slot : cindral::SLOTS)
    if (slot.area == area && !caves::cave(slot.id)) names.push_back(String(slot.name));
  return names;
}

bool any_room_in(AreaId area) {
  const auto& all = rooms::rooms();
  return std::any_of(all.begin(), all.end(), [area](const Room& r) { return r.area == area; });
}

}  // namespace

uint32_t sky_level(std::optional<uint32_t> character_level, std::optional<uint32_t> captured_level) {
  return character_level.value_or(captured_level.value_or(1));
}

Array sky_map(Vector2i room, uint32_t level) {
  const Room* here = rooms::room(room_id(room));
  // An unknown room gives an empty list: all six rows are still built, but none is "here", a
  // crossing or lit.
  const std::vector<Crossing> sails = here ? rooms::crossings(here->id) : std::vector<Crossing>();
  Array rows;
  for (uint16_t a = FIRST_AREA; a <= LAST_AREA; ++a) {
    const AreaId area{a};
    const AreaDef* def = content::area_def(area);
    const bool crossing = std::any_of(sails.begin(), sails.end(), [area](const Crossing& c) { return c.area == area; });
    const uint32_t sail = rooms::sail_level(area);
    const auto range = caves::area_levels(area);
    const Room* landing = rooms::dock_room(area);
    // "lit" needs both a crossing from this room and the level: with a sail level of 10, level 9
    // leaves the row unlit and 10 lights it. "crossing" and "level" are sent as well, so a script
    // can tell which condition fails. "lo" and "hi" are 0 when the area has no level range.
    rows.push_back(dict({
        {"area_id", a},
        {"name", def ? def->name : UNKNOWN},
        {"island", def ? def->island.value : NONE},
        {"island_name", island_name(area)},
        {"here", here != nullptr && here->area == area},
        {"crossing", crossing},
        {"lit", crossing && level >= sail},
        {"level", sail},
        {"lo", range ? range->first : 0},
        {"hi", range ? range->second : 0},
        {"caves", cave_names(area)},
        {"built", any_room_in(area)},
        {"look", area_look(area)},
        {"landing", landing ? room_id(landing->id) : NO_TILE},
    }));
  }
  return rows;
}

Array crossings(Vector2i room) {
  Array rows;
  for (const Crossing& c : rooms::crossings(room_id(room))) {
    const AreaDef* def = content::area_def(c.area);
    rows.push_back(dict({{"area_id", id(c.area)}, {"name", def ? def->name : UNKNOWN}, {"room", room_id(c.room)}}));
  }
  return rows;
}

Array travel_places(uint32_t level, std::span<const RoomId> attuned_rooms, std::span<const CaveId> attuned_caves) {
  using Key = std::tuple<uint16_t, uint32_t, uint8_t>;
  std::vector<std::pair<Key, Dictionary>> rows;

  for (const Room& r : rooms::waystones()) {
    const bool home = r.id == HOME;
    // With a sail level of 0 the unsigned test below cannot hold, so HOME never shows a level
    // requirement.
    const uint32_t sail = home ? 0 : rooms::sail_level(r.area);
    const bool open = holds(attuned_rooms, r.id);
    std::string needs;
    if (!open) {
      // Attunement alone decides "open"; the level only picks the hint. For a sail level of 8,
      // level 5 reads "Opens at level 8", while level 8 is told to sail there once.
      needs = level < sail ? fmt::format("Opens at level {}. Sail there from a dock.", sail) : "Sail there once to open it.";
    }
    Dictionary row = waystone_dict(r);
    extend(row, {
                    {"room", room_id(r.id)},
                    {"cave", 0},
                    {"levels", ""},
                    {"at", or_no_tile(r.windgate_spot())},
                    {"open", open},
                    {"needs", std::move(needs)},
                    {"level", sail},
                });
    // Area 0 sorts HOME before every other place, since the areas start at 1.
    rows.emplace_back(Key{home ? uint16_t{0} : r.area.value, 0, 0}, std::move(row));
  }

  for (const CaveDef& cave : caves::all()) {
    const auto mouth = rooms::mouth(cave.id);
    const auto arrival = rooms::cave_stone_arrival(cave.id);
    // A cave lacking either a mouth or an arrival tile has no spot to travel to, so it gets no
    // row.
    if (!mouth || !arrival) continue;
    const auto [lowest, highest] = cave.levels();
    const bool open = holds(attuned_caves, cave.id);
    std::string needs;
    if (!open) {
      // Compared with the lowest level in the cave's range, not with the cave's gate.
      needs = level < lowest ? fmt::format("A level {} cave. Touch the stone by its mouth to open it.", lowest)
                             : "Touch the stone by its mouth to open it.";
    }
    Dictionary row = waystone_dict(*mouth->room);
    extend(row, {
                    {"room", room_id(mouth->room->id)},
                    {"name", fmt::format("{}, at its mouth", cave.name)},
                    {"cave", id(cave.id)},
                    {"levels", level_text(lowest, highest)},
                    {"at", vec(arrival->second)},
                    {"mouth", vec(mouth->mouth->anchor)},
                    {"open", open},
                    {"needs", std::move(needs)},
                    {"level", lowest},
                });
    rows.emplace_back(Key{mouth->room->area.value, lowest, cave.id.value}, std::move(row));
  }

  // Only the keys are compared. Being stable, the sort keeps rows with equal keys, such as two
  // waystones of one area, in the order they were added.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Array out;
  for (auto& [key, row] : rows) out.push_back(std::move(row));
  return out;
}

Array stills(Vector2i room) {
  const RoomId where = room_id(room);
  Array rows;
  for (const story::Still& s : story::STILLS) {
    if (s.room != where) continue;
    const story::NpcDef* who = story::npc(s.npc);
    values::PackedStringArray lines;
    for (std::string_view line : s.lines) lines.push_back(String(line));
    rows.push_back(dict({
        {"key", s.key},
        {"at", vec(s.pos)},
        {"reach", s.reach},
        {"npc", id(s.npc)},
        {"who", who ? who->name : UNKNOWN},
        {"lines", std::move(lines)},
    }));
  }
  return rows;
}

Array topics(int64_t npc, const std::map<QuestId, quests::QuestView>& quests) {
  const NpcId who{static_cast<uint16_t>(npc)};
  Array rows;
  int64_t index = 0;
  for (const story::Topic& t : story::TOPICS) {
    // Counts through the whole TOPICS table, so it must advance before any row is skipped. If a
    // character owns entries 4 and 9, the rows carry 4 and 9, not 0 and 1.
    const int64_t at = index++;
    if (t.npc != who) continue;
    if (t.quest) {
      auto q = quests.find(*t.quest);
      // A topic tied to a quest appears only once that quest is Done; a quest missing from the map
      // hides it too.
      if (q == quests.end() || q->second.status != quests::Status::Done) continue;
    }
    rows.push_back(dict({
        {"index", at},
        {"ask", t.question},
        {"pages", static_cast<int64_t>(t.pages.size())},
        {"story", t.quest.has_value()},
    }));
  }
  return rows;
}

String npc_plate(int64_t npc) {
  const NpcId who{static_cast<uint16_t>(npc)};
  const story::NpcDef* def = story::npc(who);
  const std::string_view name = def ? def->name : UNKNOWN;
  // The lower bound keeps id 0 from indexing before the table; ids above 6 get the name alone. The
  // id was cut to 16 bits above, so 65537 is treated as 1.
  if (who.value >= 1 && who.value <= std::size(ROLES)) return String(fmt::format("{} · {}", name, ROLES[who.value - 1]));
  return String(name);
}

}  // namespace tarvoln::views
