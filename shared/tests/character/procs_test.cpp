/*
 * Pins the gear procs from their data rows to the words a player reads. One test fixes the row
 * found for each base, and later ones fix how its numbers turn into percentages, tooltips and
 * combat log lines. The texts are compared whole, so changing a number in a row breaks both the
 * row test and any sentence that shows it. Bases without a proc must give a null row and empty
 * texts.
 */
#include "character/procs.hpp"

#include <gtest/gtest.h>

using namespace tarvoln;

TEST(Procs, RowsByBase) {
  // Cooldowns are in ticks, ten to the second: the 150 here reads as 15 s in the tooltip. Trigger
  // 0 reads there as "on hit" and 1 as "when struck". The bases without a proc include the gaps
  // between rows and both ends of the 16-bit range.
  struct Case {
    uint16_t base;
    const char* name;  // nullptr: no proc
    uint64_t cooldown;
    float chance;
    uint8_t trigger;
    const char* effect;
  } cases[] = {
      {70, nullptr, 0, 0, 0, ""},
      {71, "Sleetfall", 150, 0.10f, 0, "Sleet { share: 2.21, lone: 0.45, count: 2, reach: 10, floor: 0.03 }"},
      {72, "Dawnthirst", 80, 0.15f, 0, "Thirst { share: 0.02, boss: 0.008, poisoned: 1.5, below: 0.1, cap: 0.1 }"},
      {73, "Turncoin", 100, 0.12f, 0,
       "Coin { lucky: 0.55, mana: 0.6, share: 1.2, floor: 0.1, ac: 6, ticks: 180 }"},
      {74, nullptr, 0, 0, 0, ""},
      {75, "Thistleburn", 60, 0.14f, 0, "Burn { share: 0.35, floor: 0.03 }"},
      {76, nullptr, 0, 0, 0, ""},
      {77, "Hidebind", 150, 0.10f, 1, "Hide { mend: 0.12, taken: 0.71, ticks: 80 }"},
      {78, nullptr, 0, 0, 0, ""},
      {0, nullptr, 0, 0, 0, ""},
      {65535, nullptr, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    const procs::ProcDef* def = procs::proc_of(ItemBaseId{c.base});
    if (!c.name) {
      EXPECT_EQ(def, nullptr) << c.base;
      continue;
    }
    // Must be an ASSERT, which ends the test on a null row, because the checks below dereference
    // it.
    ASSERT_NE(def, nullptr) << c.base;
    EXPECT_EQ(def->base, ItemBaseId{c.base});
    EXPECT_EQ(def->name, c.name);
    EXPECT_EQ(def->cooldown, c.cooldown) << c.name;
    EXPECT_EQ(def->chance, c.chance) << c.name;
    EXPECT_EQ(def->trigger, c.trigger) << c.name;
    EXPECT_EQ(def->effect.debug_text(), c.effect);
    // The debug text starts with the effect's name, so it is cut to that length before comparing:
    // "Sleet { share: ..." becomes "Sleet".
    EXPECT_EQ(def->effect.name(), std::string_view(c.effect).substr(0, def->effect.name().size()));
  }
}

TEST(Procs, PercentText) {
  // At most one decimal is shown, and a whole number shows none. A fraction of 0.0004 is 0.04
  // percent, too small for that one decimal, so it reads "0%".
  struct Case {
    float fraction;
    const char* text;
  } cases[] = {
      {0.10f, "10%"},       {0.008f, "0.8%"},        {2.21f, "221%"},  {2.21f * 0.45f, "99.4%"},
      {1.0f - 0.71f, "29%"},  // 29.000002 once multiplied: close enough to a whole number
      {0.0f, "0%"},         {0.125f, "12.5%"},       {0.0004f, "0%"},  {-0.5f, "-50%"},
  };
  for (const auto& c : cases) EXPECT_EQ(procs::percent_text(c.fraction), c.text) << c.fraction;
}

TEST(Procs, Tooltips) {
  // Several figures are derived and not stored. Sleetfall on a lone target deals 2.21 × 0.45,
  // shown as 99.4%, and its Wildflare uses that lower share. Hidebind stores damage taken, 0.71,
  // and shows the 29% taken off. Durations are ticks divided by ten, so 180 becomes 18 s.
  // Dawnthirst and Hidebind carry no Wildflare sentence.
  struct Case {
    uint16_t base;
    const char* text;
  } cases[] = {
      {71,
       "Sleetfall: 10% chance on hit, every 15 s at most. Sleet falls on your target and the creature nearest it, "
       "221% of your max Mana split between them (99.4% on one alone). Wildflare: 2% chance, every 8 s at most, it "
       "strikes everything within 10 tiles of you for 99.4% of your max Mana instead."},
      {72,
       "Dawnthirst: 15% chance on hit, every 8 s at most. Every creature in the room loses 2% of its max Health "
       "(0.8% from bosses) and you heal for all of it. One left under 10% is finished off, healing you for up to 10% "
       "of your max Health more."},
      {73,
       "Turncoin: 12% chance on hit, every 10 s at most. A coin turns: 55% of the time you get 60% of your max Mana "
       "back; otherwise it strikes for 120% of your max Mana and frays the target's armor by 6 for 18 s. Wildflare: "
       "2% chance, every 8 s at most, it strikes everything within 10 tiles of you for 120% of your max Mana "
       "instead."},
      {75,
       "Thistleburn: 14% chance on hit, every 6 s at most. Thistle fire sears your target for 35% of your max Mana. "
       "Wildflare: 2% chance, every 8 s at most, it strikes everything within 10 tiles of you for 35% of your max "
       "Mana instead."},
      {77,
       "Hidebind: 10% chance when struck, every 15 s at most. The hide knits shut: you heal 12% of your max Health "
       "and take 29% less damage for 8 s."},
      {74, ""},
      {1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(procs::tooltip(ItemBaseId{c.base}), c.text) << c.base;
}

TEST(Procs, SleetCountsOthersWithoutWrapping) {
  // Works on a copy, so the changed count stays out of the shared row. Reading through the pointer
  // unchecked relies on base 71 having a proc.
  procs::ProcDef def = *procs::proc_of(ItemBaseId{71});
  auto sleet = std::get<procs::ProcEffect::Sleet>(def.effect.value);
  // The text names count less one, as the target itself is one of those hit. With an unsigned
  // count of 0 a plain subtraction would wrap to a huge number, so 0 must read like 1. A count of
  // 2 is absent because it has its own singular wording, covered by the tooltip table.
  for (auto [count, others] : {std::pair<size_t, const char*>{0, "the 0 creatures"}, {1, "the 0 creatures"},
                               {3, "the 2 creatures"}}) {
    sleet.count = count;
    // The effect was taken out of the variant by value, so the edited copy has to be put back
    // before the tooltip can see it.
    def.effect.value = sleet;
    EXPECT_NE(procs::tooltip(def).find(std::string("Sleet falls on your target and ") + others + " nearest it"),
              std::string::npos)
        << count;
  }
}

TEST(Procs, LogLines) {
  // Sleetfall names its target for 0 or 1 struck and says "two" from 2 up, since its row hits two
  // at most. Dawnthirst mentions kills only when there are some, as "one" or as a number. Turncoin
  // picks its line by the lucky flag alone, so the 450 mana goes unmentioned on a bad toss. The
  // wild flag overrides the effect's own line, yet a base without a proc still gives an empty one.
  struct Case {
    uint16_t base;
    uint64_t struck;
    // Same order as the arguments of log_line. Neighbours share a type, so swapping two of them
    // would still compile and only show as a wrong text.
    uint32_t healed, mana, finished;
    bool lucky, wild;
    const char* text;
  } cases[] = {
      {71, 0, 0, 0, 0, false, false, "Sleetfall: your Coldwater Saber brings sleet down on its target."},
      {71, 1, 0, 0, 0, false, false, "Sleetfall: your Coldwater Saber brings sleet down on its target."},
      {71, 2, 0, 0, 0, false, false, "Sleetfall: your Coldwater Saber brings sleet down on two."},
      {71, 3, 0, 0, 0, false, false, "Sleetfall: your Coldwater Saber brings sleet down on two."},
      {72, 4, 120, 0, 0, false, false, "Dawnthirst: your Dawnmarch Blade drinks from the room for 120 Health."},
      {72, 4, 120, 0, 1, false, false,
       "Dawnthirst: your Dawnmarch Blade drinks from the room for 120 Health, finishing one off."},
      {72, 4, 120, 0, 3, false, false,
       "Dawnthirst: your Dawnmarch Blade drinks from the room for 120 Health, finishing 3 off."},
      {73, 1, 0, 450, 0, true, false, "Turncoin: the coin lands well, and 450 Mana comes back to you."},
      {73, 1, 0, 450, 0, false, false, "Turncoin: the coin lands badly for your target, and its armor frays."},
      {75, 1, 0, 0, 0, false, false, "Thistleburn: your Thistledown Blade sets your target alight."},
      {77, 0, 88, 0, 0, false, false, "Hidebind: your Hammerhide Helm knits shut over the wound, healing 88."},
      // A Wildflare line names the gear whatever the proc's own effect.
      {75, 5, 0, 0, 0, false, true, "Wildflare: your Thistledown Blade flares, striking 5 around you."},
      {72, 2, 9, 0, 1, false, true, "Wildflare: your Dawnmarch Blade flares, striking 2 around you."},
      {77, 1, 9, 0, 0, false, true, "Wildflare: your Hammerhide Helm flares, striking 1 around you."},
      {74, 1, 1, 1, 1, true, true, ""},
      {76, 1, 1, 1, 1, false, false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(procs::log_line(ItemBaseId{c.base}, c.struck, c.healed, c.mana, c.finished, c.lucky, c.wild), c.text)
        << c.base;
}
