/*
 * Turns a creature id, room or cave area into its rift, and a rift creature into level, stats, XP
 * and a combat row. The creature's numbers start from one path: creature to rift, rift to cave by
 * area id, cave to its creature list. Any gap in that path makes the optional results empty and
 * the XP 0. The overloads without a registry argument forward to those that take one, using the
 * global registry. Creatures with a twin in the registry leave the averaged numbers in two places:
 * the XP grant and the combat row.
 */
#include "character/hold.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"

namespace tarvoln::hold {

namespace {

const Registry& reg() { return registry::registry(); }

const CaveDef* cave_of_area(const Registry& reg, uint16_t area_id) {
  for (const CaveDef& c : reg.caves)
    if (c.area_id == area_id) return &c;
  return nullptr;
}

const HoldDef* hold_of_creature(const Registry& reg, CreatureId creature) {
  for (const HoldDef& h : reg.holds)
    if (h.creature == creature) return &h;
  return nullptr;
}

// The cave list of the rift whose creature it is; none when either is missing or the list is empty.
std::optional<std::span<const CaveCreature>> rift_list(const Registry& reg, CreatureId creature) {
  const HoldDef* h = hold_of_creature(reg, creature);
  if (!h) return std::nullopt;
  const CaveDef* cave = cave_of_area(reg, h->area_id);
  if (!cave || cave->creatures.empty()) return std::nullopt;
  return cave->creatures;
}

// Full pay up to 4 levels above the kill, half from 5 to 9, a tenth from 10 on. A level 60 player
// gets 1.0 at kill level 56, 0.5 at 55 and 0.1 at 50. The comparison comes first because the
// unsigned subtraction would wrap for a stronger creature.
double level_factor(uint32_t player_level, uint32_t kill_level) {
  const uint32_t gap = player_level > kill_level ? player_level - kill_level : 0;
  return gap < 5 ? 1.0 : gap < 10 ? 0.5 : 0.1;
}

template <class Int>
Int rounded(double v) {
  return num::sat_cast<Int>(num::round_half_away(v));
}

uint32_t rounded_f(float v) { return num::sat_cast<uint32_t>(num::round_half_away(v)); }

}  // namespace

std::span<const HoldDef> holds() { return reg().holds; }

const HoldDef* hold_for_area(uint16_t area_id) { return reg().hold_for_area(area_id); }

const HoldDef* hold_of_creature(CreatureId creature) { return hold_of_creature(reg(), creature); }

bool is_hold_creature(CreatureId creature) { return hold_of_creature(creature) != nullptr; }

// Rooms with any other index in the same zone return null, even when the zone belongs to a rift.
const HoldDef* hold_of_room(RoomId room) {
  if (room.index != 0) return nullptr;
  for (const HoldDef& h : reg().holds)
    if (h.room == room.zone) return &h;
  return nullptr;
}

std::optional<uint16_t> hold_room(uint16_t area_id) {
  const HoldDef* h = hold_for_area(area_id);
  if (!h) return std::nullopt;
  return h->room;
}

// An unknown area and a cave without creatures both give an empty span, so callers can't tell them
// apart.
std::span<const CaveCreature> cave_creatures(uint16_t area_id) {
  const CaveDef* cave = cave_of_area(reg(), area_id);
  if (!cave) return {};
  return cave->creatures;
}

std::optional<uint32_t> level(CreatureId creature) { return level(reg(), creature); }
std::optional<RiftStats> stats(CreatureId creature, uint32_t extra) { return stats(reg(), creature, extra); }
uint64_t kill_xp(CreatureId creature, uint32_t extra, uint32_t player_level) {
  return kill_xp(reg(), creature, extra, player_level);
}
std::optional<formulas::Combatant> combatant(CreatureId creature, uint32_t extra, bool fierce) {
  return combatant(reg(), creature, extra, fierce);
}

std::optional<uint32_t> level(const Registry& reg, CreatureId creature) {
  const auto list = rift_list(reg, creature);
  if (!list) return std::nullopt;
  // The list is never empty here, since rift_list filters that out, so the division is defined.
  // Levels 10 and 11 average to 10.5 and round to 11.
  uint32_t sum = 0;
  for (const auto& [id, lvl] : *list) sum = num::sat_add(sum, lvl);
  const float mean = static_cast<float>(sum) / static_cast<float>(list->size());
  return num::sat_cast<uint32_t>(num::round_half_away(mean));
}

std::optional<RiftStats> stats(const Registry& reg, CreatureId creature, uint32_t extra) {
  const auto list = rift_list(reg, creature);
  if (!list) return std::nullopt;
  // The combat numbers are averaged, not the levels: each entry is looked up at its own raised
  // level first, so a mixed cave need not match its mean level.
  double health = 0, damage = 0, armor = 0, xp = 0;
  for (const auto& [id, lvl] : *list) {
    const uint32_t l = num::sat_add(lvl, extra);
    const formulas::Combatant c = formulas::creature_combatant_at(l);
    health += c.health;
    damage += c.damage;
    armor += c.armor;
    xp += static_cast<double>(formulas::kill_xp(l));
  }
  const double n = static_cast<double>(list->size());
  RiftStats out;
  out.health = rounded<uint32_t>(health / n * 3.0);
  // The factor is a float widened to double, slightly below 1.8, and this decides ties: a mean of
  // 2.5 gives just under 4.5 and rounds to 4.
  out.damage = rounded<uint32_t>(damage / n * static_cast<double>(1.8f));
  out.armor = rounded<uint32_t>(armor / n);
  // The mean is multiplied by 4.5 in all, so 100 XP becomes 450.
  out.xp = rounded<uint64_t>(xp / n * 3.0 * 1.5);
  return out;
}

uint64_t kill_xp(const Registry& reg, CreatureId creature, uint32_t extra, uint32_t player_level) {
  const auto l = level(reg, creature);
  if (!l) return 0;
  const uint32_t kill_level = num::sat_add(*l, extra);
  const auto pay = reg.hold_xp(creature);
  const Twin* twin = reg.twin(creature, std::nullopt);
  // The twin grant depends on the two creature levels and the registry's pay; the player's level
  // plays no part. Both lookups must succeed, otherwise the averaged XP below applies.
  if (pay && twin) return formulas::twin_grant(*pay, twin->level, kill_level);
  const auto s = stats(reg, creature, extra);
  if (!s) return 0;
  const double xp = static_cast<double>(s->xp) * level_factor(player_level, kill_level);
  // The floor of 1 keeps a heavily reduced kill from paying nothing: 3 XP at 0.1 rounds to 0 and
  // is raised to 1.
  return std::max<uint64_t>(rounded<uint64_t>(xp), 1);
}

std::optional<formulas::Combatant> combatant(const Registry& reg, CreatureId creature, uint32_t extra, bool fierce) {
  const auto s = stats(reg, creature, extra);
  if (!s) return std::nullopt;
  const auto l = level(reg, creature);
  if (!l) return std::nullopt;
  const uint32_t at = num::sat_add(*l, extra);
  if (reg.twin(creature, std::nullopt)) {
    const CreatureDef* def = reg.creature(creature);
    if (!def) return std::nullopt;
    // A copy, so that the raised level doesn't reach the registry's own row.
    CreatureDef row = *def;
    row.level = at;
    formulas::Combatant c = formulas::creature_combatant_in(reg, row, std::nullopt);
    if (fierce) {
      c.health = std::max(rounded_f(static_cast<float>(c.health) * 0.7f), 1u);
      // This branch scales both swing ranges, low and high ends alike, where the averaged branch
      // scales the single damage number.
      for (formulas::Swing* w : {&c.swing, &c.boss_swing}) {
        w->low = rounded_f(static_cast<float>(w->low) * 1.6f);
        w->high = rounded_f(static_cast<float>(w->high) * 1.6f);
      }
    }
    return c;
  }
  // Only health, damage and armor come from the averages; the other fields stay those of a
  // creature at the raised mean level. Fierce turns 1000 health and 50 damage into 700 and 80.
  formulas::Combatant c = formulas::creature_combatant_at(at);
  c.health = s->health;
  c.damage = s->damage;
  c.armor = s->armor;
  if (fierce) {
    c.health = std::max(rounded_f(static_cast<float>(s->health) * 0.7f), 1u);
    c.damage = rounded_f(static_cast<float>(s->damage) * 1.6f);
  }
  return c;
}

}  // namespace tarvoln::hold
