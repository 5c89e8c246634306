/*
 * Compares cave modules and registries with fixed expectations and turns the first mismatch into a
 * readable message. The module check looks up the cave's slot, holds identity, ids and ranges
 * against it, and only then builds a registry to compare levels. The registry check sends each
 * reference row to the helper for its kind, which returns a fault or nothing. Rows that pass are
 * counted and their ids collected, and after the last row those counts and ids are held against
 * the registry's tables, so coverage is tested in both directions.
 */
#include "character/validate.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "world/cindral.hpp"
#include "character/items.hpp"
#include "base/numeric.hpp"

namespace tarvoln::registry {

namespace {

// ---- Record forms, as the reports show values

std::string quoted(std::string_view s) {
  // Escapes quotes, backslashes and control characters, so a value stays on one line and its end
  // is unambiguous in a report. Bytes from 0x80 up pass through, which leaves UTF-8 text intact.
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
        else
          out += c;
    }
  }
  return out + "\"";
}

template <class Id>
std::string optional_id(const std::optional<Id>& id) {
  return id ? fmt::format("Some({})", id_text(*id)) : "None";
}

std::string optional_text(const std::optional<std::string_view>& s) {
  return s ? fmt::format("Some({})", quoted(*s)) : "None";
}

std::string item_stats_text(const items::ItemStats& s) {
  return fmt::format("ItemStats {{ stats: {}, swing: [{}, {}, {}, {}], armor: {}, hit: {}, dam: {}, healing: {} }}",
                     stats_text(s.stats), s.swing[0], s.swing[1], s.swing[2], s.swing[3], s.armor, s.hit, s.dam,
                     s.healing);
}

using TextPair = std::pair<std::string, std::string>;

std::string pairs_text(const std::vector<TextPair>& list) {
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("({}, {})", quoted(list[i].first), quoted(list[i].second));
  }
  return out + "]";
}

std::string ids_text(std::span<const CreatureId> ids) {
  std::string out = "[";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(ids[i].value);
  }
  return out + "]";
}

bool contains(std::span<const CreatureId> ids, CreatureId id) { return std::ranges::find(ids, id) != ids.end(); }

// ---- The reference rows, kind by kind; each returns its fault or none

using Fault = std::optional<std::string>;

Fault check_base(const Registry& reg, const TwinRow::Base& row) {
  const items::ItemBase* base = reg.item_base(row.base);
  if (base == nullptr) return fmt::format("base {} ({}) isn't in the list", row.base.value, row.key);
  const items::ItemStats own = items::plain_stats(*base);
  if (own != row.stats)
    return fmt::format("base {} doesn't carry {}'s numbers: {} != {}", row.base.value, row.key, item_stats_text(own),
                       item_stats_text(row.stats));
  return std::nullopt;
}

Fault check_monster(const Registry& reg, const TwinRow::Monster& row) {
  // Several twins may copy one reference row, so the loop goes on after a match and each of them
  // must agree. The flag separates a row whose twins all agree from a row no twin copies.
  bool any = false;
  for (const Twin& t : reg.twins) {
    if (t.key != row.key) continue;
    any = true;
    // cmp_equal compares by value even if the two sides differ in signedness; a plain == could let
    // a negative ac equal a huge unsigned one.
    const bool same = t.level == row.level && t.health == row.health && std::cmp_equal(t.ac, row.ac) &&
                      t.xp == row.xp && t.swing.first == row.swing_low && t.swing.second == row.swing_high;
    if (!same)
      return fmt::format("{}'s twin {} has ({}, {}, ({}, {}), {}, {})", id_text(t.creature), row.key, t.level,
                         t.health, t.swing.first, t.swing.second, t.ac, t.xp);
  }
  if (!any) return fmt::format("no twin row copies {}", row.key);
  return std::nullopt;
}

// Unlike Registry::drop_table, an unbound table does not stand in for a cave.
const items::DropTable* exact_table(const Registry& reg, CreatureId creature, std::optional<CaveId> cave) {
  // Two empty optionals compare equal, so asking with no cave finds the unbound table and nothing
  // else.
  for (const items::DropTable& t : reg.drop_tables)
    if (t.creature == creature && t.cave == cave) return &t;
  return nullptr;
}

std::string_view base_key(const Registry& reg, ItemBaseId base) {
  // Drop tables hold base ids while reference rows hold keys, so the first Base row with this id
  // supplies the key. A base without such a row becomes "?", which then shows up in the list
  // comparison.
  for (const TwinRow& r : reg.twin_rows)
    if (const auto* b = std::get_if<TwinRow::Base>(&r); b != nullptr && b->base == base) return b->key;
  return "?";
}

Fault check_creature(const Registry& reg, const TwinRow::Creature& row) {
  const Twin* twin = reg.twin(row.creature, row.cave);
  if (twin == nullptr || twin->key != row.key) {
    const auto found = twin ? std::optional<std::string_view>(twin->key) : std::nullopt;
    return fmt::format("{}'s twin in {} is {}, not {}", row.creature.value, optional_id(row.cave), optional_text(found),
                       row.key);
  }
  const items::DropTable* table = exact_table(reg, row.creature, row.cave);
  if (table == nullptr)
    return fmt::format("{} ({}) has no table in {}", row.key, row.creature.value, optional_id(row.cave));
  std::vector<TextPair> own;
  // The table stores a fraction and the reference a percentage. Both become text with two decimals
  // before they are compared, so float noise beyond that is ignored: a chance of 0.125 becomes
  // 12.50 and matches a percentage of 12.5.
  for (const auto& [base, chance] : table->entries)
    own.emplace_back(std::string(base_key(reg, base)), num::fixed(chance * 100.0f, 2));
  std::vector<TextPair> ref;
  for (const auto& [key, percent] : row.drops) ref.emplace_back(std::string(key), num::fixed(percent, 2));
  // Vectors compare element by element, so the same drops in another order are a fault too.
  if (own != ref) return fmt::format("{}'s list: {} != {}", row.key, pairs_text(own), pairs_text(ref));
  return std::nullopt;
}

Fault check_boss_ratios(const Registry& reg, const TwinRow::BossRatios& row) {
  const std::optional<BossRatios> ratios = reg.boss_ratios(row.creature);
  if (!ratios) return fmt::format("boss {} has no ratios", row.creature.value);
  const auto f = [](uint32_t v) { return static_cast<float>(v); };
  // Damage is given as a low and a high number, and the ratio is taken between the midpoints: 40
  // to 60 counts as 50.
  const float boss_damage = f(row.boss_damage.first + row.boss_damage.second) * 0.5f;
  const float zone_damage = f(row.zone_damage.first + row.zone_damage.second) * 0.5f;
  // Written so that a NaN quotient (0 / 0) fails too.
  const bool health = std::fabs(ratios->health - f(row.boss_health) / f(row.zone_health)) < 0.005f;
  const bool damage = std::fabs(ratios->damage - boss_damage / zone_damage) < 0.005f;
  // The margin grows with the ratio once that is above 1, so a stored 40 may be off by just under
  // 0.2, while a ratio of 1 or less keeps the plain 0.005.
  const bool xp = std::fabs(ratios->xp - f(row.boss_xp) / f(row.zone_xp)) < 0.005f * std::max(ratios->xp, 1.0f);
  const bool swing = std::fabs(ratios->swing - f(row.boss_swing) / f(row.zone_swing)) < 0.005f;
  if (!(health && damage && xp && swing))
    return fmt::format("boss {}'s ratios {} aren't its zone numbers to two places", row.creature.value,
                       boss_ratios_text(*ratios));
  return std::nullopt;
}

Fault check_rift_pay(const Registry& reg, const TwinRow::RiftPay& row) {
  // Worked in double, so the division is not an integer one and the fraction survives until the
  // rounding. With factor 0.5, xp 101 and count 1 this gives 0.5 * 303 = 151.5, which rounds away
  // from zero to 152.
  const double raw = static_cast<double>(row.factor) * (static_cast<double>(row.xp) * 3.0) / row.count;
  const uint32_t expected = num::sat_cast<uint32_t>(num::round_half_away(raw));
  const std::optional<uint32_t> pays = reg.hold_xp(row.creature);
  // An empty optional is unequal to every number, so a creature with no pay entry fails here and
  // is reported as None.
  if (pays != expected)
    return fmt::format("Warden Rift creature {} pays {}, not {}", row.creature.value,
                       pays ? fmt::format("Some({})", *pays) : std::string("None"), expected);
  return std::nullopt;
}

}  // namespace

Result<Unit, std::string> check_module(const CaveContent& module) {
  const CaveDef& c = module.cave;
  // Must come first: the checks below and the fail helper all read through this pointer.
  const cindral::Slot* slot = cindral::slot(c.id);
  if (slot == nullptr) return Err{fmt::format("cave {} has no slot", id_text(c.id))};
  const auto fail = [&](std::string_view what) { return Err{fmt::format("{}: {}", slot->name, what)}; };
  const std::span<const CreatureId> own = slot->creatures;

  if (c.name != slot->name || c.area != slot->area || c.area_id != slot->area_id)
    return fail("its name, area and area id are its slot's");
  if (c.mouth_shape != slot->mouth_shape || c.mouth_image != slot->mouth_image)
    return fail("its mouth is its slot's (the landing places it)");
  if (c.gate != Gate{Gate::Level{slot->gate_level}}) return fail("its Depth I gate is its slot's");
  if (module.hold.area_id != c.area_id || module.hold.room != slot->rift_room)
    return fail("its Warden Rift is its own, in its slot's room");

  // Definitions are held to the slot's own ids alone. The shared kinds are accepted further down,
  // where the cave merely uses a creature.
  for (const CreatureDef& def : module.creatures)
    if (!contains(own, def.id))
      return fail(fmt::format("creature {} isn't one of its ids {}", def.id.value, ids_text(own)));

  // Gathers the ids the cave puts to use, from its creature list, one or two bosses and the rift,
  // so that one loop can judge them all.
  std::vector<CreatureId> used;
  for (const auto& [id, level] : c.creatures) used.push_back(id);
  used.push_back(c.boss);
  if (c.second_boss) used.push_back(*c.second_boss);
  used.push_back(module.hold.creature);
  constexpr CreatureId SHARED[] = {CreatureId{20}, CreatureId{22}, CreatureId{23}};
  for (CreatureId id : used)
    if (!contains(own, id) && !contains(SHARED, id))
      return fail(fmt::format("creature {} is neither its own nor a shared Cindral kind", id.value));

  // Both ends of the range are allowed, and a module without item bases passes.
  const auto [first, last] = slot->bases;
  for (const items::ItemBase& base : module.item_bases)
    if (base.id < first || base.id > last)
      return fail(fmt::format("base {} is outside ({}, {})", base.id.value, first.value, last.value));

  // A twin bound to no cave is let through; only a bound one has to name this cave.
  for (const Twin& t : module.twins)
    if (t.cave && *t.cave != c.id) return fail("its twins are for its own cave");

  std::vector<CreatureId> bosses(module.bosses.begin(), module.bosses.end());
  // Ratio entries join the boss list, so a ratio for a foreign creature is caught as well. Shared
  // kinds are not accepted here.
  for (const auto& [id, ratios] : module.boss_ratios) bosses.push_back(id);
  for (CreatureId id : bosses)
    if (!contains(own, id)) return fail(fmt::format("boss {} isn't one of its ids", id.value));

  // Left until last, so a registry is built only for a module that has passed the id and range
  // checks.
  const LevelRange levels = reg_levels(Registry::build({&module}), c);
  if (levels != LevelRange{slot->low, slot->high})
    return fail(fmt::format("its Depth I levels are ({}, {}), its slot says ({}, {})", levels.first, levels.second,
                            slot->low, slot->high));
  return Unit{};
}

Result<CheckCounts, std::string> check(const Registry& reg) {
  CheckCounts n;
  // What the rows cover, for the closing per-entity checks.
  std::set<ItemBaseId> bases;
  // Keyed by creature and cave together, because one creature can have a separate table for each
  // cave.
  std::set<std::pair<CreatureId, std::optional<CaveId>>> tables;
  std::set<CreatureId> bosses;
  std::set<CreatureId> pays;

  for (const TwinRow& row : reg.twin_rows) {
    Fault fault = std::visit(
        [&](const auto& r) -> Fault {
          using R = std::decay_t<decltype(r)>;
          Fault f;
          if constexpr (std::is_same_v<R, TwinRow::Base>) {
            // The assignment sits inside the condition, and the comma ties the count and the
            // insert to a row that passed. The other branches work the same way.
            if (!(f = check_base(reg, r))) ++n.bases, bases.insert(r.base);
          } else if constexpr (std::is_same_v<R, TwinRow::Monster>) {
            // Monster rows are only counted. One row can cover several twins, so there is no
            // one-to-one total to hold them to afterwards.
            if (!(f = check_monster(reg, r))) ++n.monsters;
          } else if constexpr (std::is_same_v<R, TwinRow::Creature>) {
            if (!(f = check_creature(reg, r))) ++n.creatures, tables.emplace(r.creature, r.cave);
          } else if constexpr (std::is_same_v<R, TwinRow::BossRatios>) {
            if (!(f = check_boss_ratios(reg, r))) ++n.boss_ratios, bosses.insert(r.creature);
          } else {
            if (!(f = check_rift_pay(reg, r))) ++n.rift_pays, pays.insert(r.creature);
          }
          return f;
        },
        static_cast<const TwinRow::variant&>(row));
    if (fault) return Err{std::move(*fault)};
  }

  // The counts catch what the id sets cannot: bases A and B with rows A, B, A leave no base
  // uncovered, yet give 2 bases against 3 rows. With rows A, A the counts agree, and the loops
  // below report B.
  if (reg.item_bases.size() != n.bases)
    return Err{fmt::format("{} bases, {} base rows", reg.item_bases.size(), n.bases)};
  if (reg.drop_tables.size() != n.creatures)
    return Err{fmt::format("{} drop tables, {} checked", reg.drop_tables.size(), n.creatures)};
  if (reg.boss_ratio_table.size() != n.boss_ratios)
    return Err{fmt::format("{} boss ratios, {} checked", reg.boss_ratio_table.size(), n.boss_ratios)};
  if (reg.hold_xp_table.size() != n.rift_pays)
    return Err{fmt::format("{} Warden Rift pays, {} checked", reg.hold_xp_table.size(), n.rift_pays)};

  // Equal counts still let a repeated row hide a missing one.
  for (const items::ItemBase& b : reg.item_bases)
    if (!bases.contains(b.id)) return Err{fmt::format("base {} has no base row", b.id.value)};
  for (const items::DropTable& t : reg.drop_tables)
    if (!tables.contains({t.creature, t.cave}))
      return Err{fmt::format("{}'s table in {} has no row", t.creature.value, optional_id(t.cave))};
  for (const auto& [id, ratios] : reg.boss_ratio_table)
    if (!bosses.contains(id)) return Err{fmt::format("boss {} has no ratio row", id.value)};
  for (const auto& [id, xp] : reg.hold_xp_table)
    if (!pays.contains(id)) return Err{fmt::format("Warden Rift creature {} has no pay row", id.value)};

  return n;
}

}  // namespace tarvoln::registry
