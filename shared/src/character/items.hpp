#pragma once
// Owned items and what a character wears: names, numbers at every tier and mark, wear checks,
// tier gates, sell prices and equipment totals; and the drop-rate arithmetic of drop tables.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "world/item_bases.hpp"
#include "world/world.hpp"

namespace tarvoln::items {

enum class Tier : uint8_t { Plain, Tempered, Flarelit, Sunforged, Coronal, Voidtouched };
constexpr uint32_t wire_variants(Tier) { return 6; }

inline constexpr Tier ALL_TIERS[6] = {Tier::Plain,     Tier::Tempered, Tier::Flarelit,
                                      Tier::Sunforged, Tier::Coronal,  Tier::Voidtouched};

// "Plain", "Tempered", ... "Voidtouched".
std::string_view tier_name(Tier tier);

enum class Mark : uint8_t { Unmarked, Single, Double };
constexpr uint32_t wire_variants(Mark) { return 3; }

// How rare a dropped item was; messages may carry it, no rule here reads it.
enum class Rarity : uint8_t { Common, Rare };
constexpr uint32_t wire_variants(Rarity) { return 2; }

// What an item's wear check reads of a character.
struct Wearer {
  Stats stats;  // force, insight and finesse at the level, each at most 255; health and mana 0
  uint32_t level = 0;
  uint32_t max_health = 0;  // from level and bought points, without gear
  uint32_t max_mana = 0;

  friend bool operator==(const Wearer&, const Wearer&) = default;
};

struct Item {
  ItemBaseId base;
  Tier tier = Tier::Plain;
  Mark mark = Mark::Unmarked;
  bool locked = false;  // the player's lock; no rule here reads it

  // The base row; nullptr when the registry does not hold the base.
  const ItemBase* def() const;
  // Tier word, base name, mark sign: "Tempered Coldwater Saber ◆◆".
  std::string name() const;
  std::optional<Slot> slot() const;
  uint32_t wear_level() const;
  Stats requirements() const;
  // The numbers at the item's tier and mark; all zero for an unknown base.
  ItemStats stats() const;
  bool can_equip(const Wearer& wearer) const;

  friend bool operator==(const Item&, const Item&) = default;
  TARVOLN_WIRE(base, tier, mark, locked)
};

// Six optional items, indexed by slot number.
struct Equipment {
  std::array<std::optional<Item>, 6> slots;

  std::optional<Item>& operator[](Slot s) { return slots[static_cast<size_t>(s)]; }
  const std::optional<Item>& operator[](Slot s) const { return slots[static_cast<size_t>(s)]; }

  // The field-by-field sum of every worn item's numbers.
  ItemStats totals() const;
  // Where a new item goes: its base's slot; a Hand base takes the free hand, else Hand.
  std::optional<Slot> slot_for(const Item& item) const;
  // The worn items in slot order, empty slots skipped.
  std::vector<std::pair<Slot, Item>> iter() const;

  friend bool operator==(const Equipment&, const Equipment&) = default;
  TARVOLN_WIRE(slots)
};

// Three forge steps of 15%, 30% and 50%, each at least one above the step before.
uint32_t forged(uint32_t value, uint32_t steps);
ItemStats plain_stats(const ItemBase& row);
ItemStats rank_stats(const ItemBase& row, Tier tier);

struct TierGate {
  uint32_t max_health = 0;
  uint32_t max_mana = 0;
};
// None for Plain.
std::optional<TierGate> tier_gate(Tier tier);
// "Needs Tempered strength: 80,000 max Health or 40,000 max Mana (no gear)"; none for Plain.
std::optional<std::string> rank_gate_text(Tier tier);

uint64_t sell_price(const Item& item);

// ---------------------------------------------------------------------------------------------
// Drop rates

// The bases a drop entry stands for: 5 → 5, 6; 10 → 10, 11, 12; 24 → 24, 31; any other base in
// the registry alone; an unknown base nothing.
std::vector<ItemBaseId> variants(ItemBaseId base);
// Every entry's family members, entry by entry, repeats kept.
std::vector<ItemBaseId> bases(const DropTable& table);
// Whether the base belongs to the family of any entry.
bool drops(const DropTable& table, ItemBaseId base);

// chance × max(boost, 1) in 32-bit float, within 0..1.
float capped_rate(float chance, float boost);
// Each entry's chance of succeeding and being the one picked among all that succeed.
std::vector<double> real_rates(std::span<const float> chances);

using BaseRate = std::pair<ItemBaseId, double>;
// Per family member, highest first; equal rates keep the order they first appeared in.
std::vector<BaseRate> table_rates(const DropTable& table, float boost);
// The chance that the table gives anything.
double table_any(const DropTable& table, float boost);
double any_rare_rate(std::span<const float> chances);

// The item one roll of the entries drops: every entry whose capped chance beats its roll is a hit,
// `pick` chooses a hit and, with what is left of it, the member of its family.
std::optional<Item> roll_rare(std::span<const DropEntry> entries, float boost, Tier tier, std::span<const float> rolls,
                              float pick);

}  // namespace tarvoln::items
