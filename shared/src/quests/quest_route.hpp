#pragma once
// Where a quest step is done, and the walking directions there over the world's rooms.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "world/grid.hpp"
#include "world/protocol_types.hpp"
#include "quests/quests.hpp"
#include "world/world.hpp"

namespace tarvoln::quest_route {

// Where a step is done.
struct Where {
  struct Rooms {
    std::vector<RoomId> ids;  // any of them
    friend bool operator==(const Rooms&, const Rooms&) = default;
  };
  struct AnyCave {
    friend bool operator==(const AnyCave&, const AnyCave&) = default;
  };
  struct Options {  // on the Options screen
    friend bool operator==(const Options&, const Options&) = default;
  };
  struct Anywhere {
    friend bool operator==(const Anywhere&, const Anywhere&) = default;
  };
  std::variant<Rooms, AnyCave, Options, Anywhere> value;

  friend bool operator==(const Where&, const Where&) = default;
};

struct CaveCandidate {
  CaveId cave;
  AreaId area;                           // where the cave lies
  std::pair<uint32_t, uint32_t> levels;  // lowest, highest
};

Where where_for(const StepDef& step);
Where first_step_where(quests::FirstStep step);
// Every room where the NPC stands, in room-list order.
std::vector<RoomId> rooms_with(NpcId npc);
// Every room outside the Warden Rifts that spawns the creature, in room-list order.
std::vector<RoomId> rooms_of(CreatureId creature);
// The hardest cave the player has reached, preferring one whose range still covers the level.
CaveId pick_cave(std::span<const CaveCandidate> candidates, uint32_t level);
CaveId suggested_cave(uint32_t level);
// The rooms a route should aim for from where the player stands.
std::vector<RoomId> targets(const Where& where, RoomId room, uint32_t level);
std::string where_text(const Where& where, uint32_t level);

// ---- Route ----

// One step of a route.
struct Leg {
  struct Here {  // already in a target room
    friend bool operator==(const Here&, const Here&) = default;
  };
  struct Exit {
    RoomId from, to;
    Pos tile;
    friend bool operator==(const Exit&, const Exit&) = default;
  };
  // `count` rooms deeper into a cave, starting through the exit on `tile`.
  struct Deeper {
    RoomId from;
    uint32_t count = 0;
    Pos tile;
    friend bool operator==(const Deeper&, const Deeper&) = default;
  };
  // `count` rooms back toward the cave's mouth.
  struct Back {
    RoomId from;
    uint32_t count = 0;
    Pos tile;
    friend bool operator==(const Back&, const Back&) = default;
  };
  struct Sail {
    AreaId area;  // sailed to
    RoomId from;
    Pos tile;  // the dock tile
    friend bool operator==(const Sail&, const Sail&) = default;
  };
  struct Windgate {
    protocol::WindgateTo to;
    friend bool operator==(const Windgate&, const Windgate&) = default;
  };
  struct Mouth {
    CaveId cave;
    RoomId from;
    Pos tile;  // the mouth's anchor
    friend bool operator==(const Mouth&, const Mouth&) = default;
  };
  std::variant<Here, Exit, Deeper, Back, Sail, Windgate, Mouth> value;

  constexpr size_t kind() const { return value.index(); }
  friend bool operator==(const Leg&, const Leg&) = default;
};

// What the character may travel to by windgate.
struct Unlocks {
  std::span<const RoomId> rooms;  // attuned windgate rooms
  std::span<const CaveId> caves;  // attuned cave stones
};

// The cheapest way to the nearest target; none when there are no targets or none can be reached.
std::optional<std::vector<Leg>> route(RoomId start, std::span<const RoomId> targets, const Unlocks& unlocks);
std::string leg_text(const Leg& leg);
// The tile of `room` where the first leg starts, when it is worth marking.
std::optional<Pos> marker(RoomId room, std::span<const Leg> legs);

}  // namespace tarvoln::quest_route
