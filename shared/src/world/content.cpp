/*
 * Answers creature questions from the process-wide registry, and island and area questions from
 * two fixed tables. The tables are indexed directly by id, so each row must sit at position id
 * minus 1: area 3, Emberfall, is AREAS[2].
 */
#include "world/content.hpp"

#include <array>

namespace tarvoln::content {

namespace {

constexpr std::array<IslandDef, 6> ISLANDS{{
    {"Verdance", 1, IslandId{1}},
    {"Cindral", 20, IslandId{2}},
    {"Glacis", 35, IslandId{3}},
    {"Thalassine", 45, IslandId{4}},
    {"Umbral", 60, IslandId{5}},
    {"the Corona", 80, IslandId{6}},
}};

// Areas need not be grouped by island: Wickhaven, area 5, belongs to island 1 but follows areas of
// islands 2 and 3.
constexpr std::array<AreaDef, 6> AREAS{{
    {"Mossreach", AreaId{1}, IslandId{1}},
    {"Orchard Spindle", AreaId{2}, IslandId{1}},
    {"Emberfall", AreaId{3}, IslandId{2}},
    {"Rimeholt", AreaId{4}, IslandId{3}},
    {"Wickhaven", AreaId{5}, IslandId{1}},
    {"Glasswake", AreaId{6}, IslandId{2}},
}};

}  // namespace

const CreatureDef* creature(CreatureId id) { return registry::registry().creature(id); }

std::span<const CreatureDef> creatures() { return registry::registry().creatures; }

bool is_boss(CreatureId id) { return registry::registry().is_boss(id); }

bool is_rooted(CreatureId id) { return registry::registry().is_rooted(id); }

const IslandDef* island_def(IslandId id) {
  if (id.value < 1 || id.value > ISLANDS.size()) return nullptr;
  return &ISLANDS[id.value - 1];
}

const AreaDef* area_def(AreaId id) {
  if (id.value < 1 || id.value > AREAS.size()) return nullptr;
  return &AREAS[id.value - 1];
}

}  // namespace tarvoln::content
