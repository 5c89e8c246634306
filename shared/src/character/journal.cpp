/*
 * Works out the bestiary's figures from the registry and the combat formulas, changing nothing. A
 * card takes one of three routes: fixed numbers, the rift rules in hold, or the ordinary creature
 * formulas. Drop rows and the chance of any drop read the same table for a creature and cave, with
 * the same Depth II boost.
 */
#include "character/journal.hpp"

#include <algorithm>

#include "world/content.hpp"
#include "character/formulas.hpp"
#include "character/hold.hpp"
#include "character/items.hpp"
#include "base/numeric.hpp"

namespace tarvoln::journal {

namespace {
// Deepbole's card is fixed.
constexpr CreatureId DEEPBOLE{17};
constexpr float DEEP_BOOST = 1.5f;
}  // namespace

uint32_t depth_order(const CaveDef& cave, Depth depth) {
  const uint32_t index = depth == Depth::I ? 0 : 1;
  const uint32_t base = num::sat_add(cave.levels().first, 4 * index);
  const Gate* gate = &cave.gate;
  if (depth == Depth::II) {
    if (cave.deeper_gates.empty()) return base;
    gate = &cave.deeper_gates.front();
  }
  // Amounts 0 and 1 both sort at 100; an amount of 50 sorts at 149.
  if (const auto* bought = std::get_if<Gate::Bought>(gate))
    return bought->amount == 0 ? 100 : num::sat_add(bought->amount, 99u);
  const uint32_t level = std::get<Gate::Level>(*gate).level;
  if (depth == Depth::I && level == 1) return base;
  // A lowest level of 30 gives 34 at Depth II, and a level 40 gate raises that to 40.
  return std::max(base, level);
}

std::optional<Card> card(CreatureId creature, std::optional<CaveId> cave, std::optional<uint32_t> level,
                         uint32_t extra) {
  const CreatureDef* def = content::creature(creature);
  if (!def) return std::nullopt;
  const uint32_t own = level.value_or(def->level);
  // The level override still shows here, but `extra` is ignored.
  if (creature == DEEPBOLE) return Card{18950000, own, 2350000, 12000, 0};

  // Rift creatures take their level from hold, so `level` is ignored; without a combatant the
  // ordinary route below answers.
  if (const auto rift_level = hold::level(creature)) {
    if (const auto c = hold::combatant(creature, extra, false)) {
      const uint32_t at = num::sat_add(*rift_level, extra);
      return Card{hold::kill_xp(creature, extra, at), at, c->health, std::max(c->damage, c->swing.high), c->armor};
    }
  }

  // A copy, so the raised level feeds both the combatant and the XP while the registry's row stays
  // as it was.
  CreatureDef row = *def;
  row.level = num::sat_add(own, extra);
  const formulas::Combatant c = formulas::creature_combatant_in(row, cave);
  const uint64_t xp = formulas::kill_rewards_in(row.level, row, cave).xp;
  return Card{xp, row.level, c.health, c.swing.high != 0 ? c.swing.high : c.damage, c.armor};
}

std::vector<DropRow> drops(CreatureId creature, std::optional<CaveId> cave, bool deep) {
  const items::DropTable* table = registry::registry().drop_table(creature, cave);
  if (!table) return {};
  std::vector<DropRow> out;
  for (const auto& [base, rate] : items::table_rates(*table, deep ? DEEP_BOOST : 1.0f)) out.push_back({base, rate});
  return out;
}

double any_drop(CreatureId creature, std::optional<CaveId> cave, bool deep) {
  const items::DropTable* table = registry::registry().drop_table(creature, cave);
  if (!table) return 0.0;
  return items::table_any(*table, deep ? DEEP_BOOST : 1.0f);
}

}  // namespace tarvoln::journal
