#pragma once
// The base rows of the registry's tables (item bases and drop tables live with the items).
#include <array>

#include "world/registry.hpp"

namespace tarvoln::registry::base {

extern const std::array<CaveDef, 6> CAVES;
extern const std::array<CreatureDef, 33> CREATURES;  // the base kinds, then the shared Cindral kinds
extern const std::array<CreatureId, 9> BOSSES;
extern const std::array<Twin, 34> TWINS;
extern const std::array<BossRatioPair, 8> BOSS_RATIOS;
extern const std::array<HoldDef, 6> HOLDS;
extern const std::array<HoldXp, 6> HOLD_XP;
extern const std::array<TwinRow, 73> TWIN_ROWS;

}  // namespace tarvoln::registry::base
