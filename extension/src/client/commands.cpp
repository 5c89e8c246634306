// The game commands of movement, combat, hunting, skills, the kit and the XP charm. Each narrows
// its arguments and sends at most one message; nothing here touches the record.
#include "client/commands.hpp"

#include "client/client.hpp"
#include "views/lookups.hpp"
#include "views/view.hpp"

namespace tarvoln::client {

void TarvolnClient::step(int64_t dir) {
  // Only 0 to 3 may reach the cast to Dir; -1 or 4 sends nothing, and the script gets no sign of
  // it.
  if (const auto d = fit<uint8_t>(dir, 0, 3)) send(ClientMsg::Step{static_cast<Dir>(*d)});
}

void TarvolnClient::attack() { send(ClientMsg::Attack{}); }

// The two arguments are treated differently: an ability outside 0 to 255 refuses the command,
// while an unfit target merely leaves that field empty. So cast(3, -1) sends ability 3 without a
// target, and cast(256, 5) sends nothing.
void TarvolnClient::cast(int64_t ability, int64_t target) {
  const auto a = fit<uint8_t>(ability);
  if (!a) return;
  // Any target outside the unsigned 32-bit range (-1 by convention) casts without one.
  send(ClientMsg::Cast{AbilityId{*a}, fit<uint32_t>(target)});
}

void TarvolnClient::enter_cave(int64_t cave, int64_t depth) {
  const auto c = fit<uint8_t>(cave);
  const auto d = fit<uint8_t>(depth, 0, 1);
  // One unfit value refuses the whole command, so a valid cave with depth 2 sends nothing.
  if (c && d) send(ClientMsg::EnterCave{CaveId{*c}, static_cast<Depth>(*d)});
}

void TarvolnClient::cross(int64_t area_id) {
  if (const auto a = fit<uint16_t>(area_id)) send(ClientMsg::Cross{AreaId{*a}});
}

void TarvolnClient::windgate(Vector2i room) {
  send(ClientMsg::Windgate{protocol::WindgateTo{views::room_id(room)}});
}

// Shares its message with windgate(): WindgateTo carries either a room or a cave, and the type of
// the id put in decides which.
void TarvolnClient::windgate_cave(int64_t cave) {
  if (const auto c = fit<uint8_t>(cave)) send(ClientMsg::Windgate{protocol::WindgateTo{CaveId{*c}}});
}

void TarvolnClient::frenzy() { send(ClientMsg::Frenzy{}); }

// A partial update: the current rules are copied, the keys found in `changes` are laid over the
// copy, and the full set is sent. The record itself keeps its old rules here.
void TarvolnClient::set_hunt_rules(const Dictionary& changes) {
  if (!character) return;
  hunt::HuntRules rules = character->hunt;

  // Gives null for a key that is absent, which every reader below takes as keeping the current
  // setting.
  const auto value = [&](std::string_view key) { return changes.get(values::Variant(String(key))); };
  // An untyped Array only: a typed one, like a value of any other type, keeps the setting.
  if (const auto* v = value("target"); v && v->is<Array>() && !v->get<Array>().is_typed()) {
    rules.targets = views::target_from(v->get<Array>());
  }
  // Whole numbers are clamped, so 150 becomes 100 and -5 becomes 0; a float such as 50.0 is not an
  // int64_t and leaves the field alone.
  const auto percent = [&](std::string_view key, uint8_t& field) {
    if (const auto* v = value(key); v && v->is<int64_t>()) field = clamp_to<uint8_t>(v->get<int64_t>(), 0, 100);
  };
  percent("invoke_below", rules.invoke_below);
  percent("invoke_floor", rules.invoke_floor);
  // Takes a real bool only: an integer 1 does not switch a flag on.
  const auto flag = [&](std::string_view key, bool& field) {
    if (const auto* v = value(key); v && v->is<bool>()) field = v->get<bool>();
  };
  flag("pause_in_town", rules.pause_in_town);
  flag("show_target", rules.show_target);
  flag("show_meters", rules.show_meters);

  // Runs after all keys are merged, so it sees new and kept values together.
  send(ClientMsg::SetHuntRules{std::move(rules).sanitized()});
}

void TarvolnClient::reset_meters() { send(ClientMsg::ResetMeters{}); }

void TarvolnClient::set_mend_below(int64_t percent) {
  send(ClientMsg::SetMendBelow{clamp_to<uint8_t>(percent, 5, 100)});
}

void TarvolnClient::set_advance(bool on, int64_t kills, bool stop_for_boss, bool wait_for_rift) {
  // Clamping rather than refusing lets the switches through with an odd count: 0 kills goes out as
  // 1, and 20000 as 10000.
  send(ClientMsg::SetAdvance{
      protocol::AdvanceSettings{on, clamp_to<uint16_t>(kills, 1, 10000), stop_for_boss, wait_for_rift}});
}

void TarvolnClient::learn(int64_t skill) {
  if (const auto s = fit<uint8_t>(skill)) send(ClientMsg::Learn{SkillId{*s}});
}

void TarvolnClient::buy_auto(int64_t skill) {
  if (const auto s = fit<uint8_t>(skill)) send(ClientMsg::BuyAuto{SkillId{*s}});
}

// The slot is bounded only by its byte: 255 is sent, 256 is not.
void TarvolnClient::move_slot(int64_t ability, int64_t slot) {
  const auto a = fit<uint8_t>(ability);
  const auto s = fit<uint8_t>(slot);
  if (a && s) send(ClientMsg::MoveSlot{AbilityId{*a}, *s});
}

void TarvolnClient::offer(int64_t trial) {
  if (const auto t = fit<uint8_t>(trial)) send(ClientMsg::Offer{*t});
}

void TarvolnClient::set_auto(int64_t ability, bool on) {
  if (const auto a = fit<uint8_t>(ability)) send(ClientMsg::SetAuto{AbilityId{*a}, on});
}

void TarvolnClient::buy_charm() { send(ClientMsg::BuyCharm{}); }

}  // namespace tarvoln::client
