#pragma once
// The story tables: the non-player characters, the topics they answer and the frozen scenes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "world/grid.hpp"
#include "world/world.hpp"

namespace tarvoln::story {

struct NpcDef {
  std::string_view name;
  NpcId id;
};

struct Topic {
  std::string_view question;
  std::span<const std::string_view> pages;  // shown one after another
  NpcId npc;                                // who answers
  std::optional<QuestId> quest;             // must be Done before the topic is offered
};

// A frozen scene in a room and the remark made about it.
struct Still {
  std::string_view key;
  std::span<const std::string_view> lines;
  Pos pos;
  RoomId room;
  uint32_t reach = 0;
  NpcId npc;  // who makes the remark
};

extern const std::span<const NpcDef> NPCS;
extern const std::span<const Topic> TOPICS;
extern const std::span<const Still> STILLS;

const NpcDef* npc(NpcId id);
// The topic at that place of the whole table, when that NPC answers it.
const Topic* topic(NpcId npc, size_t index);

}  // namespace tarvoln::story
