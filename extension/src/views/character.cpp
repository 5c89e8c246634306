/*
 * Turns the own character's record, learned skills and worn gear into the dictionaries and arrays
 * that scripts read. character_dict passes the record's fields on with little change, while
 * character_sheet and compare_pack ask the formulas for derived combat figures. For the ability
 * rows, my_kit takes the hotbar order from the states, kit pairs the entries with those states,
 * and ability_dict fills the common keys before kit adds or replaces some. No state is kept here
 * between calls.
 */
#include "views/character.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>

#include "base/numeric.hpp"
#include "character/abilities.hpp"
#include "character/formulas.hpp"
#include "views/occupants.hpp"
#include "views/records.hpp"

namespace tarvoln::views {
namespace {

// From this level on, character_dict reports nova_ready and at_cap, and the sheet lets xp buy
// health and mana.
constexpr uint32_t MAX_LEVEL = 99;
// Only handed to scripts as stat_cap; no figure here is clamped to it.
constexpr uint32_t STAT_CAP = 255;
// The healing bonus of the class's fourth passive by its rank; higher ranks read the last.
constexpr std::array<uint32_t, 7> PASSIVE_HEALING = {0, 15, 30, 45, 60, 75, 90};
// The passive whose rank character_sheet looks up and uses as the index into PASSIVE_HEALING.
constexpr uint8_t HEALING_PASSIVE = 4;

// The order is the format: the label sits at index 0 and the amount at index 1.
Array label_row(std::string_view label, int64_t amount) {
  Array row;
  row.push_back(Variant(label));
  row.push_back(Variant(amount));
  return row;
}

Array label_rows(const std::vector<formulas::SheetPart>& parts) {
  return array_of(parts, [](const formulas::SheetPart& p) { return Variant(label_row(p.label, p.amount)); });
}

Dictionary stat_row(uint32_t base, uint32_t bought, uint32_t gear, uint32_t total) {
  return dict({{"base", base}, {"bought", bought}, {"gear", gear}, {"total", total}});
}

// The armor figure as the share of damage taken, in percent: (a / 100 + 1) × 100 in 32-bit reals.
int64_t taken_percent(const std::optional<int32_t>& armor) {
  // No armor figure means full damage. Otherwise -30 gives (-0.3 + 1) × 100 = 70 and 20 gives 120,
  // so a lower figure is better for the wearer.
  if (!armor) return 100;
  const float share = (static_cast<float>(*armor) / 100.0f + 1.0f) * 100.0f;
  return num::sat_cast<int64_t>(num::round_half_away(share));
}

// Returns the first state for the ability, or null when there is none. The pointer leads into the
// caller's states, so it must not outlive them.
const protocol::AbilityState* state_of(std::span<const protocol::AbilityState> states, AbilityId ability) {
  for (const auto& s : states)
    if (s.ability == ability) return &s;
  return nullptr;
}

}  // namespace

std::string_view key_label(uint8_t slot) {
  static constexpr std::string_view KEYS[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
  if (slot < 10) return KEYS[slot];
  if (slot == skills::ULTIMATE_SLOT) return "U";
  return {};
}

Dictionary hunt_dict(const hunt::HuntRules& rules) {
  return dict({
      {"target", array_of(rules.targets, [](hunt::TargetRule r) { return Variant(hunt::code(r)); })},
      {"target_line", hunt::ranking_line(rules.targets)},
      {"invoke_below", rules.invoke_below},
      {"invoke_floor", rules.invoke_floor},
      {"pause_in_town", rules.pause_in_town},
      {"show_target", rules.show_target},
      {"show_meters", rules.show_meters},
  });
}

Dictionary character_dict(const protocol::CharacterView& v) {
  Dictionary d = player_dict(v.player);
  // One test feeds both nova_ready and at_cap, so the two keys cannot disagree.
  const bool at_cap = v.player.level >= MAX_LEVEL;
  const auto& life = v.lifetime;
  extend(d, {
      {"xp", bits(v.xp)},
      {"xp_to_next", bits(v.xp_to_next)},
      {"xp_cap", bits(v.xp_cap)},
      {"walk_secs", v.walk_ms / 1000.0},
      {"cycle_xp", bits(v.cycle_xp)},
      {"stardust", bits(v.stardust)},
      {"pending_stardust", bits(v.pending_stardust)},
      {"next_stardust_xp", bits(v.next_stardust_xp)},
      {"charm_xp_left", bits(v.charm_xp_left)},
      {"nova_ready", at_cap},
      {"motes", bits(v.motes)},
      {"room", room_id(v.room)},
      {"bought", stats_dict(v.bought)},
      {"at_cap", at_cap},
      {"can_choose_class", v.player.class_ == Class::Wayfarer},
      {"mana", v.mana},
      {"max_mana", v.max_mana},
      {"wick", v.wick},
      {"hunt", hunt_dict(v.hunt)},
      {"seen", array_of(v.seen, [](const std::string& key) { return Variant(String(key)); })},
      {"lifetime", dict({{"kills", bits(life.kills)},
                         {"knockouts", life.knockouts},
                         {"bosses", life.bosses},
                         {"caves_cleared", life.caves_cleared},
                         {"rifts", life.rifts},
                         {"wardens", life.wardens}})},
      {"novas", v.novas},
      {"born", v.born},
  });
  return d;
}

// Works in layers: base comes from class and level, worn from the equipment's totals, and me is
// the finished combatant with bought stats and gear counted in. sheet_parts gets the same class,
// level, bought stats and equipment as me, so the breakdown rows describe the same character as
// the figures.
Dictionary character_sheet(const protocol::CharacterView& you, const skills::LearnedMap& learned,
                           const items::Equipment& equipped) {
  const Class c = you.player.class_;
  const uint32_t level = you.player.level;
  const Stats& bought = you.bought;

  const Stats base = formulas::stats_at(c, level);
  const items::ItemStats worn = equipped.totals();
  const Stats& gear = worn.stats;
  const Stats total = formulas::geared_stats(c, level, equipped);

  const formulas::Combatant me = formulas::geared_combatant(c, level, bought, equipped);
  // The rank is capped at 6, the last index of the seven-entry table: rank 2 reads 30 and rank 9
  // reads 90. Without the cap a higher rank would read past the array.
  const uint8_t passive = std::min<uint8_t>(skills::passive_rank(c, learned, HEALING_PASSIVE), 6);
  const uint32_t bonus = PASSIVE_HEALING[passive];
  const formulas::SheetParts parts = formulas::sheet_parts(c, level, bought, equipped, passive, bonus);

  // Crit and hit chance need an opponent, so the sheet uses a creature of the character's own
  // level. Both results are divided by 100 below, so 25 reaches scripts as 0.25.
  const formulas::Combatant creature = formulas::creature_combatant_at(me.level);
  // The prices follow from what has been bought so far; class, level and gear play no part.
  const auto [health_price, mana_price] = formulas::pool_prices(bought);
  const bool at_cap = level >= MAX_LEVEL;
  const std::string class_line = fmt::format("Your class at level {}", level);

  // A missing armor figure reads as 0 under armor and as 100 under taken. Healing adds the
  // passive's bonus to the gear's, widened to 64 bits first. Buying needs both the level cap and
  // the xp, and xp equal to the price is enough.
  return dict({
      {"dps", formulas::expected_dps(c, level, me)},
      {"rows", dict({{"force", stat_row(base.force, bought.force, gear.force, total.force)},
                     {"insight", stat_row(base.insight, bought.insight, gear.insight, total.insight)},
                     {"finesse", stat_row(base.finesse, bought.finesse, gear.finesse, total.finesse)}})},
      {"now", dict({{"max_health", me.health},
                    {"attack", me.damage},
                    {"defense", me.armor},
                    {"armor", me.ac.value_or(0)},
                    {"hit", me.hit},
                    {"dam", me.dam},
                    {"crit", formulas::crit_chance(me, creature, 0.0f) / 100.0},
                    {"hit_chance", formulas::hit_chance(me, creature) / 100.0}})},
      {"breakdown", dict({{"force", label_rows(parts.force)},
                          {"insight", label_rows(parts.insight)},
                          {"finesse", label_rows(parts.finesse)},
                          {"armor", label_rows(parts.armor)},
                          {"hit", label_rows(parts.hit)},
                          {"dam", label_rows(parts.dam)},
                          {"healing", label_rows(parts.healing)}})},
      {"pools", dict({{"health", Array{label_row(class_line, formulas::health_at(c, level)),
                                       label_row("Bought from Mirela", bought.health),
                                       label_row("Worn gear", gear.health)}},
                      {"mana", Array{label_row(class_line, formulas::mana_at(c, level)),
                                     label_row("Bought from Mirela", bought.mana),
                                     label_row("Worn gear", gear.mana)}}})},
      {"armor", me.ac.value_or(0)},
      {"taken", taken_percent(me.ac)},
      {"dam_raw", worn.dam},
      {"healing", static_cast<int64_t>(worn.healing) + bonus},
      {"at_cap", at_cap},
      {"max_level", MAX_LEVEL},
      {"stat_cap", STAT_CAP},
      {"xp", bits(you.xp)},
      {"prices", dict({{"health", bits(health_price)}, {"mana", bits(mana_price)}})},
      {"can_buy", dict({{"health", at_cap && you.xp >= health_price}, {"mana", at_cap && you.xp >= mana_price}})},
  });
}

// Two keys with similar names have different sources: auto is the entry's own auto_on, while
// auto_on is the caller's argument. auto_rank is NONE unless the entry's flag is set. The gap is
// held in tenths, so 25 becomes 2.5 seconds, and reach is cut off at 99.
Dictionary ability_dict(const skills::KitEntry& entry, bool auto_on, double ready_in_secs, uint32_t max_mana) {
  const abilities::AbilityDef& a = *entry.ability;
  return dict({
      {"id", id(a.id)},
      {"name", a.name},
      {"kind", abilities::kind_name(a.kind)},
      {"key", key_label(entry.slot)},
      {"slot", entry.slot},
      {"blurb", a.description},
      {"cooldown_secs", a.cooldown_secs(entry.rank)},
      {"ready_in_secs", ready_in_secs},
      {"cost", a.cost_at(entry.rank, max_mana)},
      {"skill", id(entry.skill)},
      {"auto_rank", entry.auto_on ? int64_t{entry.auto_rank} : NONE},
      {"auto", entry.auto_on},
      {"gap_secs", entry.auto_gap() / 10.0},
      {"auto_on", auto_on},
      {"rank", entry.rank},
      {"reach", std::min<uint32_t>(a.reach_at(entry.rank), 99)},
  });
}

// Only states that hold a slot shape the order. With abilities in slots 2 and 0 and a third in
// NO_SLOT, the order passed to skills::kit is the one in 0, then the one in 2; the third is not in
// it.
std::vector<skills::KitEntry> my_kit(const protocol::CharacterView& you, const skills::LearnedMap& learned,
                                     std::span<const protocol::AbilityState> states) {
  std::vector<const protocol::AbilityState*> bar;
  for (const auto& s : states)
    if (s.slot != protocol::AbilityState::NO_SLOT) bar.push_back(&s);
  // The sort is stable, so two states with the same slot stay in the order they came in.
  std::stable_sort(bar.begin(), bar.end(), [](const auto* a, const auto* b) { return a->slot < b->slot; });
  std::vector<AbilityId> order;
  order.reserve(bar.size());
  for (const auto* s : bar) order.push_back(s->ability);
  return skills::kit(you.player.class_, learned, you.wick, order);
}

Array kit(const protocol::CharacterView& you, const skills::LearnedMap& learned,
          std::span<const protocol::AbilityState> states, double elapsed_secs) {
  Array rows;
  for (const auto& entry : my_kit(you, learned, states)) {
    if (entry.ability == nullptr) continue;
    // An entry may have no state; it then counts as ready and gets auto_on true.
    const protocol::AbilityState* state = state_of(states, entry.ability->id);
    // ready_in holds tenths of a second as of the states' arrival: 35 with 1.2 seconds elapsed
    // leaves 3.5 - 1.2 = 2.3. The floor at 0 keeps a finished cooldown from going negative.
    const double ready = state ? std::max(state->ready_in / 10.0 - elapsed_secs, 0.0) : 0.0;
    Dictionary row = ability_dict(entry, state ? state->auto_on : true, ready, you.max_mana);

    // With no cost, auto_cost is NONE and can_buy_auto is false; the presence test must stay ahead
    // of the read of the value.
    const auto cost = skills::auto_cost(you.player.class_, learned, entry.skill);
    const bool ultimate = entry.slot == skills::ULTIMATE_SLOT;
    extend(row, {
        {"auto_cost", cost ? bits(cost.value()) : NONE},
        {"can_buy_auto", cost && you.motes >= cost.value()},
        {"ultimate", ultimate},
    });
    // For the Ultimate, the state's flag and gap replace what ability_dict took from the entry, so
    // this has to run after it. extra_c is in tenths: 50 gives 5 seconds.
    if (ultimate && state != nullptr && state->extra_b) {
      set(row, "auto", true);
      set(row, "gap_secs", state->extra_c / 10.0);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

Dictionary compare_pack(const protocol::CharacterView& you, std::span<const items::Item> pack,
                        const items::Equipment& equipped, int64_t pack_index, int64_t slot_index) {
  // Negative indexes are refused before the cast to unsigned, and an index equal to the pack's
  // size is already out of range.
  if (pack_index < 0 || static_cast<uint64_t>(pack_index) >= pack.size()) return {};
  const items::Item& item = pack[static_cast<size_t>(pack_index)];
  std::optional<items::Slot> slot;
  // A slot index from 0 to 5 is used as given. Any other value, such as -1, leaves the choice to
  // the worn equipment, which may find no slot.
  if (slot_index >= 0 && slot_index <= 5) {
    slot = static_cast<items::Slot>(slot_index);
  } else {
    slot = equipped.slot_for(item);
  }
  if (!slot) return {};

  const Class c = you.player.class_;
  const uint32_t level = you.player.level;
  // The swap is made on a copy, so the real equipment is untouched. Whatever was in the slot is
  // replaced, so its figures drop out of the second result.
  items::Equipment after = equipped;
  after[*slot] = item;
  // Both runs use the same class, level and bought stats, so the difference between them comes
  // from the swapped item alone.
  const float now = formulas::expected_dps(c, level, formulas::geared_combatant(c, level, you.bought, equipped));
  const float then = formulas::expected_dps(c, level, formulas::geared_combatant(c, level, you.bought, after));
  return dict({{"slot_index", static_cast<int64_t>(*slot)}, {"dps_now", now}, {"dps_after", then}});
}

}  // namespace tarvoln::views
