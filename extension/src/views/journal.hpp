#pragma once
// The bestiary: its cave pages, its book of rungs and mastery, one creature's entry and its card
// at a depth, and the gate inputs that the cave and journal views share.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "protocol/messages.hpp"
#include "views/view.hpp"
#include "world/registry.hpp"
#include "world/world.hpp"

namespace tarvoln::views {

using KillKey = std::tuple<CreatureId, CaveId, Depth>;
using KillMap = std::map<KillKey, uint64_t>;
using KnownSet = std::set<CreatureId>;

// What a depth gate is checked against; without a character, level 1, nothing bought, no Nova.
struct GateInputs {
  uint32_t level = 1;
  Stats bought{};
  uint32_t novas = 0;
};
GateInputs gate_inputs(const std::optional<protocol::CharacterView>& you);

// The part of the client record that the journal reads.
struct JournalState {
  const KnownSet& known;
  const KillMap& kills;
  GateInputs gate;
  bool depths_open = false;
};

// Every creature with a bestiary entry: the caves' lists and bosses, the Motebelly and every
// Warden Rift creature.
KnownSet journal_kinds();

// What a depth needs, its creature levels and its gear: "Needs level 5. Creatures level 1–6. ...".
std::string depth_needs(const CaveDef& cave, Depth depth);

// Over every cave and depth; saturates, so a huge count never reads as fewer than 1000.
uint64_t kills_of(const KillMap& kills, CreatureId creature);

Dictionary journal_entry(CreatureId creature, std::optional<CaveId> cave, bool known);
Dictionary journal_card(CreatureId creature, std::optional<CaveId> cave, std::optional<uint32_t> level,
                        std::optional<Depth> depth);

// One entry row per creature of the page's list; appends the known entries' words to `search`.
Array journal_page(const JournalState& state, const CaveDef& cave, const std::vector<CreatureId>& creatures,
                   const std::vector<Depth>& depths, std::string& search);

// One cave's page; journal_info gives every cave's, in bestiary order.
Dictionary cave_page(const JournalState& state, const CaveDef& cave);
Array journal_info(const JournalState& state);
Dictionary journal_book(const JournalState& state);

// The depths a cave shows: Depth I, and Depth II once the depths are open and the cave has one.
std::vector<Depth> shown_depths(const CaveDef& cave, bool depths_open);
std::string_view depth_name(Depth depth);  // "Depth I", "Depth II"

}  // namespace tarvoln::views
