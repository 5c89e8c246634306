// The connection, login and local state methods: the account commands, the few game commands
// around a login, the two local captures and the two questions answered from the record.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "client/client.hpp"
#include "script/registration.hpp"
#include "views/view.hpp"

namespace tarvoln::client {

namespace {

// A class a character may take: Windcaller, Bulwark or Skirmisher, by name in any ASCII case.
std::optional<Class> chosen_class(const String& name) {
  std::optional<Class> c = classes::from_name(name.utf8());
  // Wayfarer is the class that can_choose_class takes to mean no choice has been made yet, so
  // asking for it is refused just like an unknown name. Both callers then send nothing.
  if (!c || *c == Class::Wayfarer) return std::nullopt;
  return c;
}

// Whether an Active quest's current step waits for the options to be opened once.
bool waits_for_options(const QuestView& view) {
  if (view.status != Status::Active) return false;
  const QuestDef* def = quests::quest(view.quest);
  // The step is an index into steps, so a quest with three steps and step at 3 has none left to
  // wait on. This test must come before the indexing below.
  if (!def || view.step >= def->steps.size()) return false;
  const StepDef& step = def->steps[view.step];
  return step.kind == StepDef::Event && step.count == 1 &&
         std::holds_alternative<QuestEvent::OpenedOptions>(step.event.value);
}

// Upper bound on the tokens that one check_tokens call sends.
constexpr size_t MAX_TOKENS = 16;

}  // namespace

void TarvolnClient::restart() { send(ClientMsg::Restart{}); }

void TarvolnClient::mark_seen(const String& key) { send(ClientMsg::MarkSeen{key.utf8()}); }

void TarvolnClient::quest_ui(const String& what) {
  if (what != String("opened_options")) return;
  // The message names no quest, so one is enough however many quests wait. The loop stops at the
  // first match, and if nothing waits, nothing is sent.
  for (const auto& [id, view] : quests) {
    if (waits_for_options(view)) {
      send(ClientMsg::QuestUi{UiEvent::OpenedOptions});
      return;
    }
  }
}

void TarvolnClient::inspect(int64_t player) {
  // The cast below would wrap a negative number into a huge id: -1 would become
  // 18446744073709551615.
  if (player < 0) return;
  send(ClientMsg::Inspect{static_cast<uint64_t>(player)});
}

void TarvolnClient::register_(const String& name, const String& password, const String& class_name,
                              bool remember) {
  // The class first: a refused one leaves the rest unread.
  std::optional<Class> c = chosen_class(class_name);
  if (!c) return;
  send(ClientMsg::Register{name.utf8(), password.utf8(), *c, remember});
}

void TarvolnClient::choose_class(const String& class_name) {
  std::optional<Class> c = chosen_class(class_name);
  if (!c) return;
  send(ClientMsg::ChooseClass{*c});
}

bool TarvolnClient::can_choose_class() const {
  // False as well while there is no character.
  return character && character->player.class_ == Class::Wayfarer;
}

void TarvolnClient::buy_pool(const String& stat) {
  // Stays empty unless the text matches exactly, so "Health" with a capital sends nothing.
  std::optional<formulas::Pool> pool;
  if (stat == String("health")) pool = formulas::Pool::Health;
  if (stat == String("mana")) pool = formulas::Pool::Mana;
  if (!pool) return;
  send(ClientMsg::BuyPool{*pool});
}

void TarvolnClient::login(const String& name, const String& password, bool remember) {
  send(ClientMsg::Login{name.utf8(), password.utf8(), remember});
}

void TarvolnClient::resume(const String& token) { send(ClientMsg::Resume{token.utf8()}); }

void TarvolnClient::check_tokens(const PackedStringArray& tokens) {
  std::vector<std::string> first;
  // With 20 tokens the first 16 go out in their order and the last four are dropped silently. An
  // empty array still sends a message, with an empty list.
  size_t n = std::min(tokens.size(), MAX_TOKENS);
  first.reserve(n);
  for (size_t i = 0; i < n; ++i) first.push_back(tokens[i].utf8());
  send(ClientMsg::CheckTokens{std::move(first)});
}

void TarvolnClient::forget_token(const String& token) { send(ClientMsg::ForgetToken{token.utf8()}); }

void TarvolnClient::chat(const String& channel, const String& text) {
  // Any text other than exactly "global", the empty one included, goes to the local channel.
  auto ch = channel == String("global") ? protocol::ChatChannel::Global : protocol::ChatChannel::Local;
  send(ClientMsg::Chat{ch, text.utf8()});
}

void TarvolnClient::capture_level(int64_t level) {
  // The range is checked in 64 bits before narrowing, since 4294967296 would otherwise be stored
  // as 0. A level out of range, such as -1, clears the earlier capture.
  if (level >= 0 && level <= static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) {
    captured_level = static_cast<uint32_t>(level);
  } else {
    captured_level.reset();
  }
}

void TarvolnClient::capture_attune(const Array& rooms, const Array& caves) {
  std::vector<RoomId> new_rooms;
  for (const values::Variant& v : rooms.items()) {
    // Elements of another type are skipped, even a Vector2 with whole numbers, because get_if
    // matches the exact type.
    if (const auto* r = v.get_if<Vector2i>()) new_rooms.push_back(views::room_id(*r));
  }
  std::vector<CaveId> new_caves;
  for (const values::Variant& v : caves.items()) {
    // The id is stored in 8 bits, so 256 would turn into cave 0 without this check. A float such
    // as 3.0 is skipped too.
    if (const auto* c = v.get_if<int64_t>(); c && *c >= 0 && *c <= 255) {
      new_caves.push_back(CaveId{static_cast<uint8_t>(*c)});
    }
  }
  // Both lists replace the previous capture outright, so empty arrays clear it. They hold copies,
  // and later changes to the script's shared arrays do not reach them.
  attuned_rooms = std::move(new_rooms);
  attuned_caves = std::move(new_caves);
}

namespace {

using binding::method;

// Each row pairs a method with its script name and then its argument names in parameter order, so
// a changed signature needs its row changed too. The trailing underscore of register_ is there
// because register is a reserved word in C++; scripts see the plain name.
const script::Rows ROWS{
    method<&TarvolnClient::restart>("restart"),
    method<&TarvolnClient::mark_seen>("mark_seen", "key"),
    method<&TarvolnClient::quest_ui>("quest_ui", "what"),
    method<&TarvolnClient::inspect>("inspect", "player"),
    method<&TarvolnClient::connect_to_server>("connect_to_server", "url"),
    method<&TarvolnClient::disconnect_from_server>("disconnect_from_server"),
    method<&TarvolnClient::is_online>("is_online"),
    method<&TarvolnClient::register_>("register", "name", "password", "class_name", "remember"),
    method<&TarvolnClient::choose_class>("choose_class", "class_name"),
    method<&TarvolnClient::can_choose_class>("can_choose_class"),
    method<&TarvolnClient::buy_pool>("buy_pool", "stat"),
    method<&TarvolnClient::login>("login", "name", "password", "remember"),
    method<&TarvolnClient::resume>("resume", "token"),
    method<&TarvolnClient::check_tokens>("check_tokens", "tokens"),
    method<&TarvolnClient::forget_token>("forget_token", "token"),
    method<&TarvolnClient::chat>("chat", "channel", "text"),
    method<&TarvolnClient::capture_level>("capture_level", "level"),
    method<&TarvolnClient::capture_attune>("capture_attune", "rooms", "caves"),
};

}  // namespace

}  // namespace tarvoln::client
