#pragma once
// Lookups on the process-wide registry, and the islands and areas, which live outside it.
#include <cstdint>
#include <span>
#include <string_view>

#include "world/registry.hpp"
#include "world/world.hpp"

namespace tarvoln {

struct IslandDef {
  std::string_view name{};
  uint32_t level = 0;  // the level from which the island is meant to be reached
  IslandId id{};
};

struct AreaDef {
  std::string_view name{};
  AreaId id{};
  IslandId island{};
};

namespace content {

const CreatureDef* creature(CreatureId id);
std::span<const CreatureDef> creatures();
bool is_boss(CreatureId id);
bool is_rooted(CreatureId id);

// Islands and areas 1 to 6; nullptr for any other id.
const IslandDef* island_def(IslandId id);
const AreaDef* area_def(AreaId id);

}  // namespace content

}  // namespace tarvoln
