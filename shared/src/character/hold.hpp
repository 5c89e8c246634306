#pragma once
// Warden Rifts: the lookups of a rift by room, cave area and creature, and the numbers of a rift
// creature, derived from the creatures of its cave.
#include <cstdint>
#include <optional>
#include <span>

#include "character/formulas.hpp"
#include "world/registry.hpp"
#include "world/world.hpp"

namespace tarvoln::hold {

// The averaged numbers of a rift creature.
struct RiftStats {
  uint64_t xp = 0;  // before the player-level reduction
  uint32_t health = 0;
  uint32_t damage = 0;
  uint32_t armor = 0;

  friend bool operator==(const RiftStats&, const RiftStats&) = default;
};

std::span<const HoldDef> holds();
const HoldDef* hold_for_area(uint16_t area_id);
const HoldDef* hold_of_creature(CreatureId creature);
bool is_hold_creature(CreatureId creature);
// Only index 0 of a rift's room number.
const HoldDef* hold_of_room(RoomId room);
std::optional<uint16_t> hold_room(uint16_t area_id);
// The creature list of the first cave with that own area id; empty when there is none.
std::span<const CaveCreature> cave_creatures(uint16_t area_id);

// The mean level of the rift's cave list, rounded.
std::optional<uint32_t> level(CreatureId creature);
// `extra` levels are added to every entry of the cave list.
std::optional<RiftStats> stats(CreatureId creature, uint32_t extra);
// 0 for a creature that is no rift creature.
uint64_t kill_xp(CreatureId creature, uint32_t extra, uint32_t player_level);
// `fierce` makes it hit harder and hold less.
std::optional<formulas::Combatant> combatant(CreatureId creature, uint32_t extra, bool fierce);

// The same four against a registry passed in.
std::optional<uint32_t> level(const Registry& reg, CreatureId creature);
std::optional<RiftStats> stats(const Registry& reg, CreatureId creature, uint32_t extra);
uint64_t kill_xp(const Registry& reg, CreatureId creature, uint32_t extra, uint32_t player_level);
std::optional<formulas::Combatant> combatant(const Registry& reg, CreatureId creature, uint32_t extra, bool fierce);

}  // namespace tarvoln::hold
