/*
 * Pins the rules for caves on two kinds of input: shipped caves fetched by id, and small CaveDef
 * values built in the test for cases the shipped content lacks, such as a repeated creature or an
 * open second depth. Hand-built caves still take boss levels from the shared registry, so their
 * expected numbers depend on shipped creature levels. Where a rule has many cases, a table holds
 * each input beside its expected result.
 */
#include "world/caves.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "world/cindral.hpp"

using namespace tarvoln;

namespace {

std::vector<uint16_t> ids(const std::vector<CreatureId>& v) {
  std::vector<uint16_t> out;
  for (CreatureId c : v) out.push_back(c.value);
  return out;
}

// The lookup gives null for an unknown id and its result is dereferenced straight away, so pass
// only ids 1 to 9.
const CaveDef& shipped(uint8_t id) { return *caves::cave(CaveId{id}); }

// The sum of bought points stops at this value: MAX plus MAX is reported as MAX, not as the
// wrapped MAX - 1.
constexpr uint32_t MAX = std::numeric_limits<uint32_t>::max();

}  // namespace

TEST(CaveLevels, ListLowestAndBossLevels) {
  // The low end comes from the creature list and the high end from the bosses' registry levels:
  // Sunward lists its creatures at 20 and its boss is level 30.
  EXPECT_EQ(shipped(1).levels(), (LevelRange{1, 6}));
  EXPECT_EQ(shipped(9).levels(), (LevelRange{32, 50}));
  EXPECT_EQ(shipped(7).levels(), (LevelRange{20, 30}));
  // An empty list counts as level 1; the boss Bloomqueen is level 9.
  EXPECT_EQ((CaveDef{.boss = CreatureId{9}}).levels(), (LevelRange{1, 9}));
  // The list's highest level plays no part; a boss the registry lacks adds nothing.
  const CaveCreature list[] = {{CreatureId{1}, 3}, {CreatureId{2}, 40}};
  EXPECT_EQ((CaveDef{.creatures = list, .boss = CreatureId{19}}).levels(), (LevelRange{3, 3}));
}

TEST(CaveLevels, LevelOf) {
  const CaveCreature list[] = {{CreatureId{7}, 3}, {CreatureId{1}, 2}, {CreatureId{1}, 8}};
  // Creature 7 is both listed and the boss, and creature 1 is listed twice, so the order of the
  // search shows: list entries from the front, then the bosses at their registry level. A creature
  // the cave doesn't hold gives no value.
  const CaveDef cave{.creatures = list, .boss = CreatureId{7}, .second_boss = CreatureId{19}};
  EXPECT_EQ(cave.level_of(CreatureId{7}), 3u);   // in the list and the boss: the list wins
  EXPECT_EQ(cave.level_of(CreatureId{1}), 2u);   // first entry
  EXPECT_EQ(cave.level_of(CreatureId{19}), 1u);  // a second boss the registry lacks
  EXPECT_EQ(cave.level_of(CreatureId{2}), std::nullopt);
  EXPECT_EQ(shipped(4).level_of(CreatureId{10}), 17u);  // Cairnfall's second boss, registry level
  EXPECT_EQ(shipped(7).level_of(CreatureId{21}), 30u);
  EXPECT_EQ(shipped(7).level_of(CreatureId{32}), std::nullopt);  // its rift creature is not in the cave
}

TEST(CaveBosses, BossesJournalAndRooms) {
  EXPECT_EQ(ids(shipped(4).bosses()), (std::vector<uint16_t>{65, 10}));
  EXPECT_EQ(ids(shipped(1).bosses()), (std::vector<uint16_t>{7}));
  EXPECT_EQ(ids(shipped(5).journal()), (std::vector<uint16_t>{1, 2, 3, 4, 63, 64}));
  const CaveCreature twice[] = {{CreatureId{3}, 1}, {CreatureId{3}, 2}};
  // The journal is the creature list followed by the bosses, repeats kept: two list entries and
  // the boss give 3 three times.
  EXPECT_EQ(ids((CaveDef{.creatures = twice, .boss = CreatureId{3}}).journal()), (std::vector<uint16_t>{3, 3, 3}));

  // The room number decides which bosses show: 1 gives the first, 2 adds the second if the cave
  // has one, and 0 or 255 gives none.
  struct Case {
    uint8_t room, cave;
    std::vector<uint16_t> want;
  } cases[] = {
      {0, 4, {}}, {1, 4, {65}}, {2, 4, {65, 10}}, {2, 1, {7}}, {255, 4, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ids(BossRoom::bosses(BossRoom{c.room}, shipped(c.cave))), c.want) << int(c.room) << " " << int(c.cave);
}

TEST(CaveDepths, HasDepth) {
  for (const CaveDef& c : caves::all()) {
    EXPECT_TRUE(c.has_depth(Depth::I)) << c.name;
    EXPECT_FALSE(c.has_depth(Depth::II)) << c.name;
  }
  const Gate deeper[] = {Gate::Level{40}};
  EXPECT_TRUE((CaveDef{.deeper_gates = deeper}).has_depth(Depth::II));
}

TEST(CaveGates, Checks) {
  const Gate level_40[] = {Gate::Level{40}};
  const Gate bought_300[] = {Gate::Bought{300}};
  // At the first depth a level gate asks for its level and a bought gate asks only for level 99,
  // whatever its amount. Novas and bought points don't count there.
  const CaveDef deep_level{.gate = Gate::Level{5}, .deeper_gates = level_40};
  // At the second depth the gate and the Nova are both tested, and when both fail one combined
  // error names both. Only the last two stats are summed: 100 + 199 is 299, short of 300, though
  // the other three hold 900 each. A full sum still fails below level 99, so 600 bought at 98 is
  // refused.
  const CaveDef deep_bought{.gate = Gate::Bought{500}, .deeper_gates = bought_300};
  using E = GateError;
  struct Case {
    const char* what;
    const CaveDef* cave;
    Depth depth;
    uint32_t level;
    Stats bought;
    uint32_t novas;
    std::optional<GateError> want;  // none: open
  } cases[] = {
      {"Cinderwell I at 24", &shipped(8), Depth::I, 24, {}, 0, E::Level{25}},
      {"Cinderwell I at 25", &shipped(8), Depth::I, 25, {}, 0, std::nullopt},
      {"shipped II is shut", &shipped(1), Depth::II, 99, {0, 0, 0, MAX, MAX}, 5, E::NotOpen{}},
      {"shipped II is shut", &shipped(9), Depth::II, 1, {}, 0, E::NotOpen{}},
      {"level gate I", &deep_level, Depth::I, 4, {}, 3, E::Level{5}},
      {"bought gate I at 98", &deep_bought, Depth::I, 98, {0, 0, 0, 9999, 9999}, 1, E::Level{99}},
      {"bought gate I at 99", &deep_bought, Depth::I, 99, {}, 0, std::nullopt},
      {"II level, nova, high", &deep_level, Depth::II, 40, {}, 1, std::nullopt},
      {"II level, no nova, high", &deep_level, Depth::II, 41, {}, 0, E::Nova{}},
      {"II level, nova, low", &deep_level, Depth::II, 39, {}, 2, E::Level{40}},
      {"II level, no nova, low", &deep_level, Depth::II, 39, {}, 0, E::NovaLevel{40}},
      {"II bought, met", &deep_bought, Depth::II, 99, {7, 7, 7, 100, 200}, 1, std::nullopt},
      {"II bought, met, no nova", &deep_bought, Depth::II, 120, {0, 0, 0, 300, 0}, 0, E::Nova{}},
      {"II bought, short", &deep_bought, Depth::II, 99, {900, 900, 900, 100, 199}, 1, E::Bought{300, 299}},
      {"II bought, short, no nova", &deep_bought, Depth::II, 99, {0, 0, 0, 1, 2}, 0, E::NovaBought{300, 3}},
      {"II bought, level 98", &deep_bought, Depth::II, 98, {0, 0, 0, 300, 300}, 4, E::Bought{300, 600}},
      // Bought points near the top must not wrap round to a small sum.
      {"II bought, huge", &deep_bought, Depth::II, 99, {0, 0, 0, MAX, 1}, 1, std::nullopt},
      {"II bought, huge, 98", &deep_bought, Depth::II, 98, {0, 0, 0, MAX, MAX}, 0, E::NovaBought{300, MAX}},
  };
  for (const Case& c : cases) {
    const auto got = caves::check_gate(*c.cave, c.depth, c.level, c.bought, c.novas);
    // A failed ASSERT ends the whole test, so error() is never read from an open gate, and later
    // cases don't run.
    if (c.want) {
      ASSERT_FALSE(got.ok()) << c.what;
      EXPECT_EQ(got.error(), *c.want) << c.what;
    } else {
      EXPECT_TRUE(got.ok()) << c.what;
    }
  }
}

TEST(CaveGates, Texts) {
  using E = GateError;
  struct Case {
    GateError error;
    const char* want;
  } cases[] = {
      {E::NovaLevel{40}, "Opens after your first Nova, and needs level 40."},
      {E::NovaBought{1500, 20},
       "Opens after your first Nova, and needs 1500 max Health or Mana bought at level 99 (you have 20)."},
      {E::Nova{}, "Opens after your first Nova."},
      {E::NotOpen{}, "That depth isn't open in this cave yet."},
      {E::Level{25}, "Needs level 25."},
      {E::Bought{12000, 4294967295}, "Needs 12000 max Health or Mana bought at level 99 (you have 4294967295)."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.text(), c.want);
  EXPECT_EQ(Gate{Gate::Level{12}}.text(), "Level 12");
  EXPECT_EQ(Gate{Gate::Bought{2500}}.text(), "2500 max Health or Mana bought at level 99");
}

TEST(CaveRungs, FifthsOfTheTotal) {
  // The result is the whole fifths reached, from 0 to 5: 10 of 11 gives 50 / 11 = 4, where
  // dividing 11 by five first would give 10 / 2 = 5. A total of 0 gives 0, and a value past the
  // total stays at 5.
  struct Case {
    uint64_t value, total, want;
  } cases[] = {
      {0, 0, 0}, {5, 0, 0}, {1, 5, 1}, {2, 10, 1}, {3, 10, 1}, {4, 10, 2}, {10, 10, 5}, {11, 10, 5}, {0, 10, 0},
      {9, 10, 4}, {3, 11, 1}, {10, 11, 4}, {38, 38, 5}, {8, 38, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(caves::rungs_passed(c.value, c.total), c.want) << c.value << "/" << c.total;
}

TEST(CaveLookups, ByIdAreaAndBoss) {
  EXPECT_EQ(caves::all().size(), 9u);
  std::vector<uint8_t> on_mossreach;
  for (const CaveDef* c : caves::caves_on(AreaId{1})) on_mossreach.push_back(c->id.value);
  EXPECT_EQ(on_mossreach, (std::vector<uint8_t>{1, 2, 5}));
  EXPECT_TRUE(caves::caves_on(AreaId{4}).empty());
  // This lookup goes by area_id and not by the area field: 2 finds Spindlewood although Petalfall
  // is also on area 2, and 3 finds nothing because Kilnheart, on area 3, has area_id 109.
  EXPECT_EQ(caves::cave_for_area(101)->name, "Rootdeep");
  EXPECT_EQ(caves::cave_for_area(2)->name, "Spindlewood");
  EXPECT_EQ(caves::cave_for_area(3), nullptr);
  EXPECT_EQ(caves::cave_of_boss(CreatureId{10})->name, "Cairnfall");  // a second boss
  EXPECT_EQ(caves::cave_of_boss(CreatureId{29})->name, "Cinderwell");
  EXPECT_EQ(caves::cave_of_boss(CreatureId{17}), nullptr);  // a boss of no cave
  EXPECT_EQ(caves::cave(CaveId{0}), nullptr);
  EXPECT_EQ(caves::hold_xp(CreatureId{34}), 74250u);
  EXPECT_EQ(caves::boss_ratios(CreatureId{31})->health, 2.372f);
  EXPECT_EQ(caves::journal_creatures().size(), 38u);
}

TEST(CaveLookups, TwinsByCave) {
  // The Morrow Hexer stands in four caves, with a twin bound to each.
  EXPECT_EQ(caves::twin(CreatureId{3}, CaveId{3})->level, 9u);
  EXPECT_EQ(caves::twin(CreatureId{3}, CaveId{6})->level, 20u);
  EXPECT_EQ(caves::twin(CreatureId{3}, CaveId{1}), nullptr);  // rows limited to other caves are skipped
  EXPECT_EQ(caves::twin(CreatureId{3}, std::nullopt)->cave, CaveId{2});  // the first, bound or not
  EXPECT_EQ(caves::twin(CreatureId{18}, std::nullopt), nullptr);
}

TEST(CaveLookups, NamesAndMouthArt) {
  EXPECT_EQ(caves::cave_name(CaveId{7}), "Sunward");
  EXPECT_EQ(caves::cave_name(CaveId{5}), "Mossreach Hollows");
  EXPECT_EQ(caves::cave_name(CaveId{10}), std::nullopt);
  EXPECT_EQ(caves::cave_name(CaveId{0}), std::nullopt);
  const auto art = caves::mouth_art(CaveId{4});
  ASSERT_TRUE(art.has_value());
  EXPECT_EQ(art->first, "cairnfall.png");
  EXPECT_EQ(art->second, (MouthShape{17, 15, 6, 5, 3}));
  EXPECT_EQ(caves::mouth_art(CaveId{8})->second, (MouthShape{6, 4, 2, 2, 1}));
  EXPECT_EQ(caves::mouth_art(CaveId{10}), std::nullopt);
  EXPECT_EQ(caves::mouth_art(CaveId{255}), std::nullopt);
}

TEST(CaveLookups, AreaLevels) {
  // An area's range runs from the lowest low to the highest high of its caves: area 1 holds 1 to
  // 6, 6 to 6 and 9 to 9, which gives 1 to 9. An area without caves has no range.
  struct Case {
    uint16_t area;
    std::optional<LevelRange> want;
  } cases[] = {
      {1, LevelRange{1, 9}},   {2, LevelRange{9, 20}}, {3, LevelRange{32, 50}}, {6, LevelRange{20, 30}},
      {4, std::nullopt},       {5, std::nullopt},      {0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(caves::area_levels(AreaId{c.area}), c.want) << c.area;
}
