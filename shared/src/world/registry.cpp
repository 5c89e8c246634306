/*
 * Joins the compiled-in base rows and the present cave modules into one Registry and searches it.
 * Registry::build fills the tables once, base rows first, and the lookups scan them in that order
 * and return the first match, so an earlier row hides a later one with the same id. Pointers that
 * the lookups return lead into the registry's own vectors. The process-wide instance is reached
 * through registry::registry().
 */
#include "world/registry.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "world/cindral.hpp"
#include "base/numeric.hpp"
#include "base/once.hpp"
#include "world/registry_data.hpp"

namespace tarvoln {

namespace {

template <class To, class From>
void append(To& to, const From& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Bestiary order of the areas: Verdance's two, then Cindral's Glasswake and Emberfall; any other
// area after all of these, in its own order.
uint32_t area_rank(AreaId area) {
  switch (area.value) {
    case 1: return 0;
    case 2: return 1;
    case 6: return 2;
    case 3: return 3;
    // Area 4 ranks 14 and area 5 ranks 15; the offset also keeps an area 0 from tying with rank 0.
    default: return uint32_t{area.value} + 10;
  }
}

// A float in record form: shortest round-trip text, a whole number with ".0".
std::string record_float(float v) {
  std::string s = num::shortest(v);
  // Infinities and NaN are left as they are, since ".0" would make no sense after them.
  if (std::isfinite(v) && s.find('.') == std::string::npos) s += ".0";
  return s;
}

}  // namespace

std::string boss_ratios_text(const BossRatios& r) {
  return fmt::format("BossRatios {{ health: {}, damage: {}, xp: {}, swing: {} }}", record_float(r.health),
                     record_float(r.damage), record_float(r.xp), record_float(r.swing));
}

// Null modules are skipped, so a caller may pass a list with gaps. Habits and rooted creatures
// come from modules alone; the other tables start with base rows.
Registry Registry::build(const std::vector<const CaveContent*>& modules) {
  Registry r;
  append(r.caves, registry::base::CAVES);
  append(r.creatures, registry::base::CREATURES);
  append(r.bosses, registry::base::BOSSES);
  append(r.twins, registry::base::TWINS);
  append(r.boss_ratio_table, registry::base::BOSS_RATIOS);
  append(r.holds, registry::base::HOLDS);
  append(r.hold_xp_table, registry::base::HOLD_XP);
  append(r.item_bases, items::rows::BASE);
  append(r.drop_tables, items::rows::BASE_DROPS);
  append(r.twin_rows, registry::base::TWIN_ROWS);
  for (const CaveContent* m : modules) {
    if (m == nullptr) continue;
    r.caves.push_back(m->cave);
    append(r.creatures, m->creatures);
    append(r.bosses, m->bosses);
    append(r.twins, m->twins);
    append(r.boss_ratio_table, m->boss_ratios);
    r.holds.push_back(m->hold);
    // The XP is keyed by the hold's creature, which is what hold_xp() searches for.
    r.hold_xp_table.emplace_back(m->hold.creature, m->hold_xp);
    append(r.item_bases, m->item_bases);
    append(r.drop_tables, m->drop_tables);
    append(r.habits, m->habits);
    append(r.rooted, m->rooted);
    append(r.twin_rows, m->twin_rows);
  }
  return r;
}

const CaveDef* Registry::cave(CaveId id) const {
  for (const CaveDef& c : caves)
    if (c.id == id) return &c;
  return nullptr;
}

const CreatureDef* Registry::creature(CreatureId id) const {
  for (const CreatureDef& c : creatures)
    if (c.id == id) return &c;
  return nullptr;
}

bool Registry::is_boss(CreatureId id) const { return std::ranges::find(bosses, id) != bosses.end(); }

bool Registry::is_rooted(CreatureId id) const { return std::ranges::find(rooted, id) != rooted.end(); }

std::optional<std::string_view> Registry::habit(CreatureId id) const {
  for (const auto& [creature, text] : habits)
    if (creature == id) return text;
  return std::nullopt;
}

std::optional<uint32_t> Registry::hold_xp(CreatureId id) const {
  for (const auto& [creature, xp] : hold_xp_table)
    if (creature == id) return xp;
  return std::nullopt;
}

const HoldDef* Registry::hold_for_area(uint16_t area_id) const {
  for (const HoldDef& h : holds)
    if (h.area_id == area_id) return &h;
  return nullptr;
}

std::optional<BossRatios> Registry::boss_ratios(CreatureId id) const {
  for (const auto& [creature, ratios] : boss_ratio_table)
    if (creature == id) return ratios;
  return std::nullopt;
}

const items::ItemBase* Registry::item_base(ItemBaseId id) const {
  for (const items::ItemBase& b : item_bases)
    if (b.id == id) return &b;
  return nullptr;
}

const Twin* Registry::twin(CreatureId creature, std::optional<CaveId> cave) const {
  for (const Twin& t : twins) {
    if (t.creature != creature) continue;
    // With no cave given, the first twin matches even if it is bound to a cave. This differs from
    // drop_table(), which then skips bound rows.
    if (!cave || !t.cave || t.cave == cave) return &t;
  }
  return nullptr;
}

const items::DropTable* Registry::drop_table(CreatureId creature, std::optional<CaveId> cave) const {
  for (const items::DropTable& t : drop_tables) {
    if (t.creature != creature) continue;
    if (!t.cave || (cave && t.cave == cave)) return &t;
  }
  return nullptr;
}

// Only the head of a family expands: 5 gives 5 and 6, but 6 gives just 6. The three families are
// returned without looking in the registry; any other unknown id gives an empty list.
std::vector<ItemBaseId> Registry::variants(ItemBaseId base) const {
  switch (base.value) {
    case 5: return {ItemBaseId{5}, ItemBaseId{6}};
    case 10: return {ItemBaseId{10}, ItemBaseId{11}, ItemBaseId{12}};
    case 24: return {ItemBaseId{24}, ItemBaseId{31}};
    default:
      if (item_base(base) != nullptr) return {base};
      return {};
  }
}

std::vector<CreatureId> Registry::journal_creatures() const {
  std::vector<const CaveDef*> order;
  for (const CaveDef& c : caves) order.push_back(&c);
  // Sorts pointers, so the registry's own cave order stays untouched. Caves are ordered by area
  // rank, then by id.
  std::ranges::stable_sort(order, [](const CaveDef* a, const CaveDef* b) {
    return std::pair(area_rank(a->area), a->id) < std::pair(area_rank(b->area), b->id);
  });
  std::vector<CreatureId> out;
  auto add = [&](CreatureId id) {
    // A creature found in several caves keeps the place of its first appearance.
    if (std::ranges::find(out, id) == out.end()) out.push_back(id);
  };
  for (const CaveDef* c : order) {
    for (const auto& [id, level] : c->creatures) add(id);
    add(c->boss);
    if (c->second_boss) add(*c->second_boss);
    if (const HoldDef* h = hold_for_area(c->area_id)) add(h->creature);
  }
  return out;
}

namespace registry {

namespace {
// constinit rules out run-time initialisation, so other globals may call registry() while they are
// being initialised.
constinit BuiltOnce<Registry> built;
}  // namespace

const Registry& registry() {
  return built.get([] { return Registry::build(cindral::filled()); });
}

// The low end comes from the cave's creature list, or is 1 if that is empty; the high end comes
// from the bosses alone but never falls below the low end. Creatures at 5 and 9 with a boss at 12
// give 5 to 12. A boss the registry lacks is passed over.
LevelRange reg_levels(const Registry& reg, const CaveDef& cave) {
  uint32_t lowest = 1;
  if (!cave.creatures.empty()) {
    lowest = cave.creatures.front().second;
    for (const auto& [id, level] : cave.creatures) lowest = std::min(lowest, level);
  }
  uint32_t highest = lowest;
  if (const CreatureDef* b = reg.creature(cave.boss)) highest = std::max(highest, b->level);
  if (cave.second_boss)
    if (const CreatureDef* b = reg.creature(*cave.second_boss)) highest = std::max(highest, b->level);
  return {lowest, highest};
}

}  // namespace registry

}  // namespace tarvoln
