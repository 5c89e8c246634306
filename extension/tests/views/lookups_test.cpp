/*
 * Feeds the lookup views small tables of script values and compares the results with literals or
 * with the formulas and skills tables. Codes, class names and levels arrive as loose script input,
 * so much of the testing is about what unusable input turns into: a dropped code, a fallback
 * class, a clamped level. The other tests pin the shape of the dictionaries handed to scripts,
 * where key order counts because the key lists are compared as vectors.
 */
#include "views/lookups.hpp"

#include <gtest/gtest.h>

#include "character/formulas.hpp"
#include "character/skills.hpp"
#include "view_check.hpp"

namespace tarvoln::views {
namespace {

namespace c = check;
using hunt::TargetRule;

// Order and duplicates survive the filter: the usable entries are 3, 0, 4 and 3 again. The range
// test has to see all 64 bits, since 2^32 cut to 32 bits would be 0 and add a second BossFirst.
// Bools and whole doubles do not count as ints.
TEST(TargetFrom, KeepsOnlyIntsZeroToFour) {
  Array mixed{Variant(3), Variant(2.0), Variant("1"), Variant(-1), Variant(5), Variant(true), Variant(0),
              Variant(int64_t{1} << 32), Variant(4), Variant(3), Variant(nullptr), Variant(Array{Variant(1)})};
  EXPECT_EQ(target_from(mixed), (std::vector<TargetRule>{TargetRule::FinishMarked, TargetRule::BossFirst,
                                                         TargetRule::QuestTarget, TargetRule::FinishMarked}));
  EXPECT_TRUE(target_from(Array{}).empty());
}

// The first usable code alone decides the next step and the rest of the list is discarded: {2, 0}
// gives {3}, and {9, 1} skips 9 and gives {2}. Stepping past 4 gives the empty list, and an empty
// list starts again at 0.
TEST(CycleAndRanking, FromScriptCodes) {
  struct Case {
    Array codes;
    Array cycled;
  } cases[] = {
      {Array{}, Array{Variant(0)}},
      {Array{Variant(2), Variant(0)}, Array{Variant(3)}},
      {Array{Variant(4)}, Array{}},
      {Array{Variant(9), Variant(1)}, Array{Variant(2)}},
      {Array{Variant(1.0), Variant(3)}, Array{Variant(4)}},
  };
  for (const auto& k : cases) EXPECT_EQ(cycle_target(k.codes), k.cycled) << k.codes;
  EXPECT_EQ(ranking_line(Array{}), String("Nearest"));
  EXPECT_EQ(ranking_line(Array{Variant(0), Variant(1)}), String("Boss first > Weakest"));
  // Neither code is usable, so the line reads the same as for an empty list.
  EXPECT_EQ(ranking_line(Array{Variant("x"), Variant(7)}), String("Nearest"));
}

// Case is ignored but the rest of the name must match, so the leading space in " Bulwark" sends it
// to Windcaller's 2.4 seconds and range 8. Wayfarer is recognised by name yet left out of
// class_names().
TEST(Classes, ByNameWithWindcallerForAnythingElse) {
  struct Case {
    const char* name;
    double secs;
    int64_t range;
  } cases[] = {
      {"WINDCALLER", 2.4, 8}, {"wayfarer", 0.8, 1}, {"Bulwark", 0.9, 1}, {"sKiRmIsHeR", 0.6, 1},
      {"", 2.4, 8},           {"Druid", 2.4, 8},    {" Bulwark", 2.4, 8},
  };
  for (const auto& k : cases) {
    EXPECT_DOUBLE_EQ(attack_secs(k.name), k.secs) << k.name;
    EXPECT_EQ(attack_range(k.name), k.range) << k.name;
  }
  EXPECT_EQ(stat_help("nobody", "force"), String(formulas::stat_help(Class::Windcaller, "force")));
  EXPECT_EQ(stat_help("bulwark", "finesse"), String(formulas::stat_help(Class::Bulwark, "finesse")));
  EXPECT_EQ(class_names(), (values::PackedStringArray{"Windcaller", "Bulwark", "Skirmisher"}));
  EXPECT_EQ(stat_names(), (values::PackedStringArray{"force", "insight", "finesse"}));
}

TEST(Classes, InfoRows) {
  Array rows = class_info();
  ASSERT_EQ(rows.size(), 3u);
  const char* names[] = {"Windcaller", "Bulwark", "Skirmisher"};
  const Class classes[] = {Class::Windcaller, Class::Bulwark, Class::Skirmisher};
  const char* primaries[] = {"insight", "force", "finesse"};
  const int64_t growth_health[] = {43, 77, 60};
  int all_passives = 0;
  for (size_t i = 0; i < 3; ++i) {
    const Dictionary& row = rows[i].get<Dictionary>();
    EXPECT_EQ(c::keys(row), (std::vector<std::string>{"name", "role", "primary", "range", "attack_secs", "stats",
                                                      "growth", "abilities"}));
    EXPECT_EQ(c::text(row, "name"), names[i]);
    EXPECT_EQ(c::text(row, "primary"), primaries[i]);
    EXPECT_TRUE(c::at(row, "attack_secs").is<double>());
    Dictionary stats = c::sub(row, "stats");
    EXPECT_EQ(c::keys(stats), (std::vector<std::string>{"force", "insight", "finesse", "health", "mana"}));
    EXPECT_EQ(c::num(stats, "health"), formulas::health_at(classes[i], 1));
    EXPECT_EQ(c::num(c::sub(row, "growth"), "health"), growth_health[i]);

    Array abilities = c::list(row, "abilities");
    const auto nodes = skills::nodes(classes[i]);
    // Both sizes must hold before the loop, which walks the two lists with one index.
    ASSERT_EQ(abilities.size(), 21u);
    ASSERT_EQ(nodes.size(), 21u);
    int ultimates = 0, passives = 0;
    for (size_t n = 0; n < nodes.size(); ++n) {
      const Dictionary& a = abilities[n].get<Dictionary>();
      EXPECT_EQ(c::keys(a), (std::vector<std::string>{"name", "kind", "key", "blurb"}));
      EXPECT_EQ(c::text(a, "name"), nodes[n].display_name());
      const std::string kind = c::text(a, "kind");
      // The bool adds 0 or 1, so an ultimate whose key is not "U" goes uncounted and breaks the
      // total of one below.
      ultimates += kind == "Ultimate" && c::text(a, "key") == "U";
      passives += kind == "Passive";
      EXPECT_EQ(kind == "Passive", nodes[n].kind == skills::SkillKind::Passive);
      if (nodes[n].kind != skills::SkillKind::Ultimate) {
        EXPECT_EQ(c::text(a, "key"), "");
      }
    }
    EXPECT_EQ(ultimates, 1);
    all_passives += passives;
  }
  // Summed over the classes because no single class is required to have a passive. With none at
  // all, the Passive comparison above would only have matched false with false.
  EXPECT_GT(all_passives, 0);
}

TEST(XpToNext, LevelsBelowTwoCountAsOne) {
  const int64_t one = xp_to_next(1);
  EXPECT_EQ(one, static_cast<int64_t>(formulas::xp_to_next(1)));
  // -5 has to stay signed: read as an unsigned 32-bit number it would be 4294967291, a very high
  // level instead of one below 2.
  for (int64_t low : {int64_t{0}, int64_t{-5}, std::numeric_limits<int64_t>::min()}) EXPECT_EQ(xp_to_next(low), one);
  // The top is clamped too: 500 costs the same as 98.
  EXPECT_EQ(xp_to_next(500), xp_to_next(98));
  EXPECT_EQ(xp_to_next(50), static_cast<int64_t>(formulas::xp_to_next(50)));
  // Only the low 32 bits travel on: 2^32 + 7 is level 7.
  EXPECT_EQ(xp_to_next((int64_t{1} << 32) + 7), xp_to_next(7));
  EXPECT_EQ(xp_to_next(int64_t{1} << 32), xp_to_next(0));
}

TEST(FixedLookups, RulesAdvanceFrenzyMotebelly) {
  Array rules = target_rules();
  ASSERT_EQ(rules.size(), 5u);
  const char* names[] = {"Boss first", "Weakest", "Toughest", "Finish marked", "Quest target"};
  for (size_t i = 0; i < 5; ++i) {
    const Dictionary& r = rules[i].get<Dictionary>();
    EXPECT_EQ(c::keys(r), (std::vector<std::string>{"code", "name", "describe"}));
    // A rule's code is its position in the list, so reordering the rows would change what a stored
    // code means.
    EXPECT_EQ(c::num(r, "code"), static_cast<int64_t>(i));
    EXPECT_EQ(c::text(r, "name"), names[i]);
  }
  EXPECT_EQ(c::text(rules[3].get<Dictionary>(), "describe"),
            "A creature carrying your poison or sunder, before it wears off.");

  EXPECT_EQ(advance_info(), dict({{"choices", Array{Variant(25), Variant(50), Variant(100), Variant(200), Variant(500)}},
                                  {"default", 25}}));
  EXPECT_EQ(frenzy_info(), dict({{"secs", 3.0}, {"cooldown_secs", 90.0}, {"speed", 2}}));

  Dictionary m = motebelly_info();
  EXPECT_EQ(c::keys(m), (std::vector<std::string>{"habit", "first", "motes"}));
  EXPECT_NE(c::text(m, "first").find(c::text(m, "habit")), std::string::npos);
  EXPECT_GT(c::num(m, "motes"), 0);
}

}  // namespace
}  // namespace tarvoln::views
