/*
 * Pins down the numbers a character sheet shows and the numbers combat uses for the same
 * character. Class and level, bought points and worn items go in. The first two tests read them
 * back as lists of labelled parts, and the last one as totals, pools and a combat record. The two
 * views differ at high levels: the parts are left uncapped, while geared_stats and wearer stop a
 * stat at 255. The help texts between them depend on class and stat name alone.
 */
#include <gtest/gtest.h>

#include "character/formulas.hpp"
#include "character/items.hpp"

using namespace tarvoln;
using namespace tarvoln::formulas;
using items::Item;
using items::Mark;
using items::Slot;
using items::Tier;

namespace {
using Parts = std::vector<SheetPart>;
}  // namespace

// Armor keeps its stats part even at 0, while hit, dam and healing start as empty lists.
TEST(SheetParts, NothingWornNothingBought) {
  const SheetParts p = sheet_parts(Class::Wayfarer, 10, Stats{}, items::Equipment{}, 0, 0);
  EXPECT_EQ(p.force, (Parts{{"Class (level 10)", 12}}));
  EXPECT_EQ(p.insight, (Parts{{"Class (level 10)", 6}}));
  EXPECT_EQ(p.finesse, (Parts{{"Class (level 10)", 8}}));
  EXPECT_EQ(p.armor, (Parts{{"From your stats", 0}}));
  EXPECT_TRUE(p.hit.empty());
  EXPECT_TRUE(p.dam.empty());
  EXPECT_TRUE(p.healing.empty());

  // The sheet does not cap.
  EXPECT_EQ(sheet_parts(Class::Wayfarer, 300, Stats{}, items::Equipment{}, 0, 0).force,
            (Parts{{"Class (level 300)", 302}}));
}

// Parts come in a fixed order: class, bought points, worn items, then the Keel. A source that
// gives 0 to a number gets no part there, so the saber is listed under dam alone.
TEST(SheetParts, WornItemsBoughtPointsAndKeel) {
  items::Equipment gear;
  gear[Slot::Weapon] = Item{ItemBaseId{71}, Tier::Tempered, Mark::Unmarked, false};  // dam 5
  gear[Slot::Helm] = Item{ItemBaseId{77}, Tier::Plain, Mark::Unmarked, false};       // insight 1, armor 6, healing 6
  gear[Slot::Hand] = Item{ItemBaseId{78}, Tier::Plain, Mark::Double, true};          // 1/1/1, hit 1, dam 1, healing 1
  // The fields run force, insight, finesse, health, mana. The 500 health has no list of its own in
  // the breakdown, so only the 3 force shows up below.
  const Stats bought{3, 0, 0, 500, 0};
  const SheetParts p = sheet_parts(Class::Windcaller, 20, bought, gear, 3, 45);

  // A label is the slot, then the item's name. A Tempered item has its tier in front, a Plain one
  // has no prefix, and a Double mark adds two diamonds.
  const std::string helm = "Helm · Hammerhide Helm";
  const std::string hand = "Hand · Rootstone ◆◆";
  const std::string weapon = "Weapon · Tempered Coldwater Saber";
  EXPECT_EQ(p.force, (Parts{{"Class (level 20)", 8}, {"Bought", 3}, {hand, 1}}));
  EXPECT_EQ(p.insight, (Parts{{"Class (level 20)", 24}, {helm, 1}, {hand, 1}}));
  EXPECT_EQ(p.finesse, (Parts{{"Class (level 20)", 13}, {hand, 1}}));
  EXPECT_EQ(p.armor, (Parts{{"From your stats", 0}, {helm, 6}}));
  EXPECT_EQ(p.hit, (Parts{{hand, 1}}));
  EXPECT_EQ(p.dam, (Parts{{weapon, 5}, {hand, 1}}));
  EXPECT_EQ(p.healing, (Parts{{helm, 6}, {hand, 1}, {"Keel, rank 3", 45}}));

  EXPECT_EQ(SheetParts::sum(p.insight), 26);
  EXPECT_EQ(SheetParts::sum(p.healing), 52);
  EXPECT_EQ(SheetParts::sum(Parts{}), 0);
  // The sum saturates: INT64_MAX plus 1 stays at INT64_MAX instead of overflowing a signed
  // integer, which would be undefined behaviour.
  EXPECT_EQ(SheetParts::sum(Parts{{"a", INT64_MAX}, {"b", 1}}), INT64_MAX);

  // Healing 0 from the Keel adds nothing.
  EXPECT_EQ(sheet_parts(Class::Windcaller, 20, bought, gear, 3, 0).healing, (Parts{{helm, 6}, {hand, 1}}));
}

TEST(StatHelp, LinesByStatAndClass) {
  EXPECT_EQ(stat_help(Class::Windcaller, "insight"),
            "Insight: reading the wind.\n+0.5% spell damage per point.\nGrows with your class. Capped at 255, gear "
            "included.\nYour class's main stat: it grows every level.");
  EXPECT_EQ(stat_help(Class::Windcaller, "force"),
            "Force: strength of arm.\n+1/8 damage on every swing per point.\nGrows with your class. Capped at 255, "
            "gear included.");
  EXPECT_EQ(stat_help(Class::Skirmisher, "finesse"),
            "Finesse: speed and precision.\nRaises hit chance: +0.75% a point against a creature.\nMakes creatures "
            "miss you more: −0.2% a point.\nGrows with your class. Capped at 255, gear included.\nYour class's main "
            "stat: it grows every level.");
  EXPECT_EQ(stat_help(Class::Bulwark, "force").ends_with("Your class's main stat: it grows every level."), true);
  // Stat names match by exact case, and a name without a help text, such as armor, gives an empty
  // string rather than an error.
  EXPECT_EQ(stat_help(Class::Wayfarer, "Force"), "");
  EXPECT_EQ(stat_help(Class::Wayfarer, "armor"), "");

  EXPECT_EQ(stat_help(Class::Wayfarer, "health"),
            "Health: how much you can take.\nYour class adds about 51 a level; gear adds its Health as it is.\nArts hit "
            "or heal for a share of your max Health.\nAt level 99, XP buys more max Health (200k a point).");
  EXPECT_EQ(stat_help(Class::Wayfarer, "mana"),
            "Mana: what you spend on spells.\nYour class adds about 34 a level; gear adds its Mana as it is.\nSpells "
            "hit for a share of your max Mana.\nAt level 99, XP buys more max Mana (400k a point).");
  // Per-level numbers round ties to the even neighbour.
  struct Case {
    Class c;
    const char* health;
    const char* mana;
  } cases[] = {
      {Class::Wayfarer, "about 51 a level", "about 34 a level"},
      {Class::Windcaller, "about 42 a level", "about 42 a level"},
      {Class::Bulwark, "about 76 a level", "about 8 a level"},
      {Class::Skirmisher, "about 60 a level", "about 26 a level"},
  };
  // Only the per-level phrase is searched for, because the rest of the text is pinned in full
  // above for the Wayfarer.
  for (const auto& c : cases) {
    EXPECT_NE(stat_help(c.c, "health").find(c.health), std::string::npos) << c.health;
    EXPECT_NE(stat_help(c.c, "mana").find(c.mana), std::string::npos) << c.mana;
  }
}

TEST(GearedNumbers, StatsPoolsAndCombatant) {
  items::Equipment gear;
  gear[Slot::Weapon] = Item{ItemBaseId{71}, Tier::Tempered, Mark::Unmarked, false};
  gear[Slot::Helm] = Item{ItemBaseId{21}, Tier::Tempered, Mark::Single, false};  // 7, 7, 230, 230, armor 18
  gear[Slot::Armor] = Item{ItemBaseId{23}, Tier::Plain, Mark::Unmarked, false};  // health 250, armor 36, hit 2

  // Force is 12 from class plus 7 from the helm, insight 6 plus 7, and health 230 plus 250 from
  // helm and armor.
  EXPECT_EQ(geared_stats(Class::Wayfarer, 10, gear), (Stats{19, 13, 8, 480, 230}));
  // Force would be 302 + 7 here, so the cap of 255 applies after gear is added.
  EXPECT_EQ(geared_stats(Class::Wayfarer, 300, gear), (Stats{255, 110, 153, 480, 230}));
  const Stats bought{0, 0, 0, 1000, 2000};
  EXPECT_EQ(geared_max_mana(Class::Wayfarer, 10, bought, gear), 356u + 230u + 2000u);
  EXPECT_EQ(max_mana(Class::Wayfarer, bought, 10), 356u + 2000u);

  const items::Wearer w = wearer(Class::Windcaller, 300, bought);
  // The stats inside a Wearer carry 0 health and mana; both pools follow as separate totals with
  // the bought points included. The level stays 300, uncapped.
  EXPECT_EQ(w, (items::Wearer{Stats{102, 255, 153, 0, 0}, 300, 70 + 4165 + 1000, 80 + 4165 + 2000}));

  const Combatant c = geared_combatant(Class::Wayfarer, 10, bought, gear);
  EXPECT_EQ(c.health, 559u + 480u + 1000u);
  EXPECT_EQ(c.mana, 356u + 230u + 2000u);
  EXPECT_EQ(c.damage, 10u + 2 * 19u);
  // 18 from the helm and 36 from the armor make 54, and half of that, 27, comes off the base of 90
  // in the next check.
  EXPECT_EQ(c.armor, 54u);
  EXPECT_EQ(c.ac, 90 - 27);
  EXPECT_EQ(c.hit, 2);
  EXPECT_EQ(c.dam, 5u);
  EXPECT_EQ(c.swing, (Swing{85, 133}));
  EXPECT_EQ(c.boss_swing, (Swing{88, 139}));
  EXPECT_EQ(c.force, 19u);
  EXPECT_EQ(c.finesse, 8u);
  // EXPECT_EQ compares floats exactly, so the expected value must be computed in float as well,
  // not written as a rounded decimal.
  EXPECT_EQ(c.spell_power, 1.0f + 14.0f * 0.5f * 0.01f);

  // Without gear the geared record is the plain one with bought points on top.
  Combatant bare = geared_combatant(Class::Skirmisher, 40, Stats{}, items::Equipment{});
  EXPECT_EQ(bare, player_combatant(Class::Skirmisher, 40));
}
