/*
 * Checks how field, crafting, material, cooking and meal state from the protocol views becomes
 * dictionaries, numbers and player texts. Each test fills a view by hand, passes it to a function
 * and reads the result back by key with the helpers from caves_check.hpp. Missing state is passed
 * as nullopt and gives an empty dictionary, -1 or zero points, depending on the function. Craft
 * points link several parts: they set the ranks, the ranks open Cooking, and recipes_info uses
 * them with the pack to explain why a recipe can't be cooked.
 */
#include "craft/farm_views.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "caves_check.hpp"

namespace tarvoln::craft {
namespace {

using namespace caves_test;
using crafting::CookEnd;
using crafting::CraftPoints;
using crafting::Stage;
using crafting::TendRefusal;

// The cells are value-initialised, which field_info reports as stage "bare" with variant 0.
protocol::BedView bed(size_t cells) {
  protocol::BedView b{};
  b.cells.resize(cells);
  return b;
}

// Gives each bed 12 cells whatever its index, including beds 3 and 5, which have four rows of
// four. Tests that need a crop, an open bed or a growing cell set it afterwards.
protocol::FieldView field_of(size_t beds) {
  protocol::FieldView f{};
  f.open = true;
  for (size_t i = 0; i < beds; ++i) f.beds.push_back(bed(12));
  return f;
}

// The result is {bed, cell}, with cells counted row by row, four to a row. Tile {15, 12} lies in
// bed 5, whose corner is {14, 9}: 3 rows down and 1 across gives 3 × 4 + 1 = 13. Tile {11, 12} is
// also three rows down, but bed 4 has three rows in all, so it hits nothing.
TEST(CellAt, TilesOfTheSixBeds) {
  // The extreme coordinates must land on no bed; subtracting a corner from them, such as MIN - 2,
  // would overflow 32 bits.
  constexpr int32_t MIN = std::numeric_limits<int32_t>::min();
  constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
  struct Case {
    Vector2i at, want;
  } cases[] = {
      {{2, 3}, {0, 0}},    {{5, 5}, {0, 11}},   {{9, 12}, {-1, -1}}, {{15, 12}, {5, 13}},  {{8, 9}, {4, 0}},
      {{11, 11}, {4, 11}}, {{11, 12}, {-1, -1}}, {{2, 12}, {3, 12}},  {{5, 12}, {3, 15}},   {{8, 11}, {4, 8}},
      {{8, 12}, {-1, -1}}, {{6, 3}, {-1, -1}},  {{1, 3}, {-1, -1}},  {{17, 5}, {2, 11}},   {{MIN, MIN}, {-1, -1}},
      {{MAX, MAX}, {-1, -1}}, {{MIN + 2, 3}, {-1, -1}},
  };
  for (const auto& k : cases) EXPECT_EQ(cell_at(k.at), k.want) << k.at.x << "," << k.at.y;
}

TEST(FieldInfo, BedsCellsAndTheCut) {
  EXPECT_TRUE(field_info(std::nullopt).empty());

  protocol::FieldView f = field_of(6);
  f.beds[3].crop = crafting::Crop::Pumpkin;
  f.beds[3].open = true;
  // The last two values are tenths of a second: 25 reads back as stage_in 2.5 and 3600 as ripe_in
  // 360.0.
  f.beds[0].cells[5] = protocol::CellView{Stage::Growing, true, crafting::Variant::Pumpkin, 25, 3600};
  Dictionary d = field_info(f);
  EXPECT_EQ(tile(d, "cutting"), (Vector2i{-1, -1}));
  EXPECT_EQ(real(d, "wheat_grow"), 3600.0);
  EXPECT_EQ(real(d, "pumpkin_grow"), 14400.0);
  const Array beds = list(d, "beds");
  ASSERT_EQ(beds.size(), 6u);
  // Rank, corner and height depend on the bed's index and not on its contents. Beds 3 and 5 report
  // four rows although field_of gave them 12 cells.
  const char* ranks[] = {"Fledgling", "Learner", "Journeyman", "Proficient", "Expert", "Grandmaster"};
  const Vector2i at[] = {{2, 3}, {8, 3}, {14, 3}, {2, 9}, {8, 9}, {14, 9}};
  const int64_t rows[] = {3, 3, 3, 4, 3, 4};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(text(row(beds, i), "min_rank"), ranks[i]);
    EXPECT_EQ(tile(row(beds, i), "at"), at[i]);
    EXPECT_EQ(whole(row(beds, i), "h"), rows[i]);
    EXPECT_EQ(whole(row(beds, i), "w"), 4);
  }
  EXPECT_EQ(text(row(beds, 3), "crop"), "pumpkin");
  EXPECT_TRUE(flag(row(beds, 3), "open"));
  const Dictionary bare = row(list(row(beds, 0), "cells"), 0);
  EXPECT_EQ(text(bare, "stage"), "bare");
  EXPECT_EQ(whole(bare, "variant"), 0);
  const Dictionary growing = row(list(row(beds, 0), "cells"), 5);
  EXPECT_EQ(text(growing, "stage"), "growing");
  EXPECT_TRUE(flag(growing, "wet"));
  EXPECT_EQ(whole(growing, "variant"), 4);
  EXPECT_EQ(real(growing, "stage_in"), 2.5);
  EXPECT_EQ(real(growing, "ripe_in"), 360.0);

  // The pair keeps its order in the Vector2i; without a cut the same key holds (-1, -1), so it is
  // always safe to read as a tile.
  f.cutting = std::pair<uint8_t, uint8_t>{2, 5};
  EXPECT_EQ(tile(field_info(f), "cutting"), (Vector2i{2, 5}));
}

// Places and ranks exist for six beds. Index 6 gets (-1, -1), height 0 and "?" for them, while its
// crop and cells still come through from the view.
TEST(FieldInfo, ASeventhBedKeepsItsRowWithoutGeometry) {
  protocol::FieldView f = field_of(7);
  f.beds[6].crop = crafting::Crop::Pumpkin;
  const Array beds = list(field_info(f), "beds");
  ASSERT_EQ(beds.size(), 7u);
  const Dictionary seventh = row(beds, 6);
  EXPECT_EQ(text(seventh, "crop"), "pumpkin");
  EXPECT_EQ(tile(seventh, "at"), (Vector2i{-1, -1}));
  EXPECT_EQ(whole(seventh, "h"), 0);
  EXPECT_EQ(text(seventh, "min_rank"), "?");
  EXPECT_EQ(list(seventh, "cells").size(), 12u);
  EXPECT_TRUE(list(field_info(field_of(0)), "beds").empty());
}

// The points are taken whole from one source and never mixed or added: with both present the
// field's {1, 2, 3} win over the character's {7, 8, 9}.
TEST(CraftPointsSource, FieldFirstThenCharacterThenZeros) {
  protocol::CharacterView you{};
  you.craft.points = CraftPoints{7, 8, 9};
  protocol::FieldView f{};
  f.points = CraftPoints{1, 2, 3};
  EXPECT_EQ(craft_points(f, you), (CraftPoints{1, 2, 3}));
  EXPECT_EQ(craft_points(std::nullopt, you), (CraftPoints{7, 8, 9}));
  EXPECT_EQ(craft_points(std::nullopt, std::nullopt), (CraftPoints{}));
}

// Ranks start at 1, so zero points already give "Fledgling". Cooking depends on the rank in
// Preparing and not on its own points, which is why it opens below while its own count is still 0.
TEST(CraftRanks, ThreeRowsCookingOpensAtJourneymanPreparing) {
  const Array zero = craft_ranks({});
  ASSERT_EQ(zero.size(), 3u);
  const char* names[] = {"Farming", "Preparing", "Cooking"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(whole(row(zero, i), "craft"), static_cast<int64_t>(i));
    EXPECT_EQ(text(row(zero, i), "name"), names[i]);
    EXPECT_EQ(whole(row(zero, i), "points"), 0);
    EXPECT_EQ(whole(row(zero, i), "rank"), 1);
    EXPECT_EQ(text(row(zero, i), "title"), "Fledgling");
  }
  EXPECT_FALSE(flag(row(zero, 2), "open"));
  EXPECT_TRUE(flag(row(zero, 0), "open"));

  // needed_points gives the count at which a rank begins, so holding exactly that many is enough
  // for rank 3 and is also the row's "from".
  const uint32_t journeyman = crafting::needed_points(crafting::Craft::Preparing, 3);
  const uint32_t top = crafting::needed_points(crafting::Craft::Farming, 11);
  const Array ranks = craft_ranks(CraftPoints{top, journeyman, 0});
  EXPECT_TRUE(flag(row(ranks, 2), "open"));
  EXPECT_EQ(whole(row(ranks, 1), "rank"), 3);
  EXPECT_EQ(whole(row(ranks, 1), "from"), journeyman);
  EXPECT_EQ(whole(row(ranks, 1), "next"), crafting::needed_points(crafting::Craft::Preparing, 4));
  EXPECT_EQ(whole(row(ranks, 0), "rank"), 11);
  // Rank 11 is the last, and -1 marks that no further threshold exists.
  EXPECT_EQ(whole(row(ranks, 0), "next"), -1);
}

TEST(RecipesInfo, WhyARecipeCannotBeCooked) {
  const Array none = recipes_info({}, {});
  ASSERT_EQ(none.size(), 12u);
  const Dictionary flour = row(none, 0);
  EXPECT_EQ(text(flour, "name"), "Flour");
  EXPECT_EQ(text(flour, "why"), "Out of wheat.");
  EXPECT_FALSE(flag(flour, "can"));
  // The closed craft is reported ahead of missing ingredients: the pack is empty here too, yet the
  // text speaks of the rank.
  EXPECT_EQ(text(row(none, 6), "why"), "Cooking opens at Journeyman Preparing.");
  EXPECT_EQ(text(row(none, 1), "meal"), "+5% max Health for 30 min");

  const uint32_t journeyman = crafting::needed_points(crafting::Craft::Preparing, 3);
  // Wheat (material 1) is listed twice, first with 2 and then with 0. Taking the last entry would
  // leave Flour without wheat and fail the checks below.
  const std::vector<MaterialCount> pack{{MaterialId{1}, 2}, {MaterialId{9}, 1}, {MaterialId{11}, 4}, {MaterialId{1}, 0}};
  const Array open = recipes_info(CraftPoints{0, journeyman, 0}, pack);
  EXPECT_TRUE(flag(row(open, 0), "can"));
  EXPECT_EQ(text(row(open, 0), "why"), "");
  EXPECT_EQ(whole(row(list(row(open, 0), "inputs"), 0), "have"), 2);  // the first entry of a material holds
  // Flour and water jugs are in the pack, so the text names the salt block, which is not.
  EXPECT_EQ(text(row(open, 6), "why"), "Out of salt block.");
  EXPECT_EQ(text(row(open, 7), "why"), "That needs a higher rank.");
  const Dictionary noodles_in = row(list(row(open, 6), "inputs"), 1);
  // The comparison covers the order of the keys as well as their names.
  EXPECT_EQ(keys(noodles_in), (Keys{"id", "name", "need", "have"}));
  EXPECT_EQ(text(noodles_in, "name"), "Water jug");
  EXPECT_EQ(whole(noodles_in, "have"), 4);
}

// A count takes the first entry of a material, so material 4 gives 3, while material_rows keeps
// both entries as separate rows with 3 and 8. The id is not cut to 16 bits: 4 + 65536 counts as
// unknown and gives 0.
TEST(Materials, CountsRowsAndPrices) {
  const std::vector<MaterialCount> pack{{MaterialId{4}, 3}, {MaterialId{500}, 9}, {MaterialId{4}, 8}};
  EXPECT_EQ(material_count(pack, 4), 3);
  EXPECT_EQ(material_count(pack, 4 + 65536), 0);
  EXPECT_EQ(material_count(pack, -1), 0);
  EXPECT_EQ(material_count(pack, 70000), 0);
  EXPECT_EQ(material_count(pack, 5), 0);

  const Array rows = material_rows(pack);
  ASSERT_EQ(rows.size(), 2u);  // the unknown material gives no row
  EXPECT_EQ(text(row(rows, 0), "name"), "Haunch");
  EXPECT_EQ(text(row(rows, 0), "kind"), "meat");
  EXPECT_EQ(whole(row(rows, 0), "sell"), 9);
  EXPECT_EQ(text(row(rows, 0), "meal"), "");
  EXPECT_EQ(whole(row(rows, 1), "count"), 8);

  protocol::MaterialsView m{};
  m.vault = {{MaterialId{29}, 1}};
  const Dictionary info = materials_info(m);
  EXPECT_TRUE(list(info, "pack").empty());
  EXPECT_EQ(text(row(list(info, "vault"), 0), "meal"), "+5% max Health, +5% max Mana for 60 min");

  const Dictionary prices = keepfield_prices();
  EXPECT_EQ(whole(prices, "scythe"), 200);
  EXPECT_EQ(whole(prices, "grain"), 2400);
  EXPECT_EQ(whole(prices, "jug"), 20);
  EXPECT_EQ(whole(prices, "salt"), 30);
}

TEST(KeepUp, TheDishOrNone) {
  EXPECT_EQ(keep_up(std::nullopt), -1);
  protocol::CharacterView you{};
  // A character without a chosen dish reads the same as no character at all.
  EXPECT_EQ(keep_up(you), -1);
  you.craft.keep_up = MaterialId{27};
  EXPECT_EQ(keep_up(you), 27);
}

// A cook counts as running for as long as its end is unset; setting an end clears the flag and
// fills the text. An unknown recipe number keeps its dictionary and gets "?" for a name.
TEST(CookInfo, RunningAndEnded) {
  EXPECT_TRUE(cook_info(std::nullopt).empty());
  protocol::CookView cook{};
  cook.recipe = 2;
  cook.done = 3;
  Dictionary running = cook_info(cook);
  EXPECT_EQ(text(running, "name"), "Pumpkin mash");
  EXPECT_TRUE(flag(running, "running"));
  EXPECT_EQ(text(running, "ended"), "");
  cook.end = CookEnd{CookEnd::OutOf{MaterialId{2}}};
  Dictionary ended = cook_info(cook);
  EXPECT_FALSE(flag(ended, "running"));
  EXPECT_EQ(text(ended, "ended"), "Out of pumpkin.");
  cook.recipe = 200;
  EXPECT_EQ(text(cook_info(cook), "name"), "?");
}

TEST(MealInfo, CountsDownFromTheStampAndStopsAtZero) {
  EXPECT_TRUE(meal_info(std::nullopt, 0.0, 0.0).empty());
  protocol::MealView meal{MaterialId{28}, 600};
  const Dictionary d = meal_info(meal, 10.0, 25.5);
  EXPECT_EQ(text(d, "name"), "Pumpkin noodles");
  EXPECT_EQ(text(d, "text"), "+10% motes from kills while auto-hunting for 30 min");
  EXPECT_DOUBLE_EQ(real(d, "secs_left"), 44.5);
  EXPECT_EQ(real(d, "secs_total"), 1800.0);
  EXPECT_EQ(real(meal_info(meal, 10.0, 500.0), "secs_left"), 0.0);
  const Dictionary odd = meal_info(protocol::MealView{MaterialId{4}, 10}, 0.0, 0.0);
  // Material 4 is no dish and has no duration. The total is 1 and not 0, so dividing by it stays
  // defined.
  EXPECT_EQ(real(odd, "secs_total"), 1.0);
  EXPECT_EQ(text(odd, "text"), "");
}

// A cook that finished has no text, since nothing went wrong. An unknown material still gives a
// full sentence with "?" in place of its name.
TEST(CraftTexts, CookingEnds) {
  const std::pair<CookEnd, const char*> cases[] = {
      {CookEnd{CookEnd::Finished{}}, ""},
      {CookEnd{CookEnd::Stopped{}}, "You stop cooking."},
      {CookEnd{CookEnd::OutOf{MaterialId{13}}}, "Out of salt block."},
      {CookEnd{CookEnd::OutOf{MaterialId{400}}}, "Out of ?."},
      {CookEnd{CookEnd::PackFull{}}, "Your Pack holds 999 of that already."},
      {CookEnd{CookEnd::NotAtHearth{}}, "Cooking is done at Odile's hearth."},
      {CookEnd{CookEnd::InFight{}}, "Not in a fight."},
      {CookEnd{CookEnd::Closed{}}, "The Keepfield opens with your first Nova."},
      {CookEnd{CookEnd::NotOpen{}}, "Cooking opens at Journeyman Preparing."},
      {CookEnd{CookEnd::Rank{}}, "That needs a higher rank."},
      {CookEnd{CookEnd::NoRecipe{}}, "No such recipe."},
      {CookEnd{CookEnd::NeedsWisp{}}, "Cooking from the Vault needs Courier Wisp rank 2."},
  };
  for (const auto& [end, want] : cases) EXPECT_EQ(cook_text(end), want);
}

TEST(CraftTexts, TendingRefusals) {
  using R = TendRefusal;
  using C = crafting::CellRefusal;
  // Refusals of a single cell are wrapped in R::Cell and have texts of their own: NoGrain for the
  // field points to Hollis, while NoGrain for a cell just says there is none to sow.
  const std::pair<TendRefusal, const char*> cases[] = {
      {R{R::Closed{}}, "The Keepfield opens with your first Nova."},
      {R{R::Away{}}, "You have to be in the Keepfield."},
      {R{R::KnockedOut{}}, "Not while you're knocked out."},
      {R{R::BedLocked{}}, "That bed opens at a higher Farming rank."},
      {R{R::NoScythe{}}, "You need a scythe to cut. Hollis sells one."},
      {R{R::HasScythe{}}, "You already have a scythe."},
      {R{R::NoGrain{}}, "No grain of that crop to sow. Hollis sells it."},
      {R{R::PackFull{}}, "Your Pack can't hold any more of that."},
      {R{R::NoMotes{}}, "Not enough motes."},
      {R{R::NothingToDo{}}, "Nothing in the field wants that."},
      {R{R::Cell{C::NotNow}}, "Not now."},
      {R{R::Cell{C::NotTilled}}, "Till it first."},
      {R{R::Cell{C::NoGrain}}, "No grain to sow."},
      {R{R::Cell{C::Wet}}, "It's wet already."},
      {R{R::Cell{C::NotRipe}}, "Not ripe yet."},
  };
  for (const auto& [refusal, want] : cases) EXPECT_EQ(tend_text(refusal), want);
  EXPECT_EQ(name_of(MaterialId{9}), "Flour");
  EXPECT_EQ(name_of(MaterialId{0}), "?");
}

}  // namespace
}  // namespace tarvoln::craft
