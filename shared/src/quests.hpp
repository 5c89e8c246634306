#pragma once
// Quest content: the two quest lines with their steps, rewards and texts, and the records that
// hold and report a character's quest state.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "numeric.hpp"
#include "world.hpp"

namespace tarvoln {
TARVOLN_ID(LineId, uint8_t)
}  // namespace tarvoln

namespace tarvoln::quests {

enum class Status : uint8_t { Locked, Offered, Active, Ready, Done };
constexpr uint32_t wire_variants(Status) { return 5; }

// One quest as the server reports it.
struct QuestView {
  QuestId quest;
  Status status = Status::Locked;
  uint8_t step = 0;
  uint32_t progress = 0;

  friend bool operator==(const QuestView&, const QuestView&) = default;
  TARVOLN_WIRE(quest, status, step, progress)
};

// The server's record of one accepted quest. Time stamps are the caller's and never interpreted.
struct QuestState {
  QuestId quest;
  Status status = Status::Active;
  uint8_t step = 0;
  uint32_t progress = 0;
  int64_t accepted_at = 0;
  std::optional<int64_t> completed_at;

  friend bool operator==(const QuestState&, const QuestState&) = default;
};

enum class FirstStep : uint8_t {
  SailToMossreach,
  StrikeCreature,
  LearnSkill,
  UseUltimate,
  PickUpLoot,
  WearNew,
  ChooseClass,
  SeeNell,
};
constexpr uint32_t wire_variants(FirstStep) { return 8; }

// What the client itself reports for quests.
enum class UiEvent : uint8_t { OpenedOptions };
constexpr uint32_t wire_variants(UiEvent) { return 1; }

// Something that happened to the character and may advance an Event step; the kind is the
// variant index.
struct QuestEvent {
#define TARVOLN_UNIT_EVENT(Name)                                \
  struct Name {                                                 \
    friend bool operator==(const Name&, const Name&) = default; \
    TARVOLN_WIRE()                                              \
  };
  TARVOLN_UNIT_EVENT(OpenedOptions)
  TARVOLN_UNIT_EVENT(DriftOn)
  TARVOLN_UNIT_EVENT(DriftWaitsByRift)
  TARVOLN_UNIT_EVENT(EnteredRift)
  struct FirstStep {
    quests::FirstStep step = quests::FirstStep::SailToMossreach;
    friend bool operator==(const FirstStep&, const FirstStep&) = default;
    TARVOLN_WIRE(step)
  };
  TARVOLN_UNIT_EVENT(PickedDepth)
  TARVOLN_UNIT_EVENT(Tilled)
  TARVOLN_UNIT_EVENT(Sowed)
  TARVOLN_UNIT_EVENT(Harvested)
  TARVOLN_UNIT_EVENT(Cooked)
  TARVOLN_UNIT_EVENT(Ate)
  struct Sailed {
    AreaId area;  // the area sailed to
    friend bool operator==(const Sailed&, const Sailed&) = default;
    TARVOLN_WIRE(area)
  };
#undef TARVOLN_UNIT_EVENT

  using Value = std::variant<OpenedOptions, DriftOn, DriftWaitsByRift, EnteredRift, FirstStep, PickedDepth,
                             Tilled, Sowed, Harvested, Cooked, Ate, Sailed>;
  Value value;

  constexpr size_t kind() const { return value.index(); }

  friend bool operator==(const QuestEvent&, const QuestEvent&) = default;
  TARVOLN_WIRE(value)
};

// A character's progress through the first steps: bit n of `done` is FirstStep n.
struct FirstSteps {
  uint16_t done = 0;
  bool closed = false;  // nothing more can be completed

  bool ready_for_nell() const;
  std::optional<FirstStep> current() const;
  // True when the step was newly recorded.
  bool complete(FirstStep step);
  FirstSteps sanitized() const;

  friend bool operator==(const FirstSteps&, const FirstSteps&) = default;
};

struct ClassItem {
  Class cls = Class::Wayfarer;
  ItemBaseId base;
};

// Which item base a quest means: one per class, or the same for everyone.
struct ItemRef {
  struct PerClass {
    std::span<const ClassItem> items;
  };
  struct Fixed {
    ItemBaseId base;
  };
  std::variant<PerClass, Fixed> form;

  std::optional<ItemBaseId> resolve(Class c) const;
};

// What a Hunt or Slay step counts.
struct KillTarget {
  struct Creature {
    CreatureId id;
  };
  struct InRift {};  // any creature killed inside a Warden Rift
  std::variant<Creature, InRift> value;
};

// What a quest needs besides its prerequisites before it is offered.
struct Requirement {
  enum Kind : uint8_t { None, Level, ClassChosen, Novas };
  Kind kind = None;
  uint32_t value = 0;
};

// One step of a quest. Only the fields of the step's kind are read.
struct StepDef {
  enum Kind : uint8_t { Talk, Hunt, Slay, Collect, Event, Bring };
  Kind kind = Talk;
  NpcId npc;            // Talk
  KillTarget target;    // Hunt, Slay
  ItemRef item;         // Collect
  QuestEvent event;     // Event
  MaterialId material;  // Bring
  uint32_t count = 0;   // every kind but Talk
  bool take = false;    // Collect, Bring: taken from the character at turn-in
  std::string_view hint;

  // What the step needs: a Talk step has no count.
  constexpr uint32_t needed() const { return kind == Talk ? 1 : count; }
};

struct Reward {
  ItemRef item;
  uint32_t count = 1;
};

struct QuestDef {
  QuestId id{};
  std::string_view title{};
  NpcId giver{};
  LineId line{};
  Requirement requirement{};
  std::span<const QuestId> prerequisites{};  // each must be Done
  std::span<const StepDef> steps{};          // done in order
  std::span<const ItemRef> hand_in{};        // taken at turn-in
  std::span<const Reward> rewards{};
  uint64_t motes = 0;
  uint8_t xp_levels = 0;
  bool ember_charm = false;
  bool kept_through_nova = false;  // a Done entry survives a Nova
  bool drop_on_turn_in = false;    // the entry leaves the log at turn-in instead of becoming Done
  std::string_view offer{};
  std::string_view lore{};
  std::string_view turn_in_text{};
};

struct LineDef {
  std::string_view name;
  LineId id;
};

// Every quest, in story order (the quest-log order).
extern const std::span<const QuestDef> QUESTS;
extern const std::span<const LineDef> LINES;

const QuestDef* quest(QuestId id);
const LineDef* line(LineId id);

std::string_view first_step_title(FirstStep step);

// The XP that a number of levels of XP is worth at the character's level.
uint64_t xp_reward(uint32_t level, uint8_t levels);

using num::group;

}  // namespace tarvoln::quests

namespace tarvoln {
using quests::ItemRef;
using quests::QuestDef;
using quests::QuestEvent;
using quests::QuestView;
using quests::Status;
using quests::StepDef;
using quests::UiEvent;
}  // namespace tarvoln
