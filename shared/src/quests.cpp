/*
 * Works out quest progress and reward values from small records. First-step progress is one bit
 * mask: complete checks a step before setting its bit, and the other FirstSteps methods read the
 * same mask.
 */
#include "quests.hpp"

#include <algorithm>

#include "formulas.hpp"

namespace tarvoln::quests {

namespace {

// Step 0 gives 0x01 and SeeNell, step 7, gives 0x80.
constexpr uint16_t bit(FirstStep s) { return static_cast<uint16_t>(1u << static_cast<unsigned>(s)); }
constexpr uint16_t BEFORE_NELL = 0x7F;  // steps 0..6

// Past the last level every level of XP is worth this much.
constexpr uint64_t XP_PAST_LAST_LEVEL = 1'000'000'000;

}  // namespace

std::optional<ItemBaseId> ItemRef::resolve(Class c) const {
  if (const auto* fixed = std::get_if<Fixed>(&form)) return fixed->base;
  for (const ClassItem& pair : std::get<PerClass>(form).items)
    if (pair.class_ == c) return pair.base;
  return std::nullopt;
}

bool FirstSteps::ready_for_nell() const { return (done & BEFORE_NELL) == BEFORE_NELL; }

// Finds the lowest clear bit, so steps may be done out of order: with done at 0x05 it returns step
// 1. Empty once all eight are set.
std::optional<FirstStep> FirstSteps::current() const {
  for (unsigned s = 0; s <= static_cast<unsigned>(FirstStep::SeeNell); ++s)
    if (!(done & (1u << s))) return static_cast<FirstStep>(s);
  return std::nullopt;
}

// Refuses repeats, and SeeNell until steps 0 to 6 are done. Once SeeNell is set, nothing more is
// recorded.
bool FirstSteps::complete(FirstStep step) {
  if (closed || (done & bit(FirstStep::SeeNell)) || (done & bit(step))) return false;
  if (step == FirstStep::SeeNell && !ready_for_nell()) return false;
  done = static_cast<uint16_t>(done | bit(step));
  return true;
}

// Drops bits above step 7, so 0x1FF becomes 0xFF.
FirstSteps FirstSteps::sanitized() const { return FirstSteps{static_cast<uint16_t>(done & 0xFF), false}; }

std::string_view first_step_title(FirstStep step) {
  switch (step) {
    case FirstStep::SailToMossreach:
      return "Sail to Mossreach";
    case FirstStep::StrikeCreature:
      return "Strike a creature";
    case FirstStep::LearnSkill:
      return "Learn a skill (K) and use it";
    case FirstStep::UseUltimate:
      return "Use your Ultimate (U)";
    case FirstStep::PickUpLoot:
      return "Pick up loot";
    case FirstStep::WearNew:
      return "Wear something new (Pack, B)";
    case FirstStep::ChooseClass:
      return "Choose a class";
    case FirstStep::SeeNell:
      return "Go back and see Nell";
  }
  // Reached only by a value outside the enum.
  return "?";
}

uint64_t xp_reward(uint32_t level, uint8_t levels) {
  if (level > 98) return levels == 0 ? 0 : XP_PAST_LAST_LEVEL;
  // Raising level 0 to 1 keeps the unsigned at - 1 from wrapping around.
  uint32_t at = std::max<uint32_t>(level, 1);
  return num::sat_mul<uint64_t>(levels, formulas::xp_to_next(std::max<uint32_t>(at - 1, 1)));
}

}  // namespace tarvoln::quests
