#pragma once
// Quest content: the two quest lines with their steps, rewards and texts, and the records that
// hold and report a character's quest state.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "character/items.hpp"
#include "craft/materials.hpp"
#include "base/numeric.hpp"
#include "base/result.hpp"
#include "world/world.hpp"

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
  Class class_ = Class::Wayfarer;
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
// The name of a plain, unmarked item of the base the reference gives the class; "?" when none.
std::string item_name(const ItemRef& item, Class c);
std::string target_name(const KillTarget& target);
std::string step_title(const StepDef& step, Class c);
// Motes, XP, items and the Ember Charm, joined by " · ".
std::string reward_text(const QuestDef& quest, uint32_t level, Class c);

// The XP that a number of levels of XP is worth at the character's level.
uint64_t xp_reward(uint32_t level, uint8_t levels);

using num::group;

// ---- Progress ----

// One character's quest record. A quest that is not in `quests` has a computed status.
struct QuestLog {
  std::map<QuestId, QuestState> quests;
  std::set<std::pair<std::string, uint32_t>> granted;  // (grant key, Nova count) of reward items given
  uint32_t novas = 0;
  std::optional<QuestId> tracked;

  friend bool operator==(const QuestLog&, const QuestLog&) = default;
};

// What the rules read about the character. Wayfarer means no class has been chosen.
struct QuestFacts {
  uint32_t level = 0;
  Class class_ = Class::Wayfarer;
};

// How much the character holds toward a step right now (the caller's answer; 0 for kills and events).
using Probe = std::function<uint32_t(const StepDef&)>;

enum class AcceptError : uint8_t { NotOffered };
std::string_view text(AcceptError e);

Status status(const QuestDef& quest, const QuestLog& log, const QuestFacts& facts);
// Offered quests in quest-table order.
std::vector<QuestId> offered(const QuestLog& log, const QuestFacts& facts);
// The giver's Ready quests, then its Offered ones, each in quest-table order.
std::vector<QuestId> at_giver(NpcId npc, const QuestLog& log, const QuestFacts& facts);
Result<QuestState, AcceptError> accept(QuestLog& log, const QuestDef& quest, const QuestFacts& facts,
                                       int64_t now, const Probe& probe);
// Moves past every finished step; a Ready quest whose counted things dropped goes back to Active.
void settle(const QuestDef& quest, QuestState& state, const Probe& probe);

// Each returns copies of the states that changed, in QuestId order.
std::vector<QuestState> on_kill(QuestLog& log, CreatureId creature, bool slay, bool in_rift,
                                const Probe& probe);
std::vector<QuestState> on_event(QuestLog& log, const QuestEvent& event, uint32_t amount, const Probe& probe);
std::vector<QuestState> recount_collect(QuestLog& log, const Probe& probe);

bool wants_kill(const QuestLog& log, CreatureId creature, bool slay, bool in_rift);
// The Ready entry accepted first (ties by id), else the Active one, else none.
std::optional<QuestId> next_tracked(const QuestLog& log);
// Repairs a stored log: unknown quests and computed statuses leave, steps and progress are clamped.
void sanitize(QuestLog& log);
void new_nova(QuestLog& log);
// Marks done the first quest that rewards the base and everything it depends on.
bool seed_completed_through(QuestLog& log, ItemBaseId base, int64_t now);
bool drift_open(const QuestLog& log);

// How many pack items of the base the reference gives the class, of any tier and mark, locked or not.
uint32_t carried(const ItemRef& item, Class c, std::span<const items::Item> pack);
// Probe answers for Collect and Bring steps; none for any other kind.
std::optional<uint32_t> collect_probe(const StepDef& step, Class c, std::span<const items::Item> pack);
std::optional<uint32_t> material_probe(const StepDef& step, const Stock& stock);

// ---- Turn-in ----

// What a turn-in reads and changes.
struct QuestGoods {
  std::vector<items::Item> pack;  // in pack order
  items::Equipment worn;
  Stock stock;
  uint32_t capacity = 0;  // how many items the pack may hold
};

struct TurnIn {
  std::vector<items::Item> items;  // put into the pack, in reward order
  uint64_t motes = 0;
  uint64_t xp = 0;
  uint32_t withheld = 0;  // reward entries already granted in this Nova
  bool ember_charm = false;

  friend bool operator==(const TurnIn&, const TurnIn&) = default;
};

enum class TurnInError : uint8_t { NotReady, Missing, NoRoom };

// "item:40": names a reward item base in QuestLog::granted.
std::string grant_key(ItemBaseId base);

// Completes a Ready quest. A refusal changes nothing.
Result<TurnIn, TurnInError> turn_in(QuestLog& log, const QuestDef& quest, const QuestFacts& facts,
                                    QuestGoods& goods, int64_t now);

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
