#pragma once
// The compiled-in ability table, the values a row takes at a skill rank, and the few formulas
// that belong to single abilities.
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "world/world.hpp"

namespace tarvoln::abilities {

enum class Kind : uint8_t { Attack, Buff, Utility, Heal, Ultimate };
constexpr uint32_t wire_variants(Kind) { return 5; }

// How the game carries an ability out; the variant names reach scripts as texts.
enum class Effect : uint8_t {
  Mend, Ultimate, Fury, Taunt, Slash, Leap, Berserk, Potence, Invincible, Invisible,
  Ambush, Shadow, Trap, Venom, Chance, DeathTrap, Invoke, Approach, Hellfire, Phoenix,
  Hail, Vex, DeathCall, Enchant, Rage, Push, Whirlwind, Troop, Fear, Assault,
  Rampage, Fortitude, Cunning, CarveArrow, DrainRoom, Desperate, Lethal, TreeBark, Blitz, Misery,
  FocusedBlow, Ascent, Inferno, Frostbite, Solace, SkarrowCurse, DoomsFire,
};
inline constexpr size_t EFFECT_COUNT = 47;

// "Attack", "Buff", "Utility", "Heal", "Ultimate".
std::string_view kind_name(Kind k);
// The variant's own name: "Mend", "DeathTrap", "DoomsFire" ...
std::string_view effect_name(Effect e);

// A reach that covers the whole room.
inline constexpr uint32_t WHOLE_ROOM = std::numeric_limits<uint32_t>::max();
// The class byte of an ability every class may learn.
inline constexpr uint8_t EVERY_CLASS = 255;
// The starter ability, usable by every class.
inline constexpr AbilityId STARTER{2};

// The per-rank lists have seven entries, ranks 0 to 6; a higher rank reads the last one.
inline constexpr uint8_t MAX_RANK = 6;

struct AbilityDef {
  std::string_view name;
  std::span<const uint32_t> cooldowns = {};  // tenths of a second by rank; empty: `cooldown` at every rank
  std::string_view description;
  uint64_t auto_price = 0;  // the first auto-cast step
  uint32_t cooldown = 0;    // tenths of a second
  uint32_t cost = 0;        // least Mana cost
  float cost_share = 0;     // Mana cost as a share of max Mana
  uint32_t reach = 0;       // tiles
  // Damage multiples and Health costs: the server's combat reads them, nothing here does.
  float max_health_mult = 0;
  float max_mana_mult = 0;
  float health_mult = 0;
  float mana_mult = 0;
  uint32_t gap_max = 0;  // longest auto-cast gap, tenths; 0: twice the cooldown
  uint32_t gap_min = 0;  // shortest auto-cast gap, tenths
  uint32_t stance_gap = 0;
  uint32_t stance_gap_extra = 0;  // the part of a stance's gap that shrinks with auto-cast power
  float health_cost = 0;
  float max_health_cost = 0;
  AbilityId id;
  Effect effect = Effect::Mend;
  uint8_t class_ = EVERY_CLASS;  // a Class, or EVERY_CLASS
  Kind kind = Kind::Attack;

  uint32_t cooldown_at(uint8_t rank) const;
  float cooldown_secs(uint8_t rank) const;
  uint32_t cost_at(uint8_t rank, uint32_t max_mana) const;
  uint32_t heal_at(uint8_t rank, uint32_t max_health) const;
  // WHOLE_ROOM for the whole room.
  uint32_t reach_at(uint8_t rank) const;
};

// Every row, in table order.
std::span<const AbilityDef> all();

const AbilityDef* ability(AbilityId id);
const AbilityDef* ultimate(Class c);

// The entry at the rank (at most 6), or the last entry when the list is shorter; an empty list
// reads as zero.
template <class T>
T at(std::span<const T> list, uint8_t rank) {
  if (list.empty()) return T{};
  size_t r = rank < MAX_RANK ? rank : MAX_RANK;
  return r < list.size() ? list[r] : list.back();
}

uint32_t challenge_mana_each(uint8_t rank, uint32_t max_mana);
uint32_t challenge_mana(uint8_t rank, uint32_t max_mana, uint64_t challenged);
float poise_mana(uint8_t rank, uint32_t max_mana);
// 0 to 0.5.
float echo_chance(uint8_t rank, uint32_t amount);
// `roll` in percent.
bool immunity_fails(int32_t value, float roll);

}  // namespace tarvoln::abilities
