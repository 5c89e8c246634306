/*
 * Builds the story tables at compile time and publishes them as read-only spans, with two lookups
 * that return null on a miss. Topic and still rows hold only views of the text arrays above them;
 * all of it has static storage, so spans and returned pointers stay valid for the whole run. Rows
 * name their speaker by numeric id, which npc() turns into a position.
 */
#include "quests/story.hpp"

#include <array>

namespace tarvoln::story {

namespace {

// Ids must run 1, 2, 3 and so on in row order; add a new character at the end with the next id.
constexpr std::array<NpcDef, 6> NPC_ROWS{{
    {"Nell", NpcId{1}},
    {"Tobin", NpcId{2}},
    {"Mirela", NpcId{3}},
    {"Hollis", NpcId{4}},
    {"Odile", NpcId{5}},
    {"Teo", NpcId{6}},
}};

constexpr std::string_view NELL_WHO[] = {
    "Nell. I keep the dock. Somebody has to, and nobody else would have it.",
    "How long? Longer than the planks. I've replaced every one of them twice.",
};
// Neighbouring literals with no comma join, so this is one page; a comma between them would make
// two.
constexpr std::string_view NELL_WHERE[] = {
    "Verdance. Islands on the wind, the lot of it hanging over nothing. Don't ask me what holds them up. "
    "Stubbornness, I expect.",
};
constexpr std::string_view NELL_LIGHT[] = {
    "There was one, up there. The Lamp, the old folk called it. Warm on your face, like bread out of the oven.",
    "Gone? No. Not gone. Late, maybe. Like a guest who said they'd come.",
};
constexpr std::string_view TEO_WHO[] = {
    "Teo Hallard. Kindled, same as you. The wind set me down in Wickhaven a while before it set you down.",
    "These days I go where the Concordance needs another pair of eyes. Today that's here.",
};
constexpr std::string_view TEO_CONCORDANCE[] = {
    "They're building something they call the Orrery. It's meant to light the Lamp again. The whole sky, warm.",
    "They don't make promises. They make plans, and then they check them twice. I like that better.",
};
constexpr std::string_view TEO_WAITING[] = {
    "My sister, Mira. A Rift folded shut with her inside it. Years ago, or yesterday. It's hard to tell, with "
    "the loops.",
    "If the Lamp comes back, everything it left comes back with it. That's what they say. I've decided to "
    "believe them.",
};

// A row's position is the index topic() takes, so inserting or reordering rows shifts the indexes
// callers use. Teo's first topic is index 3, not 0.
constexpr std::array<Topic, 6> TOPIC_ROWS{{
    {"Who are you?", NELL_WHO, NpcId{1}, std::nullopt},
    {"Where is this?", NELL_WHERE, NpcId{1}, std::nullopt},
    {"The light you talk about?", NELL_LIGHT, NpcId{1}, std::nullopt},
    {"Who are you?", TEO_WHO, NpcId{6}, std::nullopt},
    {"The Concordance?", TEO_CONCORDANCE, NpcId{6}, std::nullopt},
    {"Is someone waiting for you?", TEO_WAITING, NpcId{6}, std::nullopt},
}};

constexpr std::string_view SMOKE[] = {
    "Mind the smoke by the Ferrows' place. Don't walk through it. It's been standing there since I was a girl.",
};
constexpr std::string_view MIDGES[] = {"Same three midges. I've named them."};
constexpr std::string_view GEYSER[] = {
    "Hasn't moved since the Concordance came. They say that's a good sign."};

constexpr std::array<Still, 3> STILL_ROWS{{
    {"smoke", SMOKE, Pos{6, 2}, RoomId{0, 1}, 8, NpcId{1}},
    {"midges", MIDGES, Pos{5, 13}, RoomId{0, 1}, 3, NpcId{2}},
    {"geyser", GEYSER, Pos{16, 3}, RoomId{0, 4}, 6, NpcId{6}},
}};

constexpr bool npcs_in_id_order() {
  for (size_t i = 0; i < NPC_ROWS.size(); ++i)
    if (NPC_ROWS[i].id.value != i + 1) return false;
  return true;
}
static_assert(npcs_in_id_order(), "npc(id) reads row id - 1");

}  // namespace

// constinit forces initialisation at compile time, so static initialisers in other source files
// can read these spans in any order.
constinit const std::span<const NpcDef> NPCS{NPC_ROWS};
constinit const std::span<const Topic> TOPICS{TOPIC_ROWS};
constinit const std::span<const Still> STILLS{STILL_ROWS};

const NpcDef* npc(NpcId id) {
  // Id 0 has no row and would wrap around in the subtraction below. Id 6 gives row 5; id 7 gives
  // null.
  if (id.value == 0 || id.value > NPC_ROWS.size()) return nullptr;
  return &NPC_ROWS[id.value - 1];
}

const Topic* topic(NpcId who, size_t index) {
  if (index >= TOPIC_ROWS.size()) return nullptr;
  const Topic& t = TOPIC_ROWS[index];
  // Index 3 asked for NpcId{1} gives null, because that row belongs to NpcId{6}. The quest
  // condition is not tested here.
  return t.npc == who ? &t : nullptr;
}

}  // namespace tarvoln::story
