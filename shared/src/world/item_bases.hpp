#pragma once
// Item bases (every kind of item, at its lowest tier) and creatures' drop tables: the row records,
// the compiled-in rows and the lookups over the registry's copies of them.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "world/world.hpp"

namespace tarvoln::items {

enum class Slot : uint8_t { Weapon, Shield, Helm, Armor, Hand, OtherHand };
constexpr uint32_t wire_variants(Slot) { return 6; }

inline constexpr Slot ALL_SLOTS[6] = {Slot::Weapon, Slot::Shield, Slot::Helm, Slot::Armor, Slot::Hand, Slot::OtherHand};

// "Weapon", "Shield", "Helm", "Armor", "Hand", "Other hand".
std::string_view slot_name(Slot slot);

// Low and high end of a damage range.
using SwingRange = std::pair<uint32_t, uint32_t>;

// One item base. A Hand base may be worn in either hand; no row names the other hand itself.
struct ItemBase {
  ItemBaseId id{};
  std::string_view name{};
  Slot slot = Slot::Weapon;
  std::optional<Class> class_{};  // the armour line it belongs to; shown only, never checked
  uint32_t value = 0;
  uint32_t wear_level = 0;  // 0: any level
  SwingRange swing{0, 0};
  SwingRange boss_swing{0, 0};
  Stats bonus{};
  uint32_t armor = 0;
  int32_t hit = 0;
  int32_t dam = 0;
  int32_t healing = 0;
  // force, insight and finesse against the wearer's; health and mana against max Health and Mana.
  Stats req{};

  friend bool operator==(const ItemBase&, const ItemBase&) = default;
};

// The numbers of one item at its tier and mark, or their sum over everything worn.
struct ItemStats {
  Stats stats{};
  std::array<uint32_t, 4> swing{};  // low, high, boss low, boss high
  uint32_t armor = 0;
  int32_t hit = 0;
  int32_t dam = 0;
  int32_t healing = 0;

  friend bool operator==(const ItemStats&, const ItemStats&) = default;
};

// One entry of a drop table: a base (or the family it heads) and its chance, 0 to 1.
using DropEntry = std::pair<ItemBaseId, float>;

struct DropTable {
  std::span<const DropEntry> entries{};  // the order matters to the rate arithmetic
  CreatureId creature{};
  std::optional<CaveId> cave{};  // when present, the table holds only in that cave
};

// First row with that id in registry order; nullptr when none.
const ItemBase* item_base(ItemBaseId id);
// Every row in registry order: the base rows, then each Cindral module's.
std::span<const ItemBase> bases();
// With a cave: the first table of the creature that is unbound or bound to that cave.
// Without: the first unbound table of the creature; tables bound to a cave are skipped.
const DropTable* drop_table(CreatureId creature, std::optional<CaveId> cave);
std::span<const DropTable> drop_tables();

// The compiled-in rows, as the registry takes them.
namespace rows {
extern const std::array<ItemBase, 45> BASE;
extern const std::array<DropTable, 14> BASE_DROPS;
extern const std::array<ItemBase, 2> SUNWARD;
extern const std::array<DropTable, 2> SUNWARD_DROPS;
extern const std::array<ItemBase, 5> CINDERWELL;
extern const std::array<DropTable, 2> CINDERWELL_DROPS;
extern const std::array<ItemBase, 4> KILNHEART;
extern const std::array<DropTable, 2> KILNHEART_DROPS;
}  // namespace rows

}  // namespace tarvoln::items
