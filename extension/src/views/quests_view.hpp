#pragma once
// Quests as the scripts see them: the quest dictionary and the way to a quest's current step.
// The builders that read the quest log are members of TarvolnClient.
#include <span>
#include <string_view>

#include "quests/quest_route.hpp"
#include "quests/quests.hpp"
#include "views/view.hpp"

namespace tarvoln::views {

// "unavailable", "offered", "active", "ready", "complete".
std::string_view status_name(quests::Status status);
// "Next", "Hunt", "Slay", "Collect", "Goal", "Bring".
std::string_view step_label(quests::StepDef::Kind kind);
// "here", "exit", "deeper", "back", "sail", "windgate", "mouth".
std::string_view leg_kind_name(size_t kind);

// One {"text", "kind"} row per leg, in route order.
Array route_dict(std::span<const quest_route::Leg> legs);

}  // namespace tarvoln::views
