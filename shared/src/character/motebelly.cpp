/*
 * Gives the Motebelly's mote reward, its descriptive texts and the test for rooms it may appear
 * in; the first-sighting text wraps the habit text, which quotes the reward.
 */
#include "character/motebelly.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "world/content.hpp"
#include "character/formulas.hpp"

namespace tarvoln::motebelly {

uint64_t motes() {
  const CreatureDef* def = content::creature(CREATURE);
  // A missing creature counts as level 1, and a level of 120 would pay as 98.
  const uint32_t level = std::clamp<uint32_t>(def ? def->level : 1, 1, 98);
  return KILLS_WORTH * formulas::motes_per_kill(level);
}

std::string habit() {
  // "Twenty" is spelled out, so it has to change together with KILLS_WORTH.
  return fmt::format(
      "It never fights. Come within {} steps and it runs, but you're faster: corner it and it bursts into {} motes, "
      "twenty kills' worth. Gone in {} seconds if nobody does.",
      FLEE_STEPS, motes(), GONE_AFTER_SECS);
}

std::string first_sighting() {
  return fmt::format(
      "Something fat and jingling is in the grass: a Motebelly, gorged on the motes the hunt leaves lying about. {} "
      "They turn up now and then wherever there's hunting on Verdance.",
      habit());
}

bool roams(const Room& room) {
  if (room.rift_of || room.spawns.empty()) return false;
  const AreaDef* area = content::area_def(room.area);
  return area && area->island == IslandId{1};
}

}  // namespace tarvoln::motebelly
