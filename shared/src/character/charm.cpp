/*
 * Applies a charge-fed multiplier to XP gains, limited by the room left in the current and next
 * level, and formats XP amounts for display.
 */
#include "character/charm.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "character/formulas.hpp"
#include "base/numeric.hpp"

namespace tarvoln::charm {

// Returns the XP granted, the part owed to the boost, and the charge spent. The cost converts the
// capped boosted amount back to unboosted XP, rounded up, so a gain cut short by the room uses
// less charge.
Grant grant(uint32_t level, uint64_t xp, uint64_t charge, uint64_t gained) {
  if (level >= 99) return {gained, 0, 0};
  // At level 98 there is no next level to count, whatever the table says of level 99.
  const uint64_t next = level == 98 ? 0 : formulas::xp_to_next(level + 1);
  const uint64_t room = num::sat_sub(num::sat_add(formulas::xp_to_next(level), next), xp);
  const uint64_t plain = std::min(gained, room);
  if (charge == 0 || gained == 0) return {plain, 0, 0};
  const uint64_t boosted = std::min(num::sat_mul(gained, MULTIPLIER_NUM) / MULTIPLIER_DEN, room);
  const uint64_t spent = num::sat_mul(boosted, MULTIPLIER_DEN);
  const uint64_t cost = spent / MULTIPLIER_NUM + (spent % MULTIPLIER_NUM != 0);
  return {boosted, boosted - plain, std::min({cost, gained, charge})};
}

std::string short_(uint64_t n) {
  if (n >= 1'000'000 && n % 1'000'000 == 0) return fmt::format("{}M", n / 1'000'000);
  return num::group(n);
}

std::string left_text(uint64_t n) { return fmt::format("{} XP left", num::group(n)); }

}  // namespace tarvoln::charm
