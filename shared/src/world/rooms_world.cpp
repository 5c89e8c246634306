// The world's room list: the hand-drawn rooms, every cave room from its cave's seed and every
// Warden Rift room from its room number. Client and server must build the same world, so the order
// of rooms and of random draws below is fixed.
#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "world/caves.hpp"
#include "base/fault.hpp"
#include "base/once.hpp"
#include "world/rooms.hpp"

namespace tarvoln {

namespace caves {

// For layout 1, rooms counts floors, so 3 rooms with 4 per floor make 12. The product is checked
// in 32 bits before it is narrowed, because order and index are held in a uint8_t.
uint8_t room_count(const CaveDef& cave) {
  const uint32_t n = cave.layout == 1 ? uint32_t{cave.rooms} * cave.per_floor : cave.rooms;
  if (n == 0 || n > 255) content_fault("every cave has 1 to 255 rooms");
  return static_cast<uint8_t>(n);
}

// A row in the cave's own spawn table wins; without one the mix follows from how many creatures
// the cave has and how near the room is to the end. Bosses are added in either case, after the
// ordinary creatures.
std::vector<Spawn> room_spawns(const Registry& reg, const CaveDef& cave, uint8_t order) {
  const auto& c = cave.creatures;
  if (c.empty()) content_fault("every cave has creatures");
  const uint32_t total = room_count(cave);
  const uint32_t o = order;
  const bool last = o + 1 == total;
  const bool second_last = o + 2 == total;

  std::vector<Spawn> out;
  auto add = [&](const CaveCreature& cc, uint8_t count) { out.push_back({cc.second, cc.first, count}); };
  if (order < cave.room_spawns.size()) {
    // A creature index past the end of the list means the last creature.
    for (auto [i, count] : cave.room_spawns[order]) add(c[std::min<size_t>(i, c.size() - 1)], count);
  } else if (c.size() >= 4) {
    // The end of the cave is tested before its start, so the only room of a one-room cave counts
    // as last and room 0 of a two-room cave as second last. Each of these mixes adds up to 30, and
    // only the first four creatures are used.
    if (last) add(c[3], 30);
    else if (second_last) add(c[2], 10), add(c[3], 20);
    else if (o == 0) add(c[0], 30);
    else if (o == 1) add(c[0], 15), add(c[1], 15);
    else add(c[1], 15), add(c[2], 15);
  } else {
    // With two creatures j and l are the same one, and with a single creature both equal c[0]. The
    // entries are not merged: the last room of a one-creature cave lists it twice, with 11 and
    // with 6.
    const auto& j = c[c.size() > 1 ? 1 : 0];
    const auto& l = c.back();
    if (last) add(c[0], 11), add(j, 6);
    else if (second_last) add(c[0], 10), add(j, 7), add(l, 4);
    else if (o == 0) add(c[0], 9);
    else if (o == 1) add(c[0], 8), add(j, 6);
    else if (o == 2) add(c[0], 8), add(j, 6), add(l, 4);
    else add(c[0], 10), add(j, 7), add(l, 4);
  }

  // A boss the registry does not know still spawns, at level 1.
  auto boss = [&](CreatureId id) {
    const CreatureDef* def = reg.creature(id);
    out.push_back({def ? def->level : 1, id, 1});
  };
  // The main boss stands in both of the last two rooms, the second boss only in the last.
  if (second_last) boss(cave.boss);
  if (last) {
    boss(cave.boss);
    if (cave.second_boss) boss(*cave.second_boss);
  }
  return out;
}

std::vector<Spawn> room_spawns(const CaveDef& cave, uint8_t order) {
  return room_spawns(registry::registry(), cave, order);
}

}  // namespace caves

namespace rooms {
namespace {

struct Side {
  Dir dir;
  Pos tile;     // the exit tile on this side
  Pos arrival;  // where one arrives in the room on the other side
};
// side() uses the value of a Dir as the index here, so the rows must stand in the numeric order of
// Dir. The arrival is one tile inside the opposite edge: leaving by {23, 6} on the right leads to
// {1, 6} on the left of the next room.
constexpr Side SIDES[4] = {
    {Dir::Up, {12, 0}, {12, 11}},
    {Dir::Down, {12, 12}, {12, 1}},
    {Dir::Left, {0, 6}, {22, 6}},
    {Dir::Right, {23, 6}, {1, 6}},
};
constexpr const Side& side(Dir d) { return SIDES[static_cast<uint8_t>(d)]; }

constexpr Dir opposite(Dir d) {
  switch (d) {
    case Dir::Up: return Dir::Down;
    case Dir::Down: return Dir::Up;
    case Dir::Left: return Dir::Right;
    case Dir::Right: return Dir::Left;
  }
  return d;
}

// 2 for the last room, 1 for the one before it, 0 for the rest. The last room is tested first, so
// a cave of one room gets 2.
uint8_t boss_flag(uint32_t o, uint32_t total) { return o + 1 == total ? 2 : o + 2 == total ? 1 : 0; }

// Rooms beyond the listed names are numbered from 1: order 4 gives the cave's name followed by 5.
std::string room_name(const CaveDef& cave, std::span<const std::string_view> names, uint32_t o) {
  return o < names.size() ? std::string(names[o]) : fmt::format("{} {}", cave.name, o + 1);
}

std::vector<Pos> exit_tiles(const std::vector<Exit>& exits) {
  std::vector<Pos> out;
  out.reserve(exits.size());
  for (const auto& e : exits) out.push_back(e.pos);
  return out;
}

// Fills in all that both cave layouts share. The exits stay empty here, and each generator moves
// them in afterwards.
Room base_cave_room(const Registry& reg, const CaveDef& cave, uint8_t index, std::string name,
                    std::vector<Terrain> tiles, uint8_t stage, CavePlace place) {
  Room r;
  r.name = std::move(name);
  r.tiles = std::move(tiles);
  r.spawns = caves::room_spawns(reg, cave, place.order);
  r.area_name = std::string(cave.name);
  r.id = {cave.area_id, index};
  r.width = CAVE_W;
  r.height = CAVE_H;
  r.area = cave.area;
  r.boss_flag = place.boss_flag;
  r.cave = place.cave;
  r.floor = place.floor;
  r.step = place.step;
  r.order = place.order;
  r.stage = stage;
  return r;
}

// Goes into the seed of every rift room, so another value would move the flowers in all of them.
constexpr uint64_t RIFT_SALT = 0x686F6C64;
constexpr int32_t RIFT_BOULDERS[] = {3, 4, 6, 9, 10, 13, 15, 16, 19};

// Seeds its own stream from the room number, so a rift room does not depend on the caves built
// before it. The area and its name are taken from the cave room passed in, and no exits are set.
Room rift_room(const Registry& reg, const HoldDef& hold, const Room& cave_first) {
  Rng rng{uint64_t{hold.room} ^ RIFT_SALT};
  Room r;
  r.tiles.assign(CAVE_TILES, Terrain::Grass);
  // One draw for each inner tile, row by row from the left; border tiles draw nothing.
  auto flowers = [&] { return rng.unit() <= 0.12 ? Terrain::Flowers : Terrain::Grass; };
  for (int32_t y = 0; y < CAVE_H; ++y)
    for (int32_t x = 0; x < CAVE_W; ++x) {
      const int32_t d = std::min(x, 23 - x);
      Terrain t;
      if (y == 0) t = d < 2 ? Terrain::Void : Terrain::Cliff;
      else if (y <= 5) t = d + y < 2 ? Terrain::Void : (d == 0 || d + y == 2) ? Terrain::Cliff : flowers();
      else if (y <= 11) t = d == 0 ? Terrain::Cliff : flowers();
      else t = Terrain::Cliff;
      r.tiles[static_cast<size_t>(y * CAVE_W + x)] = t;
    }
  // All of these stand in row 1. They are set after the draws, so changing the list leaves the
  // flowers on other tiles as they were.
  for (int32_t x : RIFT_BOULDERS) r.tiles[static_cast<size_t>(CAVE_W + x)] = Terrain::Boulder;

  r.name = std::string(hold.name);
  r.area_name = cave_first.area_name;
  r.id = {hold.room, 0};
  r.width = CAVE_W;
  r.height = CAVE_H;
  r.area = cave_first.area;
  const CreatureDef* def = reg.creature(hold.creature);
  r.spawns.push_back({def ? def->level : 1, hold.creature, 35});
  r.rift_of = hold.area_id;
  return r;
}

// Sets each dock's arrival to the first walkable tile without an exit above, below, left or right
// of it, or to the dock tile itself if there is none. The sums are done in 64 bits so that they
// cannot overflow.
void settle_docks(std::vector<Room>& rooms) {
  for (auto& r : rooms) {
    if (!r.dock) continue;
    const Pos d = r.dock->first;
    const int64_t around[4][2] = {{d.x, int64_t{d.y} - 1}, {d.x, int64_t{d.y} + 1}, {int64_t{d.x} - 1, d.y},
                                  {int64_t{d.x} + 1, d.y}};
    Pos arrival = d;
    for (auto [x, y] : around)
      if (r.walkable(x, y) && !r.exit_at(x, y)) {
        arrival = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
        break;
      }
    r.dock->second = arrival;
  }
}

}  // namespace

Room cave_room(const CaveDef& cave, uint8_t index, std::string name, std::vector<Terrain> tiles, uint8_t stage,
               CavePlace place) {
  return base_cave_room(registry::registry(), cave, index, std::move(name), std::move(tiles), stage, place);
}

// Strings the rooms in one line from left to right. The left exit of the first and the right exit
// of the last both lead outside, to the same tile. One stream runs through all rooms, so a change
// in one room's draws alters every room after it.
std::vector<Room> generate_floors(const Registry& reg, const CaveDef& cave, Rng& rng, Outside outside) {
  const uint32_t total = caves::room_count(cave);
  // Keeps the division and remainder below from dividing by zero.
  const uint32_t pf = cave.per_floor == 0 ? 1 : cave.per_floor;
  std::vector<Room> out;
  out.reserve(total);
  for (uint32_t o = 0; o < total; ++o) {
    const auto zone_room = [&](uint32_t k) { return RoomId{cave.area_id, static_cast<uint8_t>(k)}; };
    std::vector<Exit> exits;
    exits.push_back(o == 0 ? Exit{side(Dir::Left).tile, outside.front, outside.room}
                           : Exit{side(Dir::Left).tile, side(Dir::Left).arrival, zone_room(o - 1)});
    exits.push_back(o + 1 == total ? Exit{side(Dir::Right).tile, outside.front, outside.room}
                                   : Exit{side(Dir::Right).tile, side(Dir::Right).arrival, zone_room(o + 1)});
    auto tiles = generate_tiles(rng, exit_tiles(exits));
    // With 4 rooms per floor, order 6 is floor 1, step 2.
    const auto floor = static_cast<uint8_t>(o / pf);
    const CavePlace place{boss_flag(o, total), cave.id, floor, static_cast<uint8_t>(o % pf), static_cast<uint8_t>(o)};
    Room r = base_cave_room(reg, cave, static_cast<uint8_t>(o), room_name(cave, cave.room_names, o),
                            std::move(tiles), floor, place);
    r.exits = std::move(exits);
    out.push_back(std::move(r));
  }
  return out;
}

// Lays the rooms along a random walk over a grid that never enters a cell twice, then links each
// room to the one before and the one after. The walk, the shuffle of names and the tiles draw from
// the same stream in that order.
std::vector<Room> generate_path(const Registry& reg, const CaveDef& cave, Rng& rng, Outside outside) {
  const uint32_t n = caves::room_count(cave);

  struct Link {
    uint32_t from, to;  // to is always from + 1
    Dir dir;            // from the earlier room to the later one
  };
  std::vector<Pos> path;
  std::vector<Link> links;
  path.reserve(n);
  links.reserve(n);
  path.push_back({0, 0});
  while (path.size() < n) {
    if (path.empty()) throw std::logic_error("never empty");
    const Pos c = path.back();
    Dir candidates[4];
    uint64_t count = 0;
    for (Dir d : ALL_DIRS) {
      const auto [dx, dy] = step_of(d);
      const Pos cell{c.x + dx, c.y + dy};
      // Cells left of column 0 are barred. The first room lies at {0, 0}, so its left side stays
      // free for the way outside.
      if (cell.x >= 0 && std::find(path.begin(), path.end(), cell) == path.end()) candidates[count++] = d;
    }
    if (count == 0) {  // stuck: start over, the stream runs on
      path.assign(1, Pos{0, 0});
      links.clear();
      continue;
    }
    // Draws even when only one direction is left, so every step costs exactly one draw.
    const Dir d = candidates[rng.next() % count];
    const auto [dx, dy] = step_of(d);
    // Must come before the push: the current size is the index the new room is about to get.
    links.push_back({static_cast<uint32_t>(path.size() - 1), static_cast<uint32_t>(path.size()), d});
    path.push_back({c.x + dx, c.y + dy});
  }

  std::vector<std::string_view> names(cave.room_names.begin(), cave.room_names.end());
  // Shuffles from the end, one draw for each name but the first, so 5 names take 4 draws. Names
  // beyond the number of rooms are drawn for too, so adding one changes the tiles of the whole
  // cave.
  for (size_t i = names.size(); i-- > 1;) std::swap(names[i], names[rng.next() % (i + 1)]);

  std::vector<Room> out;
  out.reserve(n);
  for (uint32_t f = 0; f < n; ++f) {
    std::vector<Exit> exits;
    auto to_cave_room = [&](Dir d, uint32_t k) {
      exits.push_back({side(d).tile, side(d).arrival, RoomId{cave.area_id, static_cast<uint8_t>(k)}});
    };
    for (const auto& l : links) {
      if (l.from == f) to_cave_room(l.dir, l.to);
      else if (l.to == f) to_cave_room(opposite(l.dir), l.from);
    }
    if (f == 0) exits.push_back({side(Dir::Left).tile, outside.front, outside.room});
    if (f + 1 == n) {
      bool placed = false;
      // The way out takes the first free side in this order. In a one-room cave the left is
      // already taken by the entrance, so it goes to the right.
      for (Dir d : {Dir::Right, Dir::Down, Dir::Up, Dir::Left}) {
        const bool used = std::any_of(exits.begin(), exits.end(), [&](const Exit& e) { return e.pos == side(d).tile; });
        if (used) continue;
        exits.push_back({side(d).tile, outside.front, outside.room});
        placed = true;
        break;
      }
      if (!placed) content_fault("a free side");
    }
    auto tiles = generate_tiles(rng, exit_tiles(exits));
    const auto o = static_cast<uint8_t>(f);
    Room r = base_cave_room(reg, cave, o, room_name(cave, names, f), std::move(tiles), o,
                            CavePlace{boss_flag(f, n), cave.id, 0, o, o});
    r.exits = std::move(exits);
    out.push_back(std::move(r));
  }
  return out;
}

// The order of the steps matters: a cave looks for its mouth among the rooms already in the list,
// a rift room needs its cave's rooms there, and docks are settled once all rooms stand.
std::vector<Room> build_all(const Registry& reg) {
  std::vector<Room> world;
  world.reserve(6 + 74 + 9);
  for (const auto& row : HAND_DRAWN) world.push_back(parse_hand_drawn(row));

  for (const auto& cave : reg.caves) {
    std::optional<Outside> outside;
    for (const auto& r : world) {
      if (const Mouth* m = r.mouth_of(cave.id)) {
        outside = Outside{r.id, m->front};
        break;
      }
    }
    if (!outside) content_fault("every cave has a mouth");
    // Each cave starts a stream from its own seed, so changing one cave leaves the tiles of the
    // others alone.
    Rng rng{cave.seed};
    auto made = cave.layout == 1 ? generate_floors(reg, cave, rng, *outside) : generate_path(reg, cave, rng, *outside);
    for (auto& r : made) world.push_back(std::move(r));
  }

  for (const auto& hold : reg.holds) {
    const auto first = std::find_if(world.begin(), world.end(), [&](const Room& r) { return r.id.zone == hold.area_id; });
    if (first == world.end()) content_fault("every Hold has a cave");
    world.push_back(rift_room(reg, hold, *first));
  }

  settle_docks(world);
  return world;
}

std::vector<Room> build_all() { return build_all(registry::registry()); }

// Holds positions in the list rather than pointers, so it stays valid when the list is moved. For
// mouths and entrances the first match in list order is kept.
RoomIndex::RoomIndex(std::span<const Room> list) {
  mouths_.fill({});
  entrances_.fill(NONE);
  by_id_.reserve(list.size());
  for (uint32_t i = 0; i < list.size(); ++i) {
    const Room& r = list[i];
    by_id_.emplace_back(r.id, i);
    for (uint32_t k = 0; k < r.mouths.size(); ++k)
      if (MouthAt& m = mouths_[r.mouths[k].cave.value]; m.room == NONE) m = {i, k};
    if (r.is_cave_room() && r.order == 0 && entrances_[r.cave.value] == NONE) entrances_[r.cave.value] = i;
  }
  // Stable, so that of rooms sharing an id the first in list order is kept.
  std::stable_sort(by_id_.begin(), by_id_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  by_id_.erase(std::unique(by_id_.begin(), by_id_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               by_id_.end());
}

// Binary search, which relies on the constructor having sorted the ids by zone and then index.
uint32_t RoomIndex::room(RoomId id) const {
  const auto it = std::lower_bound(by_id_.begin(), by_id_.end(), id,
                                   [](const std::pair<RoomId, uint32_t>& e, RoomId k) { return e.first < k; });
  return it != by_id_.end() && it->first == id ? it->second : NONE;
}

namespace {

struct World {
  std::vector<Room> list;
  RoomIndex index;
};

// Built on the first call and then shared by all lookups. Nothing that build_all calls may use
// rooms(), room() or the lookups below, as they would ask for a world that is still being built.
const World& world() {
  static BuiltOnce<World> built;
  return built.get([] {
    auto list = build_all();
    RoomIndex index(list);
    return World{std::move(list), std::move(index)};
  });
}

}  // namespace

const std::vector<Room>& rooms() { return world().list; }

const Room* room(RoomId id) {
  const World& w = world();
  const uint32_t at = w.index.room(id);
  return at == RoomIndex::NONE ? nullptr : &w.list[at];
}

std::optional<RoomMouth> mouth(CaveId cave) {
  const World& w = world();
  const auto at = w.index.mouth(cave);
  if (at.room == RoomIndex::NONE) return std::nullopt;
  const Room& r = w.list[at.room];
  return RoomMouth{&r, &r.mouths[at.mouth]};
}

// The tile just inside the left exit. Both generators give the room of order 0 a left exit, and
// the path carved from it runs along row 6.
std::optional<std::pair<RoomId, Pos>> cave_entrance(CaveId cave) {
  const World& w = world();
  const uint32_t at = w.index.entrance(cave);
  if (at == RoomIndex::NONE) return std::nullopt;
  return std::pair{w.list[at].id, Pos{1, 6}};
}

}  // namespace rooms
}  // namespace tarvoln
