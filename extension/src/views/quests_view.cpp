/*
 * Builds the quest dictionary and the route to a quest's current goal. Both client members look up
 * the static definition and then the player's log entry, but they differ on quests outside the
 * log: the dictionary still describes them as offered or locked, while the route comes back empty.
 * The route is worked out in stages, from the goal's place to target rooms to legs, and the fields
 * about the next move come from the first leg. The free functions at the top turn enum values and
 * leg kinds into the words scripts see.
 */
#include "views/quests_view.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "client/client.hpp"
#include "quests/story.hpp"

namespace tarvoln::views {

namespace {
// These three tables are indexed by the numeric value of the status, the step kind and the leg
// kind, so their order must follow the order of those values. A new value needs its word at the
// matching position.
constexpr std::array<std::string_view, 5> STATUS_NAMES{"unavailable", "offered", "active", "ready", "complete"};
constexpr std::array<std::string_view, 6> STEP_LABELS{"Next", "Hunt", "Slay", "Collect", "Goal", "Bring"};
constexpr std::array<std::string_view, 7> LEG_KINDS{"here", "exit", "deeper", "back", "sail", "windgate", "mouth"};
}  // namespace

std::string_view status_name(quests::Status status) {
  const auto i = static_cast<size_t>(status);
  return i < STATUS_NAMES.size() ? STATUS_NAMES[i] : UNKNOWN;
}

// A kind outside the table gives an empty label, unlike the status and leg names, which give
// UNKNOWN.
std::string_view step_label(quests::StepDef::Kind kind) {
  const auto i = static_cast<size_t>(kind);
  return i < STEP_LABELS.size() ? STEP_LABELS[i] : std::string_view();
}

std::string_view leg_kind_name(size_t kind) { return kind < LEG_KINDS.size() ? LEG_KINDS[kind] : UNKNOWN; }

Array route_dict(std::span<const quest_route::Leg> legs) {
  return array_of(legs, [](const quest_route::Leg& leg) {
    return dict({{"text", quest_route::leg_text(leg)}, {"kind", leg_kind_name(leg.kind())}});
  });
}

}  // namespace tarvoln::views

namespace tarvoln::client {

using quests::Status;
using quests::StepDef;
using quest_route::Where;
// The record's fields `quests` and `quest_route` hide the namespaces inside its members.
namespace qs = tarvoln::quests;
namespace qr = tarvoln::quest_route;

namespace {

// The defaults stand in while there is no character, so quest titles, rewards and places can still
// be worded for a level 1 Wayfarer.
struct Reader {
  uint32_t level = 1;
  Class class_ = Class::Wayfarer;
};

Reader reader_of(const std::optional<protocol::CharacterView>& character) {
  if (!character) return {};
  return {character->player.level, character->player.class_};
}

std::string_view giver_name(const QuestDef& def) {
  const story::NpcDef* npc = story::npc(def.giver);
  return npc ? npc->name : views::UNKNOWN;
}

std::string state_line(Status status, const QuestDef& def, const StepDef* step, uint32_t progress,
                       uint32_t step_index) {
  switch (status) {
    case Status::Locked:
      return "Not yet";
    case Status::Offered:
      return fmt::format("Offered by {}", giver_name(def));
    case Status::Active: {
      // A counted goal comes first, then the place within a longer quest. Progress 3 with 8 needed
      // reads "3 / 8"; a step needing 1 at index 1 of three steps reads "Step 2 of 3"; a lone step
      // needing 1 reads "Under way".
      const uint32_t needed = step ? step->needed() : 1;
      if (needed > 1) return fmt::format("{} / {}", progress, needed);
      if (def.steps.size() >= 2) return fmt::format("Step {} of {}", step_index + 1, def.steps.size());
      return "Under way";
    }
    case Status::Ready:
      return fmt::format("Ready: back to {}", giver_name(def));
    case Status::Done:
      return "Done";
  }
  // Reached for a status value that matches none of the cases, as each of them returns.
  return {};
}

// Rewards that resolve to no item for this class are skipped, and the rest are named in reward
// order as plain, unmarked items. If none resolves, the text is empty.
std::string gear_text(const QuestDef& def, Class c) {
  std::vector<std::string> names;
  for (const qs::Reward& reward : def.rewards)
    if (const auto base = reward.item.resolve(c))
      names.push_back(items::Item{*base, items::Tier::Plain, items::Mark::Unmarked, false}.name());
  return fmt::format("{}", fmt::join(names, ", "));
}

}  // namespace

Dictionary TarvolnClient::quest_dict(QuestId quest) const {
  const QuestDef* def = qs::quest(quest);
  if (def == nullptr) return {};
  const Reader who = reader_of(character);

  // The log decides first, then the list of offers; a quest in neither stays Locked with step and
  // progress at 0.
  const auto held = quests.find(quest);
  const bool in_log = held != quests.end();
  Status status = Status::Locked;
  uint32_t step_index = 0;
  uint32_t progress = 0;
  if (in_log) {
    status = held->second.status;
    step_index = held->second.step;
    progress = held->second.progress;
  } else if (std::ranges::find(offered_quests, quest) != offered_quests.end()) {
    status = Status::Offered;
  }

  // A step index past the quest's steps has no current step.
  const StepDef* step = step_index < def->steps.size() ? &def->steps[step_index] : nullptr;
  const qs::LineDef* line = qs::line(def->line);
  // Without a current step the place is Anywhere, so the dictionary can still word a `where`.
  const Where where = step ? qr::where_for(*step) : Where{Where::Anywhere{}};

  Array steps;
  for (size_t i = 0; i < def->steps.size(); ++i) {
    const StepDef& s = def->steps[i];
    // Ready and Done tick every step regardless of the index. For an active quest at index 2,
    // steps 0 and 1 are done and step 2 is current; a quest outside the log has no current step.
    const bool done = status == Status::Ready || status == Status::Done || (in_log && i < step_index);
    const bool current = in_log && status == Status::Active && i == step_index;
    steps.push_back(views::dict({
        {"title", qs::step_title(s, who.class_)},
        {"hint", s.hint},
        {"count", int64_t{s.needed()}},
        {"done", done},
        {"current", current},
    }));
  }

  // Values tied to the current step fall back to an empty text, or to 1 for the count, so the same
  // keys are present whether or not there is such a step.
  return views::dict({
      {"id", views::id(quest)},
      {"title", def->title},
      {"line", line ? line->name : std::string_view()},
      {"lore", def->lore},
      {"offer", def->offer},
      {"turn_in", def->turn_in_text},
      {"giver", giver_name(*def)},
      {"giver_id", views::id(def->giver)},
      {"status", views::status_name(status)},
      {"step", int64_t{step_index}},
      {"steps_total", static_cast<int64_t>(def->steps.size())},
      {"progress", int64_t{progress}},
      {"count", int64_t{step ? step->needed() : 1}},
      {"label", step ? views::step_label(step->kind) : std::string_view()},
      {"step_title", step ? qs::step_title(*step, who.class_) : std::string()},
      {"hint", step ? step->hint : std::string_view()},
      {"state", state_line(status, *def, step, progress, step_index)},
      {"reward", qs::reward_text(*def, who.level, who.class_)},
      {"gear", gear_text(*def, who.class_)},
      {"where", qr::where_text(where, who.level)},
      {"tracked", tracked_quest == quest},
      {"steps", std::move(steps)},
  });
}

Dictionary TarvolnClient::quest_info(int64_t quest) const {
  return quest_dict(QuestId{static_cast<uint16_t>(quest)});
}

Dictionary TarvolnClient::quest_route(Vector2i room, int64_t quest) const {
  const QuestId id{static_cast<uint16_t>(quest)};
  const QuestDef* def = qs::quest(id);
  const auto held = quests.find(id);
  // A known quest that is merely offered has no log entry, so it has no route either.
  if (def == nullptr || held == quests.end()) return {};
  const QuestView& view = held->second;

  const RoomId from{static_cast<uint16_t>(room.x), static_cast<uint8_t>(room.y)};
  Where where{Where::Anywhere{}};
  // The way back to the giver is expressed as a temporary Talk step, so it goes through the same
  // place lookup as an ordinary step. An index past the last step leaves the place at Anywhere.
  if (view.status == Status::Ready) {
    StepDef back;
    back.kind = StepDef::Talk;
    back.npc = def->giver;
    where = qr::where_for(back);
  } else if (view.step < def->steps.size()) {
    where = qr::where_for(def->steps[view.step]);
  }
  const uint32_t level = character ? character->player.level : 1;

  // The place may stand for several rooms, and the targets depend on where the player is and on
  // their level. The search then gets the attuned rooms and caves as its unlocks.
  const std::vector<RoomId> targets = qr::targets(where, from, level);
  const qr::Unlocks unlocks{attuned_rooms, attuned_caves};
  const std::vector<qr::Leg> legs =
      qr::route(from, targets, unlocks).value_or(std::vector<qr::Leg>{});

  // Just the first leg matters, as it is the player's next move. A windgate leads to a room or to
  // a cave, so at most one of these two leaves its default.
  values::Vector2i windgate_room = views::NO_TILE;
  int64_t windgate_cave = 0;
  bool here = false;
  if (!legs.empty()) {
    const qr::Leg& first = legs.front();
    here = std::holds_alternative<qr::Leg::Here>(first.value);
    if (const auto* gate = std::get_if<qr::Leg::Windgate>(&first.value)) {
      if (const auto* to_room = std::get_if<RoomId>(&gate->to))
        windgate_room = views::room_id(*to_room);
      else if (const auto* to_cave = std::get_if<CaveId>(&gate->to))
        windgate_cave = views::id(*to_cave);
    }
  }

  return views::dict({
      {"legs", views::route_dict(legs)},
      {"marker", views::or_no_tile(qr::marker(from, legs))},
      {"windgate_room", windgate_room},
      {"windgate_cave", windgate_cave},
      {"where", qr::where_text(where, level)},
      {"here", here},
      {"options", std::holds_alternative<Where::Options>(where.value)},
  });
}

}  // namespace tarvoln::client
