#pragma once
// Caves and their two depths: level ranges, bosses, the gates that open a depth with their
// refusals, bestiary rungs, and the lookups of caves with their Cindral slot fallbacks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "world/registry.hpp"
#include "base/result.hpp"
#include "world/world.hpp"

namespace tarvoln {

struct GateNovaLevel {
  uint32_t level = 0;
  friend bool operator==(const GateNovaLevel&, const GateNovaLevel&) = default;
};
struct GateNovaBought {
  uint32_t need = 0;
  uint32_t have = 0;
  friend bool operator==(const GateNovaBought&, const GateNovaBought&) = default;
};
struct GateNova {
  friend bool operator==(const GateNova&, const GateNova&) = default;
};
struct GateNotOpen {
  friend bool operator==(const GateNotOpen&, const GateNotOpen&) = default;
};
struct GateNeedsLevel {
  uint32_t level = 0;
  friend bool operator==(const GateNeedsLevel&, const GateNeedsLevel&) = default;
};
struct GateNeedsBought {
  uint32_t need = 0;
  uint32_t have = 0;
  friend bool operator==(const GateNeedsBought&, const GateNeedsBought&) = default;
};

// Why a depth may not be entered.
struct GateError : std::variant<GateNovaLevel, GateNovaBought, GateNova, GateNotOpen, GateNeedsLevel, GateNeedsBought> {
  using NovaLevel = GateNovaLevel;
  using NovaBought = GateNovaBought;
  using Nova = GateNova;
  using NotOpen = GateNotOpen;
  using Level = GateNeedsLevel;
  using Bought = GateNeedsBought;
  using variant::variant;

  std::string text() const;
};

// The bosses a cave room holds: 0 none, 1 the cave's boss, 2 the boss and its second boss.
struct BossRoom {
  uint8_t value = 0;

  static std::vector<CreatureId> bosses(BossRoom room, const CaveDef& cave);
};

namespace caves {

std::span<const CaveDef> all();
const CaveDef* cave(CaveId id);
// The caves lying on the area, in registry order.
std::vector<const CaveDef*> caves_on(AreaId area);
// The cave whose own area id it is.
const CaveDef* cave_for_area(uint16_t area_id);
const CaveDef* cave_of_boss(CreatureId creature);
std::optional<BossRatios> boss_ratios(CreatureId creature);
std::optional<uint32_t> hold_xp(CreatureId creature);
const Twin* twin(CreatureId creature, std::optional<CaveId> cave);
std::vector<CreatureId> journal_creatures();

// The registry's name and mouth, else for 7 to 9 the Cindral slot's.
std::optional<std::string_view> cave_name(CaveId id);
std::optional<std::pair<std::string_view, MouthShape>> mouth_art(CaveId id);

// (lowest, highest) over the area's caves and its unfilled Cindral slots; none when there are none.
std::optional<LevelRange> area_levels(AreaId area);

// How many of the five rungs (a fifth of the total each) a count has reached.
uint64_t rungs_passed(uint64_t value, uint64_t total);

// Whether a player may enter a depth. Of `bought` only health and mana count; any novas above 0
// means the first Nova is done.
Result<Unit, GateError> check_gate(const CaveDef& cave, Depth depth, uint32_t level, const Stats& bought,
                                   uint32_t novas);

}  // namespace caves

}  // namespace tarvoln
