/*
 * Holds the table of item procs and turns its rows into player and debug text. `proc_of` takes an
 * item base to its row through a small index, and the tooltip and log line for a base start from
 * that row. The text functions visit the effect variant with a local struct that has one overload
 * per alternative, so an alternative added to `ProcEffect` does not compile until every visitor
 * here handles it. No proc is rolled or applied here; chances, cooldowns and shares are only read
 * for display.
 */
#include "character/procs.hpp"

#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "world/item_bases.hpp"
#include "base/numeric.hpp"

namespace tarvoln::procs {

namespace {

using E = ProcEffect;

// Wildflare is not a row of `PROCS`: these figures are fed only to the tooltip here, for procs
// that carry a damage share.
constexpr uint64_t WILDFLARE_SECONDS = 8;
constexpr uint32_t WILDFLARE_TILES = 10;
constexpr float WILDFLARE_CHANCE = 0.02f;

// Row of each base 71..77 in PROCS, -1 where the base has none.
constexpr int8_t BY_BASE[7] = {0, 1, 2, -1, 3, -1, 4};

std::string_view trigger_text(uint8_t trigger) { return trigger == WHEN_STRUCK ? "when struck" : "on hit"; }

std::string f(float v) { return num::shortest(v); }

}  // namespace

// `BY_BASE` points into this array by position, so moving or inserting a row means updating it
// too. The extern declaration in the header gives the array external linkage, which constexpr
// alone would not.
constexpr std::array<ProcDef, 5> PROCS{{
    {{E::Sleet{2.21f, 0.45f, 2, 10, 0.03f}}, "Sleetfall", 150, 0.10f, ItemBaseId{71}, ON_HIT},
    {{E::Thirst{0.02f, 0.008f, 1.5f, 0.10f, 0.10f}}, "Dawnthirst", 80, 0.15f, ItemBaseId{72}, ON_HIT},
    {{E::Coin{0.55f, 0.60f, 1.2f, 0.10f, 6, 180}}, "Turncoin", 100, 0.12f, ItemBaseId{73}, ON_HIT},
    {{E::Burn{0.35f, 0.03f}}, "Thistleburn", 60, 0.14f, ItemBaseId{75}, ON_HIT},
    {{E::Hide{0.12f, 0.71f, 80}}, "Hidebind", 150, 0.10f, ItemBaseId{77}, WHEN_STRUCK},
}};

std::string_view ProcEffect::name() const {
  struct Names {
    std::string_view operator()(const Sleet&) const { return "Sleet"; }
    std::string_view operator()(const Thirst&) const { return "Thirst"; }
    std::string_view operator()(const Coin&) const { return "Coin"; }
    std::string_view operator()(const Burn&) const { return "Burn"; }
    std::string_view operator()(const Hide&) const { return "Hide"; }
  };
  return std::visit(Names{}, value);
}

std::string ProcEffect::debug_text() const {
  struct Texts {
    std::string operator()(const Sleet& e) const {
      return fmt::format("Sleet {{ share: {}, lone: {}, count: {}, reach: {}, floor: {} }}", f(e.share), f(e.lone),
                         e.count, e.reach, f(e.floor));
    }
    std::string operator()(const Thirst& e) const {
      return fmt::format("Thirst {{ share: {}, boss: {}, poisoned: {}, below: {}, cap: {} }}", f(e.share), f(e.boss),
                         f(e.poisoned), f(e.below), f(e.cap));
    }
    std::string operator()(const Coin& e) const {
      return fmt::format("Coin {{ lucky: {}, mana: {}, share: {}, floor: {}, ac: {}, ticks: {} }}", f(e.lucky),
                         f(e.mana), f(e.share), f(e.floor), e.ac, e.ticks);
    }
    std::string operator()(const Burn& e) const {
      return fmt::format("Burn {{ share: {}, floor: {} }}", f(e.share), f(e.floor));
    }
    std::string operator()(const Hide& e) const {
      return fmt::format("Hide {{ mend: {}, taken: {}, ticks: {} }}", f(e.mend), f(e.taken), e.ticks);
    }
  };
  return std::visit(Texts{}, value);
}

const ProcDef* proc_of(ItemBaseId base) {
  // Has to come before the lookup: the index array has seven entries, and a base outside 71 to 77
  // would read past either end.
  if (base.value < 71 || base.value > 77) return nullptr;
  const int8_t i = BY_BASE[base.value - 71];
  // Points into the static table, so there is nothing to free; 74 and 76 hold −1 and give null.
  return i < 0 ? nullptr : &PROCS[static_cast<size_t>(i)];
}

std::string percent_text(float fraction) {
  const float p = fraction * 100.0f;
  const float r = num::round_half_away(p);
  // The 0.05 margin absorbs float error from the multiplication, so 0.02 reads 2%. For 0.008, p is
  // 0.8 and r is 1, a gap of 0.2, so it reads 0.8%.
  if (std::fabs(p - r) < 0.05f) return fmt::format("{}%", num::sat_cast<int64_t>(r));
  return num::fixed(static_cast<double>(p), 1) + "%";
}

std::string tooltip(ItemBaseId base) {
  const ProcDef* def = proc_of(base);
  return def ? tooltip(*def) : std::string();
}

std::string tooltip(const ProcDef& proc) {
  const ProcDef* def = &proc;
  // Cooldowns are whole tenths and the division drops any remainder: 150 becomes 15 s.
  const std::string head = fmt::format("{}: {} chance {}, every {} s at most.", def->name, percent_text(def->chance),
                                       trigger_text(def->trigger), def->cooldown / 10);

  struct Effect {
    std::string text;
    std::optional<float> wildflare;  // the Wildflare share, for the damaging procs
  };
  struct Effects {
    Effect operator()(const E::Sleet& e) const {
      // `count` includes the target itself, so 2 leaves one neighbour and needs the singular
      // wording. The test for 0 keeps the unsigned subtraction from wrapping.
      const std::string others = e.count == 2 ? std::string("creature") : fmt::format("{} creatures", e.count == 0 ? 0 : e.count - 1);
      // A share of the share: 2.21 × 0.45 is about 0.99 of max Mana. The Wildflare sentence quotes
      // this lone figure too, not the full split.
      const float lone = e.share * e.lone;
      return {fmt::format("Sleet falls on your target and the {} nearest it, {} of your max Mana split between them "
                          "({} on one alone).",
                          others, percent_text(e.share), percent_text(lone)),
              lone};
    }
    Effect operator()(const E::Thirst& e) const {
      return {fmt::format("Every creature in the room loses {} of its max Health ({} from bosses) and you heal for "
                          "all of it. One left under {} is finished off, healing you for up to {} of your max Health "
                          "more.",
                          percent_text(e.share), percent_text(e.boss), percent_text(e.below), percent_text(e.cap)),
              std::nullopt};
    }
    Effect operator()(const E::Coin& e) const {
      return {fmt::format("A coin turns: {} of the time you get {} of your max Mana back; otherwise it strikes for {} "
                          "of your max Mana and frays the target's armor by {} for {} s.",
                          percent_text(e.lucky), percent_text(e.mana), percent_text(e.share), e.ac, e.ticks / 10),
              e.share};
    }
    Effect operator()(const E::Burn& e) const {
      return {fmt::format("Thistle fire sears your target for {} of your max Mana.", percent_text(e.share)), e.share};
    }
    Effect operator()(const E::Hide& e) const {
      // `taken` is the part of a blow that still lands, so 0.71 has to be shown as 1 − 0.71, or
      // 29% less.
      return {fmt::format("The hide knits shut: you heal {} of your max Health and take {} less damage for {} s.",
                          percent_text(e.mend), percent_text(1.0f - e.taken), e.ticks / 10),
              std::nullopt};
    }
  };
  const Effect effect = std::visit(Effects{}, def->effect.value);
  // Effects that return no Wildflare share, Thirst and Hide, end their tooltip here.
  if (!effect.wildflare) return fmt::format("{} {}", head, effect.text);
  return fmt::format(
      "{} {} {}: {} chance, every {} s at most, it strikes everything within {} tiles of you for {} of your max Mana "
      "instead.",
      head, effect.text, "Wildflare", percent_text(WILDFLARE_CHANCE), WILDFLARE_SECONDS, WILDFLARE_TILES,
      percent_text(*effect.wildflare));
}

std::string log_line(ItemBaseId base, uint64_t struck, uint32_t healed, uint32_t mana, uint32_t finished, bool lucky,
                     bool wild) {
  const ProcDef* def = proc_of(base);
  if (!def) return "";
  const items::ItemBase* row = items::item_base(base);
  // If the item table has no row for the base, the line still reads with a plain word.
  const std::string_view gear = row ? row->name : "gear";
  // A Wildflare event replaces the proc's own line, so it is settled before the visit; of the
  // numbers passed in, it uses only `struck`.
  if (wild) return fmt::format("{}: your {} flares, striking {} around you.", "Wildflare", gear, struck);

  struct Lines {
    const ProcDef& def;
    std::string_view gear;
    uint64_t struck;
    uint32_t healed, mana, finished;
    bool lucky;

    std::string operator()(const E::Sleet&) const {
      return fmt::format("{}: your {} brings sleet down on {}.", def.name, gear, struck < 2 ? "its target" : "two");
    }
    std::string operator()(const E::Thirst&) const {
      const std::string finishing = finished == 0   ? std::string()
                                    : finished == 1 ? std::string(", finishing one off")
                                                    : fmt::format(", finishing {} off", finished);
      return fmt::format("{}: your {} drinks from the room for {} Health{}.", def.name, gear, healed, finishing);
    }
    std::string operator()(const E::Coin&) const {
      if (lucky) return fmt::format("{}: the coin lands well, and {} Mana comes back to you.", def.name, mana);
      return fmt::format("{}: the coin lands badly for your target, and its armor frays.", def.name);
    }
    std::string operator()(const E::Burn&) const {
      return fmt::format("{}: your {} sets your target alight.", def.name, gear);
    }
    std::string operator()(const E::Hide&) const {
      return fmt::format("{}: your {} knits shut over the wound, healing {}.", def.name, gear, healed);
    }
  };
  // Filled by position, so the arguments must follow the member order of `Lines`; `healed`, `mana`
  // and `finished` share a type and a swap would compile unnoticed.
  return std::visit(Lines{*def, gear, struck, healed, mana, finished, lucky}, def->effect.value);
}

}  // namespace tarvoln::procs
