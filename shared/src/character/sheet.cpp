// The character sheet's parts of each stat, and the stats' help texts (module formulas).
#include <fmt/format.h>

#include "character/formulas.hpp"
#include "base/numeric.hpp"

namespace tarvoln::formulas {

namespace {

// One worn piece with its label and stats worked out once, since `sheet_parts` goes over the gear
// again for each of its lists.
struct Worn {
  std::string label;
  items::ItemStats stats;
};

// Health, mana and unknown names fail the comparisons, so no class gets them as its main stat.
bool main_stat_is(Class c, std::string_view stat) {
  switch (c) {
    case Class::Wayfarer:
    case Class::Bulwark: return stat == "force";
    case Class::Windcaller: return stat == "insight";
    case Class::Skirmisher: return stat == "finesse";
  }
  return false;
}

}  // namespace

// Zero for no parts. Adds through `sat_add` because a plain signed overflow would be undefined.
int64_t SheetParts::sum(std::span<const SheetPart> parts) {
  int64_t total = 0;
  for (const auto& p : parts) total = num::sat_add(total, p.amount);
  return total;
}

// Breaks each stat into labelled rows in a fixed order, with worn pieces following the order of
// `gear.iter()`. A source worth 0 gets no row, except the class row and the armor from stats,
// which are always there. No cap is applied to the rows.
SheetParts sheet_parts(Class c, uint32_t level, const Stats& bought, const items::Equipment& gear, uint8_t keel_rank,
                       uint32_t keel_healing) {
  std::vector<Worn> worn;
  for (const auto& [slot, item] : gear.iter())
    worn.push_back({fmt::format("{} · {}", items::slot_name(slot), item.name()), item.stats()});

  SheetParts out;
  const Stats own = stats_at(c, level);
  const std::string class_label = fmt::format("Class (level {})", level);
  auto stat_list = [&](std::vector<SheetPart>& list, uint32_t Stats::*field) {
    list.push_back({class_label, own.*field});
    if (bought.*field != 0) list.push_back({"Bought", bought.*field});
    for (const auto& w : worn)
      if (w.stats.stats.*field != 0) list.push_back({w.label, w.stats.stats.*field});
  };
  stat_list(out.force, &Stats::force);
  stat_list(out.insight, &Stats::insight);
  stat_list(out.finesse, &Stats::finesse);

  // Found by subtraction: the armor of the fully geared character less the armor its gear adds
  // directly. Widening to int64_t first lets the difference go negative, as with 40 and 55, which
  // leave −15.
  const int64_t from_stats =
      int64_t{geared_combatant(c, level, bought, gear).armor} - int64_t{gear.totals().armor};
  out.armor.push_back({"From your stats", from_stats});
  for (const auto& w : worn)
    if (w.stats.armor != 0) out.armor.push_back({w.label, w.stats.armor});
  for (const auto& w : worn)
    if (w.stats.hit != 0) out.hit.push_back({w.label, w.stats.hit});
  for (const auto& w : worn)
    if (w.stats.dam != 0) out.dam.push_back({w.label, w.stats.dam});
  for (const auto& w : worn)
    if (w.stats.healing != 0) out.healing.push_back({w.label, w.stats.healing});
  // Depends on the healing, not the rank; the rank only goes into the label.
  if (keel_healing != 0) out.healing.push_back({fmt::format("Keel, rank {}", keel_rank), keel_healing});
  return out;
}

// Stat names are matched exactly, in lower case. Only the growth per level is read from the class
// pools; the other figures are written into the texts, so a change to the formulas has to be
// repeated here by hand.
std::string stat_help(Class c, std::string_view stat) {
  const ClassPools p = pools_of(c);
  std::vector<std::string> lines;
  if (stat == "health") {
    lines = {"Health: how much you can take.",
             fmt::format("Your class adds about {} a level; gear adds its Health as it is.",
                         num::fixed(p.health_per_level, 0)),
             "Arts hit or heal for a share of your max Health.",
             fmt::format("At level {}, XP buys more max Health (200k a point).", 99)};
  } else if (stat == "mana") {
    lines = {"Mana: what you spend on spells.",
             fmt::format("Your class adds about {} a level; gear adds its Mana as it is.",
                         num::fixed(p.mana_per_level, 0)),
             "Spells hit for a share of your max Mana.",
             fmt::format("At level {}, XP buys more max Mana (400k a point).", 99)};
  } else if (stat == "force") {
    lines = {"Force: strength of arm.", "+1/8 damage on every swing per point.",
             fmt::format("Grows with your class. Capped at {}, gear included.", 255)};
  } else if (stat == "finesse") {
    lines = {"Finesse: speed and precision.", "Raises hit chance: +0.75% a point against a creature.",
             "Makes creatures miss you more: −0.2% a point.",
             fmt::format("Grows with your class. Capped at {}, gear included.", 255)};
  } else if (stat == "insight") {
    lines = {"Insight: reading the wind.", "+0.5% spell damage per point.",
             fmt::format("Grows with your class. Capped at {}, gear included.", 255)};
  } else {
    // Leaves before the main-stat line and the join, so an unknown name gives an empty string.
    return "";
  }
  if (main_stat_is(c, stat)) lines.push_back("Your class's main stat: it grows every level.");
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace tarvoln::formulas
