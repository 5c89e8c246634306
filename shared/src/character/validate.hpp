#pragma once
// The content validator: a Cindral cave module against its reserved slot, and a whole registry
// against its reference rows. Both read only their argument and report the first fault found.
#include <cstdint>
#include <string>

#include "world/registry.hpp"
#include "base/result.hpp"

namespace tarvoln::registry {

// How many reference rows of each kind a clean registry holds.
struct CheckCounts {
  uint32_t bases = 0;
  uint32_t monsters = 0;
  uint32_t creatures = 0;  // drop-table rows
  uint32_t boss_ratios = 0;
  uint32_t rift_pays = 0;

  friend bool operator==(const CheckCounts&, const CheckCounts&) = default;
};

// A module holds what its slot reserves and nothing else; builds a temporary registry over the
// base tables and this module for its level range.
Result<Unit, std::string> check_module(const CaveContent& module);

// Every reference row agrees with the registry's own rows, and every item base, drop table, boss
// ratio and rift pay has its reference row.
Result<CheckCounts, std::string> check(const Registry& registry);

}  // namespace tarvoln::registry
