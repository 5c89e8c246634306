/*
 * Holds the four tiers of Wick trials and decides whether a character may start the next tier and
 * whether its trials are done. The number of Wicks held picks the tier, barred gives the first
 * reason that stops the character, and passed compares the trials with their progress numbers by
 * position. The kind of each trial, a variant alternative, settles both its wording and the amount
 * it needs. The tables are constant, and no call here changes any state.
 */
#include "character/wicks.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "world/content.hpp"

namespace tarvoln::wicks {

namespace {

// Merges several lambdas into one object with an overload for each variant alternative. An
// alternative left without a matching lambda stops std::visit from compiling, so a new kind of
// trial has to be handled in text and need.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
// Spelled out for compilers without aggregate deduction (the fuzz build's clang).
template <class... F>
Overload(F...) -> Overload<F...>;

using T = Trial;

constexpr Trial TIER_1[] = {
    {T::OfferXp{200'000'000'000}},
    {T::Slay{CreatureId{17}}},
    {T::OfferMotes{600'000}},
    {T::OfferSapglass{5}},
};
constexpr Trial TIER_2[] = {
    {T::OfferXp{900'000'000'000}},
    {T::NotInWorld{"Bring down the hidden boss and the Avenger in eight caves"}},
    {T::OfferMotes{2'000'000}},
    {T::NotInWorld{"Win 12 arena games"}},
    {T::NotInWorld{"Raise one craft to Skilled"}},
    {T::NotInWorld{"Keep a third of the Grail's karma"}},
};
constexpr Trial TIER_3[] = {
    {T::OfferXp{4'300'000'000'000}},
    {T::NotInWorld{"Give up 80,000 bought Health or 40,000 bought Mana"}},
    {T::NotInWorld{"Win 30 arena games, 10 of each kind"}},
    {T::NotInWorld{"Keep two thirds of the Grail's karma"}},
    {T::NotInWorld{"Stand in 3 Greater Alliances"}},
    {T::OfferMotes{4'000'000}},
    {T::NotInWorld{"Raise one craft to Legendary"}},
};
constexpr Trial TIER_4[] = {
    {T::OfferXp{28'000'000'000'000}},
    {T::NotInWorld{"Give up 200,000 bought Health or 100,000 bought Mana"}},
    {T::OfferMotes{10'000'000}},
    {T::NotInWorld{"Fill 60% of the Field Journal"}},
    {T::NotInWorld{"Give up a +++ legendary"}},
    {T::NotInWorld{"Ascend twice"}},
    {T::NotInWorld{"Bring down the Overlord in twelve tier-5 caves"}},
    {T::NotInWorld{"Break the clan raid"}},
};

}  // namespace

// The header declares this array extern, which gives it external linkage despite constexpr. Index
// 0 is Wick 1, and both thresholds double from one tier to the next.
constexpr std::array<WickTier, 4> TIERS{{
    {TIER_1, 160'000, 80'000, 1},
    {TIER_2, 320'000, 160'000, 2},
    {TIER_3, 640'000, 320'000, 3},
    {TIER_4, 1'280'000, 640'000, 4},
}};

std::string Trial::text() const {
  return std::visit(Overload{
                        [](const OfferXp& t) { return fmt::format("Offer {} XP", group(t.amount)); },
                        [](const OfferMotes& t) { return fmt::format("Offer {} motes", group(t.amount)); },
                        [](const OfferSapglass& t) { return fmt::format("Offer {} {}", t.count, "Sapglass"); },
                        [](const Slay& t) {
                          // The lookup can return null, and the text then reads "Slay ?".
                          const CreatureDef* def = content::creature(t.creature);
                          return fmt::format("Slay {}", def ? def->name : std::string_view("?"));
                        },
                        [](const NotInWorld& t) { return fmt::format("{} (not in the world yet)", t.text); },
                    },
                    value);
}

uint64_t Trial::need() const {
  return std::visit(Overload{
                        [](const OfferXp& t) { return t.amount; },
                        [](const OfferMotes& t) { return t.amount; },
                        [](const OfferSapglass& t) { return uint64_t{t.count}; },
                        [](const Slay&) { return uint64_t{1}; },
                        [](const NotInWorld&) { return std::numeric_limits<uint64_t>::max(); },
                    },
                    value);
}

std::optional<std::string> barred(uint32_t level, uint8_t held, const Stats& bought) {
  // This test has to precede TIERS[held] below, as four Wicks held would index past the end.
  if (held >= TIERS.size()) return "You hold every Wick.";
  if (level < 99) return fmt::format("The Wicks are for level {}.", 99);
  const WickTier& tier = TIERS[held];
  // Either amount is enough, so the tier is barred only when both fall short: with one Wick held,
  // 0 Health and 160,000 Mana get past this line.
  if (bought.health < tier.health && bought.mana < tier.mana)
    return fmt::format("You need {} bought Health or {} bought Mana.", group(tier.health), group(tier.mana));
  const auto missing = [](const Trial& t) { return std::holds_alternative<Trial::NotInWorld>(t.value); };
  if (std::ranges::any_of(tier.trials, missing)) return "Its trials aren't all in the world yet.";
  return std::nullopt;
}

bool passed(std::span<const Trial> trials, const std::array<uint64_t, 8>& progress) {
  // Trials pair with progress by index, and whatever lies beyond the shorter list is not looked
  // at. An empty trial list counts as passed.
  const size_t n = std::min(trials.size(), progress.size());
  for (size_t i = 0; i < n; ++i) {
    // Its need is only the largest number, which a progress can still reach.
    if (std::holds_alternative<Trial::NotInWorld>(trials[i].value)) return false;
    if (progress[i] < trials[i].need()) return false;
  }
  return true;
}

const HiddenBoss* hidden_boss(CreatureId creature) {
  // The pointer refers to a constant with static storage, so callers may keep it; null means some
  // other creature.
  return creature == HIDDEN_BOSS.creature ? &HIDDEN_BOSS : nullptr;
}

const HiddenBoss* hidden_in(CaveId cave) { return cave == HIDDEN_BOSS.cave ? &HIDDEN_BOSS : nullptr; }

}  // namespace tarvoln::wicks
