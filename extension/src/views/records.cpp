/*
 * Builds the dictionaries for items, stats and waystones, and the text that explains a hit. An
 * item's dictionary mixes two sources: texts and stats that follow from base, tier and mark come
 * from a per-thread table, while the lock, price, requirements and the rest are worked out on each
 * call. The tier gate check and the gate text in that table rely on the same level. Enum names are
 * read from tables by position, with UNKNOWN for values outside them.
 */
#include "views/records.hpp"

#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "per_thread.hpp"
#include "character/armor.hpp"
#include "character/procs.hpp"
#include "world/content.hpp"

namespace tarvoln::views {

namespace {

constexpr std::string_view CLASS_NAMES[4] = {"Wayfarer", "Windcaller", "Bulwark", "Skirmisher"};

constexpr std::string_view SOURCE_LABELS[18] = {
    "Attack",   "Roll",    "Ability",    "Share of your pool", "Share of its Health", "Surge",
    "Bonus",    "Critical", "Defense",   "Cursed",             "Guarded",             "Brightedge",
    "Weapon roll", "Dam",  "Force",      "Class",              "Warded",              "Minimum"};

// Server floats with a fixed count of decimals; fmt rounds ties to even and never overflows.
std::string fixed(double v, int decimals) {
  // These values are spelled out by hand because fmt would write "nan" in lower case.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  return fmt::format("{:.{}f}", v, decimals);
}

std::string_view source_label(formulas::Source s) {
  const auto i = static_cast<size_t>(s);
  return i < std::size(SOURCE_LABELS) ? SOURCE_LABELS[i] : UNKNOWN;
}

// Multiplying by 1.5 gives "×1.50", and a floor of 1 gives "at least 1". Adding 12 gives "+12",
// adding 12.5 gives "+12.50" and adding -3 gives "−3".
std::string step_value(const formulas::Step& step) {
  const double v = step.value;
  switch (step.op) {
    case formulas::Op::Multiply: return "×" + fixed(v, 2);
    case formulas::Op::AtLeast: return "at least " + fixed(v, 0);
    case formulas::Op::Add: break;
  }
  // Attack is printed without a sign, unlike the other added amounts.
  if (step.source == formulas::Source::Attack) return fixed(v, 0);
  // The value is negated first so that the number does not bring its own hyphen next to the minus
  // sign.
  if (v < 0) return "−" + fixed(-v, 0);
  // Fractions up to 0.01 are dropped as noise: 3.004 shows as "+3", while 3.25 shows as "+3.25".
  if (std::fabs(v - std::trunc(v)) > 0.01) return "+" + fixed(v, 2);
  return "+" + fixed(v, 0);
}

// What an item shows that follows from its base, tier and mark alone, made once per thread: a
// room shows the same few kinds of item over and over, and their texts are the costly part.
struct ItemKind {
  items::ItemStats stats;
  String name;
  String gate;
  String swing;
  String proc;
};

// The reference points into the table. Later insertions leave it valid, but the clear below
// destroys the entry, so use it before asking for another kind.
const ItemKind& item_kind(const items::Item& item) {
  auto* kinds = &binding::per_thread<std::unordered_map<uint32_t, ItemKind>>();
  // The base fills the low 16 bits, the tier bits 16 to 23 and the mark bits 24 to 31: base 5,
  // tier 1, mark 2 gives 0x02010005. The parts stay apart as long as the base fits 16 bits. The
  // lock is not part of the key, so it must never be read from the table.
  const uint32_t key = uint32_t{item.base.value} | uint32_t{static_cast<uint8_t>(item.tier)} << 16 |
                       uint32_t{static_cast<uint8_t>(item.mark)} << 24;
  if (auto at = kinds->find(key); at != kinds->end()) return at->second;
  // A server that names ever new kinds cannot grow the table without end.
  if (kinds->size() >= 4096) kinds->clear();
  const items::ItemStats stats = item.stats();
  const std::optional<std::string> gate = items::rank_gate_text(item.tier);
  // Level 99 here is the level wears_rank demands; change both together.
  ItemKind kind{stats, String(item.name()), String(gate ? fmt::format("{}, at level {}", *gate, 99) : std::string()),
                String(swing_text(stats)), String(procs::tooltip(item.base))};
  return kinds->emplace(key, std::move(kind)).first->second;
}

}  // namespace

std::string_view class_name(Class c) {
  const auto i = static_cast<size_t>(c);
  return i < std::size(CLASS_NAMES) ? CLASS_NAMES[i] : UNKNOWN;
}

std::string_view island_name(AreaId area) {
  const AreaDef* a = content::area_def(area);
  const IslandDef* island = a ? content::island_def(a->island) : nullptr;
  return island ? island->name : UNKNOWN;
}

Dictionary stats_dict(const Stats& s) {
  return dict({{"force", s.force}, {"insight", s.insight}, {"finesse", s.finesse}, {"health", s.health}, {"mana", s.mana}});
}

std::string swing_text(const items::ItemStats& stats) {
  const auto [low, high, boss_low, boss_high] = stats.swing;
  // A top value of 0 marks an item that does not swing.
  if (high == 0) return {};
  std::string boss;
  // The boss range is left out when it is unset or equal to the normal one, so 10, 14, 10, 14
  // reads just "10–14 swing".
  if (boss_high != 0 && !(boss_low == low && boss_high == high)) {
    boss = fmt::format(" ({}–{} on bosses)", boss_low, boss_high);
  }
  return fmt::format("{}–{} swing{}", low, high, boss);
}

Dictionary item_dict(const items::Item& item) {
  const ItemKind& kind = item_kind(item);
  const items::ItemStats& stats = kind.stats;
  const std::optional<items::Slot> slot = item.slot();
  const items::ItemBase* base = item.def();
  // Tier outranks mark, so an item above Plain is Legendary even if it is also marked.
  const char* rarity = item.tier != items::Tier::Plain         ? "Legendary"
                       : item.mark != items::Mark::Unmarked ? "Unique"
                                                             : "Common";
  // Stays empty when the base is unknown or belongs to no class.
  std::string_view path;
  if (base && base->class_) path = class_name(*base->class_);
  return dict({
      {"base", id(item.base)},
      {"name", kind.name},
      {"slot", interned(slot ? items::slot_name(*slot) : UNKNOWN)},
      {"slot_index", slot ? static_cast<int64_t>(*slot) : NONE},
      {"tier", interned(items::tier_name(item.tier))},
      {"rank", static_cast<int64_t>(item.tier)},
      {"gate", kind.gate},
      {"mark", static_cast<int64_t>(item.mark)},
      {"rarity", interned(rarity)},
      {"bonus", stats_dict(stats.stats)},
      {"swing", kind.swing},
      {"armor", stats.armor},
      {"hit", stats.hit},
      {"dam", stats.dam},
      {"healing", stats.healing},
      {"req", stats_dict(item.requirements())},
      {"sell", bits(items::sell_price(item))},
      {"wear", item.wear_level()},
      {"path", interned(path)},
      {"sellable", !armor::is_starter(item.base)},
      {"questline", armor::is_questline(item.base)},
      {"locked", item.locked},
      {"proc", kind.proc},
  });
}

bool wears_rank(const items::Item& item, const std::optional<items::Wearer>& wearer) {
  const std::optional<items::TierGate> gate = items::tier_gate(item.tier);
  // The order matters: an item without a gate passes even when there is no wearer yet, and a
  // missing wearer fails just for gated items.
  if (!gate) return true;
  if (!wearer) return false;
  // The level is required, but either pool will do: a wearer short on health still passes with
  // enough mana.
  return wearer->level >= 99 && (wearer->max_health >= gate->max_health || wearer->max_mana >= gate->max_mana);
}

std::string breakdown_text(const std::optional<formulas::HitBreakdown>& breakdown) {
  if (!breakdown) return {};
  const formulas::HitBreakdown& b = *breakdown;
  std::string out;
  // The break goes before each line except the first, so the text has no trailing newline.
  auto line = [&out](std::string_view text) {
    if (!out.empty()) out += '\n';
    out += text;
  };
  // Both chances at 0 drop this line. A hit chance of 85 with crit 5 reads "Hit 85%, Crit 5.0%";
  // at 100 the hit part is omitted.
  if (b.crit_chance > 0 || b.hit_chance > 0) {
    const std::string hit = b.hit_chance < 100 ? fmt::format("Hit {}%, ", fixed(b.hit_chance, 0)) : std::string();
    line(fmt::format("{}Crit {}%", hit, fixed(b.crit_chance, 1)));
  }
  // A floor of 1 has no visible effect on a total above 1, so that step is hidden there. At 1 or
  // below it stays, since it may explain the result.
  const bool above_one = b.total() > 1;
  for (const formulas::Step& step : b.steps) {
    if (above_one && step.source == formulas::Source::Minimum && step.op == formulas::Op::AtLeast &&
        step.value == 1.0f) {
      continue;
    }
    line(fmt::format("{}  {}", source_label(step.source), step_value(step)));
  }
  line(fmt::format("= {}{}", b.damage, b.crit ? " (crit)" : ""));
  return out;
}

Dictionary waystone_dict(const Room& room) {
  // A room without a waystone is listed under its area's name as a dock.
  return dict({
      {"room", room_id(room.id)},
      {"name", room.waystone ? room.name : fmt::format("{} dock", room.area_name)},
      {"area", room.area_name},
      {"island", island_name(room.area)},
  });
}

}  // namespace tarvoln::views
