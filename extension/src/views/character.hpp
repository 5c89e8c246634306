#pragma once
// The own character as scripts see it: the character dictionary, the character sheet, the
// ability kit and the pack comparison. The client's query methods hand their record fields in.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "character/hunt.hpp"
#include "character/items.hpp"
#include "character/skills.hpp"
#include "protocol/messages.hpp"
#include "views/view.hpp"

namespace tarvoln::views {

// "1" to "9" and "0" for hotbar slots 0 to 9, "U" for the Ultimate, empty for any other slot.
std::string_view key_label(uint8_t slot);

// The player keys of the character, then its own 23.
Dictionary character_dict(const protocol::CharacterView& view);
Dictionary hunt_dict(const hunt::HuntRules& rules);

// Every figure of the character with the parts that make it up.
Dictionary character_sheet(const protocol::CharacterView& you, const skills::LearnedMap& learned,
                           const items::Equipment& equipped);

// One ability of the kit. `entry.ability` must not be null (a built kit never holds a null one).
Dictionary ability_dict(const skills::KitEntry& entry, bool auto_on, double ready_in_secs, uint32_t max_mana);

// The kit in kit order; the hotbar order comes from the slots of the states the server sent.
std::vector<skills::KitEntry> my_kit(const protocol::CharacterView& you, const skills::LearnedMap& learned,
                                     std::span<const protocol::AbilityState> states);
// The kit rows, cooldowns counted down by `elapsed_secs` since the states arrived.
Array kit(const protocol::CharacterView& you, const skills::LearnedMap& learned,
          std::span<const protocol::AbilityState> states, double elapsed_secs);

// Expected damage per second now and with pack item `pack_index` worn; empty when the index is out
// of the pack or the item's slot cannot be found.
Dictionary compare_pack(const protocol::CharacterView& you, std::span<const items::Item> pack,
                        const items::Equipment& equipped, int64_t pack_index, int64_t slot_index);

}  // namespace tarvoln::views
