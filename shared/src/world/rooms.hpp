#pragma once
// The rooms of the world: tile kinds, the room record and the questions put to one room, the
// hand-drawn maps, and the seeded generation of cave room tiles.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "world/grid.hpp"
#include "world/registry.hpp"
#include "base/rng.hpp"
#include "world/world.hpp"

namespace tarvoln {

enum class Terrain : uint8_t { Void, Cliff, Tree, Boulder, Water, Grass, Flowers, Path, Bridge, Plank, Hut };

namespace rooms {
// The names scripts see, by terrain value.
inline constexpr std::array<std::string_view, 11> TERRAIN_NAMES{
    "void", "cliff", "tree", "boulder", "water", "grass", "flowers", "path", "bridge", "plank", "hut"};
// The picture glyphs, by terrain value.
inline constexpr std::string_view GLYPHS = " #TO~.,:=-H";

constexpr std::string_view terrain_name(Terrain t) { return TERRAIN_NAMES[static_cast<uint8_t>(t)]; }
constexpr bool is_walkable(Terrain t) { return t >= Terrain::Grass && t <= Terrain::Plank; }
constexpr bool blocks_sight(Terrain t) {
  return t == Terrain::Cliff || t == Terrain::Tree || t == Terrain::Boulder || t == Terrain::Hut;
}
}  // namespace rooms

// Holds (x, y) when x ≤ x' < x + width and y ≤ y' < y + height.
struct Rect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  constexpr bool holds(int64_t px, int64_t py) const {
    return x <= px && px < int64_t{x} + width && y <= py && py < int64_t{y} + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Exit {
  Pos pos;      // the exit tile in this room
  Pos arrival;  // where the traveller arrives in the target room
  RoomId to;
  friend bool operator==(const Exit&, const Exit&) = default;
};

// The picture of a cave's entrance drawn into a hand-drawn room.
struct Mouth {
  Rect door;   // the part of the picture that can be walked on
  Rect outer;  // the whole picture
  Pos anchor;  // the middle column of the door's bottom row
  Pos front;   // below the anchor: where one arrives when leaving the cave
  Pos stone;
  Pos stone_front;
  CaveId cave;
  friend bool operator==(const Mouth&, const Mouth&) = default;
};

struct Spawn {
  uint32_t level = 0;
  CreatureId creature;
  uint8_t count = 0;
  friend bool operator==(const Spawn&, const Spawn&) = default;
};

struct Room {
  std::string name;
  std::vector<Terrain> tiles;  // row by row: (x, y) at y × width + x
  std::vector<Exit> exits;
  std::vector<Spawn> spawns;
  std::vector<std::pair<NpcId, Pos>> npcs;
  std::vector<Mouth> mouths;
  std::string area_name;
  std::optional<Pos> safe;
  std::optional<std::pair<Pos, Pos>> dock;  // the dock tile, and where one arrives by sea
  std::optional<Pos> waystone;
  std::optional<Pos> well;
  std::optional<Pos> gate;
  std::optional<uint16_t> rift_of;  // a Warden Rift room: its cave's area id
  RoomId id;
  int32_t width = 0;
  int32_t height = 0;
  AreaId area;
  // The cave place; only boss_flag means anything outside cave rooms (255: not a cave room).
  uint8_t boss_flag = 255;
  CaveId cave;
  uint8_t floor = 0;
  uint8_t step = 0;
  uint8_t order = 0;
  uint8_t stage = 0;

  bool is_cave_room() const { return boss_flag != 255; }
  bool inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // Void outside the room.
  Terrain terrain(int64_t x, int64_t y) const {
    return inside(x, y) ? tiles[static_cast<size_t>(y * width + x)] : Terrain::Void;
  }

  bool walkable(int64_t x, int64_t y) const;
  bool sight(int64_t from_x, int64_t from_y, int64_t to_x, int64_t to_y) const;
  // Every tile position, row by row.
  auto positions() const {
    const int64_t w = width > 0 ? width : 0;
    const int64_t n = w * (height > 0 ? height : 0);
    return std::views::iota(int64_t{0}, n) | std::views::transform([w](int64_t i) {
             return Pos{static_cast<int32_t>(i % w), static_cast<int32_t>(i / w)};
           });
  }
  std::vector<Pos> spawn_tiles() const;
  std::optional<Pos> windgate_spot() const;
  std::string ascii() const;

  std::optional<CaveId> mouth_near(int64_t x, int64_t y) const;
  std::optional<CaveId> stone_near(int64_t x, int64_t y) const;
  bool under_prop(int64_t x, int64_t y) const;
  std::optional<NpcId> npc_at(int64_t x, int64_t y) const;
  std::optional<Pos> npc_pos(NpcId npc) const;
  const Exit* exit_at(int64_t x, int64_t y) const;
  const Mouth* mouth_at(int64_t x, int64_t y) const;
  const Mouth* mouth_of(CaveId cave) const;
  // Whether a cave room's exit goes deeper: to a later room of the cave, or out of the last room.
  bool leads_on(const Exit& exit) const;

  // The first step of a shortest walk from `start` to a tile that `is_goal` accepts, through tiles
  // of this room that `may_enter` accepts; ties go to the earliest of Up, Down, Left, Right. A
  // start outside the room still seeds its neighbours inside it.
  std::optional<Dir> first_step(Pos start, const std::function<bool(Pos)>& may_enter,
                                const std::function<bool(Pos)>& is_goal) const;

  friend bool operator==(const Room&, const Room&) = default;
};

// One sea crossing.
struct Crossing {
  Pos arrival;  // the destination dock's arrival tile
  RoomId room;
  AreaId area;
  friend bool operator==(const Crossing&, const Crossing&) = default;
};

// One row of the hand-drawn map table.
struct HandDrawn {
  std::string_view name;
  std::string_view area_name;
  std::span<const std::string_view> lines;
  RoomId id;
  AreaId area;
};

namespace rooms {

extern const std::array<HandDrawn, 6> HAND_DRAWN;

// Which cave each "M" of a hand-drawn map opens onto: a room's entries in list order pair with
// its "M" tiles in reading order.
struct HandMouth {
  RoomId room;
  CaveId cave;
};
extern const std::array<HandMouth, 9> HAND_MOUTHS;

using MouthShapes = std::function<std::optional<MouthShape>(CaveId)>;

// Reads a map against a mouth list and the caves' mouth shapes; a map that disagrees with them is
// a content fault.
Room parse_hand_drawn(const HandDrawn& row, std::span<const HandMouth> mouths, const MouthShapes& shapes);
// The same against HAND_MOUTHS and the caves' own mouth shapes.
Room parse_hand_drawn(const HandDrawn& row);

// ---- Cave room tiles ----

inline constexpr int32_t CAVE_W = 24;
inline constexpr int32_t CAVE_H = 13;
inline constexpr size_t CAVE_TILES = 24 * 13;
using CaveGrid = std::array<Terrain, CAVE_TILES>;

// The tiles of one cave room from the cave's stream; paths run from each exit tile to the centre.
// An exit tile outside the grid is a content fault.
std::vector<Terrain> generate_tiles(Rng& rng, std::span<const Pos> exits);
// Puts an obstacle or water on an interior grass or flowers tile, unless that would cut the
// walkable tiles apart.
void place(CaveGrid& tiles, int32_t x, int32_t y, Terrain t);
// Whether all walkable tiles form one region.
bool connected(const CaveGrid& tiles);
// Water and bridge in no 2 × 2 wet block dry up; dried tiles out of the paths' reach turn to boulders.
void dry_thin_water(CaveGrid& tiles);

// ---- The world's room list ----

// Where a cave's way out arrives: the room holding its mouth, at the mouth's front.
struct Outside {
  RoomId room;
  Pos front;
};

// The place of a cave room in its cave.
struct CavePlace {
  uint8_t boss_flag = 0;
  CaveId cave;
  uint8_t floor = 0;
  uint8_t step = 0;
  uint8_t order = 0;
};

// Every room of the world: the hand-drawn rooms, each cave's rooms from its seed, the Warden Rift
// rooms, with the dock arrivals settled. Content that does not fit together is a content fault.
std::vector<Room> build_all();
// The same over another registry (the maps still take the caves' mouths from the process-wide one).
std::vector<Room> build_all(const Registry& reg);

// A floors cave's chain of rooms, and a walk cave's rooms along a seeded self-avoiding walk.
std::vector<Room> generate_floors(const Registry& reg, const CaveDef& cave, Rng& rng, Outside outside);
std::vector<Room> generate_path(const Registry& reg, const CaveDef& cave, Rng& rng, Outside outside);

// A cave room from its parts, without exits.
Room cave_room(const CaveDef& cave, uint8_t index, std::string name, std::vector<Terrain> tiles, uint8_t stage,
               CavePlace place);

// ---- Navigation ----

// The room list, built on first use and read-only for the life of the library.
const std::vector<Room>& rooms();

// The first room with that id in list order.
const Room* room(RoomId id);

struct RoomMouth {
  const Room* room;
  const Mouth* mouth;
};
// The first mouth of the cave, rooms in list order and each room's mouths in order.
std::optional<RoomMouth> mouth(CaveId cave);

// Where in one room list the lookups by id, by mouth and by cave entrance find their first match,
// worked out once so that they need no scan. Positions count from the list's start; NONE is a miss.
class RoomIndex {
 public:
  static constexpr uint32_t NONE = UINT32_MAX;
  struct MouthAt {
    uint32_t room = NONE;
    uint32_t mouth = NONE;  // in that room's mouth list
  };

  explicit RoomIndex(std::span<const Room> list);
  uint32_t room(RoomId id) const;
  MouthAt mouth(CaveId cave) const { return mouths_[cave.value]; }
  // The first cave room of the cave whose order is 0.
  uint32_t entrance(CaveId cave) const { return entrances_[cave.value]; }

 private:
  std::vector<std::pair<RoomId, uint32_t>> by_id_;  // sorted by id, one entry per id
  std::array<MouthAt, 256> mouths_;
  std::array<uint32_t, 256> entrances_;
};
const Room* dock_room(AreaId area);

// The rooms with a windgate spot, in list order.
inline auto waystones() {
  return std::views::filter(rooms(), [](const Room& r) { return r.windgate_spot().has_value(); });
}

using tarvoln::Crossing;
// Where a ship sails from a docked room: every docked room of another area, by area.
std::vector<Crossing> crossings(RoomId from);

// The rooms of a zone that Drift travels through, in Drift order; none in zone 0.
std::vector<RoomId> drift_rooms(uint16_t zone);
// The Drift room after `current` (wrapping round) and where one arrives there.
std::optional<std::pair<RoomId, Pos>> next_room(RoomId current);
// Between Wickhaven Dock and The Keepfield, both ways.
std::optional<std::pair<RoomId, Pos>> through_gate(RoomId from);
std::optional<std::pair<RoomId, Pos>> cave_outside(CaveId cave);
std::optional<std::pair<RoomId, Pos>> cave_stone_arrival(CaveId cave);
std::optional<std::pair<RoomId, Pos>> cave_entrance(CaveId cave);
// Where a player defeated in `from` recovers: the first room of its area with a safe spot, else
// Wickhaven Dock.
RoomId recovery_room(RoomId from);
// The level at which an area opens for sailing.
uint32_t sail_level(AreaId area);

}  // namespace rooms

namespace caves {

// How many rooms the cave has: floors × rooms per floor in a floors cave, else its room count.
// Anything but 1 to 255 is a content fault.
uint8_t room_count(const CaveDef& cave);

// The creature groups of the cave's room with that order, bosses last. An empty creature list is a
// content fault.
std::vector<Spawn> room_spawns(const CaveDef& cave, uint8_t order);
std::vector<Spawn> room_spawns(const Registry& reg, const CaveDef& cave, uint8_t order);

}  // namespace caves
}  // namespace tarvoln
