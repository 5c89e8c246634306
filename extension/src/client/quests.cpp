// The quest log's announcement, the quest, talk and Nova commands, and the local quest capture.
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "client/client.hpp"
#include "client/commands.hpp"
#include "script/registration.hpp"
#include "views/map.hpp"
#include "quests/quests.hpp"

namespace tarvoln::client {

namespace {

namespace qs = tarvoln::quests;

// Where the quest stands in the story; none for an id the content does not hold.
std::optional<size_t> story_position(QuestId id) {
  // The order of QUESTS is the story order, so the index serves as the sort key in emit_quests.
  for (size_t i = 0; i < qs::QUESTS.size(); ++i)
    if (qs::QUESTS[i].id == id) return i;
  return std::nullopt;
}

// A script handler of quests_changed may capture a quest again, which announces again; past
// this depth the nesting is a script's endless loop, not a use.
constexpr int MAX_NESTED_ANNOUNCEMENTS = 100;
// One count for the whole process, shared by all clients in it.
int g_nested_announcements = 0;

// Counts the announcements now running inside one another. The check comes before the increment,
// so a refused one leaves the count unchanged, as no destructor runs after a throwing constructor.
// The hundredth level still passes; the next one throws.
struct NestingGuard {
  NestingGuard() {
    if (g_nested_announcements >= MAX_NESTED_ANNOUNCEMENTS)
      throw std::runtime_error("quests_changed: announcements nested too deeply");
    ++g_nested_announcements;
  }
  // Runs also when the emission throws, so the count cannot stay too high.
  ~NestingGuard() { --g_nested_announcements; }
  // A copy would lower the count a second time for one increment.
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
};

}  // namespace

// Announces the quest log from the stored state, so callers store first. Quests that are Done are
// left out.
void TarvolnClient::emit_quests() {
  std::vector<const QuestView*> shown;
  for (const auto& [id, view] : quests)
    if (view.status != Status::Done) shown.push_back(&view);
  // Ready first; within each group, quests unknown to the story first, then in story order.
  std::ranges::stable_sort(shown, {}, [](const QuestView* v) {
    // False sorts before true. A Ready quest at position 7 has the key (false, true, 7), an Active
    // one unknown to the story (true, false, 0) and an Active one at position 2 (true, true, 2),
    // so they come out in that order.
    const auto position = story_position(v->quest);
    return std::tuple(v->status != Status::Ready, position.has_value(), position.value_or(0));
  });

  values::Array list;
  // The pointers in shown lead into quests, so the lists must be complete before the emission: a
  // handler may call capture_quest, which clears that map.
  for (const QuestView* view : shown) list.push_back(quest_dict(view->quest));
  values::Array offered;
  for (QuestId id : offered_quests) offered.push_back(quest_dict(id));
  // -1 stands for no tracked quest; track_quest takes a negative number in the same sense.
  const int64_t tracked = tracked_quest ? int64_t{tracked_quest->value} : int64_t{-1};

  const NestingGuard guard;
  emit("quests_changed", list, tracked, offered);
}

// Replaces the local log with this one quest and tracks it. Nothing is sent, and the next Quests
// message overwrites it. The offered quests stay as they were.
void TarvolnClient::capture_quest(int64_t quest, int64_t step, int64_t progress, bool ready) {
  const QuestId id{static_cast<uint16_t>(quest)};
  quests.clear();
  quests[id] = QuestView{id, ready ? Status::Ready : Status::Active, static_cast<uint8_t>(step),
                         static_cast<uint32_t>(progress)};
  tracked_quest = id;
  emit_quests();
}

bool TarvolnClient::drift_unlocked() const { return drift_open; }

// Done quests remain in the map and count here, so this can be true while quests_changed lists
// none.
bool TarvolnClient::any_quest_taken() const { return !quests.empty(); }

// ---- commands ----

void TarvolnClient::accept_quest(int64_t quest) { send(ClientMsg::AcceptQuest{QuestId{client::cut<uint16_t>(quest)}}); }

void TarvolnClient::turn_in_quest(int64_t quest) { send(ClientMsg::TurnInQuest{QuestId{client::cut<uint16_t>(quest)}}); }

// A negative number sends the command without a quest.
void TarvolnClient::track_quest(int64_t quest) {
  std::optional<QuestId> which;
  if (quest >= 0) which = QuestId{client::cut<uint16_t>(quest)};
  send(ClientMsg::TrackQuest{which});
}

void TarvolnClient::talk(int64_t npc) { send(ClientMsg::Talk{NpcId{client::cut<uint16_t>(npc)}}); }

void TarvolnClient::ask(int64_t npc, int64_t topic) {
  // A topic that does not fit a byte sends nothing, since a shortened number would ask about
  // something else.
  const auto t = client::fit<uint8_t>(topic);
  if (!t) return;
  send(ClientMsg::Ask{NpcId{client::cut<uint16_t>(npc)}, *t});
}

void TarvolnClient::go_nova() { send(ClientMsg::GoNova{}); }

void TarvolnClient::buy_node(int64_t id) {
  const auto node = client::fit<uint8_t>(id);
  if (!node) return;
  send(ClientMsg::BuyNode{NodeId{*node}});
}

// ---- the talk views ----

Array TarvolnClient::stills(Vector2i room) { return views::stills(room); }

// Unlike the two views around it, this one reads the quest log, so its answer can change with each
// quest message.
Array TarvolnClient::topics(int64_t npc) const { return views::topics(npc, quests); }

String TarvolnClient::npc_plate(int64_t npc) { return views::npc_plate(npc); }

namespace {

using binding::method;

const script::Rows ROWS{
    method<&TarvolnClient::stills>("stills", "room"),
    method<&TarvolnClient::nova_name>("nova_name", "number"),
    method<&TarvolnClient::first_stardust_xp>("first_stardust_xp", "novas"),
    method<&TarvolnClient::go_nova>("go_nova"),
    method<&TarvolnClient::buy_node>("buy_node", "id"),
    method<&TarvolnClient::ossuary_info>("ossuary_info"),
    method<&TarvolnClient::accept_quest>("accept_quest", "quest"),
    method<&TarvolnClient::turn_in_quest>("turn_in_quest", "quest"),
    method<&TarvolnClient::track_quest>("track_quest", "quest"),
    method<&TarvolnClient::quest_info>("quest_info", "quest"),
    method<&TarvolnClient::quest_route>("quest_route", "room", "quest"),
    method<&TarvolnClient::talk>("talk", "npc"),
    method<&TarvolnClient::ask>("ask", "npc", "topic"),
    method<&TarvolnClient::topics>("topics", "npc"),
    method<&TarvolnClient::npc_plate>("npc_plate", "npc"),
    method<&TarvolnClient::capture_quest>("capture_quest", "quest", "step", "progress", "ready"),
    method<&TarvolnClient::drift_unlocked>("drift_unlocked"),
    method<&TarvolnClient::any_quest_taken>("any_quest_taken"),
};

}  // namespace

}  // namespace tarvoln::client
