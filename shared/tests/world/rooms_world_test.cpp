/*
 * Checks the assembled world of hand-drawn, cave and rift rooms, together with the generators and
 * content checks behind it. Many tests read the shared world through room_of; those for edge cases
 * copy a CaveDef or the Registry, change the copy and call a generator or build_all directly. Each
 * cave has one Rng stream, which feeds the walk and the shuffled names where the cave has them,
 * and then the tiles room by room. An extra or missing draw therefore shifts all that follows, and
 * skip_walk and draws_by_formula replay the stream independently to pin its order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "world/caves.hpp"
#include "world/content.hpp"
#include "base/fault.hpp"
#include "world/rooms.hpp"

using namespace tarvoln;

namespace {

// The reference points into the shared world. A missing id throws, so the test fails with a
// message and does not dereference null.
const Room& room_of(RoomId id) {
  const Room* r = rooms::room(id);
  if (!r) throw std::runtime_error("no such room");
  return *r;
}

// Shows bare terrain, one string per row. Unlike Room::ascii it puts no marks on exits, so a path
// that runs to the edge stays ":".
std::vector<std::string> picture(const Room& r) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < r.height; ++y) {
    std::string row;
    for (int32_t x = 0; x < r.width; ++x) row.push_back(rooms::GLYPHS[static_cast<size_t>(r.terrain(x, y))]);
    rows.push_back(row);
  }
  return rows;
}

// Gives the message of the content fault, or an empty string when the whole world builds.
std::string fault_of(const Registry& reg) {
  try {
    (void)rooms::build_all(reg);
  } catch (const ContentFault& f) {
    return f.what();
  }
  return "";
}

// Returns a copy, so a test can change it without touching the registry. The id must be that of a
// real cave, since the pointer is not checked.
CaveDef real_cave(uint8_t id) { return *caves::cave(CaveId{id}); }

// Draws of one room's tiles: the ring, the pond, the clusters, the boulders, the flower patches.
uint64_t draws_by_formula(Rng rng) {
  uint64_t n = 62 + 1;
  for (int i = 0; i < 62; ++i) rng.next();
  // The draw for this decision is the "+ 1" above; only a pond that is made takes four more.
  if (rng.unit() <= 0.55) {
    for (int i = 0; i < 4; ++i) rng.next();
    n += 4;
  }
  auto skip = [&](uint64_t k) {
    for (uint64_t i = 0; i < k; ++i) rng.next();
    n += k;
  };
  const uint64_t clusters = rng.next() % 3 + 1;
  ++n;
  for (uint64_t c = 0; c < clusters; ++c) {
    skip(2);
    const uint64_t trees = (rng.next() & 3) + 2;
    ++n;
    skip(trees);
  }
  const uint64_t boulders = (rng.next() & 3) + 2;
  ++n;
  skip(2 * boulders);
  const uint64_t patches = (rng.next() & 3) + 3;
  ++n;
  for (uint64_t p = 0; p < patches; ++p) {
    skip(2);
    const uint64_t k = rng.next() % 5;
    ++n;
    skip(k + 2);
  }
  return n;
}

// The walk's own draws, abandoned attempts included; leaves the stream where the names take over.
// Gives the number of attempts abandoned.
int skip_walk(Rng& rng, uint32_t n) {
  int stuck = 0;
  std::vector<Pos> path{{0, 0}};
  while (path.size() < n) {
    std::vector<Pos> next;
    for (Dir d : ALL_DIRS) {
      const Pos c{path.back().x + step_of(d).dx, path.back().y + step_of(d).dy};
      // The walk never goes left of its starting column, which keeps the left side of the first
      // room free for the way out.
      if (c.x >= 0 && std::find(path.begin(), path.end(), c) == path.end()) next.push_back(c);
    }
    if (next.empty()) path.assign(1, Pos{0, 0}), ++stuck;
    else path.push_back(next[rng.next() % next.size()]);
  }
  return stuck;
}

}  // namespace

TEST(World, EveryRoomInOrder) {
  const auto& world = rooms::rooms();
  // The world lists the hand-drawn rooms first, then the caves, then the rifts: 6 + 74 + 9 = 89.
  std::vector<RoomId> want = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {900, 0}};
  const std::pair<uint16_t, int> caves[] = {{101, 6}, {102, 9}, {103, 8}, {104, 9}, {1, 10},
                                            {2, 10},  {107, 6}, {108, 7}, {109, 9}};
  for (auto [zone, n] : caves)
    for (int i = 0; i < n; ++i) want.push_back({zone, static_cast<uint8_t>(i)});
  for (uint16_t z = 200; z <= 208; ++z) want.push_back({z, 0});
  ASSERT_EQ(want.size(), 89u);
  std::vector<RoomId> got;
  for (const auto& r : world) got.push_back(r.id);
  EXPECT_EQ(got, want);
  // Calls must give the same object, as other tests keep references into it.
  EXPECT_EQ(&rooms::rooms(), &world);
}

TEST(World, BuildsTheSameWorldEveryTime) {
  const auto a = rooms::build_all();
  const auto b = rooms::build_all();
  // Equal builds mean that nothing carries over from one build to the next, such as a stream that
  // is not seeded afresh.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, rooms::rooms());
}

TEST(World, RootdeepFloors) {
  const char* names[] = {"Root Stair", "Damp Gallery", "Hairroot Hall", "Sap Well", "Tangle Run", "Mother's Hollow"};
  // Two floors of three rooms: order is floor × 3 + step, so floor 1, step 1 is room 4. The flags
  // mark the last two rooms, 1 for the one before the last and 2 for the last.
  const uint8_t floors[] = {0, 0, 0, 1, 1, 1}, steps[] = {0, 1, 2, 0, 1, 2}, flags[] = {0, 0, 0, 0, 1, 2};
  for (uint8_t o = 0; o < 6; ++o) {
    const Room& r = room_of({101, o});
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.name, names[o]);
    EXPECT_EQ(r.area_name, "Rootdeep");
    EXPECT_EQ(r.area, AreaId{1});
    EXPECT_EQ(r.width, 24);
    EXPECT_EQ(r.height, 13);
    EXPECT_EQ(r.cave, CaveId{1});
    EXPECT_EQ(r.floor, floors[o]);
    EXPECT_EQ(r.step, steps[o]);
    EXPECT_EQ(r.order, o);
    EXPECT_EQ(r.stage, floors[o]);
    EXPECT_EQ(r.boss_flag, flags[o]);
    EXPECT_TRUE(r.npcs.empty() && r.mouths.empty() && !r.safe && !r.dock && !r.waystone && !r.well && !r.gate);
    EXPECT_FALSE(r.rift_of);
  }
  // Both ends of the cave lead to (14, 5) in Mossreach Landing, the tile in front of cave 1's
  // door.
  const Exit out_first{{0, 6}, {14, 5}, {0, 0}}, out_last{{23, 6}, {14, 5}, {0, 0}};
  EXPECT_EQ(room_of({101, 0}).exits, (std::vector<Exit>{out_first, {{23, 6}, {1, 6}, {101, 1}}}));
  EXPECT_EQ(room_of({101, 5}).exits, (std::vector<Exit>{{{0, 6}, {22, 6}, {101, 4}}, out_last}));
}

TEST(World, FloorsCavesChainTheirRooms) {
  for (const auto& cave : caves::all()) {
    if (cave.layout != 1) continue;
    const uint8_t total = caves::room_count(cave);
    for (uint8_t o = 0; o + 1 < total; ++o) {
      const Room& here = room_of({cave.area_id, o});
      const Room& next = room_of({cave.area_id, static_cast<uint8_t>(o + 1)});
      // An exit lands one tile inside the next room: leaving at column 23 arrives at column 1,
      // beside the way back at column 0 and not on it.
      EXPECT_EQ(here.exits[1], (Exit{{23, 6}, {1, 6}, next.id})) << here.name;
      EXPECT_EQ(next.exits[0], (Exit{{0, 6}, {22, 6}, here.id})) << next.name;
      EXPECT_TRUE(here.leads_on(here.exits[1]));
      EXPECT_FALSE(next.leads_on(next.exits[0]));
    }
    const Room& first = room_of({cave.area_id, 0});
    const Room& last = room_of({cave.area_id, static_cast<uint8_t>(total - 1)});
    // leads_on is about direction, not about staying in the cave: both of these exits go outside,
    // but only the last room's counts as onward.
    EXPECT_FALSE(first.leads_on(first.exits[0]));  // back out to the mouth room
    EXPECT_TRUE(last.leads_on(last.exits[1]));     // out of the last room
  }
  EXPECT_EQ(caves::room_count(real_cave(2)), 9);
  EXPECT_EQ(caves::room_count(real_cave(3)), 8);
}

TEST(World, WalkCavesJoinNeighboursOnOppositeSides) {
  const std::map<std::pair<int, int>, Dir> sides = {
      {{12, 0}, Dir::Up}, {{12, 12}, Dir::Down}, {{0, 6}, Dir::Left}, {{23, 6}, Dir::Right}};
  const std::map<Dir, Pos> arrival = {
      {Dir::Up, {12, 11}}, {Dir::Down, {12, 1}}, {Dir::Left, {22, 6}}, {Dir::Right, {1, 6}}};
  const std::map<Dir, Dir> opposite = {
      {Dir::Up, Dir::Down}, {Dir::Down, Dir::Up}, {Dir::Left, Dir::Right}, {Dir::Right, Dir::Left}};
  for (const auto& cave : caves::all()) {
    if (cave.layout == 1) continue;
    SCOPED_TRACE(std::string(cave.name));
    const uint8_t n = caves::room_count(cave);
    const auto out = rooms::cave_outside(cave.id);
    ASSERT_TRUE(out);
    std::set<std::string> names;
    for (uint8_t f = 0; f < n; ++f) {
      const Room& r = room_of({cave.area_id, f});
      names.insert(r.name);
      std::vector<const Exit*> links, outs;
      // An exit that stays in the cave's zone is a link between rooms; the others lead outside.
      for (const auto& e : r.exits) (e.to.zone == cave.area_id ? links : outs).push_back(&e);
      EXPECT_LE(links.size(), 2u);
      for (const Exit* e : links) {
        // sides.at throws for a tile that is not the middle of a side, so this lookup also checks
        // where the exit stands.
        const Dir side = sides.at({e->pos.x, e->pos.y});
        EXPECT_EQ(e->arrival, arrival.at(side));
        EXPECT_EQ(std::abs(int(e->to.index) - int(f)), 1);
        // The room on the other side comes back through the opposite side.
        const Room& other = room_of(e->to);
        const auto back = std::find_if(other.exits.begin(), other.exits.end(), [&](const Exit& b) { return b.to == r.id; });
        ASSERT_NE(back, other.exits.end());
        EXPECT_EQ(sides.at({back->pos.x, back->pos.y}), opposite.at(side));
        // Onward means to a higher index, whatever side of the room the exit is on.
        EXPECT_EQ(r.leads_on(*e), e->to.index > f);
      }
      for (const Exit* e : outs) {
        EXPECT_EQ(e->to, out->first);
        EXPECT_EQ(e->arrival, out->second);
      }
      if (f == 0) {
        ASSERT_GE(r.exits.size(), 2u);
        EXPECT_EQ(r.exits[0].to, (RoomId{cave.area_id, 1}));
        // The walk starts at its lowest column, so no link can ever need the left side of the
        // first room.
        EXPECT_EQ(r.exits[1].pos, (Pos{0, 6}));
        EXPECT_EQ(r.exits[1].to, out->first);
        EXPECT_FALSE(r.leads_on(r.exits[1]));
      }
      if (f + 1 == n) {
        ASSERT_EQ(outs.size(), 1u);
        // The way out takes the right side, or the bottom when the link to the previous room
        // already uses the right. The last room has just that one link, so links[0] is enough to
        // tell.
        const Pos want = links[0]->pos == Pos{23, 6} ? Pos{12, 12} : Pos{23, 6};
        EXPECT_EQ(outs[0]->pos, want);
        EXPECT_TRUE(r.leads_on(*outs[0]));
      }
      EXPECT_EQ(outs.size(), f == 0 || f + 1 == n ? 1u : 0u);
    }
    // The shuffled names are all the cave's own, none twice; surplus names go unused.
    EXPECT_EQ(names.size(), n);
    for (const auto& name : names)
      EXPECT_NE(std::find(cave.room_names.begin(), cave.room_names.end(), name), cave.room_names.end()) << name;
  }
}

TEST(World, WalkCaveEdges) {
  const rooms::Outside out{{0, 0}, {14, 5}};
  CaveDef one = real_cave(5);
  // With a single room there are no links, so it holds both ways out, the left one first, and
  // counts as the last room with flag 2.
  one.rooms = 1;
  Rng rng{one.seed};
  const auto single = rooms::generate_path(registry::registry(), one, rng, out);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].exits, (std::vector<Exit>{{{0, 6}, {14, 5}, {0, 0}}, {{23, 6}, {14, 5}, {0, 0}}}));
  EXPECT_EQ(single[0].boss_flag, 2);

  // Fewer names than rooms: the rest are numbered after the cave.
  CaveDef few = real_cave(7);
  const std::string_view two[] = {"Alpha", "Beta"};
  // The cave only views this array, so it must outlive the generate_path call.
  few.room_names = two;
  Rng rng2{few.seed};
  const auto made = rooms::generate_path(registry::registry(), few, rng2, out);
  ASSERT_EQ(made.size(), 6u);
  // The shuffle may swap the two names, so they are compared as a set. The rest are numbered by
  // room, starting from 1: the third room is "Sunward 3".
  const std::set<std::string> first_two = {made[0].name, made[1].name};
  EXPECT_EQ(first_two, (std::set<std::string>{"Alpha", "Beta"}));
  for (size_t f = 2; f < 6; ++f) EXPECT_EQ(made[f].name, "Sunward " + std::to_string(f + 1));

  // A long walk gets stuck and starts over; the stream runs on without a draw of its own.
  CaveDef longer = real_cave(5);
  longer.rooms = 120;
  // Without names there is no shuffle to draw for, so the replayed stream stands at the first
  // room's tiles right after the walk.
  longer.room_names = {};
  Rng walk_rng{longer.seed};
  Rng replay{longer.seed};
  const auto long_walk = rooms::generate_path(registry::registry(), longer, walk_rng, out);
  // This call moves replay past the walk and must come before generate_tiles below. It also shows
  // that this seed does get stuck; otherwise the restart would not be covered.
  EXPECT_GT(skip_walk(replay, 120), 0);
  std::vector<Pos> exits;
  for (const auto& e : long_walk[0].exits) exits.push_back(e.pos);
  EXPECT_EQ(rooms::generate_tiles(replay, exits), long_walk[0].tiles);
  EXPECT_EQ(long_walk[119].name, "Mossreach Hollows 120");

  CaveDef floors = real_cave(1);
  floors.room_names = {};
  Rng rng3{floors.seed};
  const auto numbered = rooms::generate_floors(registry::registry(), floors, rng3, out);
  EXPECT_EQ(numbered[0].name, "Rootdeep 1");
  // Numbers run on across floors, so the last room of the second floor is 6 and not 3.
  EXPECT_EQ(numbered[5].name, "Rootdeep 6");
}

TEST(World, DrawOrderOfEveryCave) {
  for (const auto& cave : caves::all()) {
    SCOPED_TRACE(std::string(cave.name));
    const uint8_t n = caves::room_count(cave);
    Rng rng{cave.seed};
    // Caves of layout 1 have no walk and keep their names in order, so their stream starts with
    // the first room's tiles. Elsewhere shuffling takes one draw fewer than there are names,
    // surplus names included: 10 names take 9.
    if (cave.layout != 1) {
      skip_walk(rng, n);
      for (size_t i = 1; i < cave.room_names.size(); ++i) rng.next();
    }
    for (uint8_t o = 0; o < n; ++o) {
      const Room& r = room_of({cave.area_id, o});
      std::vector<Pos> exits;
      for (const auto& e : r.exits) exits.push_back(e.pos);
      // Must be counted before generate_tiles moves the stream on.
      const uint64_t want = draws_by_formula(rng);
      const Rng before = rng;
      EXPECT_EQ(rooms::generate_tiles(rng, exits), r.tiles) << r.name;
      Rng counted = before;
      for (uint64_t i = 0; i < want; ++i) counted.next();
      // Comparing the streams shows that the room took exactly the counted draws. The same stream
      // then goes on to the next room, so an error in one room would show in the later ones too.
      EXPECT_EQ(rng, counted) << r.name;
    }
  }
}

TEST(World, InvariantsOfEveryCaveRoom) {
  for (const auto& r : rooms::rooms()) {
    if (!r.is_cave_room()) continue;
    SCOPED_TRACE(r.name);
    ASSERT_EQ(r.tiles.size(), rooms::CAVE_TILES);
    rooms::CaveGrid g;
    std::copy(r.tiles.begin(), r.tiles.end(), g.begin());
    EXPECT_TRUE(rooms::connected(g));
    for (const auto& e : r.exits) EXPECT_EQ(r.terrain(e.pos.x, e.pos.y), Terrain::Path);
    // Bridges count as water here, since a bridge replaces water where a path crosses the pond.
    auto wet = [&](int x, int y) { return r.terrain(x, y) == Terrain::Water || r.terrain(x, y) == Terrain::Bridge; };
    for (Pos p : r.positions()) {
      if (!wet(p.x, p.y)) continue;
      bool block = false;
      // A tile can belong to four 2 × 2 blocks, whose top left corners are the tile itself and its
      // neighbours to the left, above and diagonally between. One wet block is enough; a strip one
      // tile wide has none.
      for (int bx = p.x - 1; bx <= p.x; ++bx)
        for (int by = p.y - 1; by <= p.y; ++by)
          block = block || (wet(bx, by) && wet(bx + 1, by) && wet(bx, by + 1) && wet(bx + 1, by + 1));
      EXPECT_TRUE(block) << p.x << "," << p.y;
    }
    const CaveDef& cave = *caves::cave(r.cave);
    std::vector<CreatureId> bosses;
    for (const auto& s : r.spawns)
      if (s.creature == cave.boss || s.creature == cave.second_boss) bosses.push_back(s.creature);
    // Flag 0 means no boss, 1 the main boss and 2 the main boss followed by the second one, if the
    // cave has one.
    std::vector<CreatureId> want;
    if (r.boss_flag >= 1) want.push_back(cave.boss);
    if (r.boss_flag == 2 && cave.second_boss) want.push_back(*cave.second_boss);
    EXPECT_EQ(bosses, want);
  }
}

TEST(World, RootdeepSpawnPatterns) {
  using S = std::vector<Spawn>;
  const CaveDef root = real_cave(1);
  const S want[] = {
      {{1, CreatureId{1}, 9}},
      {{1, CreatureId{1}, 8}, {5, CreatureId{60}, 6}},
      {{1, CreatureId{1}, 8}, {5, CreatureId{60}, 6}, {6, CreatureId{2}, 4}},
      {{1, CreatureId{1}, 10}, {5, CreatureId{60}, 7}, {6, CreatureId{2}, 4}},
      {{1, CreatureId{1}, 10}, {5, CreatureId{60}, 7}, {6, CreatureId{2}, 4}, {6, CreatureId{7}, 1}},
      {{1, CreatureId{1}, 11}, {5, CreatureId{60}, 6}, {6, CreatureId{7}, 1}},
  };
  for (uint8_t o = 0; o < 6; ++o) {
    // The function and the built room are both checked, so a world that passed the wrong order to
    // room_spawns would fail too.
    EXPECT_EQ(caves::room_spawns(root, o), want[o]) << int(o);
    EXPECT_EQ(room_of({101, o}).spawns, want[o]) << int(o);
  }
}

TEST(World, SpawnPatternsOfOtherCaves) {
  using S = std::vector<Spawn>;
  // Four creatures, a boss and a second boss, all at level 9.
  const CaveDef hollows = real_cave(5);
  auto c = [](uint16_t id, uint8_t n) { return Spawn{9, CreatureId{id}, n}; };
  // In these rooms the ordinary creatures add up to 30 while the mix moves from the first to the
  // last of them. Bosses come on top: room 8 has 10 + 20 and one boss, room 9 has 30 and both.
  EXPECT_EQ(caves::room_spawns(hollows, 0), (S{c(1, 30)}));
  EXPECT_EQ(caves::room_spawns(hollows, 1), (S{c(1, 15), c(2, 15)}));
  EXPECT_EQ(caves::room_spawns(hollows, 2), (S{c(2, 15), c(3, 15)}));
  EXPECT_EQ(caves::room_spawns(hollows, 7), (S{c(2, 15), c(3, 15)}));
  EXPECT_EQ(caves::room_spawns(hollows, 8), (S{c(3, 10), c(4, 20), c(63, 1)}));
  EXPECT_EQ(caves::room_spawns(hollows, 9), (S{c(4, 30), c(63, 1), c(64, 1)}));

  // Listed per room: Sunward's last room is 18 of its third creature, then the boss at its own level.
  const CaveDef sunward = real_cave(7);
  const uint32_t dunemaw = content::creature(CreatureId{21})->level;
  EXPECT_EQ(caves::room_spawns(sunward, 0), (S{{20, CreatureId{20}, 24}}));
  EXPECT_EQ(caves::room_spawns(sunward, 1), (S{{20, CreatureId{20}, 18}, {20, CreatureId{22}, 6}}));
  EXPECT_EQ(caves::room_spawns(sunward, 4), (S{{20, CreatureId{22}, 24}, {dunemaw, CreatureId{21}, 1}}));
  EXPECT_EQ(caves::room_spawns(sunward, 5), (S{{20, CreatureId{25}, 18}, {dunemaw, CreatureId{21}, 1}}));

  // A listed position past the end takes the last creature.
  CaveDef odd = real_cave(1);
  // Each entry is a position in the cave's creature list and a count. The list has three
  // creatures, so position 5 falls back to the last, CreatureId 2 at level 6, and position 0 is
  // the first.
  const RoomSpawn far[] = {{5, 3}, {0, 2}};
  const std::span<const RoomSpawn> entries[] = {far};
  odd.room_spawns = entries;
  EXPECT_EQ(caves::room_spawns(odd, 0), (S{{6, CreatureId{2}, 3}, {1, CreatureId{1}, 2}}));
  EXPECT_EQ(caves::room_spawns(odd, 1), (S{{1, CreatureId{1}, 8}, {5, CreatureId{60}, 6}}));  // no entry: the pattern

  // One creature: it stands in for c[1] and the last; a boss the registry lacks is level 1.
  CaveDef lone = real_cave(1);
  const CaveCreature just[] = {{CreatureId{1}, 3}};
  // Entries for the same creature are not merged: the pattern's 10, 7 and 4 stay three spawns.
  lone.creatures = just;
  lone.boss = CreatureId{999};
  EXPECT_EQ(caves::room_spawns(lone, 4),
            (S{{3, CreatureId{1}, 10}, {3, CreatureId{1}, 7}, {3, CreatureId{1}, 4}, {1, CreatureId{999}, 1}}));
}

TEST(World, WardenRiftRooms) {
  const Room& rift = room_of({202, 0});
  EXPECT_EQ(rift.name, "Rootdeep Warden Rift");
  EXPECT_EQ(rift.area, room_of({101, 0}).area);
  EXPECT_EQ(rift.area_name, "Rootdeep");
  // A rift remembers its cave by zone number, 101, and not by CaveId.
  EXPECT_EQ(rift.rift_of, std::optional<uint16_t>{101});
  // The level is read from the content, so a rebalanced creature does not break this test.
  EXPECT_EQ(rift.spawns, (std::vector<Spawn>{{content::creature(CreatureId{13})->level, CreatureId{13}, 35}}));
  EXPECT_EQ(rift.boss_flag, 255);
  EXPECT_EQ(rift.stage, 0);
  EXPECT_TRUE(rift.exits.empty() && rift.mouths.empty() && rift.npcs.empty() && !rift.safe && !rift.dock);
  for (int x : {3, 4, 6, 9, 10, 13, 15, 16, 19}) EXPECT_EQ(rift.terrain(x, 1), Terrain::Boulder) << x;

  // From a second reading, checked by hand at (2, 1): the stream starts at 200 xor 0x686F6C64 =
  // 0x686F6CAC, whose first draw, 0x669376E663F72805, gives 0.4007 > 0.12, so grass.
  const std::vector<std::string> hollows_rift = {
      "  ####################  ",
      " #.OO.O..OO.,O.OO..O..# ",
      "#..,...................#",
      "#....,..........,....,,#",
      "#.........,.,..........#",
      "#.................,.,..#",
      "#..,..,.........,......#",
      "#......................#",
      "#..,.............,.....#",
      "#......,............,..#",
      "#..,....,..,...........#",
      "#....,....,........,...#",
      "########################",
  };
  EXPECT_EQ(picture(room_of({200, 0})), hollows_rift);
  EXPECT_EQ(room_of({200, 0}).name, "Hollows Warden Rift");
}

// A walk cave's room from a second reading of the rules, its pond worked through by hand: centred
// at (14, 4), it could not take water in columns 13 and 15, which would have shut in the grass
// between the ring trees above, so column 14 and the bridges on row 6 were thin and dried.
TEST(World, ReviewedWalkRoom) {
  const std::vector<std::string> dew_terrace = {
      "  ####################  ",
      " #T.TT.TTT..T.T.T.T..T# ",
      "#T.....................#",
      "#T.........~~...~~.....#",
      "#T.........~~...~~.....#",
      "#T.........~~...~~.....#",
      "#....O,,....::::::::::::",
      "#T...,TT....:T.........#",
      "#,,...,.....:O........T#",
      "#.,,..,.....:..........#",
      "#.......O...:.........T#",
      "#..T..T.T.TT:..........#",
      "############:###########",
  };
  const Room& r = room_of({1, 3});
  EXPECT_EQ(r.name, "Dew Terrace");
  EXPECT_EQ(picture(r), dew_terrace);
  // The picture agrees with these exits: the path enters at (23, 6), turns at column 12 and leaves
  // through the bottom at (12, 12).
  EXPECT_EQ(r.exits, (std::vector<Exit>{{{23, 6}, {1, 6}, {1, 2}}, {{12, 12}, {12, 1}, {1, 4}}}));
}

TEST(World, DockArrivals) {
  // Building the world settles each arrival one tile below its dock, for example (4, 4) to (4, 5);
  // straight after parsing it was still the dock tile itself.
  const std::pair<RoomId, Pos> want[] = {
      {{0, 0}, {4, 5}}, {{0, 1}, {39, 8}}, {{0, 2}, {4, 16}}, {{0, 3}, {4, 5}}, {{0, 4}, {4, 5}}};
  for (auto [id, arrival] : want) {
    const Room& r = room_of(id);
    ASSERT_TRUE(r.dock) << r.name;
    EXPECT_EQ(r.dock->second, arrival) << r.name;
  }
  EXPECT_EQ(room_of({0, 0}).terrain(4, 3), Terrain::Void);  // why Mossreach arrives below its dock
  int docked = 0;
  for (const auto& r : rooms::rooms()) docked += r.dock ? 1 : 0;
  // Five of the six hand-drawn maps have a dock; The Keepfield has none, and neither do cave or
  // rift rooms.
  EXPECT_EQ(docked, 5);
}

TEST(World, ContentFaults) {
  const Registry& base = registry::registry();
  EXPECT_EQ(fault_of(base), "");
  {
    Registry reg = base;
    CaveDef stray = real_cave(1);
    // Renumbering the copy is enough, since no map has a mouth for cave 10.
    stray.id = CaveId{10};
    reg.caves.push_back(stray);
    EXPECT_EQ(fault_of(reg), "every cave has a mouth");
  }
  {
    Registry reg = base;
    // No cave has the zone 999 that this Hold names.
    reg.holds.push_back({"Lost Warden Rift", 999, CreatureId{13}, 250});
    EXPECT_EQ(fault_of(reg), "every Hold has a cave");
  }
  {
    Registry reg = base;
    reg.caves[1].creatures = {};
    EXPECT_EQ(fault_of(reg), "every cave has creatures");
  }
  struct Count {
    uint8_t layout, rooms, per_floor;
  };
  // With layout 1 the count is rooms × per_floor: 16 × 16 = 256 and 255 × 2 = 510 are too many,
  // and 3 × 0 is none. The product needs more than 8 bits, because 510 would wrap to 254 and pass
  // as valid.
  for (auto [layout, n, pf] : {Count{1, 16, 16}, Count{1, 3, 0}, Count{0, 0, 0}, Count{1, 255, 2}}) {
    Registry reg = base;
    reg.caves[0].layout = layout;
    reg.caves[0].rooms = n;
    reg.caves[0].per_floor = pf;
    EXPECT_EQ(fault_of(reg), "every cave has 1 to 255 rooms") << int(n) << "x" << int(pf);
    // room_spawns needs the room count to find the boss rooms, so it refuses the same caves even
    // without a world build.
    EXPECT_THROW((void)caves::room_spawns(reg.caves[0], 0), ContentFault);
  }
  {
    // 255 rooms in one floor fit; a walk cave counts its rooms alone, whatever per_floor says.
    CaveDef wide = real_cave(1);
    wide.rooms = 1;
    wide.per_floor = 255;
    EXPECT_EQ(caves::room_count(wide), 255);
    wide.layout = 0;
    wide.rooms = 4;
    wide.per_floor = 100;
    EXPECT_EQ(caves::room_count(wide), 4);
    EXPECT_EQ(caves::room_spawns(wide, 3).back(), (Spawn{6, CreatureId{7}, 1}));  // the last of 4
  }
}

TEST(World, CaveRoomFromItsParts) {
  const CaveDef root = real_cave(1);
  std::vector<Terrain> tiles(rooms::CAVE_TILES, Terrain::Grass);
  // The index 7 goes into the id, while the order 4 chooses the spawns, so the two need not agree.
  // Stage 3 is taken as given and not derived from the floor, which is 1.
  const Room r = rooms::cave_room(root, 7, "Side Room", tiles, 3, {1, CaveId{1}, 1, 1, 4});
  EXPECT_EQ(r.id, (RoomId{101, 7}));
  EXPECT_EQ(r.name, "Side Room");
  EXPECT_EQ(r.area_name, "Rootdeep");
  EXPECT_EQ(r.area, AreaId{1});
  EXPECT_EQ(r.width, 24);
  EXPECT_EQ(r.height, 13);
  EXPECT_EQ(r.tiles, tiles);
  EXPECT_EQ(r.stage, 3);
  EXPECT_EQ(r.boss_flag, 1);
  EXPECT_EQ(r.floor, 1);
  EXPECT_EQ(r.step, 1);
  EXPECT_EQ(r.order, 4);
  // Exits are left for the caller to add.
  EXPECT_TRUE(r.exits.empty());
  EXPECT_EQ(r.spawns, caves::room_spawns(root, 4));
}
