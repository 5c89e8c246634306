/*
 * Turns quest definitions into the text players read, and holds two small sets of rules: the
 * bitmask of first steps and the XP a quest is worth. Item texts go through ItemRef::resolve, the
 * same lookup turn_in uses to pick what it takes and gives, so a class reads the name of the base
 * it would get. Names of creatures, areas and NPCs come from their own tables, and a failed lookup
 * there becomes a placeholder instead of an error. FirstSteps::complete is the one function here
 * that changes state.
 */
#include "quests/quests.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "world/content.hpp"
#include "character/formulas.hpp"
#include "craft/materials.hpp"
#include "quests/story.hpp"

namespace tarvoln::quests {

namespace {

// Step n maps to 1 << n, so SailToMossreach is 0x01 and SeeNell is 0x80. Reordering FirstStep
// would change the meaning of masks already recorded.
constexpr uint16_t bit(FirstStep s) { return static_cast<uint16_t>(1u << static_cast<unsigned>(s)); }
constexpr uint16_t BEFORE_NELL = 0x7F;  // steps 0..6

// Past the last level every level of XP is worth this much.
constexpr uint64_t XP_PAST_LAST_LEVEL = 1'000'000'000;

}  // namespace

// A Fixed reference ignores the class. A per-class one gives nothing when its list has no pair for
// the class, as the armor sets have none for Wayfarer. turn_in then skips the reward or hand-in,
// but refuses a taken Collect step as Missing.
std::optional<ItemBaseId> ItemRef::resolve(Class c) const {
  if (const auto* fixed = std::get_if<Fixed>(&form)) return fixed->base;
  for (const ClassItem& pair : std::get<PerClass>(form).items)
    if (pair.class_ == c) return pair.base;
  return std::nullopt;
}

bool FirstSteps::ready_for_nell() const { return (done & BEFORE_NELL) == BEFORE_NELL; }

// The lowest unset bit wins, whatever order the steps were done in: with done at 0b101 the answer
// is StrikeCreature. With all eight bits set there is none.
std::optional<FirstStep> FirstSteps::current() const {
  for (unsigned s = 0; s <= static_cast<unsigned>(FirstStep::SeeNell); ++s)
    if (!(done & (1u << s))) return static_cast<FirstStep>(s);
  return std::nullopt;
}

// The first seven steps may come in any order. SeeNell is refused until they are all in, and once
// its bit is set nothing more is recorded.
bool FirstSteps::complete(FirstStep step) {
  if (closed || (done & bit(FirstStep::SeeNell)) || (done & bit(step))) return false;
  if (step == FirstStep::SeeNell && !ready_for_nell()) return false;
  done = static_cast<uint16_t>(done | bit(step));
  return true;
}

// Bits above 0x80 name no step and are dropped, and closed comes back false whatever it was.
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
  return "?";
}

std::string item_name(const ItemRef& item, Class c) {
  auto base = item.resolve(c);
  if (!base) return "?";
  return items::Item{*base}.name();
}

std::string target_name(const KillTarget& target) {
  if (std::holds_alternative<KillTarget::InRift>(target.value)) return "creatures inside a Warden Rift";
  const CreatureDef* def = content::creature(std::get<KillTarget::Creature>(target.value).id);
  return def ? std::string(def->name) : "?";
}

namespace {

std::string area_name(AreaId area) {
  const AreaDef* def = content::area_def(area);
  return def ? std::string(def->name) : "?";
}

std::string event_title(const QuestEvent& event) {
  // Each alternative of QuestEvent::Value needs its own branch, because a kind without one would
  // run off the end of the lambda without returning a string.
  return std::visit(
      []<class E>(const E& e) -> std::string {
        if constexpr (std::is_same_v<E, QuestEvent::OpenedOptions>) return "Open Options";
        if constexpr (std::is_same_v<E, QuestEvent::DriftOn>) return "Turn Drift on";
        if constexpr (std::is_same_v<E, QuestEvent::DriftWaitsByRift>)
          return "Have Drift wait by a Warden Rift";
        if constexpr (std::is_same_v<E, QuestEvent::EnteredRift>) return "Step into a Warden Rift";
        if constexpr (std::is_same_v<E, QuestEvent::FirstStep>) return std::string(first_step_title(e.step));
        if constexpr (std::is_same_v<E, QuestEvent::PickedDepth>) return "Pick a depth at a cave mouth";
        if constexpr (std::is_same_v<E, QuestEvent::Tilled>) return "Till Keepfield cells";
        if constexpr (std::is_same_v<E, QuestEvent::Sowed>) return "Sow Keepfield cells";
        if constexpr (std::is_same_v<E, QuestEvent::Harvested>) return "Cut ripe crops";
        if constexpr (std::is_same_v<E, QuestEvent::Cooked>) return "Make dishes at Odile's hearth";
        if constexpr (std::is_same_v<E, QuestEvent::Ate>) return "Eat a dish";
        if constexpr (std::is_same_v<E, QuestEvent::Sailed>)
          return fmt::format("Sail to {}", area_name(e.area));
      },
      event.value);
}

}  // namespace

std::string step_title(const StepDef& step, Class c) {
  switch (step.kind) {
    case StepDef::Talk: {
      const story::NpcDef* npc = story::npc(step.npc);
      return fmt::format("Speak to {}", npc ? npc->name : std::string_view("them"));
    }
    case StepDef::Hunt:
      return fmt::format("Hunt {}", target_name(step.target));
    case StepDef::Slay:
      return fmt::format("Slay {}", target_name(step.target));
    case StepDef::Collect:
      return fmt::format("Collect {}", item_name(step.item, c));
    case StepDef::Event:
      return event_title(step.event);
    case StepDef::Bring:
      return fmt::format("Bring {}", materials::lower_name(step.material));
  }
  return "?";
}

// Lists every reward of the quest, even one turn_in would withhold in this Nova, since the log
// isn't passed in. The XP figure comes from the same xp_reward call that turn_in makes, so the two
// agree while the level stays the same.
std::string reward_text(const QuestDef& quest, uint32_t level, Class c) {
  std::vector<std::string> parts;
  if (quest.motes != 0) parts.push_back(fmt::format("{} motes", group(quest.motes)));
  if (quest.xp_levels != 0)
    parts.push_back(fmt::format("{} level{} of XP ({} XP now)", quest.xp_levels,
                                quest.xp_levels == 1 ? "" : "s", group(xp_reward(level, quest.xp_levels))));
  for (const Reward& r : quest.rewards) {
    std::string name = item_name(r.item, c);
    parts.push_back(r.count < 2 ? name : fmt::format("{} × {}", r.count, name));
  }
  if (quest.ember_charm) parts.push_back("Ember Charm");
  if (parts.empty()) return "Nothing but thanks";
  std::string out = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) out += " · " + parts[i];
  return out;
}

uint64_t xp_reward(uint32_t level, uint8_t levels) {
  if (level > 98) return levels == 0 ? 0 : XP_PAST_LAST_LEVEL;
  uint32_t at = std::max<uint32_t>(level, 1);
  return num::sat_mul<uint64_t>(levels, formulas::xp_to_next(std::max<uint32_t>(at - 1, 1)));
}

}  // namespace tarvoln::quests
