/*
 * Checks that registry::check and registry::check_module accept the shipped content and reject
 * broken content with an exact error text. The module tests copy a shipped cave module, spoil part
 * of it and read the message that comes back. The registry tests do the same with a small handmade
 * Registry whose tables and reference rows agree until a seed function upsets them. Messages are
 * compared in full, so a changed wording or order of checks shows up here.
 */
#include "character/validate.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "world/cindral.hpp"
#include "world/registry.hpp"

using namespace tarvoln;

TEST(ShippedContent, PassesEveryCheck) {
  const auto counts = registry::check(registry::registry());
  ASSERT_TRUE(counts.ok()) << counts.error();
  // The first number counts base rows and the second monster rows: further down, two base rows
  // give {2, 1, 1, 1, 1} and a lone monster row gives {0, 1, 0, 0, 0}. A row added to the shipped
  // tables has to be matched here.
  EXPECT_EQ(*counts, (registry::CheckCounts{56, 18, 20, 13, 9}));
  for (const CaveContent* m : cindral::MODULES) {
    ASSERT_NE(m, nullptr);
    const auto ok = registry::check_module(*m);
    EXPECT_TRUE(ok.ok()) << m->cave.name << ": " << ok.error();
  }
}

TEST(ShippedContent, ModuleLevelRanges) {
  const LevelRange want[] = {{20, 30}, {25, 25}, {32, 50}};
  for (size_t i = 0; i < 3; ++i) {
    const CaveContent& m = *cindral::MODULES[i];
    // The registry is built from this one module, so levels from the other two can't widen the
    // range.
    EXPECT_EQ(registry::reg_levels(Registry::build({&m}), m.cave), want[i]) << m.cave.name;
  }
}

// ---- Modules against their slots

namespace {

constexpr CaveCreature WITH_24[] = {{CreatureId{20}, 20}, {CreatureId{24}, 20}, {CreatureId{25}, 20}};
// Neither 20 nor 22 is among Sunward's own ids [21, 25, 32], yet both pass as shared kinds. The
// highest level here is 25 while the slot wants (20, 30), so the 30 comes from another part of the
// module.
constexpr CaveCreature SHARED_ONLY[] = {{CreatureId{22}, 20}, {CreatureId{20}, 25}};
constexpr CaveCreature LOW_LEVEL[] = {{CreatureId{20}, 19}, {CreatureId{22}, 20}, {CreatureId{25}, 20}};
// Sunward owns the first id and not the second, so the check has to go past the first entry to
// find 40.
constexpr CreatureDef STRANGER[] = {{"the Dunemaw", "", 30, CreatureId{21}}, {"Stranger", "", 20, CreatureId{40}}};
// The first twin has no cave and the second is bound to cave 9. The unbound case passes a span
// over the first entry alone, the other case both. The module copy holds a view of this array, so
// the array must outlive it.
constexpr Twin FOREIGN_TWIN[] = {{"ashwrapped@sunward", CreatureId{20}, std::nullopt, 20, 2369, 80, {26, 37}, 20, 20, 1291},
                                 {"ashwrapped@kilnheart", CreatureId{20}, CaveId{9}, 20, 2369, 80, {26, 37}, 20, 20, 1291}};
constexpr CreatureId FOREIGN_BOSS[] = {CreatureId{21}, CreatureId{30}};
constexpr BossRatioPair FOREIGN_RATIOS[] = {{CreatureId{21}, {}}, {CreatureId{31}, {}}};

items::ItemBase kiln_base(uint16_t id) {
  items::ItemBase b = items::rows::KILNHEART[0];
  b.id = ItemBaseId{id};
  return b;
}
// Both ends of the range (88, 91) are used, which shows that the check includes them; 92 is the
// first id past the top.
const items::ItemBase KILN_EDGES[] = {kiln_base(88), kiln_base(91)};
const items::ItemBase KILN_92[] = {kiln_base(88), kiln_base(92)};

}  // namespace

// The prefix of a message is the slot's name, not the module's: with the module renamed to
// Sunwards the text still starts with Sunward. The slot is found by cave id, so a cave id without
// a slot is reported by its number instead.
TEST(CheckModule, ReportsTheFirstFaultBehindTheSlotName) {
  struct Case {
    const char* what;
    size_t module;  // 0 Sunward, 1 Cinderwell, 2 Kilnheart
    std::function<void(CaveContent&)> seed;
    std::string message;  // empty: passes
  } cases[] = {
      {"cave without a slot", 0, [](CaveContent& m) { m.cave.id = CaveId{6}; }, "cave CaveId(6) has no slot"},
      {"name", 0, [](CaveContent& m) { m.cave.name = "Sunwards"; }, "Sunward: its name, area and area id are its slot's"},
      {"area", 1, [](CaveContent& m) { m.cave.area = AreaId{3}; },
       "Cinderwell: its name, area and area id are its slot's"},
      {"area id", 2, [](CaveContent& m) { m.cave.area_id = 110; },
       "Kilnheart: its name, area and area id are its slot's"},
      {"mouth shape", 0, [](CaveContent& m) { m.cave.mouth_shape[4] = 2; },
       "Sunward: its mouth is its slot's (the landing places it)"},
      {"mouth image", 0, [](CaveContent& m) { m.cave.mouth_image = "sun.png"; },
       "Sunward: its mouth is its slot's (the landing places it)"},
      {"gate level", 0, [](CaveContent& m) { m.cave.gate = Gate::Level{2}; }, "Sunward: its Depth I gate is its slot's"},
      {"bought gate", 1, [](CaveContent& m) { m.cave.gate = Gate::Bought{25}; },
       "Cinderwell: its Depth I gate is its slot's"},
      {"rift of another cave", 0, [](CaveContent& m) { m.hold.area_id = 108; },
       "Sunward: its Warden Rift is its own, in its slot's room"},
      {"rift in another room", 0, [](CaveContent& m) { m.hold.room = 207; },
       "Sunward: its Warden Rift is its own, in its slot's room"},
      {"defines a foreign id", 0, [](CaveContent& m) { m.creatures = STRANGER; },
       "Sunward: creature 40 isn't one of its ids [21, 25, 32]"},
      {"uses a foreign kind", 0, [](CaveContent& m) { m.cave.creatures = WITH_24; },
       "Sunward: creature 24 is neither its own nor a shared Cindral kind"},
      {"shared kinds at any level", 0, [](CaveContent& m) { m.cave.creatures = SHARED_ONLY; }, ""},
      {"foreign second boss", 0, [](CaveContent& m) { m.cave.second_boss = CreatureId{28}; },
       "Sunward: creature 28 is neither its own nor a shared Cindral kind"},
      {"foreign rift creature", 1, [](CaveContent& m) { m.hold.creature = CreatureId{34}; },
       "Cinderwell: creature 34 is neither its own nor a shared Cindral kind"},
      {"base range ends", 2, [](CaveContent& m) { m.item_bases = KILN_EDGES; }, ""},
      {"base past the range", 2, [](CaveContent& m) { m.item_bases = KILN_92; }, "Kilnheart: base 92 is outside (88, 91)"},
      {"unbound twin", 0, [](CaveContent& m) { m.twins = std::span(FOREIGN_TWIN, 1); }, ""},
      {"twin of another cave", 0, [](CaveContent& m) { m.twins = FOREIGN_TWIN; }, "Sunward: its twins are for its own cave"},
      {"foreign boss", 0, [](CaveContent& m) { m.bosses = FOREIGN_BOSS; }, "Sunward: boss 30 isn't one of its ids"},
      {"foreign ratio pair", 0, [](CaveContent& m) { m.boss_ratios = FOREIGN_RATIOS; },
       "Sunward: boss 31 isn't one of its ids"},
      {"levels", 0, [](CaveContent& m) { m.cave.creatures = LOW_LEVEL; },
       "Sunward: its Depth I levels are (19, 30), its slot says (20, 30)"},
      // The earlier check wins when two are broken.
      {"gate and levels", 0,
       [](CaveContent& m) {
         // LOW_LEVEL alone gives the level message of the case above. Here the gate message is
         // expected, so the gate is checked before the levels.
         m.cave.creatures = LOW_LEVEL;
         m.cave.gate = Gate::Level{2};
       },
       "Sunward: its Depth I gate is its slot's"},
  };
  for (const Case& c : cases) {
    // MODULES points at the shared shipped content, so the seed works on a local copy and the next
    // case starts from unspoiled data.
    CaveContent m = *cindral::MODULES[c.module];
    c.seed(m);
    const auto got = registry::check_module(m);
    // If a case that should fail is accepted, the text "passed" is compared with the expected
    // message, because an ok result has no error to read.
    if (c.message.empty())
      EXPECT_TRUE(got.ok()) << c.what << ": " << got.error();
    else
      EXPECT_EQ(got.ok() ? std::string("passed") : got.error(), c.message) << c.what;
  }
}

// ---- A registry against its reference rows

namespace {

// Drop chances are fractions here and percentages in the reference rows: 0.01 goes with 1.0 and
// 0.1 with 10.0. Error texts show them as 1.00 and 10.00.
constexpr items::DropEntry REEDMOTHER_DROPS[] = {{ItemBaseId{71}, 0.01f}, {ItemBaseId{70}, 0.1f}};
// The fixture has no Base row for 72, so the check finds no key for this drop.
constexpr items::DropEntry UNLISTED_DROPS[] = {{ItemBaseId{71}, 0.01f}, {ItemBaseId{72}, 0.1f}};
constexpr items::DropEntry OFF_DROPS[] = {{ItemBaseId{71}, 0.02f}, {ItemBaseId{70}, 0.1f}};
constexpr TwinDrop REEDMOTHER_REF[] = {{"coldwater-saber", 1.0f}, {"reedcutter", 10.0f}};
constexpr TwinDrop UNLISTED_REF[] = {{"coldwater-saber", 1.0f}, {"?", 10.0f}};
constexpr TwinDrop SHORT_REF[] = {{"coldwater-saber", 1.0f}};

items::ItemBase base_row(uint16_t id) {
  for (const items::ItemBase& b : items::rows::BASE)
    if (b.id.value == id) return b;
  return {};
}

constexpr items::ItemStats SABER{{0, 0, 0, 0, 0}, {50, 78, 52, 82}, 0, 0, 1, 0};
constexpr items::ItemStats REEDCUTTER{{0, 0, 0, 0, 0}, {18, 24, 17, 23}, 0, 0, 1, 0};

// One row of every kind, all agreeing: two item bases, Reedmother's twin and table, her ratios and
// one rift pay.
Registry fixture() {
  Registry r;
  r.item_bases = {base_row(71), base_row(70)};
  r.twins = {{"reedmother@rootdeep", CreatureId{7}, CaveId{1}, 6, 334, 94, {29, 40}, 6, 6, 118}};
  // The table has no cave, and neither has the Creature row that looks for it. That row still
  // finds the twin bound to cave 1. A row that names cave 1 finds the twin too, but not this
  // table.
  r.drop_tables = {{REEDMOTHER_DROPS, CreatureId{7}, std::nullopt}};
  // The BossRatios row yields these: health 334 / 619 = 0.5396, damage (2945 + 3985) / (935 +
  // 1265) = 3.15, xp 1200 / 1000 = 1.2, swing 100 / 100 = 1.0. Health is off by about 0.0004,
  // inside the allowed 0.005 × 0.54 = 0.0027.
  r.boss_ratio_table = {{CreatureId{7}, {0.54f, 3.15f, 1.2f, 1.0f}}};
  // The check works out 1988 from the RiftPay row's 2650, 7 and 1.75 and wants an exact match, so
  // 1987 is refused. A count of 0 turns the wanted pay into 4294967295, the largest 32-bit value.
  r.hold_xp_table = {{CreatureId{13}, 1988}};
  r.twin_rows = {
      TwinRow::Base{ItemBaseId{71}, SABER, "coldwater-saber"},
      TwinRow::Base{ItemBaseId{70}, REEDCUTTER, "reedcutter"},
      TwinRow::Creature{CreatureId{7}, std::nullopt, "reedmother@rootdeep", REEDMOTHER_REF},
      TwinRow::BossRatios{CreatureId{7}, 334, 1200, 100, 619, 1000, 100, {2945, 3985}, {935, 1265}},
      TwinRow::RiftPay{CreatureId{13}, 2650, 7, 1.75f},
      TwinRow::Monster{6, 334, 94, 118, 29, 40, "reedmother@rootdeep"},
  };
  return r;
}

template <class Row>
Row& row_of(Registry& r, size_t nth = 0) {
  // nth goes down only on rows of the wanted kind, because && stops at a failed get_if, so nth = 1
  // means the second row of that kind. The returned reference points into twin_rows and is valid
  // until that vector grows. With no match the function throws, as there is no row to refer to.
  for (TwinRow& row : r.twin_rows)
    if (auto* p = std::get_if<Row>(&row); p != nullptr && nth-- == 0) return *p;
  throw std::logic_error("fixture row missing");
}

}  // namespace

TEST(CheckRegistry, CleanFixtureAndEmptyRegistries) {
  const auto counts = registry::check(fixture());
  ASSERT_TRUE(counts.ok()) << counts.error();
  EXPECT_EQ(*counts, (registry::CheckCounts{2, 1, 1, 1, 1}));

  EXPECT_EQ(*registry::check(Registry{}), (registry::CheckCounts{}));

  // A twin with a Monster row is enough to pass; no Creature row, drop table or ratios have to go
  // with it.
  Registry monster_only;
  monster_only.twins = fixture().twins;
  monster_only.twin_rows = {TwinRow::Monster{6, 334, 94, 118, 29, 40, "reedmother@rootdeep"}};
  EXPECT_EQ(*registry::check(monster_only), (registry::CheckCounts{0, 1, 0, 0, 0}));

  // A drop whose base has no base row reads "?", and a row saying "?" there agrees.
  Registry unlisted = fixture();
  unlisted.drop_tables[0].entries = UNLISTED_DROPS;
  row_of<TwinRow::Creature>(unlisted).drops = UNLISTED_REF;
  EXPECT_TRUE(registry::check(unlisted).ok());
}

// The check compares the reference rows with the content, then the table sizes, then looks for
// content without a row. Sizes come before that last step: an extra pay for creature 14 is
// reported as a count and not by its creature. A missing value reads None, a present one
// Some(...).
TEST(CheckRegistry, ReportsEachSeededFault) {
  struct Case {
    const char* what;
    std::function<void(Registry&)> seed;
    std::string message;
  } cases[] = {
      {"base row for a missing base", [](Registry& r) { row_of<TwinRow::Base>(r).base = ItemBaseId{99}; },
       "base 99 (coldwater-saber) isn't in the list"},
      {"base numbers", [](Registry& r) { r.item_bases[0].dam = 2; },
       "base 71 doesn't carry coldwater-saber's numbers: ItemStats { stats: Stats { force: 0, insight: 0, finesse: "
       "0, health: 0, mana: 0 }, swing: [50, 78, 52, 82], armor: 0, hit: 0, dam: 2, healing: 0 } != ItemStats { "
       "stats: Stats { force: 0, insight: 0, finesse: 0, health: 0, mana: 0 }, swing: [50, 78, 52, 82], armor: 0, "
       "hit: 0, dam: 1, healing: 0 }"},
      {"monster row without a twin", [](Registry& r) { row_of<TwinRow::Monster>(r).key = "old-hammer@wallow"; },
       "no twin row copies old-hammer@wallow"},
      {"monster numbers",
       [](Registry& r) {
         // Two twins now share one key. The first still matches the Monster row, so the fault is
         // found only if the check goes on to the other twin with that key.
         r.twins.push_back(r.twins[0]);
         r.twins[1].creature = CreatureId{8};
         r.twins[1].swing = {29, 41};
       },
       "CreatureId(8)'s twin reedmother@rootdeep has (6, 334, (29, 41), 94, 118)"},
      {"creature without a twin", [](Registry& r) { row_of<TwinRow::Creature>(r).creature = CreatureId{8}; },
       "8's twin in None is None, not reedmother@rootdeep"},
      {"twin key", [](Registry& r) { r.twins[0].key = "reed\"mother"; },
       "7's twin in None is Some(\"reed\\\"mother\"), not reedmother@rootdeep"},
      {"twin bound elsewhere", [](Registry& r) { row_of<TwinRow::Creature>(r).cave = CaveId{2}; },
       "7's twin in Some(CaveId(2)) is None, not reedmother@rootdeep"},
      // An unbound table does not stand in for the row's cave.
      {"no table in the cave", [](Registry& r) { row_of<TwinRow::Creature>(r).cave = CaveId{1}; },
       "reedmother@rootdeep (7) has no table in Some(CaveId(1))"},
      {"chance", [](Registry& r) { r.drop_tables[0].entries = OFF_DROPS; },
       "reedmother@rootdeep's list: [(\"coldwater-saber\", \"2.00\"), (\"reedcutter\", \"10.00\")] != "
       "[(\"coldwater-saber\", \"1.00\"), (\"reedcutter\", \"10.00\")]"},
      {"list length", [](Registry& r) { row_of<TwinRow::Creature>(r).drops = SHORT_REF; },
       "reedmother@rootdeep's list: [(\"coldwater-saber\", \"1.00\"), (\"reedcutter\", \"10.00\")] != "
       "[(\"coldwater-saber\", \"1.00\")]"},
      {"unlisted base", [](Registry& r) { r.drop_tables[0].entries = UNLISTED_DROPS; },
       "reedmother@rootdeep's list: [(\"coldwater-saber\", \"1.00\"), (\"?\", \"10.00\")] != "
       "[(\"coldwater-saber\", \"1.00\"), (\"reedcutter\", \"10.00\")]"},
      {"no ratios", [](Registry& r) { r.boss_ratio_table[0].first = CreatureId{8}; }, "boss 7 has no ratios"},
      // |1.2 − 1.21| = 0.01 is more than 0.005 × 1.21.
      {"xp ratio", [](Registry& r) { r.boss_ratio_table[0].second.xp = 1.21f; },
       "boss 7's ratios BossRatios { health: 0.54, damage: 3.15, xp: 1.21, swing: 1.0 } aren't its zone numbers to "
       "two places"},
      {"health ratio", [](Registry& r) { r.boss_ratio_table[0].second.health = 0.55f; },
       "boss 7's ratios BossRatios { health: 0.55, damage: 3.15, xp: 1.2, swing: 1.0 } aren't its zone numbers to "
       "two places"},
      {"damage ratio", [](Registry& r) { row_of<TwinRow::BossRatios>(r).boss_damage.second = 4100; },
       "boss 7's ratios BossRatios { health: 0.54, damage: 3.15, xp: 1.2, swing: 1.0 } aren't its zone numbers to "
       "two places"},
      {"zero zone swing", [](Registry& r) { row_of<TwinRow::BossRatios>(r).zone_swing = 0; },
       "boss 7's ratios BossRatios { health: 0.54, damage: 3.15, xp: 1.2, swing: 1.0 } aren't its zone numbers to "
       "two places"},
      {"rift pay", [](Registry& r) { r.hold_xp_table[0].second = 1987; },
       "Warden Rift creature 13 pays Some(1987), not 1988"},
      {"no rift pay", [](Registry& r) { r.hold_xp_table[0].first = CreatureId{14}; },
       "Warden Rift creature 13 pays None, not 1988"},
      {"rift pay over no kills", [](Registry& r) { row_of<TwinRow::RiftPay>(r).count = 0; },
       "Warden Rift creature 13 pays Some(1988), not 4294967295"},
      // The closing counts.
      {"base without a row", [](Registry& r) { r.item_bases.push_back(base_row(72)); }, "3 bases, 2 base rows"},
      {"table without a row", [](Registry& r) { r.drop_tables.push_back({REEDMOTHER_DROPS, CreatureId{9}}); },
       "2 drop tables, 1 checked"},
      {"ratios without a row", [](Registry& r) { r.boss_ratio_table.push_back({CreatureId{9}, {}}); },
       "2 boss ratios, 1 checked"},
      {"pay without a row", [](Registry& r) { r.hold_xp_table.push_back({CreatureId{14}, 2625}); },
       "2 Warden Rift pays, 1 checked"},
      // A repeated row hiding a gap: the counts agree, the coverage does not.
      {"repeated base row",
       [](Registry& r) {
         // Three bases face three base rows, but 71 has two rows and 72 has none. The row from
         // row_of becomes a new TwinRow before the vector grows, so the reference isn't read after
         // the elements have moved.
         r.item_bases.push_back(base_row(72));
         r.twin_rows.push_back(row_of<TwinRow::Base>(r));
       },
       "base 72 has no base row"},
      {"repeated table row",
       [](Registry& r) {
         // The second Creature row repeats creature 7, so both counts are 2. The gap is found by
         // creature and cave together.
         r.drop_tables.push_back({REEDMOTHER_DROPS, CreatureId{8}, CaveId{2}});
         r.twin_rows.push_back(row_of<TwinRow::Creature>(r));
       },
       "8's table in Some(CaveId(2)) has no row"},
      {"repeated ratio row",
       [](Registry& r) {
         r.boss_ratio_table.push_back({CreatureId{8}, {}});
         r.twin_rows.push_back(row_of<TwinRow::BossRatios>(r));
       },
       "boss 8 has no ratio row"},
      {"repeated pay row",
       [](Registry& r) {
         r.hold_xp_table.push_back({CreatureId{14}, 2625});
         r.twin_rows.push_back(row_of<TwinRow::RiftPay>(r));
       },
       "Warden Rift creature 14 has no pay row"},
  };
  for (const Case& c : cases) {
    Registry r = fixture();
    c.seed(r);
    const auto got = registry::check(r);
    EXPECT_EQ(got.ok() ? std::string("passed") : got.error(), c.message) << c.what;
  }
}
