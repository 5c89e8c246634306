#pragma once
// The content registry: caves, creatures, bosses, Warden Rifts, item bases, drop tables and the
// reference rows, assembled once from the base tables and the Cindral cave modules.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "world/item_bases.hpp"
#include "world/world.hpp"

namespace tarvoln {

struct GateLevel {
  uint32_t level = 0;
  friend bool operator==(const GateLevel&, const GateLevel&) = default;
};
struct GateBought {
  uint32_t amount = 0;  // max Health and Mana bought at level 99, together
  friend bool operator==(const GateBought&, const GateBought&) = default;
};

// What opens a cave depth: a character level, or points bought at level 99.
struct Gate : std::variant<GateLevel, GateBought> {
  using Level = GateLevel;
  using Bought = GateBought;
  using variant::variant;

  // "Level 25"; "500 max Health or Mana bought at level 99".
  std::string text() const;
};

// A creature of a cave at the level it has there.
using CaveCreature = std::pair<CreatureId, uint32_t>;
// (position in CaveDef::creatures, count) of one room's creatures.
using RoomSpawn = std::pair<uint8_t, uint8_t>;
// Outer width, outer height, door column, door width, door height.
using MouthShape = std::array<uint8_t, 5>;
using LevelRange = std::pair<uint32_t, uint32_t>;

struct CaveDef {
  CaveId id{};
  std::string_view name{};
  std::string_view description{};
  AreaId area{};                         // the area whose landing holds the mouth
  uint16_t area_id = 0;                  // the cave's own: zone of its rooms, key of its Warden Rift
  Gate gate{};                           // opens Depth I
  std::span<const Gate> deeper_gates{};  // the first opens Depth II
  std::span<const CaveCreature> creatures{};
  CreatureId boss{};
  std::optional<CreatureId> second_boss{};
  uint8_t layout = 0;     // 1: floors; 0: a walk
  uint8_t rooms = 0;      // floors: the number of floors; walk: the number of rooms
  uint8_t per_floor = 0;  // 0 in walk caves
  uint64_t seed = 0;
  std::span<const std::string_view> room_names{};
  std::span<const std::span<const RoomSpawn>> room_spawns{};  // empty: the fixed room patterns
  std::string_view mouth_image{};
  MouthShape mouth_shape{};
  std::string_view reference{};

  // (lowest, highest) creature level of Depth I against the process-wide registry.
  LevelRange levels() const;
  // The level of the creature's first list entry, else a boss's registry level (1 when missing).
  std::optional<uint32_t> level_of(CreatureId creature) const;
  // The boss, then the second boss when there is one.
  std::vector<CreatureId> bosses() const;
  // The list's creatures in order (repeats kept), then the bosses.
  std::vector<CreatureId> journal() const;
  bool has_depth(Depth depth) const;
};

struct CreatureDef {
  std::string_view name{};
  std::string_view description{};
  uint32_t level = 0;  // where no cave list gives one, as for bosses
  CreatureId id{};
};

// One Warden Rift.
struct HoldDef {
  std::string_view name{};
  uint16_t area_id = 0;  // the CaveDef::area_id of its cave
  CreatureId creature{};
  uint16_t room = 0;  // the zone of its one room
};

// A boss against the ordinary creatures of its level.
struct BossRatios {
  float health = 0;
  float damage = 0;
  float xp = 0;
  float swing = 0;

  friend bool operator==(const BossRatios&, const BossRatios&) = default;
};

// "BossRatios { health: 10.65, damage: 7.67, xp: 22.2, swing: 1.0 }"
std::string boss_ratios_text(const BossRatios& r);

// The source numbers of one creature.
struct Twin {
  std::string_view key{};
  CreatureId creature{};
  std::optional<CaveId> cave{};  // when present, the twin holds only in that cave
  uint32_t level = 0;
  uint32_t health = 0;
  int32_t ac = 0;
  items::SwingRange swing{0, 0};
  uint32_t finesse = 0;
  uint32_t hit = 0;
  uint32_t xp = 0;
};

struct TwinBaseRow {
  ItemBaseId base{};
  items::ItemStats stats{};
  std::string_view key{};
};
struct TwinMonsterRow {
  uint32_t level = 0;
  uint32_t health = 0;
  uint32_t ac = 0;
  uint32_t xp = 0;
  uint32_t swing_low = 0;
  uint32_t swing_high = 0;
  std::string_view key{};
};
// A reference drop: the item's key and its chance in percent.
using TwinDrop = std::pair<std::string_view, float>;
struct TwinCreatureRow {
  CreatureId creature{};
  std::optional<CaveId> cave{};
  std::string_view key{};
  std::span<const TwinDrop> drops{};
};
struct TwinBossRatiosRow {
  CreatureId creature{};
  uint32_t boss_health = 0;
  uint32_t boss_xp = 0;
  uint32_t boss_swing = 0;
  uint32_t zone_health = 0;
  uint32_t zone_xp = 0;
  uint32_t zone_swing = 0;
  items::SwingRange boss_damage{0, 0};
  items::SwingRange zone_damage{0, 0};
};
struct TwinRiftPayRow {
  CreatureId creature{};
  uint32_t xp = 0;
  uint32_t count = 0;
  float factor = 0;
};

// One reference row, checked by the content validator against the registry's own rows.
struct TwinRow : std::variant<TwinBaseRow, TwinMonsterRow, TwinCreatureRow, TwinBossRatiosRow, TwinRiftPayRow> {
  using Base = TwinBaseRow;
  using Monster = TwinMonsterRow;
  using Creature = TwinCreatureRow;
  using BossRatios = TwinBossRatiosRow;
  using RiftPay = TwinRiftPayRow;
  using variant::variant;
};

using BossRatioPair = std::pair<CreatureId, BossRatios>;
using HoldXp = std::pair<CreatureId, uint32_t>;
using Habit = std::pair<CreatureId, std::string_view>;

// One Cindral cave module: its cave and everything it brings to the other tables.
struct CaveContent {
  CaveDef cave{};
  std::span<const CreatureDef> creatures{};
  std::span<const CreatureId> bosses{};
  std::span<const Twin> twins{};
  std::span<const BossRatioPair> boss_ratios{};
  HoldDef hold{};
  std::span<const items::ItemBase> item_bases{};
  std::span<const items::DropTable> drop_tables{};
  std::span<const Habit> habits{};
  std::span<const CreatureId> rooted{};
  std::span<const TwinRow> twin_rows{};
  uint32_t hold_xp = 0;  // the XP pay of the module's rift creature
};

struct Registry {
  std::vector<CaveDef> caves{};
  std::vector<CreatureDef> creatures{};
  std::vector<CreatureId> bosses{};
  std::vector<Twin> twins{};
  std::vector<BossRatioPair> boss_ratio_table{};
  std::vector<HoldDef> holds{};
  std::vector<HoldXp> hold_xp_table{};
  std::vector<items::ItemBase> item_bases{};
  std::vector<items::DropTable> drop_tables{};
  std::vector<Habit> habits{};
  std::vector<CreatureId> rooted{};
  std::vector<TwinRow> twin_rows{};

  // The base tables with the modules appended in the given order; nothing is checked.
  static Registry build(const std::vector<const CaveContent*>& modules);

  // First matches in table order; nullptr or none when nothing matches.
  const CaveDef* cave(CaveId id) const;
  const CreatureDef* creature(CreatureId id) const;
  bool is_boss(CreatureId id) const;
  bool is_rooted(CreatureId id) const;
  std::optional<std::string_view> habit(CreatureId id) const;
  std::optional<uint32_t> hold_xp(CreatureId id) const;
  const HoldDef* hold_for_area(uint16_t area_id) const;
  std::optional<BossRatios> boss_ratios(CreatureId id) const;
  const items::ItemBase* item_base(ItemBaseId id) const;
  // Without a cave: the creature's first twin, whatever its cave. With one: the first that is
  // unbound or bound to that cave.
  const Twin* twin(CreatureId creature, std::optional<CaveId> cave) const;
  // Without a cave: the first unbound table (bound ones are skipped). With one: the first that is
  // unbound or bound to that cave.
  const items::DropTable* drop_table(CreatureId creature, std::optional<CaveId> cave) const;

  // The bases that count as one for drops: 5 → 5, 6; 10 → 10, 11, 12; 24 → 24, 31; any other
  // base alone when the registry holds it, else nothing.
  std::vector<ItemBaseId> variants(ItemBaseId base) const;
  // The collectible item bases, ascending; defined with the reliquary's rules.
  std::vector<ItemBaseId> pool() const;
  // The bestiary's creatures, each once, in bestiary order.
  std::vector<CreatureId> journal_creatures() const;
};

namespace registry {

// The process-wide registry, built on first use over the present Cindral modules.
const Registry& registry();

// CaveDef::levels against a registry passed in.
LevelRange reg_levels(const Registry& reg, const CaveDef& cave);

}  // namespace registry

}  // namespace tarvoln
