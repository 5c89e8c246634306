// The world, cave, Warden Rift and bestiary methods of TarvolnClient.
#include "client/client.hpp"
#include "script/registration.hpp"
#include "views/caves.hpp"
#include "views/journal.hpp"
#include "views/layout.hpp"
#include "views/lookups.hpp"
#include "views/map.hpp"

namespace tarvoln::client {

namespace {
// One step of movement, one tile, in seconds.
constexpr double STEP_SECS = 0.25;
}  // namespace

namespace {
// Gathers what the journal views depend on. Both journal methods go through it, so they answer
// from the same inputs, taken anew at each call. The character may still be absent.
views::JournalState journal_state(const TarvolnClient& c) {
  return views::JournalState{c.journal_known, c.kills, views::gate_inputs(c.character), c.depths_open};
}
// The level that the views compare against: the character's, else 1.
uint32_t level_of(const TarvolnClient& c) { return c.character ? c.character->player.level : 1; }
}  // namespace

// Reads the local counts, which a journal message replaces and a victory in a cave raises. The
// answer therefore keeps up between two journal messages.
uint64_t TarvolnClient::kills_of(CreatureId creature) const { return views::kills_of(kills, creature); }

Array TarvolnClient::journal_info() const { return views::journal_info(journal_state(*this)); }
Dictionary TarvolnClient::journal_book() const { return views::journal_book(journal_state(*this)); }
Dictionary TarvolnClient::motebelly_info() { return views::motebelly_info(); }
// Depends on the character and on depths_open, so scripts should ask again after either has
// changed.
Dictionary TarvolnClient::cave_info(int64_t cave) const {
  return views::cave_info(cave, views::gate_inputs(character), depths_open);
}
bool TarvolnClient::is_boss(int64_t id) { return views::is_boss(id); }
// Only asks the server. The scripts learn of a change through the messages that follow, as with
// leave_hold.
void TarvolnClient::enter_rift() { send(ClientMsg::EnterRift{}); }
void TarvolnClient::leave_hold() { send(ClientMsg::LeaveHold{}); }
Array TarvolnClient::crossings(Vector2i room) { return views::crossings(room); }
Array TarvolnClient::travel_places() const {
  // Before a character is known the places are judged for level 1. The attuned rooms and caves are
  // those of the last Waystones message.
  return views::travel_places(level_of(*this), attuned_rooms, attuned_caves);
}
Array TarvolnClient::sky_map(Vector2i room) const {
  // Here a missing character stays empty and does not become level 1 as in level_of, so sky_level
  // can tell the two apart when it is given captured_level as well.
  const std::optional<uint32_t> level = character ? std::optional(character->player.level) : std::nullopt;
  return views::sky_map(room, views::sky_level(level, captured_level));
}
Dictionary TarvolnClient::rift_info(Vector2i room) const { return views::rift_info(room, depths_open); }
String TarvolnClient::creature_name(int64_t id) { return views::creature_name(id); }
int64_t TarvolnClient::creature_level(int64_t id) { return views::creature_level(id); }
PackedStringArray TarvolnClient::dir_names() { return views::dir_names(); }
PackedStringArray TarvolnClient::terrain_names() { return views::terrain_names(); }
// Lets scripts time a walk by the same figure: at 0.25 seconds a tile, eight tiles take two
// seconds.
double TarvolnClient::step_secs() { return STEP_SECS; }
int64_t TarvolnClient::first_step(Vector2i room, Vector2i from, Vector2i to) { return views::first_step(room, from, to); }
Dictionary TarvolnClient::room_layout(Vector2i room) { return views::room_layout(room); }
Dictionary TarvolnClient::hold_peek(Vector2i room) { return views::hold_peek(room); }

namespace {

using binding::method;

// The argument names follow the order of the method's parameters. In first_step both from and to
// are a Vector2i, so exchanging their names here would compile and mislead the scripts' authors.
const script::Rows ROWS{
    method<&TarvolnClient::journal_info>("journal_info"),
    method<&TarvolnClient::journal_book>("journal_book"),
    method<&TarvolnClient::motebelly_info>("motebelly_info"),
    method<&TarvolnClient::cave_info>("cave_info", "cave"),
    method<&TarvolnClient::is_boss>("is_boss", "id"),
    method<&TarvolnClient::crossings>("crossings", "room"),
    method<&TarvolnClient::enter_rift>("enter_rift"),
    method<&TarvolnClient::leave_hold>("leave_hold"),
    method<&TarvolnClient::rift_info>("rift_info", "room"),
    method<&TarvolnClient::travel_places>("travel_places"),
    method<&TarvolnClient::sky_map>("sky_map", "room"),
    method<&TarvolnClient::creature_name>("creature_name", "id"),
    method<&TarvolnClient::creature_level>("creature_level", "id"),
    method<&TarvolnClient::dir_names>("dir_names"),
    method<&TarvolnClient::terrain_names>("terrain_names"),
    method<&TarvolnClient::step_secs>("step_secs"),
    method<&TarvolnClient::first_step>("first_step", "room", "from", "to"),
    method<&TarvolnClient::room_layout>("room_layout", "room"),
    method<&TarvolnClient::hold_peek>("hold_peek", "room"),
};

}  // namespace
}  // namespace tarvoln::client
