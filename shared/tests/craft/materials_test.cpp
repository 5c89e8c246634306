/*
 * Checks the table of materials and the rules for holding and dropping them. Lookup turns a
 * MaterialId into a row or null. Stock uses the same ids as keys: it adds up to 999 of a material,
 * takes a whole amount or nothing, and can say beforehand whether a list of items would fit. The
 * drop tests pass a creature and an optional cave to one lookup and compare the resulting list in
 * order. Each test builds its own data, so they can run in any order.
 */
#include "craft/materials.hpp"

#include <gtest/gtest.h>

using namespace tarvoln;
using Bytes = std::vector<uint8_t>;

TEST(Materials, LookupByIdWithGaps) {
  // An id isn't a row's position: the ids run 1 to 13 and then 20 to 29, so 20 is the fourteenth
  // row. The null rows probe below the first id, both ends of the gap, just past the last id and
  // the largest uint16_t.
  struct Case {
    uint16_t id;
    const char* name;  // nullptr: no material
    MaterialKind kind;
    // Empty means there is no buy price at all, which is not the same as a price of 0.
    std::optional<uint64_t> buy;
    uint64_t sell;
  } cases[] = {
      {1, "Wheat", MaterialKind::Grain, 200, 100},
      {2, "Pumpkin", MaterialKind::Grain, 200, 100},
      {3, "Peas", MaterialKind::Peas, std::nullopt, 1},
      {4, "Haunch", MaterialKind::Meat, std::nullopt, 9},
      {5, "Fowl", MaterialKind::Meat, std::nullopt, 2},
      {6, "Wild cut", MaterialKind::Meat, std::nullopt, 10},
      {7, "Flitch", MaterialKind::Meat, std::nullopt, 5},
      {8, "Egg", MaterialKind::Meat, std::nullopt, 25},
      {9, "Flour", MaterialKind::Ingredient, std::nullopt, 50},
      {10, "Pumpkin mash", MaterialKind::Dish, std::nullopt, 60},
      {11, "Water jug", MaterialKind::Staple, std::nullopt, 10},
      {12, "Empty jug", MaterialKind::Staple, 20, 10},
      {13, "Salt block", MaterialKind::Staple, 30, 15},
      {20, "Grilled haunch", MaterialKind::Dish, std::nullopt, 30},
      {21, "Roast fowl", MaterialKind::Dish, std::nullopt, 100},
      {22, "Broiled wild cut", MaterialKind::Dish, std::nullopt, 150},
      {23, "Fried egg", MaterialKind::Dish, std::nullopt, 125},
      {24, "Noodles", MaterialKind::Dish, std::nullopt, 250},
      {25, "Boiled haunch", MaterialKind::Dish, std::nullopt, 300},
      {26, "Boiled flitch", MaterialKind::Dish, std::nullopt, 300},
      {27, "Pumpkin bun", MaterialKind::Dish, std::nullopt, 400},
      {28, "Pumpkin noodles", MaterialKind::Dish, std::nullopt, 600},
      {29, "Griddle cake", MaterialKind::Dish, std::nullopt, 800},
      {0, nullptr, {}, {}, 0},
      {14, nullptr, {}, {}, 0},
      {19, nullptr, {}, {}, 0},
      {30, nullptr, {}, {}, 0},
      {65535, nullptr, {}, {}, 0},
  };
  for (const auto& c : cases) {
    const MaterialDef* def = materials::material(MaterialId{c.id});
    if (!c.name) {
      EXPECT_EQ(def, nullptr) << c.id;
      continue;
    }
    // Stops the test before the lines below read through a null def.
    ASSERT_NE(def, nullptr) << c.id;
    EXPECT_EQ(def->id, MaterialId{c.id});
    EXPECT_EQ(def->name, c.name);
    EXPECT_EQ(def->kind, c.kind) << c.id;
    EXPECT_EQ(def->buy, c.buy) << c.id;
    EXPECT_EQ(def->sell, c.sell) << c.id;
  }
}

TEST(Materials, EveryRowIsFoundUnderItsOwnId) {
  // Compares addresses, not contents, so two rows sharing an id would fail here: lookup can return
  // only one of them.
  for (const auto& def : materials::MATERIALS) EXPECT_EQ(materials::material(def.id), &def) << def.name;
}

TEST(Materials, LowerCaseNames) {
  EXPECT_EQ(materials::lower_name(MaterialId{6}), "wild cut");
  EXPECT_EQ(materials::lower_name(MaterialId{13}), "salt block");
  // Id 15 lies in the gap, so the name falls back to a question mark.
  EXPECT_EQ(materials::lower_name(MaterialId{15}), "?");
}

TEST(Stock, AddStopsAt999) {
  Stock s;
  s.counts[MaterialId{1}] = 700;
  // add returns how many it stored, not how many were offered: 999 - 700 leaves room for 299 of
  // the 500.
  EXPECT_EQ(s.add(MaterialId{1}, 500), 299u);
  EXPECT_EQ(s.count(MaterialId{1}), 999u);
  Stock before = s;
  EXPECT_EQ(s.add(MaterialId{1}, 500), 0u);
  EXPECT_EQ(s, before);

  EXPECT_EQ(s.add(MaterialId{2}, 0), 0u);
  // Adding zero must not leave an entry with a count of 0 behind; take keeps the same rule when it
  // empties one.
  EXPECT_FALSE(s.counts.contains(MaterialId{2}));
  EXPECT_EQ(s.add(MaterialId{2}, 4000000000u), 999u);
}

TEST(Stock, RoomAndCount) {
  Stock s;
  s.counts[MaterialId{1}] = 998;
  s.counts[MaterialId{2}] = 1200;  // a server may hand over more than the rules would store
  EXPECT_EQ(s.room(MaterialId{1}), 1u);
  // In unsigned arithmetic 999 - 1200 would wrap to a huge number, so room has to stop at 0.
  EXPECT_EQ(s.room(MaterialId{2}), 0u);
  EXPECT_EQ(s.room(MaterialId{3}), 999u);
  EXPECT_EQ(s.count(MaterialId{3}), 0u);
  // An overfull count is neither raised nor cut back to 999.
  EXPECT_EQ(s.add(MaterialId{2}, 1), 0u);
  EXPECT_EQ(s.count(MaterialId{2}), 1200u);
}

TEST(Stock, TakeIsAllOrNothing) {
  Stock s;
  s.counts[MaterialId{4}] = 3;
  // A refused take leaves the count as it was, so the caller has no part to put back.
  EXPECT_FALSE(s.take(MaterialId{4}, 4));
  EXPECT_EQ(s.count(MaterialId{4}), 3u);
  EXPECT_TRUE(s.take(MaterialId{4}, 1));
  EXPECT_EQ(s.count(MaterialId{4}), 2u);
  EXPECT_TRUE(s.take(MaterialId{4}, 2));
  EXPECT_FALSE(s.counts.contains(MaterialId{4}));

  // Taking zero succeeds even for a material that isn't held, and creates no entry for it.
  EXPECT_TRUE(s.take(MaterialId{5}, 0));
  EXPECT_TRUE(s.counts.empty());
  EXPECT_FALSE(s.take(MaterialId{5}, 1));
}

TEST(Stock, FitsSumsRepeatedMaterials) {
  Stock s;
  // This leaves room for 9 of material 1, none of material 2 and 999 of material 3. A list is
  // judged by its total for each material, so 5 + 4 passes where 5 + 5 doesn't.
  s.counts[MaterialId{1}] = 990;
  s.counts[MaterialId{2}] = 999;
  struct Case {
    std::vector<MaterialCount> items;
    bool fits;
  } cases[] = {
      {{}, true},
      {{{MaterialId{1}, 9}}, true},
      {{{MaterialId{1}, 10}}, false},
      {{{MaterialId{1}, 9}, {MaterialId{3}, 999}}, true},
      {{{MaterialId{2}, 0}}, true},
      {{{MaterialId{2}, 1}}, false},
      // Each of these fits alone; together they don't.
      {{{MaterialId{1}, 5}, {MaterialId{1}, 5}}, false},
      {{{MaterialId{1}, 5}, {MaterialId{1}, 4}}, true},
      {{{MaterialId{3}, 4294967295u}, {MaterialId{3}, 4294967295u}}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(s.fits(cases[i].items), cases[i].fits) << i;
}

TEST(MaterialDrops, CaveRowsThenOpenWorldRows) {
  using D = MaterialDrop;
  auto named = [](uint16_t id, float chance) { return D{D::Material{MaterialId{id}}, chance}; };
  auto unnamed = [](float chance) { return D{D::Unnamed{}, chance}; };
  // Order and repeats both count in want: creature 15 yields material 6 twice with different
  // chances, then two equal unnamed drops, and nothing is merged. An empty cave means the open
  // world.
  struct Case {
    uint16_t creature;
    std::optional<CaveId> cave;
    std::vector<D> want;
  } cases[] = {
      {4, CaveId{5}, {unnamed(0.1f)}},
      {4, std::nullopt, {}},
      {4, CaveId{2}, {named(6, 0.34f), unnamed(0.1f), unnamed(0.17f)}},
      {4, CaveId{7}, {}},
      {1, CaveId{1}, {named(6, 0.34f), unnamed(0.17f)}},
      {60, CaveId{3}, {named(6, 0.34f)}},  // a row without a cave serves every cave
      {60, std::nullopt, {named(6, 0.34f)}},
      {6, CaveId{4}, {named(4, 0.67f), unnamed(0.1f)}},
      {6, CaveId{6}, {named(5, 0.67f)}},
      {10, CaveId{4}, {named(7, 0.67f)}},
      {15, std::nullopt, {named(6, 0.34f), named(6, 0.17f), unnamed(0.005f), unnamed(0.005f)}},
      {33, std::nullopt, {named(6, 0.34f), named(6, 0.17f)}},
      {33, CaveId{1}, {}},  // only the open world drops for it
      {65, std::nullopt, {named(6, 0.85f), named(6, 0.34f)}},
      {7, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    auto got = materials::material_drops(CreatureId{c.creature}, c.cave);
    // Copied into a vector so that length and order are compared together. The message shows -1
    // for the open world.
    EXPECT_EQ(std::vector<D>(got.begin(), got.end()), c.want)
        << c.creature << " in " << (c.cave ? int(c.cave->value) : -1);
  }
}

TEST(MaterialsWire, PlaceIsItsIndex) {
  // The index is what gets sent, so reordering Place would change the meaning of bytes already
  // agreed on.
  EXPECT_EQ(wire::to_bytes(Place::Vault), (Bytes{1}));
  EXPECT_FALSE(wire::from_bytes<Place>(Bytes{2}).ok());
}

TEST(MaterialDrops, ListRefusesAFifthDrop) {
  const MaterialDrop d{MaterialDrop::Unnamed{}, 0.1f};
  EXPECT_EQ(materials::DropList({d, d, d, d}).view().size(), 4u);
  // A fifth drop throws instead of being cut off silently.
  EXPECT_THROW(materials::DropList({d, d, d, d, d}), ContentFault);
}
