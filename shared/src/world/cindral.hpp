#pragma once
// The island Cindral's three cave modules (Sunward, Cinderwell, Kilnheart) and their reserved
// slots, which hold even when a module is absent.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "world/registry.hpp"
#include "world/world.hpp"

namespace tarvoln::cindral {

// What one Cindral cave's module may contain.
struct Slot {
  std::string_view name{};
  std::string_view key{};
  std::span<const CreatureId> creatures{};  // the ids the module may define
  std::string_view mouth_image{};
  MouthShape mouth_shape{};
  uint32_t low = 0;  // lowest and highest creature level of Depth I
  uint32_t high = 0;
  uint32_t gate_level = 0;
  std::pair<ItemBaseId, ItemBaseId> bases{};  // the item base ids it may define, both ends included
  AreaId area{};
  uint16_t area_id = 0;
  uint16_t rift_room = 0;
  CaveId id{};
};

// For CaveId 7, 8 and 9, in that order.
extern const std::array<Slot, 3> SLOTS;

// The slot of 7, 8 or 9; nullptr for any other id.
const Slot* slot(CaveId id);

// Sunward, Cinderwell, Kilnheart; nullptr where a module is absent.
extern const std::array<const CaveContent*, 3> MODULES;

// The present modules, in order.
std::vector<const CaveContent*> filled();

namespace sunward {

struct Ambush {
  uint32_t number = 0;
  float factor = 0;
  uint32_t second_number = 0;
};

// Only the Dunemaw (21) has one.
std::optional<Ambush> ambush(CreatureId creature);

}  // namespace sunward

}  // namespace tarvoln::cindral
