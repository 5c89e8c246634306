/*
 * Checks how rooms are looked up and linked (by id, cave, dock, gate and drift order) and which
 * way a shortest walk sets out. Many expectations are ids and tiles of the world's own room list,
 * so a change to that content can fail them while the lookups stay the same. The index and the
 * walks also run on small rooms built here, where duplicates, ties and edges can be set up
 * exactly. Where both are possible, the index's answers are compared with a plain scan of the
 * list.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "world/rooms.hpp"

using namespace tarvoln;

namespace {

using Arrival = std::optional<std::pair<RoomId, Pos>>;

// Wraps the pair in the optional that the lookups return, so one EXPECT_EQ checks both that there
// is an answer and what it is.
Arrival arrive(RoomId room, Pos at) { return std::pair{room, at}; }

// Needs at least one line, since the width comes from the first, and lines of equal length, or the
// tiles no longer match width times height.
Room drawn(std::vector<std::string> lines) {
  Room r;
  r.height = static_cast<int32_t>(lines.size());
  r.width = static_cast<int32_t>(lines.front().size());
  // Tiles go in row by row. A glyph's position in GLYPHS is its Terrain value, the reverse of
  // printing a tile through GLYPHS[terrain].
  for (const auto& l : lines)
    for (char c : l) r.tiles.push_back(static_cast<Terrain>(rooms::GLYPHS.find(c)));
  return r;
}

// Passes through walkable tiles only and has a single goal tile, so a goal on a tree or outside
// the room gives no direction.
std::optional<Dir> walk(const Room& r, Pos from, Pos to) {
  return r.first_step(
      from, [&](Pos p) { return r.walkable(p.x, p.y); }, [&](Pos p) { return p == to; });
}

}  // namespace

TEST(Navigation, RoomsAndMouths) {
  // ASSERT rather than EXPECT: the next line dereferences the same lookup and must not run on
  // null.
  ASSERT_NE(rooms::room({101, 3}), nullptr);
  EXPECT_EQ(rooms::room({101, 3})->name, "Sap Well");
  EXPECT_EQ(rooms::room({101, 6}), nullptr);
  EXPECT_EQ(rooms::room({0, 5}), nullptr);
  EXPECT_EQ(rooms::room({900, 0})->name, "The Keepfield");

  const auto hollows = rooms::mouth(CaveId{5});
  ASSERT_TRUE(hollows);
  EXPECT_EQ(hollows->room->id, (RoomId{0, 0}));
  EXPECT_EQ(hollows->mouth->anchor, (Pos{42, 3}));
  EXPECT_EQ(rooms::cave_outside(CaveId{1}), arrive({0, 0}, {14, 5}));
  EXPECT_EQ(rooms::cave_stone_arrival(CaveId{1}), arrive({0, 0}, {18, 5}));
  EXPECT_EQ(rooms::cave_outside(CaveId{9}), arrive({0, 4}, {33, 7}));
  EXPECT_EQ(rooms::cave_stone_arrival(CaveId{4}), arrive({0, 2}, {43, 17}));
  EXPECT_EQ(rooms::cave_entrance(CaveId{1}), arrive({101, 0}, {1, 6}));
  EXPECT_EQ(rooms::cave_entrance(CaveId{5}), arrive({1, 0}, {1, 6}));
  for (uint8_t none : {0, 10, 255}) {
    EXPECT_FALSE(rooms::mouth(CaveId{none}));
    EXPECT_FALSE(rooms::cave_outside(CaveId{none}));
    EXPECT_FALSE(rooms::cave_stone_arrival(CaveId{none}));
    EXPECT_FALSE(rooms::cave_entrance(CaveId{none}));
  }
}

// The index answers as a scan of the list in order would: the first match wins.
TEST(Navigation, IndexFindsTheFirstMatchInListOrder) {
  // Setting boss_flag is what makes these count as cave rooms; not_cave below has a cave and an
  // order too but leaves the flag unset.
  auto cave_room = [](RoomId id, uint8_t cave, uint8_t order) {
    Room r;
    r.id = id;
    r.boss_flag = 0;
    r.cave = CaveId{cave};
    r.order = order;
    return r;
  };
  // Mouths keep the order of the given caves, so a cave's position in that argument is the mouth
  // number expected below.
  auto with_mouths = [](RoomId id, std::vector<uint8_t> caves) {
    Room r;
    r.id = id;
    for (uint8_t c : caves) {
      Mouth m{};
      m.cave = CaveId{c};
      r.mouths.push_back(m);
    }
    return r;
  };
  Room not_cave;  // cave 9 and order 0, but not a cave room
  not_cave.id = {8, 1};
  not_cave.cave = CaveId{9};
  const std::vector<Room> list = {
      with_mouths({5, 0}, {}),
      with_mouths({0, 2}, {4, 3, 4}),  // cave 4 twice in one room: the first
      cave_room({3, 1}, 7, 1),
      cave_room({3, 0}, 7, 0),
      cave_room({3, 0}, 7, 0),      // the same id again: never found
      with_mouths({0, 1}, {3, 9}),  // cave 3 again, in a later room
      not_cave,
      cave_room({8, 0}, 9, 0),
      with_mouths({}, {}),
  };

  const rooms::RoomIndex ix(list);
  constexpr uint32_t NONE = rooms::RoomIndex::NONE;
  // Expected values are positions in list. {3, 0} stands at 3 and 4 and must give 3; {0, 0} is the
  // id of the last room, built from an empty RoomId.
  const std::pair<RoomId, uint32_t> ids[] = {
      {{5, 0}, 0}, {{0, 2}, 1}, {{3, 1}, 2}, {{3, 0}, 3}, {{0, 1}, 5}, {{8, 1}, 6},
      {{8, 0}, 7}, {{0, 0}, 8}, {{3, 2}, NONE}, {{65535, 255}, NONE}, {{4, 0}, NONE}};
  for (auto [id, at] : ids) EXPECT_EQ(ix.room(id), at) << id.zone << "," << int(id.index);
  struct MouthCase {
    uint8_t cave;
    uint32_t room, mouth;
  };
  // Cave 3 is in room 1 as mouth 1 and again in room 5, so room 1 wins. Cave 7 has rooms but no
  // mouth leading to it, so both numbers are NONE.
  for (auto [cave, room, mouth] : {MouthCase{4, 1, 0}, MouthCase{3, 1, 1}, MouthCase{9, 5, 1}, MouthCase{7, NONE, NONE}}) {
    EXPECT_EQ(ix.mouth(CaveId{cave}).room, room) << int(cave);
    EXPECT_EQ(ix.mouth(CaveId{cave}).mouth, mouth) << int(cave);
  }
  // Position 2 also belongs to cave 7 but has order 1, so the entrance is the order 0 room at 3.
  // For cave 9, position 6 is passed over as no cave room. Cave 4 has mouths but no rooms.
  EXPECT_EQ(ix.entrance(CaveId{7}), 3u);
  EXPECT_EQ(ix.entrance(CaveId{9}), 7u);
  EXPECT_EQ(ix.entrance(CaveId{4}), NONE);
  EXPECT_EQ(rooms::RoomIndex(std::span<const Room>{}).room({0, 0}), NONE);

  // Over the world, the lookups agree with scans of the list.
  const auto& world = rooms::rooms();
  // Mixes zones used elsewhere in these tests with others such as 65535; the inner loop covers
  // every value an 8-bit index can take.
  for (uint16_t zone : {0, 1, 2, 9, 101, 104, 109, 200, 208, 209, 900, 65535})
    for (int index = 0; index < 256; ++index) {
      const RoomId id{zone, static_cast<uint8_t>(index)};
      const auto it = std::find_if(world.begin(), world.end(), [&](const Room& r) { return r.id == id; });
      // Compares addresses, not contents: the lookup must return the very element of the world's
      // list.
      EXPECT_EQ(rooms::room(id), it == world.end() ? nullptr : &*it) << zone << "," << index;
    }
  for (int c = 0; c < 256; ++c) {
    const CaveId cave{static_cast<uint8_t>(c)};
    const Room* holder = nullptr;
    const Mouth* mouth = nullptr;
    // Once holder is set, the && stops the assignment to mouth. Without that, a later room lacking
    // the cave would overwrite the found mouth with null.
    for (const auto& r : world)
      if (!holder && (mouth = r.mouth_of(cave))) holder = &r;
    const auto got = rooms::mouth(cave);
    EXPECT_EQ(got ? got->room : nullptr, holder) << c;
    EXPECT_EQ(got ? got->mouth : nullptr, holder ? mouth : nullptr) << c;
    const auto first = std::find_if(world.begin(), world.end(),
                                    [&](const Room& r) { return r.is_cave_room() && r.cave == cave && r.order == 0; });
    EXPECT_EQ(rooms::cave_entrance(cave), first == world.end() ? Arrival{} : arrive(first->id, {1, 6})) << c;
  }
}

TEST(Navigation, DocksWaystonesAndCrossings) {
  // A dock is found by its area, not by zone or room index: area 5 docks in {0, 1}, and area 4 has
  // no dock, so it appears in none of the crossings below.
  EXPECT_EQ(rooms::dock_room(AreaId{1})->id, (RoomId{0, 0}));
  EXPECT_EQ(rooms::dock_room(AreaId{5})->id, (RoomId{0, 1}));
  EXPECT_EQ(rooms::dock_room(AreaId{4}), nullptr);

  std::vector<RoomId> stones;
  for (const Room& r : rooms::waystones()) stones.push_back(r.id);
  EXPECT_EQ(stones, (std::vector<RoomId>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));
  EXPECT_EQ(rooms::room({0, 1})->windgate_spot(), (Pos{12, 4}));  // the waystone before the dock
  EXPECT_EQ(rooms::room({0, 0})->windgate_spot(), (Pos{4, 5}));   // the dock's arrival
  EXPECT_EQ(rooms::room({900, 0})->windgate_spot(), std::nullopt);
  EXPECT_EQ(rooms::room({101, 0})->windgate_spot(), std::nullopt);

  using C = std::vector<Crossing>;
  // Each crossing holds the arrival tile, the room and its area. The dock's arrival (39, 8)
  // differs from that room's windgate spot (12, 4), because a waystone is preferred there.
  const Crossing moss{{4, 5}, {0, 0}, AreaId{1}}, spindle{{4, 16}, {0, 2}, AreaId{2}},
      ember{{4, 5}, {0, 4}, AreaId{3}}, dock{{39, 8}, {0, 1}, AreaId{5}}, glass{{4, 5}, {0, 3}, AreaId{6}};
  // The list runs in order of area and leaves out the room one sails from: {0, 1} is area 5, so
  // its own crossing is missing.
  EXPECT_EQ(rooms::crossings({0, 1}), (C{moss, spindle, ember, glass}));
  EXPECT_EQ(rooms::crossings({0, 0}), (C{spindle, ember, dock, glass}));
  EXPECT_EQ(rooms::crossings({0, 4}), (C{moss, spindle, dock, glass}));
  EXPECT_EQ(rooms::crossings({900, 0}), C{});  // no dock
  EXPECT_EQ(rooms::crossings({101, 0}), C{});
  EXPECT_EQ(rooms::crossings({5000, 0}), C{});
}

TEST(Navigation, DriftRooms) {
  using L = std::vector<RoomId>;
  EXPECT_EQ(rooms::drift_rooms(0), L{});
  EXPECT_EQ(rooms::drift_rooms(900), L{});  // The Keepfield has a safe spot
  EXPECT_EQ(rooms::drift_rooms(202), (L{{202, 0}}));
  EXPECT_EQ(rooms::drift_rooms(101), (L{{101, 0}, {101, 1}, {101, 2}, {101, 3}, {101, 4}, {101, 5}}));
  EXPECT_EQ(rooms::drift_rooms(1).size(), 10u);
  EXPECT_EQ(rooms::drift_rooms(7), L{});

  // Zone 101 gives (1, 6) for the next room, while in zone 1 the arrival tile depends on the side
  // of the exit taken.
  EXPECT_EQ(rooms::next_room({101, 0}), arrive({101, 1}, {1, 6}));
  EXPECT_EQ(rooms::next_room({101, 5}), arrive({101, 0}, {1, 6}));  // wraps round; no exit joins them
  EXPECT_EQ(rooms::next_room({1, 0}), arrive({1, 1}, {1, 6}));      // through the Right exit
  EXPECT_EQ(rooms::next_room({1, 1}), arrive({1, 2}, {12, 1}));     // through the Down exit
  EXPECT_EQ(rooms::next_room({1, 2}), arrive({1, 3}, {22, 6}));     // through the Left exit
  EXPECT_EQ(rooms::next_room({1, 9}), arrive({1, 0}, {1, 6}));
  EXPECT_EQ(rooms::next_room({202, 0}), std::nullopt);  // the only Drift room of its zone
  EXPECT_EQ(rooms::next_room({0, 0}), std::nullopt);
  EXPECT_EQ(rooms::next_room({900, 0}), std::nullopt);
  EXPECT_EQ(rooms::next_room({101, 9}), std::nullopt);
}

TEST(Navigation, GateRecoveryAndSailing) {
  // Going through and back does not return to one tile: each side has its own arrival.
  EXPECT_EQ(rooms::through_gate({0, 1}), arrive({900, 0}, {12, 2}));
  EXPECT_EQ(rooms::through_gate({900, 0}), arrive({0, 1}, {18, 2}));
  EXPECT_EQ(rooms::through_gate({0, 0}), std::nullopt);
  EXPECT_EQ(rooms::through_gate({101, 0}), std::nullopt);
  EXPECT_EQ(rooms::through_gate({900, 1}), std::nullopt);

  // A cave room recovers to the room holding its cave's mouth: {1, 5} belongs to cave 5, whose
  // mouth is in {0, 0}. The Keepfield goes to its gate's other side, a room outside the caves to
  // itself, and unknown rooms to {0, 1}.
  const std::pair<RoomId, RoomId> recover[] = {
      {{101, 3}, {0, 0}}, {{202, 0}, {0, 0}}, {{1, 5}, {0, 0}},   {{2, 3}, {0, 2}},    {{107, 0}, {0, 3}},
      {{109, 2}, {0, 4}}, {{900, 0}, {0, 1}}, {{0, 1}, {0, 1}},   {{5000, 0}, {0, 1}}, {{101, 9}, {0, 1}},
  };
  for (auto [from, to] : recover) EXPECT_EQ(rooms::recovery_room(from), to) << from.zone << "," << int(from.index);

  // Areas without a level of their own, such as 0, 7 and 65535, fall back to 1.
  const std::pair<uint16_t, uint32_t> sail[] = {{0, 1}, {1, 1}, {2, 9}, {3, 32}, {4, 20}, {5, 1}, {6, 20}, {7, 1}, {65535, 1}};
  for (auto [area, level] : sail) EXPECT_EQ(rooms::sail_level(AreaId{area}), level) << area;
}

TEST(Navigation, FirstStepTakesTheEarliestDirectionAmongShortestWalks) {
  // From (2, 2) to (1, 1), Up then Left and Left then Up both take two steps, and Up is tried
  // first. Likewise Down beats Left and Right on the lower diagonals.
  const Room open = drawn({".....", ".....", ".....", ".....", "....T"});
  const Pos c{2, 2};
  struct Case {
    Pos to;
    std::optional<Dir> want;
  };
  const Case cases[] = {
      {{2, 2}, std::nullopt}, {{2, 1}, Dir::Up},   {{2, 3}, Dir::Down}, {{1, 2}, Dir::Left},
      {{3, 2}, Dir::Right},   {{1, 1}, Dir::Up},   {{3, 1}, Dir::Up},   {{1, 3}, Dir::Down},
      {{3, 3}, Dir::Down},    {{0, 2}, Dir::Left}, {{4, 4}, std::nullopt},  // a tree
      {{9, 9}, std::nullopt},
  };
  for (const auto& k : cases) EXPECT_EQ(walk(open, c, k.to), k.want) << k.to.x << "," << k.to.y;

  // A wall above sends the walk round to the left.
  const Room walled = drawn({"..:..", ".###.", "..:.."});
  // Both ways round take six steps, so Left wins the tie. From (3, 2) the right side takes five
  // against seven, and length comes before direction.
  EXPECT_EQ(walk(walled, {2, 2}, {2, 0}), Dir::Left);
  EXPECT_EQ(walk(walled, {3, 2}, {2, 0}), Dir::Right);
  const Room shut = drawn({".#.", ".#."});
  EXPECT_EQ(walk(shut, {0, 0}, {2, 1}), std::nullopt);

  // Nell stands on the plank at (32, 9): the walk past her goes down round the pier.
  const Room& dock = *rooms::room({0, 1});
  EXPECT_EQ(walk(dock, {31, 9}, {33, 9}), Dir::Down);
}

TEST(Navigation, FirstStepStaysInsideTheRoom) {
  const Room r = drawn({"...", "...", "..."});
  // Accepts every tile, so only the room's own bounds can stop the search.
  auto anything = [](Pos) { return true; };
  auto step = [&](Pos from, Pos to) { return r.first_step(from, anything, [&](Pos p) { return p == to; }); };
  // A start outside seeds its neighbours inside the room.
  EXPECT_EQ(step({-1, 1}, {1, 1}), Dir::Right);
  EXPECT_EQ(step({1, 3}, {1, 0}), Dir::Up);
  // Tiles outside are never entered, whatever the caller's test says.
  EXPECT_EQ(step({0, 0}, {-1, 0}), std::nullopt);
  EXPECT_EQ(step({-1, 1}, {-2, 1}), std::nullopt);
  EXPECT_EQ(step({-5, -5}, {1, 1}), std::nullopt);
  // The far ends of the 32-bit range neither overflow nor reach in.
  EXPECT_EQ(step({INT32_MIN, INT32_MIN}, {0, 0}), std::nullopt);
  EXPECT_EQ(step({INT32_MAX, INT32_MAX}, {2, 2}), std::nullopt);
  // If x + 1 wrapped at INT32_MAX, the first step right would land exactly on this goal and
  // wrongly count as found.
  EXPECT_EQ(step({INT32_MAX, 0}, {INT32_MIN, 0}), std::nullopt);
  // A default Room has no tiles, so even a neighbouring goal cannot be entered.
  EXPECT_EQ(Room{}.first_step({0, 0}, anything, [](Pos p) { return p == Pos{1, 0}; }), std::nullopt);
}

TEST(Navigation, LeadsOnOnlyInCaveRooms) {
  // The exit does lead into a cave, but the room it leaves is not a cave room, so the answer is
  // still no.
  const Room& moss = *rooms::room({0, 0});
  const Exit into{{0, 0}, {1, 6}, {101, 0}};
  EXPECT_FALSE(moss.leads_on(into));
  // An exit to no known room counts as a way out: onward only from the last room.
  const Exit nowhere{{0, 6}, {0, 0}, {4000, 0}};
  EXPECT_FALSE(rooms::room({101, 4})->leads_on(nowhere));
  EXPECT_TRUE(rooms::room({101, 5})->leads_on(nowhere));
}
