/*
 * Checks the map views: the sky map, ship crossings, travel places, room scenes, and the topics
 * and name plates of NPCs. Rooms go in as a Vector2i with the zone in x and the index in y. Some
 * expectations are literals and others are read from the rooms, caves and story tables, so a
 * change in world data can fail a literal while the compared parts still agree. Several cases pass
 * ids that are negative, too large or unknown, to fix what the views make of them.
 */
#include "views/map.hpp"

#include <gtest/gtest.h>

#include "quests/story.hpp"
#include "view_check.hpp"
#include "world/caves.hpp"
#include "world/rooms.hpp"

namespace tarvoln::views {
namespace {

namespace c = check;

// Returns the dictionary by value, so it can be used on a temporary array, as in row(sky_map({0,
// 0}, 8), 1). The caller makes sure that i is in range.
Dictionary row(const Array& a, size_t i) { return a[i].get<Dictionary>(); }

TEST(SkyMap, SixAreasWithTheirLandings) {
  struct Area {
    int64_t id;
    Vector2i landing;
    bool built;
    const char* look;
  } areas[] = {{1, {0, 0}, true, "grass"},  {2, {0, 2}, true, "grass"},  {3, {0, 4}, true, "volcano"},
               {4, {-1, -1}, false, "grass"}, {5, {0, 1}, true, "grass"}, {6, {0, 3}, true, "desert"}};
  // These columns must not depend on where the player stands, so the same table is expected from a
  // dock, from a room without one and from a room that does not exist. The unbuilt area 4 still
  // gets a row, with {-1, -1} for its landing.
  for (Vector2i room : {Vector2i{0, 0}, Vector2i{900, 0}, Vector2i{6000, 7}}) {
    Array map = sky_map(room, 1);
    ASSERT_EQ(map.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
      Dictionary r = row(map, i);
      EXPECT_EQ(c::num(r, "area_id"), areas[i].id);
      EXPECT_EQ(c::at(r, "landing"), Variant(areas[i].landing));
      EXPECT_EQ(c::flag(r, "built"), areas[i].built);
      EXPECT_EQ(c::text(r, "look"), areas[i].look);
    }
  }
}

TEST(SkyMap, HereCrossingAndLit) {
  // From Mossreach Landing the ship reaches every other docked area.
  const Room* from = rooms::room(RoomId{0, 0});
  ASSERT_NE(from, nullptr);
  for (uint32_t level : {1u, 9u, 20u, 99u}) {
    Array map = sky_map({0, 0}, level);
    for (size_t i = 0; i < 6; ++i) {
      Dictionary r = row(map, i);
      // Rows are in area order and ids start at 1, so row 0 is area 1.
      const AreaId area{static_cast<uint16_t>(i + 1)};
      bool crossing = false;
      for (const Crossing& x : rooms::crossings(from->id)) crossing |= x.area == area;
      EXPECT_EQ(c::flag(r, "here"), area == from->area);
      EXPECT_EQ(c::flag(r, "crossing"), crossing);
      // A high level alone does not light an area: there must also be a crossing to it from this
      // room.
      EXPECT_EQ(c::flag(r, "lit"), crossing && level >= rooms::sail_level(area)) << level << " area " << i + 1;
      EXPECT_EQ(c::num(r, "level"), rooms::sail_level(area));
    }
  }
  // Orchard Spindle opens for sailing at 9.
  EXPECT_FALSE(c::flag(row(sky_map({0, 0}, 8), 1), "lit"));
  // Row 1 is area 2. Level 8 leaves it dark and level 9 lights it, so the limit itself counts as
  // enough.
  EXPECT_TRUE(c::flag(row(sky_map({0, 0}, 9), 1), "lit"));

  // Without a dock, or in no room at all, nothing is a crossing.
  for (Vector2i room : {Vector2i{900, 0}, Vector2i{1, 0}, Vector2i{6000, 7}}) {
    Array map = sky_map(room, 99);
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_FALSE(c::flag(row(map, i), "crossing"));
      EXPECT_FALSE(c::flag(row(map, i), "lit"));
    }
  }
  // A cave room lies in the area its cave lies on.
  EXPECT_TRUE(c::flag(row(sky_map({1, 0}, 1), 0), "here"));
  // An unknown room belongs to no area, so it must not fall back to area 1.
  EXPECT_FALSE(c::flag(row(sky_map({6000, 7}, 1), 0), "here"));
}

TEST(SkyMap, CaveLevelsAndNames) {
  Array map = sky_map({0, 0}, 1);
  // Row 3 is area 4, which has no caves. Its level range is then 0 to 0 and its cave list is
  // empty, but both are still present in the row.
  Dictionary rimeholt = row(map, 3);
  EXPECT_EQ(c::num(rimeholt, "lo"), 0);
  EXPECT_EQ(c::num(rimeholt, "hi"), 0);
  EXPECT_TRUE(c::at(rimeholt, "caves").get<values::PackedStringArray>().empty());
  EXPECT_EQ(c::text(rimeholt, "island_name"), "Glacis");

  Dictionary mossreach = row(map, 0);
  const auto range = caves::area_levels(AreaId{1});
  ASSERT_TRUE(range);
  EXPECT_EQ(c::num(mossreach, "lo"), range->first);
  EXPECT_EQ(c::num(mossreach, "hi"), range->second);
  values::PackedStringArray names;
  for (const CaveDef* cave : caves::caves_on(AreaId{1})) names.push_back(String(cave->name));
  EXPECT_EQ(c::at(mossreach, "caves"), Variant(names));
  // The list above comes from the same table as the view, so two empty lists would match; the
  // fixed count rules that out.
  EXPECT_EQ(names.size(), 3u);
}

// The first level wins whenever it is set, even when it is 0: only a missing value falls through
// to the second one, and then to 1.
TEST(SkyMap, LevelFallsBackToCapturedThenOne) {
  EXPECT_EQ(sky_level(40, 7), 40u);
  EXPECT_EQ(sky_level(std::nullopt, 7), 7u);
  EXPECT_EQ(sky_level(std::nullopt, std::nullopt), 1u);
  EXPECT_EQ(sky_level(0, 7), 0u);
}

TEST(Crossings, DestinationsByArea) {
  Array rows = crossings({0, 0});
  const auto sails = rooms::crossings(RoomId{0, 0});
  ASSERT_EQ(rows.size(), sails.size());
  ASSERT_FALSE(rows.empty());
  for (size_t i = 0; i < rows.size(); ++i) {
    Dictionary r = row(rows, i);
    EXPECT_EQ(c::keys(r), (std::vector<std::string>{"area_id", "name", "room"}));
    EXPECT_EQ(c::num(r, "area_id"), sails[i].area.value);
    EXPECT_EQ(c::at(r, "room"), Variant(Vector2i{sails[i].room.zone, sails[i].room.index}));
    if (i > 0) {
      // Strictly less, so the areas ascend and none appears twice.
      EXPECT_LT(c::num(row(rows, i - 1), "area_id"), c::num(r, "area_id"));
    }
  }
  EXPECT_TRUE(crossings({900, 0}).empty());
  // Negative parts behave like 0, so {-3, -9} is read as the dock room {0, 0}.
  EXPECT_EQ(crossings({-3, -9}), crossings({0, 0}));
}

// Gives the expected keys for a row, in order. A cave id of 0 marks a windgate row; a cave row has
// one more key, "mouth", between "at" and "open".
std::vector<std::string> keys_of_kind(const Dictionary& r) {
  return c::num(r, "cave") == 0
             ? std::vector<std::string>{"room", "name", "area", "island", "cave", "levels", "at", "open", "needs", "level"}
             : std::vector<std::string>{"room", "name", "area", "island", "cave", "levels", "at", "mouth", "open", "needs",
                                        "level"};
}

TEST(TravelPlaces, OrderAndKeys) {
  Array rows = travel_places(1, {}, {});
  ASSERT_FALSE(rows.empty());
  Dictionary home = row(rows, 0);
  EXPECT_EQ(c::at(home, "room"), Variant(Vector2i{0, 1}));
  EXPECT_EQ(c::num(home, "level"), 0);
  EXPECT_EQ(c::text(home, "needs"), "Sail there once to open it.");

  // Sorted by (area, level key, cave id), windgates of an area first.
  std::tuple<int64_t, int64_t, int64_t> last{-1, -1, -1};
  size_t caves = 0, places = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    Dictionary r = row(rows, i);
    EXPECT_EQ(c::keys(r), keys_of_kind(r));
    const Vector2i room = c::at(r, "room").get<Vector2i>();
    const Room* at = rooms::room(room_id(room));
    ASSERT_NE(at, nullptr);
    const bool is_cave = c::num(r, "cave") != 0;
    (is_cave ? caves : places)++;
    // Room {0, 1} is the landing of area 5, yet its row leads the list, so it is keyed as area 0
    // here.
    const int64_t area = (room == Vector2i{0, 1}) ? 0 : at->area.value;
    // A windgate uses 0 in place of its level, which puts it ahead of the caves in its area
    // whatever level it opens at. Cave 2 at level 6 gets (area, 6, 2).
    std::tuple<int64_t, int64_t, int64_t> key{area, is_cave ? c::num(r, "level") : 0, c::num(r, "cave")};
    EXPECT_LE(last, key) << i;
    last = key;
    if (is_cave) {
      EXPECT_EQ(c::text(r, "name"), std::string(caves::cave(CaveId{static_cast<uint8_t>(c::num(r, "cave"))})->name) +
                                        ", at its mouth");
    }
  }
  // Together the two counts show that no waystone or cave was left out of the list.
  EXPECT_EQ(places, static_cast<size_t>(std::ranges::distance(rooms::waystones())));
  EXPECT_EQ(caves, caves::all().size());
}

TEST(TravelPlaces, NeedsTexts) {
  // Returns the first matching row, or an empty dictionary when none matches, which is why the
  // callers assert that the result is not empty.
  auto find = [](const Array& rows, auto pred) {
    for (const auto& v : rows.items())
      if (pred(v.get<Dictionary>())) return v.get<Dictionary>();
    return Dictionary();
  };
  auto glasswake = [](const Dictionary& r) { return c::num(r, "cave") == 0 && c::at(r, "room") == Variant(Vector2i{0, 3}); };
  auto wallow = [](const Dictionary& r) { return c::num(r, "cave") == 2; };
  const std::vector<RoomId> no_rooms;
  const std::vector<CaveId> no_caves;

  // The level message gives way once the limit is reached: the cave's changes between 5 and 6, the
  // windgate's by 20. The last case is attuned at level 5, below both limits, and needs nothing,
  // so attunement outranks level.
  struct Case {
    uint32_t level;
    bool attuned;
    const char* place_needs;
    const char* cave_needs;
  } cases[] = {
      {5, false, "Opens at level 20. Sail there from a dock.",
       "A level 6 cave. Touch the stone by its mouth to open it."},
      {6, false, "Opens at level 20. Sail there from a dock.", "Touch the stone by its mouth to open it."},
      {20, false, "Sail there once to open it.", "Touch the stone by its mouth to open it."},
      {5, true, "", ""},
  };
  const std::vector<RoomId> rooms_on{RoomId{0, 3}};
  const std::vector<CaveId> caves_on{CaveId{2}};
  for (const auto& k : cases) {
    Array rows = k.attuned ? travel_places(k.level, rooms_on, caves_on) : travel_places(k.level, no_rooms, no_caves);
    Dictionary place = find(rows, glasswake);
    Dictionary cave = find(rows, wallow);
    ASSERT_FALSE(place.empty());
    ASSERT_FALSE(cave.empty());
    EXPECT_EQ(c::text(place, "needs"), k.place_needs) << k.level;
    EXPECT_EQ(c::text(cave, "needs"), k.cave_needs) << k.level;
    // Reaching the level changes the text but opens nothing; only attunement does.
    EXPECT_EQ(c::flag(place, "open"), k.attuned);
    EXPECT_EQ(c::flag(cave, "open"), k.attuned);
    // This is the level the place asks for, not the one passed in, so it stays the same in each
    // case.
    EXPECT_EQ(c::num(place, "level"), 20);
    EXPECT_EQ(c::num(cave, "level"), 6);
  }
  // The cave row stands at its stone and names the mouth's door.
  Dictionary cave = find(travel_places(1, no_rooms, no_caves), wallow);
  const auto arrival = rooms::cave_stone_arrival(CaveId{2});
  const auto mouth = rooms::mouth(CaveId{2});
  // Both lookups may come back empty, so they are tested before being dereferenced.
  ASSERT_TRUE(arrival && mouth);
  EXPECT_EQ(c::at(cave, "at"), Variant(vec(arrival->second)));
  EXPECT_EQ(c::at(cave, "mouth"), Variant(vec(mouth->mouth->anchor)));
  EXPECT_EQ(c::text(cave, "levels"), "6");
}

// {-9, 1} finds the two scenes of {0, 1} because a negative zone counts as 0. An index that is too
// large must not wrap: 257 cut to eight bits would be 1 and find those same two scenes.
TEST(Stills, ScenesOfARoom) {
  struct Case {
    Vector2i room;
    size_t count;
  } cases[] = {{{0, 1}, 2}, {{0, 4}, 1}, {{0, 0}, 0}, {{-9, 1}, 2}, {{0, 257}, 0}, {{1, 1}, 0}};
  for (const auto& k : cases) EXPECT_EQ(stills(k.room).size(), k.count) << k.room.x << "," << k.room.y;
  Dictionary r = row(stills({0, 1}), 0);
  EXPECT_EQ(c::keys(r), (std::vector<std::string>{"key", "at", "reach", "npc", "who", "lines"}));
  const story::Still& first = story::STILLS[0];
  EXPECT_EQ(c::text(r, "key"), first.key);
  EXPECT_EQ(c::text(r, "who"), story::npc(first.npc)->name);
  EXPECT_EQ(c::at(r, "lines").get<values::PackedStringArray>().size(), first.lines.size());
}

// The index is a position in story::TOPICS, not in the returned rows, so NPC 6 gets 3, 4 and 5.
// NPC ids keep their low 16 bits: 65537 and -65535 both become 1.
TEST(Topics, IndexesCountTheWholeTable) {
  const std::map<QuestId, quests::QuestView> none;
  struct Case {
    int64_t npc;
    std::vector<int64_t> indexes;
  } cases[] = {{1, {0, 1, 2}}, {6, {3, 4, 5}}, {2, {}}, {65537, {0, 1, 2}}, {-65535, {0, 1, 2}}, {0, {}}};
  for (const auto& k : cases) {
    Array rows = topics(k.npc, none);
    std::vector<int64_t> got;
    for (const auto& v : rows.items()) {
      const Dictionary& r = v.get<Dictionary>();
      EXPECT_EQ(c::keys(r), (std::vector<std::string>{"index", "ask", "pages", "story"}));
      got.push_back(c::num(r, "index"));
      const story::Topic& t = story::TOPICS[static_cast<size_t>(got.back())];
      EXPECT_EQ(c::text(r, "ask"), t.question);
      EXPECT_EQ(c::num(r, "pages"), static_cast<int64_t>(t.pages.size()));
    }
    EXPECT_EQ(got, k.indexes) << k.npc;
  }
}

TEST(NpcPlate, NameAndRole) {
  const std::string nell(story::npc(NpcId{1})->name);
  const std::string teo(story::npc(NpcId{6})->name);
  EXPECT_EQ(npc_plate(1), String(nell + " · Dockmaster"));
  EXPECT_EQ(npc_plate(6), String(teo + " · Kindled"));
  // Compares just the end of the plate, leaving the name open. The lengths are in UTF-8 bytes on
  // both sides because the middle dot takes more than one.
  EXPECT_EQ(npc_plate(3).utf8().substr(npc_plate(3).utf8().size() - std::string(" · Vault keeper").size()),
            " · Vault keeper");
  EXPECT_EQ(npc_plate(0), String("?"));
  EXPECT_EQ(npc_plate(7), String("?"));
  // The id wraps at 16 bits, so 65537 gives the plate of NPC 1 and not "?".
  EXPECT_EQ(npc_plate(65537), npc_plate(1));
}

}  // namespace
}  // namespace tarvoln::views
