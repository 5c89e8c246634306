/*
 * Checks the shared registry from three sides: that it is built once per process, what the shipped
 * build holds, and how its lookups choose a row. Registry::build starts from the base tables and
 * appends the rows of each cave module in the order given, so many expectations are positions: the
 * first 6 caves, 34 twins and 73 reference rows are the base's, and module rows follow. Lookup
 * rules that the shipped content can't show are tested on small Registry values filled by hand.
 */
#include "world/registry.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "world/cindral.hpp"
#include "world/content.hpp"
#include "base/fault.hpp"
#include "base/once.hpp"

using namespace tarvoln;

namespace {

std::vector<uint16_t> creature_ids(const std::vector<CreatureId>& ids) {
  std::vector<uint16_t> out;
  for (CreatureId id : ids) out.push_back(id.value);
  return out;
}

template <class Row>
size_t count_kind(std::span<const TwinRow> rows) {
  size_t n = 0;
  for (const TwinRow& r : rows) n += std::holds_alternative<Row>(r);
  return n;
}

}  // namespace

// First in the file, so that the two threads find the registry unbuilt.
TEST(ProcessRegistry, RacingThreadsShareOneBuild) {
  // Both threads spin until the flag is set, so they make their first call at nearly the same
  // moment. Each writes only its own element of seen, and the joins come before the reads, so the
  // array needs no lock.
  std::atomic<bool> go{false};
  const Registry* seen[2] = {nullptr, nullptr};
  std::thread a([&] {
    while (!go) {
    }
    seen[0] = &registry::registry();
  });
  std::thread b([&] {
    while (!go) {
    }
    seen[1] = &registry::registry();
  });
  go = true;
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], &registry::registry());
  EXPECT_EQ(seen[0]->caves.size(), 9u);
}

TEST(ProcessRegistry, BuiltOnceAndRetriedAfterAFailedBuild) {
  // The registry's own build cannot fail with the shipped content; the once-only table it sits in
  // is driven here with the real build behind a first attempt that throws.
  BuiltOnce<Registry> table;
  // Counts the runs of the build. It is atomic because nothing but the table under test keeps two
  // threads from building at once.
  std::atomic<int> attempts{0};
  auto build = [&] {
    if (attempts++ == 0) content_fault("every cave has a mouth");
    return Registry::build(cindral::filled());
  };
  // A failed build must leave the table unbuilt: the exception reaches this caller, and the next
  // get tries again.
  EXPECT_THROW(table.get(build), ContentFault);
  std::vector<std::thread> threads;
  // Sized before the threads start, so that each can write its own element without the vector
  // moving.
  std::vector<const Registry*> seen(4);
  for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { seen[i] = &table.get(build); });
  for (auto& t : threads) t.join();
  // One failed attempt plus one good one, although four threads asked for the table.
  EXPECT_EQ(attempts.load(), 2);
  for (const Registry* r : seen) EXPECT_EQ(r, seen[0]);
  EXPECT_EQ(seen[0]->twin_rows.size(), 116u);
}

TEST(RegistryBuild, TableSizes) {
  const Registry& r = registry::registry();
  // Each size is base rows plus module rows: 6 + 3 caves, 33 + 12 creatures, 34 + 18 twins, 45 +
  // 11 item bases, 73 + 43 reference rows. There is one ratio row fewer than there are bosses,
  // because boss 17 has none.
  EXPECT_EQ(r.caves.size(), 9u);
  EXPECT_EQ(r.creatures.size(), 45u);
  EXPECT_EQ(r.bosses.size(), 14u);
  EXPECT_EQ(r.twins.size(), 52u);
  EXPECT_EQ(r.boss_ratio_table.size(), 13u);
  EXPECT_EQ(r.holds.size(), 9u);
  EXPECT_EQ(r.hold_xp_table.size(), 9u);
  EXPECT_EQ(r.item_bases.size(), 56u);
  EXPECT_EQ(r.drop_tables.size(), 20u);
  EXPECT_EQ(r.habits.size(), 2u);
  EXPECT_EQ(r.rooted.size(), 2u);
  EXPECT_EQ(r.twin_rows.size(), 116u);
}

TEST(RegistryBuild, ModulesAppendInTheGivenOrder) {
  // With no modules the base stands alone. It has no habits and no rooted creatures, which come
  // from modules only.
  const Registry none = Registry::build({});
  EXPECT_EQ(none.caves.size(), 6u);
  EXPECT_EQ(none.creatures.size(), 33u);
  EXPECT_EQ(none.twins.size(), 34u);
  EXPECT_EQ(none.twin_rows.size(), 73u);
  EXPECT_TRUE(none.habits.empty());
  EXPECT_TRUE(none.rooted.empty());

  const CaveContent& kiln = *cindral::MODULES[2];
  const CaveContent& sun = *cindral::MODULES[0];
  // Kilnheart is given before Sunward, against the order of their ids, so its rows take the first
  // places behind the base: cave 9 sits at index 6 and cave 7 at index 7.
  const Registry two = Registry::build({&kiln, &sun});
  EXPECT_EQ(two.caves[6].id, CaveId{9});
  EXPECT_EQ(two.caves[7].id, CaveId{7});
  EXPECT_EQ(two.creatures[33].id, CreatureId{24});
  EXPECT_EQ(two.holds[6].creature, CreatureId{34});
  EXPECT_EQ(two.hold_xp_table[6], (HoldXp{CreatureId{34}, 74250}));
  EXPECT_EQ(two.hold_xp_table[7], (HoldXp{CreatureId{32}, 9450}));
  EXPECT_EQ(two.item_bases[45].id, ItemBaseId{88});
  EXPECT_EQ(two.habits[0].first, CreatureId{31});
  EXPECT_EQ(two.twin_rows.size(), 73u + 16 + 11);

  // Nothing is de-duplicated: a module given twice adds its rows twice, behind the first.
  const Registry twice = Registry::build({&sun, &sun});
  EXPECT_EQ(twice.caves.size(), 8u);
  // The lookup returns the first match, so the second copy is not reached by id.
  EXPECT_EQ(twice.cave(CaveId{7}), &twice.caves[6]);
}

TEST(RegistryContent, Caves) {
  // The area and area_id columns are separate numbers: Rootdeep is on area 1 with area_id 101,
  // while caves 5 and 6 have the same number in both. With layout 1 there are rooms times
  // per_floor room names, as in Petalfall with 2 * 4 = 8; the layout 0 caves have a per_floor of
  // 0.
  struct Want {
    uint8_t id;
    const char* name;
    uint16_t area, area_id;
    uint32_t gate;
    uint8_t layout, rooms, per_floor;
    uint64_t seed;
    uint16_t boss;
    std::optional<uint16_t> second;
    std::vector<CaveCreature> creatures;
    size_t room_names, room_spawns;
  } want[] = {
      {1, "Rootdeep", 1, 101, 1, 1, 2, 3, 0x726F6F746431, 7, std::nullopt,
       {{CreatureId{1}, 1}, {CreatureId{60}, 5}, {CreatureId{2}, 6}}, 6, 0},
      {2, "Wallow", 1, 102, 1, 1, 3, 3, 0x77616C6C6F77, 8, std::nullopt,
       {{CreatureId{3}, 6}, {CreatureId{61}, 6}, {CreatureId{4}, 6}}, 9, 0},
      {3, "Petalfall", 2, 103, 1, 1, 2, 4, 0x706574616C66, 9, std::nullopt,
       {{CreatureId{3}, 9}, {CreatureId{4}, 9}, {CreatureId{5}, 9}}, 8, 0},
      {4, "Cairnfall", 2, 104, 1, 1, 3, 3, 0x77617264656E, 65, 10,
       {{CreatureId{5}, 17}, {CreatureId{62}, 17}, {CreatureId{6}, 17}}, 9, 0},
      {5, "Mossreach Hollows", 1, 1, 1, 0, 10, 0, 0x6D6F73736831, 63, 64,
       {{CreatureId{1}, 9}, {CreatureId{2}, 9}, {CreatureId{3}, 9}, {CreatureId{4}, 9}}, 12, 0},
      {6, "Spindlewood", 2, 2, 1, 0, 10, 0, 0x7370696E646C, 66, std::nullopt,
       {{CreatureId{3}, 20}, {CreatureId{4}, 20}, {CreatureId{5}, 20}, {CreatureId{6}, 20}}, 12, 0},
      {7, "Sunward", 6, 107, 1, 0, 6, 0, 0x73756E776172, 21, std::nullopt,
       {{CreatureId{20}, 20}, {CreatureId{22}, 20}, {CreatureId{25}, 20}}, 6, 6},
      {8, "Cinderwell", 6, 108, 25, 0, 7, 0, 0x63696E6477656C6C, 28, 29,
       {{CreatureId{20}, 25}, {CreatureId{22}, 25}, {CreatureId{23}, 25}}, 7, 7},
      {9, "Kilnheart", 3, 109, 32, 0, 9, 0, 0x6B696C6E6872, 30, 31,
       {{CreatureId{23}, 32}, {CreatureId{24}, 32}, {CreatureId{26}, 32}, {CreatureId{27}, 32}}, 9, 9},
  };
  const Registry& r = registry::registry();
  for (size_t i = 0; i < 9; ++i) {
    const Want& w = want[i];
    const CaveDef& c = r.caves[i];
    SCOPED_TRACE(w.name);
    EXPECT_EQ(c.id, CaveId{w.id});
    EXPECT_EQ(c.name, w.name);
    EXPECT_EQ(c.area, AreaId{w.area});
    EXPECT_EQ(c.area_id, w.area_id);
    EXPECT_EQ(c.gate, Gate{Gate::Level{w.gate}});
    EXPECT_TRUE(c.deeper_gates.empty());
    EXPECT_EQ(c.layout, w.layout);
    EXPECT_EQ(c.rooms, w.rooms);
    EXPECT_EQ(c.per_floor, w.per_floor);
    EXPECT_EQ(c.seed, w.seed);
    EXPECT_EQ(c.boss, CreatureId{w.boss});
    EXPECT_EQ(c.second_boss.has_value(), w.second.has_value());
    if (w.second) {
      EXPECT_EQ(c.second_boss, CreatureId{*w.second});
    }
    // Copied into a vector so that the whole list, levels and order included, compares in one
    // step.
    EXPECT_EQ(std::vector<CaveCreature>(c.creatures.begin(), c.creatures.end()), w.creatures);
    EXPECT_EQ(c.room_names.size(), w.room_names);
    EXPECT_EQ(c.room_spawns.size(), w.room_spawns);
    EXPECT_FALSE(c.reference.empty());
  }
}

TEST(RegistryContent, CaveMouthsNamesAndSpawns) {
  const Registry& r = registry::registry();
  const CaveDef& cairnfall = *r.cave(CaveId{4});
  EXPECT_EQ(cairnfall.mouth_image, "cairnfall.png");
  EXPECT_EQ(cairnfall.mouth_shape, (MouthShape{17, 15, 6, 5, 3}));
  EXPECT_EQ(cairnfall.description, "The Cairnwalkers go down here and don't come back up.");
  EXPECT_EQ(r.cave(CaveId{5})->mouth_image, "hollows.png");
  EXPECT_EQ(r.cave(CaveId{9})->mouth_shape, (MouthShape{8, 6, 3, 2, 1}));
  EXPECT_EQ(r.cave(CaveId{9})->description,
            "The ground is warm all the way down, and at the bottom something is still trying to stand.");

  EXPECT_EQ(r.cave(CaveId{1})->room_names.back(), "Mother's Hollow");
  EXPECT_EQ(r.cave(CaveId{7})->room_names.back(), "the Dunemaw's Hollow");
  EXPECT_EQ(r.cave(CaveId{9})->room_names.back(), "The Kiln's Heart");
  EXPECT_EQ(r.cave(CaveId{6})->room_names[7], "Bloomhorn Rest");

  // Cinderwell, room by room: (position, count).
  const std::vector<std::vector<RoomSpawn>> cinderwell = {
      {{0, 9}},
      {{0, 8}, {1, 6}},
      {{0, 8}, {1, 6}, {2, 4}},
      {{0, 10}, {1, 7}, {2, 4}},
      {{0, 10}, {1, 7}, {2, 4}},
      {{0, 10}, {1, 7}, {2, 4}},
      {{0, 11}, {1, 6}},
  };
  // Positions stay below the length of the cave's creature list: Cinderwell lists three creatures
  // and uses 0 to 2, while Kilnheart lists four and reaches 3.
  const CaveDef& well = *r.cave(CaveId{8});
  ASSERT_EQ(well.room_spawns.size(), cinderwell.size());
  for (size_t i = 0; i < cinderwell.size(); ++i)
    EXPECT_EQ(std::vector<RoomSpawn>(well.room_spawns[i].begin(), well.room_spawns[i].end()), cinderwell[i]) << i;
  const CaveDef& sun = *r.cave(CaveId{7});
  EXPECT_EQ(sun.room_spawns[2][1], (RoomSpawn{1, 12}));
  EXPECT_EQ(sun.room_spawns[5][0], (RoomSpawn{2, 18}));
  const CaveDef& kiln = *r.cave(CaveId{9});
  EXPECT_EQ(kiln.room_spawns[7].size(), 2u);
  EXPECT_EQ(kiln.room_spawns[7][1], (RoomSpawn{3, 10}));
  EXPECT_EQ(kiln.room_spawns[8][0], (RoomSpawn{3, 30}));
}

TEST(RegistryContent, CreaturesInTableOrder) {
  // The base's 33 creatures come first and end in 20, 22 and 23, each of which stands in two of
  // the module caves. Then come the creatures that Sunward, Cinderwell and Kilnheart bring
  // themselves. The order is not by id, so an id can't serve as an index.
  const std::vector<uint16_t> want = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                      16, 17, 18, 60, 61, 62, 63, 64, 65, 66, 40, 41, 42, 43, 44,
                                      20, 22, 23, 21, 25, 32, 28, 29, 33, 24, 26, 27, 30, 31, 34};
  std::vector<uint16_t> got;
  for (const CreatureDef& c : content::creatures()) got.push_back(c.id.value);
  EXPECT_EQ(got, want);

  const CreatureDef* dunemaw = content::creature(CreatureId{21});
  ASSERT_NE(dunemaw, nullptr);
  EXPECT_EQ(dunemaw->name, "the Dunemaw");
  EXPECT_EQ(dunemaw->level, 30u);
  EXPECT_EQ(dunemaw->description, "It swims the dunes in one long dive that never surfaces. Except for you.");
  EXPECT_EQ(content::creature(CreatureId{44})->name, "Stillbolt");
  EXPECT_EQ(content::creature(CreatureId{18})->level, 6u);
  // Other tests use 19 as a boss the registry lacks, so giving that id to a creature would break
  // them too.
  EXPECT_EQ(content::creature(CreatureId{19}), nullptr);
  EXPECT_EQ(content::creature(CreatureId{0}), nullptr);
}

TEST(RegistryContent, BossesRatiosRiftsHabits) {
  const Registry& r = registry::registry();
  // Boss 17 counts as a boss though no cave holds it and it has no ratios; 11, the creature of a
  // rift, does not count.
  EXPECT_EQ(creature_ids(r.bosses), (std::vector<uint16_t>{7, 8, 9, 10, 17, 63, 64, 65, 66, 21, 28, 29, 30, 31}));
  EXPECT_TRUE(content::is_boss(CreatureId{17}));
  EXPECT_FALSE(content::is_boss(CreatureId{11}));

  // Ratio rows keep their own order, not that of the boss list: 63 and 64 stand before 9 here.
  const BossRatioPair ratios[] = {
      {CreatureId{7}, {0.54f, 3.15f, 1.2f, 1.0f}},         {CreatureId{8}, {1.47f, 3.0f, 1.5f, 1.0f}},
      {CreatureId{63}, {1.5f, 3.53f, 3.0f, 1.0f}},         {CreatureId{64}, {2.2f, 4.41f, 5.0f, 1.0f}},
      {CreatureId{9}, {1.42f, 2.92f, 6.9f, 1.0f}},         {CreatureId{65}, {0.92f, 0.81f, 1.38f, 1.0f}},
      {CreatureId{10}, {1.4f, 0.89f, 1.41f, 1.0f}},        {CreatureId{66}, {10.65f, 7.67f, 22.2f, 1.0f}},
      {CreatureId{21}, {15.92f, 3.03f, 13.33f, 0.75f}},    {CreatureId{28}, {4.359f, 2.667f, 8.043f, 0.9f}},
      {CreatureId{29}, {5.385f, 3.083f, 9.783f, 0.8f}},    {CreatureId{30}, {1.702f, 1.344f, 2.174f, 0.5f}},
      {CreatureId{31}, {2.372f, 1.625f, 2.391f, 0.5f}},
  };
  ASSERT_EQ(r.boss_ratio_table.size(), 13u);
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(r.boss_ratio_table[i], ratios[i]) << i;
  EXPECT_EQ(r.boss_ratios(CreatureId{66}), (BossRatios{10.65f, 7.67f, 22.2f, 1.0f}));
  EXPECT_EQ(r.boss_ratios(CreatureId{17}), std::nullopt);
  // Each float prints in its short form with at least one decimal: 10.65 and 22.2, and 1.0 rather
  // than 1.
  EXPECT_EQ(boss_ratios_text(*r.boss_ratios(CreatureId{66})),
            "BossRatios { health: 10.65, damage: 7.67, xp: 22.2, swing: 1.0 }");

  const HoldDef holds[] = {
      {"Hollows Warden Rift", 1, CreatureId{11}, 200},     {"Spindlewood Warden Rift", 2, CreatureId{12}, 201},
      {"Rootdeep Warden Rift", 101, CreatureId{13}, 202},  {"Wallow Warden Rift", 102, CreatureId{14}, 203},
      {"Petalfall Warden Rift", 103, CreatureId{15}, 204}, {"Cairnfall Warden Rift", 104, CreatureId{16}, 205},
      {"Sunward Warden Rift", 107, CreatureId{32}, 206},   {"Cinderwell Warden Rift", 108, CreatureId{33}, 207},
      {"Kilnheart Warden Rift", 109, CreatureId{34}, 208},
  };
  ASSERT_EQ(r.holds.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(r.holds[i].name, holds[i].name);
    EXPECT_EQ(r.holds[i].area_id, holds[i].area_id);
    EXPECT_EQ(r.holds[i].creature, holds[i].creature);
    EXPECT_EQ(r.holds[i].room, holds[i].room);
  }
  // The pay table's order differs from that of the holds: creature 13 comes first here but third
  // there. Match the two by creature, not by index.
  const HoldXp pays[] = {{CreatureId{13}, 1988}, {CreatureId{14}, 2625},  {CreatureId{11}, 2660},
                         {CreatureId{15}, 1283}, {CreatureId{16}, 16950}, {CreatureId{12}, 2438},
                         {CreatureId{32}, 9450}, {CreatureId{33}, 17100}, {CreatureId{34}, 74250}};
  EXPECT_EQ(r.hold_xp_table, std::vector<HoldXp>(std::begin(pays), std::end(pays)));
  EXPECT_EQ(r.hold_xp(CreatureId{13}), 1988u);
  EXPECT_EQ(r.hold_xp(CreatureId{7}), std::nullopt);
  EXPECT_EQ(r.hold_for_area(101), &r.holds[2]);
  // There is no hold for 3, because Kilnheart's is filed under its area_id, 109.
  EXPECT_EQ(r.hold_for_area(3), nullptr);

  EXPECT_EQ(r.habit(CreatureId{21}), "Waits under the sand. Surfaces when you come close, and hits hard once.");
  EXPECT_EQ(r.habit(CreatureId{31}),
            "Half sunk in its own lava. It can't climb out, but anything that comes within reach gets hit.");
  EXPECT_EQ(r.habit(CreatureId{7}), std::nullopt);
  // The range covers every registered creature id, of which 66 is the highest, so a third rooted
  // creature would show up here.
  for (uint16_t id = 0; id < 100; ++id)
    EXPECT_EQ(content::is_rooted(CreatureId{id}), id == 21 || id == 31) << id;
}

TEST(RegistryContent, ReferenceRowsGroupedPerTable) {
  const std::span<const TwinRow> rows = registry::registry().twin_rows;
  // The kinds add up to the size of the part, 45 + 14 + 8 + 6 = 73, so no base row can be of
  // another kind.
  const auto base = rows.subspan(0, 73);
  EXPECT_EQ(count_kind<TwinRow::Base>(base), 45u);
  EXPECT_EQ(count_kind<TwinRow::Creature>(base), 14u);
  EXPECT_EQ(count_kind<TwinRow::BossRatios>(base), 8u);
  EXPECT_EQ(count_kind<TwinRow::RiftPay>(base), 6u);
  EXPECT_EQ(count_kind<TwinRow::Monster>(base), 0u);
  struct Module {
    size_t size, monsters, bases, creatures, ratios;
  } modules[] = {{11, 5, 2, 2, 1}, {16, 6, 5, 2, 2}, {16, 7, 4, 2, 2}};
  // Moves past one module's rows at a time, from 73 to 84, 100 and 116, and must stop at the end
  // of the table, which shows that no rows trail behind the last module.
  size_t at = 73;
  for (const Module& m : modules) {
    const auto part = rows.subspan(at, m.size);
    EXPECT_EQ(count_kind<TwinRow::Monster>(part), m.monsters) << at;
    EXPECT_EQ(count_kind<TwinRow::Base>(part), m.bases) << at;
    EXPECT_EQ(count_kind<TwinRow::Creature>(part), m.creatures) << at;
    EXPECT_EQ(count_kind<TwinRow::BossRatios>(part), m.ratios) << at;
    EXPECT_EQ(count_kind<TwinRow::RiftPay>(part), 1u) << at;
    at += m.size;
  }
  EXPECT_EQ(at, rows.size());
  // Every module twin stands for its own cave.
  const Registry& r = registry::registry();
  for (size_t i = 34; i < r.twins.size(); ++i) {
    ASSERT_TRUE(r.twins[i].cave.has_value());
    EXPECT_GE(r.twins[i].cave->value, 7);
  }
}

// The rules that read the reference rows, applied to the shipped content: each row must agree
// with the table it stands for.
TEST(RegistryContent, ReferenceRowsAgreeWithTheirTables) {
  const Registry& r = registry::registry();
  // Finds the key of a base by scanning for its reference row. A base without a row gives "?", so
  // the comparison that uses it fails with a readable text.
  auto base_key = [&](ItemBaseId base) -> std::string_view {
    for (const TwinRow& row : r.twin_rows)
      if (const auto* b = std::get_if<TwinRow::Base>(&row); b && b->base == base) return b->key;
    return "?";
  };
  size_t bases = 0, creatures = 0, ratios = 0, pays = 0;
  for (const TwinRow& row : r.twin_rows) {
    if (const auto* b = std::get_if<TwinRow::Base>(&row)) {
      const items::ItemBase* item = r.item_base(b->base);
      ASSERT_NE(item, nullptr) << b->key;
      // Puts the item into the shape of the reference row, with its two swing ranges flattened
      // into four numbers, so that one comparison covers all these stats.
      const items::ItemStats plain{item->bonus,
                                   {item->swing.first, item->swing.second, item->boss_swing.first,
                                    item->boss_swing.second},
                                   item->armor,
                                   item->hit,
                                   item->dam,
                                   item->healing};
      EXPECT_EQ(b->stats, plain) << b->key;
      ++bases;
    } else if (const auto* m = std::get_if<TwinRow::Monster>(&row)) {
      // Twins are found by key and exactly one must match, so a missing twin fails as well as a
      // doubled one. Only the modules bring such rows, 5 + 6 + 7 = 18, as many as they have twins.
      size_t copies = 0;
      for (const Twin& t : r.twins) {
        if (t.key != m->key) continue;
        ++copies;
        EXPECT_EQ(t.level, m->level) << m->key;
        EXPECT_EQ(t.health, m->health) << m->key;
        EXPECT_EQ(t.ac, static_cast<int32_t>(m->ac)) << m->key;
        EXPECT_EQ(t.xp, m->xp) << m->key;
        EXPECT_EQ(t.swing, (items::SwingRange{m->swing_low, m->swing_high})) << m->key;
      }
      EXPECT_EQ(copies, 1u) << m->key;
    } else if (const auto* c = std::get_if<TwinRow::Creature>(&row)) {
      // Without a cave this returns the creature's first twin, so a row that names no cave must
      // carry that twin's key.
      const Twin* twin = r.twin(c->creature, c->cave);
      ASSERT_NE(twin, nullptr) << c->key;
      EXPECT_EQ(twin->key, c->key);
      // Searched by exact creature and cave instead of through drop_table, which lets an unbound
      // table answer for any cave. Here a row bound to a cave needs a table bound to the same one.
      const items::DropTable* table = nullptr;
      for (const items::DropTable& t : r.drop_tables)
        if (t.creature == c->creature && t.cave == c->cave) {
          table = &t;
          break;
        }
      ASSERT_NE(table, nullptr) << c->key;
      ASSERT_EQ(table->entries.size(), c->drops.size()) << c->key;
      for (size_t i = 0; i < c->drops.size(); ++i) {
        EXPECT_EQ(base_key(table->entries[i].first), c->drops[i].first) << c->key << " " << i;
        // The table holds fractions as floats and the row holds per cents: 0.005f * 100 is only
        // close to 0.5, hence the tolerance.
        EXPECT_NEAR(table->entries[i].second * 100.0, c->drops[i].second, 1e-5) << c->key << " " << i;
      }
      ++creatures;
    } else if (const auto* q = std::get_if<TwinRow::BossRatios>(&row)) {
      const auto want = r.boss_ratios(q->creature);
      ASSERT_TRUE(want.has_value()) << q->creature.value;
      // Converts before dividing, because the sources are whole numbers and an integer division
      // would drop the fraction.
      auto f = [](uint32_t v) { return static_cast<float>(v); };
      EXPECT_LT(std::fabs(want->health - f(q->boss_health) / f(q->zone_health)), 0.005f) << q->creature.value;
      // Damage compares the middles of the two ranges, low plus high halved, for the boss and for
      // the zone.
      const float damage = (f(q->boss_damage.first + q->boss_damage.second) * 0.5f) /
                           (f(q->zone_damage.first + q->zone_damage.second) * 0.5f);
      EXPECT_LT(std::fabs(want->damage - damage), 0.005f) << q->creature.value;
      // Above 1 the tolerance grows with the ratio: for 22.2 it is 0.005 * 22.2 = 0.111. Below 1
      // it stays at 0.005.
      EXPECT_LT(std::fabs(want->xp - f(q->boss_xp) / f(q->zone_xp)), 0.005f * std::max(want->xp, 1.0f))
          << q->creature.value;
      EXPECT_LT(std::fabs(want->swing - f(q->boss_swing) / f(q->zone_swing)), 0.005f) << q->creature.value;
      ++ratios;
    } else if (const auto* p = std::get_if<TwinRow::RiftPay>(&row)) {
      // Three times the xp, scaled by the factor and divided by the count. For creature 13 this is
      // 1.75 * (2650 * 3) / 7 = 1987.5, and std::round takes the half up to the 1988 in the table;
      // a plain cast would give 1987.
      const double expected = std::round(double{p->factor} * (static_cast<double>(p->xp) * 3) / p->count);
      EXPECT_EQ(r.hold_xp(p->creature), static_cast<uint32_t>(expected)) << p->creature.value;
      ++pays;
    }
  }
  // The loop goes from reference rows to tables, so these totals are what catches a table row that
  // has no reference row.
  EXPECT_EQ(bases, r.item_bases.size());
  EXPECT_EQ(creatures, r.drop_tables.size());
  EXPECT_EQ(ratios, r.boss_ratio_table.size());
  EXPECT_EQ(pays, r.hold_xp_table.size());
}

TEST(RegistryContent, RiftPayOfTheRootWraith) {
  for (const TwinRow& row : registry::registry().twin_rows)
    if (const auto* p = std::get_if<TwinRow::RiftPay>(&row); p && p->creature == CreatureId{13}) {
      EXPECT_EQ(p->xp, 2650u);
      EXPECT_EQ(p->count, 7u);
      EXPECT_EQ(p->factor, 1.75f);
      return;
    }
  FAIL() << "no rift pay row for the Root Wraith";
}

TEST(RegistryLookups, TwinAndDropTableDifferWithoutACave) {
  const Registry& r = registry::registry();
  // The Morrow Raider's first twin and its only drop table are both bound to Rootdeep.
  const Twin* any = r.twin(CreatureId{2}, std::nullopt);
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(any->cave, CaveId{1});
  // Here the two lookups part: without a cave, twin takes the creature's first row, bound or not,
  // while drop_table accepts only an unbound one.
  EXPECT_EQ(r.drop_table(CreatureId{2}, std::nullopt), nullptr);
  EXPECT_EQ(r.twin(CreatureId{2}, CaveId{5})->cave, CaveId{5});
  EXPECT_EQ(r.twin(CreatureId{2}, CaveId{3}), nullptr);
  EXPECT_EQ(r.twin(CreatureId{17}, std::nullopt), nullptr);

  Registry fixture;
  // The bound twin stands first. A search for cave 4 must pass over it to the free one, while a
  // search without a cave stops at it.
  fixture.twins = {Twin{"bound", CreatureId{5}, CaveId{3}}, Twin{"free", CreatureId{5}, std::nullopt}};
  EXPECT_EQ(fixture.twin(CreatureId{5}, std::nullopt)->key, "bound");
  EXPECT_EQ(fixture.twin(CreatureId{5}, CaveId{3})->key, "bound");
  EXPECT_EQ(fixture.twin(CreatureId{5}, CaveId{4})->key, "free");
}

TEST(RegistryLookups, CavesAndSlots) {
  const Registry& r = registry::registry();
  EXPECT_EQ(r.cave(CaveId{7})->name, "Sunward");
  EXPECT_EQ(r.cave(CaveId{8})->name, "Cinderwell");
  EXPECT_EQ(r.cave(CaveId{9})->name, "Kilnheart");
  EXPECT_EQ(r.cave(CaveId{10}), nullptr);
  EXPECT_EQ(r.cave(CaveId{0}), nullptr);
  // Slots exist for the module caves only, so cave 6 has none although the registry knows it.
  EXPECT_EQ(cindral::slot(CaveId{10}), nullptr);
  EXPECT_EQ(cindral::slot(CaveId{6}), nullptr);
}

TEST(RegistryLookups, Variants) {
  const Registry& r = registry::registry();
  auto ids = [](const std::vector<ItemBaseId>& v) {
    std::vector<uint16_t> out;
    for (ItemBaseId id : v) out.push_back(id.value);
    return out;
  };
  // A family hangs on the id that is asked for: 5 gives 5 and 6, but 6 gives only itself. An id
  // that the registry lacks and that heads no family gives an empty list.
  EXPECT_EQ(ids(r.variants(ItemBaseId{5})), (std::vector<uint16_t>{5, 6}));
  EXPECT_EQ(ids(r.variants(ItemBaseId{10})), (std::vector<uint16_t>{10, 11, 12}));
  EXPECT_EQ(ids(r.variants(ItemBaseId{24})), (std::vector<uint16_t>{24, 31}));
  EXPECT_EQ(ids(r.variants(ItemBaseId{6})), (std::vector<uint16_t>{6}));
  EXPECT_EQ(ids(r.variants(ItemBaseId{9999})), std::vector<uint16_t>{});
  // The family lists stand even where the registry lacks their bases.
  EXPECT_EQ(ids(Registry{}.variants(ItemBaseId{10})), (std::vector<uint16_t>{10, 11, 12}));
  EXPECT_EQ(ids(Registry{}.variants(ItemBaseId{4})), std::vector<uint16_t>{});
}

TEST(RegistryLookups, JournalCreaturesInBestiaryOrder) {
  // Areas go in the order 1, 2, 6, 3, and each cave adds its list, its bosses and then the
  // creature of the rift that shares its area_id. A creature stays at its first place: Spindlewood
  // lists 3 to 6, all met before, so it adds only boss 66 and rift creature 12.
  const std::vector<uint16_t> want = {
      1,  60, 2,  7,  13,                  // Rootdeep
      3,  61, 4,  8,  14,                  // Wallow
      63, 64, 11,                          // Mossreach Hollows (1, 2, 3 and 4 met already)
      5,  9,  15,                          // Petalfall
      62, 6,  65, 10, 16,                  // Cairnfall
      66, 12,                              // Spindlewood
      20, 22, 25, 21, 32,                  // Sunward
      23, 28, 29, 33,                      // Cinderwell
      24, 26, 27, 30, 31, 34,              // Kilnheart
  };
  EXPECT_EQ(creature_ids(registry::registry().journal_creatures()), want);

  // Areas outside the ranked four come last, in their own order; a missing rift adds nothing.
  Registry fixture;
  const CaveCreature a[] = {{CreatureId{40}, 35}};
  const CaveCreature b[] = {{CreatureId{41}, 37}};
  const CaveCreature c[] = {{CreatureId{1}, 1}};
  // The caves are given in the reverse of the expected order, and creature 41 comes before 40
  // despite its higher level, so neither table order nor level can explain the result. Only the
  // cave with area_id 77 matches the hold and gains a rift creature.
  fixture.caves = {CaveDef{.id = CaveId{1}, .area = AreaId{5}, .creatures = a, .boss = CreatureId{42}},
                   CaveDef{.id = CaveId{2}, .area = AreaId{4}, .creatures = b, .boss = CreatureId{43}},
                   CaveDef{.id = CaveId{3}, .area = AreaId{3}, .area_id = 77, .creatures = c, .boss = CreatureId{44}}};
  fixture.holds = {HoldDef{"rift", 77, CreatureId{12}, 200}};
  EXPECT_EQ(creature_ids(fixture.journal_creatures()), (std::vector<uint16_t>{1, 44, 12, 41, 43, 40, 42}));
}

TEST(RegistryLookups, RegLevels) {
  const Registry& r = registry::registry();
  struct Case {
    uint8_t cave;
    LevelRange want;
  } cases[] = {{1, {1, 6}}, {2, {6, 6}}, {4, {17, 17}}, {5, {9, 9}}, {7, {20, 30}}, {8, {25, 25}}, {9, {32, 50}}};
  for (const Case& c : cases) EXPECT_EQ(registry::reg_levels(r, *r.cave(CaveId{c.cave})), c.want) << int(c.cave);

  // An empty list gives lowest 1; a boss the registry lacks adds nothing.
  const CaveDef empty{.boss = CreatureId{9}};
  EXPECT_EQ(registry::reg_levels(r, empty), (LevelRange{1, 9}));
  // Boss 19 is unknown and adds nothing, but 17 is registered at level 99, so the high end depends
  // on the registry passed in: an empty one gives 1 to 1.
  const CaveDef unknown{.boss = CreatureId{19}, .second_boss = CreatureId{17}};
  EXPECT_EQ(registry::reg_levels(r, unknown), (LevelRange{1, 99}));
  EXPECT_EQ(registry::reg_levels(Registry{}, unknown), (LevelRange{1, 1}));
}

TEST(IslandsAndAreas, IdsOneToSix) {
  const char* islands[] = {"Verdance", "Cindral", "Glacis", "Thalassine", "Umbral", "the Corona"};
  const uint32_t levels[] = {1, 20, 35, 45, 60, 80};
  for (uint16_t id = 1; id <= 6; ++id) {
    const IslandDef* i = content::island_def(IslandId{id});
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->name, islands[id - 1]);
    EXPECT_EQ(i->level, levels[id - 1]);
    EXPECT_EQ(i->id, IslandId{id});
  }
  const char* areas[] = {"Mossreach", "Orchard Spindle", "Emberfall", "Rimeholt", "Wickhaven", "Glasswake"};
  // The island of each area, in area id order. The two don't run in step: areas 1, 2 and 5 all lie
  // on island 1.
  const uint16_t on[] = {1, 1, 2, 3, 1, 2};
  for (uint16_t id = 1; id <= 6; ++id) {
    const AreaDef* a = content::area_def(AreaId{id});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, areas[id - 1]);
    EXPECT_EQ(a->id, AreaId{id});
    EXPECT_EQ(a->island, IslandId{on[id - 1]});
  }
  for (uint16_t id : {0, 7, 65535}) {
    EXPECT_EQ(content::island_def(IslandId{id}), nullptr) << id;
    EXPECT_EQ(content::area_def(AreaId{id}), nullptr) << id;
  }
}

TEST(Cindral, SlotsAndModules) {
  // The creatures column holds what the module itself brings, its rift creature included, so 20,
  // 22 and 23 from the base don't appear. Both base ids are inclusive: 83 to 87 are Cinderwell's
  // five.
  struct Want {
    uint8_t id;
    const char* name;
    const char* key;
    std::vector<uint16_t> creatures;
    MouthShape shape;
    uint32_t low, high, gate;
    uint16_t first_base, last_base, area, area_id, rift_room;
  } want[] = {
      {7, "Sunward", "sunward", {21, 25, 32}, {8, 6, 3, 2, 1}, 20, 30, 1, 81, 82, 6, 107, 206},
      {8, "Cinderwell", "cinderwell", {28, 29, 33}, {6, 4, 2, 2, 1}, 25, 25, 25, 83, 87, 6, 108, 207},
      {9, "Kilnheart", "kilnheart", {24, 26, 27, 30, 31, 34}, {8, 6, 3, 2, 1}, 32, 50, 32, 88, 91, 3, 109, 208},
  };
  for (size_t i = 0; i < 3; ++i) {
    const Want& w = want[i];
    const cindral::Slot* s = cindral::slot(CaveId{w.id});
    // Compares addresses: slot hands out the entry of SLOTS itself. SLOTS and MODULES share one
    // index, which the module checks further down rely on.
    ASSERT_EQ(s, &cindral::SLOTS[i]);
    EXPECT_EQ(s->name, w.name);
    EXPECT_EQ(s->key, w.key);
    std::vector<uint16_t> ids;
    for (CreatureId c : s->creatures) ids.push_back(c.value);
    EXPECT_EQ(ids, w.creatures);
    EXPECT_EQ(s->mouth_image, std::string(w.key) + ".png");
    EXPECT_EQ(s->mouth_shape, w.shape);
    EXPECT_EQ(s->low, w.low);
    EXPECT_EQ(s->high, w.high);
    EXPECT_EQ(s->gate_level, w.gate);
    EXPECT_EQ(s->bases, std::pair(ItemBaseId{w.first_base}, ItemBaseId{w.last_base}));
    EXPECT_EQ(s->area, AreaId{w.area});
    EXPECT_EQ(s->area_id, w.area_id);
    EXPECT_EQ(s->rift_room, w.rift_room);
    // The module fills its slot.
    const CaveContent* m = cindral::MODULES[i];
    ASSERT_NE(m, nullptr);
    // Slot and module each state these facts, so a change to the id, name, rift room or the first
    // or last base must be made in both.
    EXPECT_EQ(m->cave.id, s->id);
    EXPECT_EQ(m->cave.name, s->name);
    EXPECT_EQ(m->hold.room, s->rift_room);
    EXPECT_EQ(m->item_bases.front().id, s->bases.first);
    EXPECT_EQ(m->item_bases.back().id, s->bases.second);
  }
  // The order matters as well as the content, because the build appends modules in this order and
  // that fixes the table positions behind the base.
  EXPECT_EQ(cindral::filled(), (std::vector<const CaveContent*>{cindral::MODULES.begin(), cindral::MODULES.end()}));
}

TEST(Cindral, SunwardAmbush) {
  // The ambush belongs to creature 21, the Dunemaw; boss 30, from another module, gives no value.
  const auto a = cindral::sunward::ambush(CreatureId{21});
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->number, 6u);
  EXPECT_EQ(a->factor, 0.55f);
  EXPECT_EQ(a->second_number, 3u);
  EXPECT_FALSE(cindral::sunward::ambush(CreatureId{30}).has_value());
}
