// Script methods of the character, its skills, its kit and the XP charm, and the queries the
// dispatch and the item screens share with them.
#include <algorithm>

#include "character/charm.hpp"
#include "client/client.hpp"
#include "script/registration.hpp"
#include "views/character.hpp"
#include "views/lookups.hpp"
#include "views/skills_view.hpp"

namespace tarvoln::client {

namespace {
// Both callers hand in the record's `equipped`, so the sheet and the pack comparison read the same
// worn slots, empty ones included.
items::Equipment worn(const std::array<std::optional<items::Item>, 6>& slots) { return items::Equipment{slots}; }
}  // namespace

// Until a character is held the answer is an empty dictionary, so a script has to allow for
// missing keys; the check also guards the dereference of the optional.
Dictionary TarvolnClient::character_sheet() const {
  if (!character) return {};
  return views::character_sheet(*character, skills, worn(equipped));
}

// Hands over the ability states without their age, which only kit() works out; skills_info() feeds
// this list to its view.
std::vector<skills::KitEntry> TarvolnClient::my_kit() const {
  if (!character) return {};
  return views::my_kit(*character, skills, ability_states);
}

Array TarvolnClient::kit() const {
  if (!character) return {};
  // The last argument is the age of the ability states in seconds: received at 120.0 and asked at
  // 123.5, the view gets 3.5. It is worked out on every call, so asking again gives a newer age
  // without a new server message. `kit_received_at` must therefore be a reading of clock_secs()
  // and of no other clock.
  return views::kit(*character, skills, ability_states, clock_secs() - kit_received_at);
}

// Both indexes reach the view at full width, just as the script gave them; nothing is narrowed or
// refused here.
Dictionary TarvolnClient::compare_pack(int64_t pack_index, int64_t slot_index) const {
  if (!character) return {};
  return views::compare_pack(*character, pack, worn(equipped), pack_index, slot_index);
}

Dictionary TarvolnClient::skills_info() const {
  if (!character) return {};
  // The kit is built afresh from the same record as the other arguments, so the skills and the kit
  // in one answer cannot disagree.
  return views::skills_info(*character, skills, ossuary_nodes, my_kit());
}

// 0 also stands for having no character yet, so a caller cannot tell that case from nothing to
// learn.
int64_t TarvolnClient::skills_to_learn() const {
  if (!character) return 0;
  return views::skills_to_learn(*character, skills, ossuary_nodes);
}

// From here on the queries are static: they read no record and answer before login as well.
PackedStringArray TarvolnClient::stat_names() { return views::stat_names(); }
PackedStringArray TarvolnClient::class_names() { return views::class_names(); }
Array TarvolnClient::class_info() { return views::class_info(); }
String TarvolnClient::stat_help(const String& class_name, const String& stat) {
  return views::stat_help(class_name, stat);
}
int64_t TarvolnClient::attack_range(const String& class_name) { return views::attack_range(class_name); }
double TarvolnClient::attack_secs(const String& class_name) { return views::attack_secs(class_name); }
// The level table has rows for 1 to 98; 99 and beyond read 98's, 0 and below read 1's.
int64_t TarvolnClient::xp_to_next(int64_t level) { return views::xp_to_next(std::clamp<int64_t>(level, 1, 98)); }

int64_t TarvolnClient::hotbar_page() { return 10; }
int64_t TarvolnClient::charm_price() { return static_cast<int64_t>(charm::PRICE); }
int64_t TarvolnClient::charm_full() { return static_cast<int64_t>(charm::FULL_CHARGE); }
// 7/2 of the base XP is the base plus 250 %.
int64_t TarvolnClient::charm_bonus_percent() {
  // Multiplying before dividing keeps the half in whole numbers: 7 * 100 / 2 - 100 gives 250,
  // while 7 / 2 first would cut to 3 and give 200.
  return static_cast<int64_t>((charm::MULTIPLIER_NUM * 100) / charm::MULTIPLIER_DEN - 100);
}

namespace {

using binding::method;

// The argument names follow the order of the C++ parameters. The rows that change something, such
// as learn and move_slot, lead to commands that send a message, while the others answer at once.
const script::Rows ROWS{
    method<&TarvolnClient::character_sheet>("character_sheet"),
    method<&TarvolnClient::stat_names>("stat_names"),
    method<&TarvolnClient::learn>("learn", "skill"),
    method<&TarvolnClient::buy_auto>("buy_auto", "skill"),
    method<&TarvolnClient::skills_to_learn>("skills_to_learn"),
    method<&TarvolnClient::skills_info>("skills_info"),
    method<&TarvolnClient::move_slot>("move_slot", "ability", "slot"),
    method<&TarvolnClient::offer>("offer", "trial"),
    method<&TarvolnClient::hotbar_page>("hotbar_page"),
    method<&TarvolnClient::set_auto>("set_auto", "ability", "on"),
    method<&TarvolnClient::kit>("kit"),
    method<&TarvolnClient::charm_price>("charm_price"),
    method<&TarvolnClient::charm_full>("charm_full"),
    method<&TarvolnClient::charm_bonus_percent>("charm_bonus_percent"),
    method<&TarvolnClient::buy_charm>("buy_charm"),
    method<&TarvolnClient::class_names>("class_names"),
    method<&TarvolnClient::class_info>("class_info"),
    method<&TarvolnClient::stat_help>("stat_help", "class_name", "stat"),
    method<&TarvolnClient::attack_range>("attack_range", "class_name"),
    method<&TarvolnClient::attack_secs>("attack_secs", "class_name"),
    method<&TarvolnClient::xp_to_next>("xp_to_next", "level"),
};

}  // namespace
}  // namespace tarvoln::client
