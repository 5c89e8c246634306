/*
 * Tests the craft ranks, the farming cells, the kitchen and the byte forms of their types. Points
 * give a rank, and the rank decides cooking success, swings, beds and recipes. A Cell is a small
 * state machine: at() moves it forward to a given time, tend() applies one action or refuses it,
 * and until holds the time its stage ends. The tests write out the times and thresholds as plain
 * numbers, so a change to the tables behind them has to be made here too.
 */
#include "craft/crafting.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvoln;
using namespace tarvoln::crafting;
using Bytes = std::vector<uint8_t>;

namespace {
constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();
constexpr uint32_t U32_MAX = std::numeric_limits<uint32_t>::max();
}  // namespace

TEST(CraftRanks, PointsNeededByRank) {
  struct Case {
    Craft craft;
    std::array<uint32_t, 11> needed;
  } cases[] = {
      {Craft::Farming, {0, 42, 323, 969, 2820, 6465, 10506, 16991, 25068, 35096, 52643}},
      {Craft::Preparing, {0, 1400, 3850, 9695, 23387, 49147, 107387, 266182, 392732, 549822, 684730}},
      {Craft::Cooking, {0, 960, 2460, 6660, 15960, 38280, 91560, 229860, 339120, 474780, 712200}},
  };
  for (const auto& c : cases) {
    for (uint8_t r = 1; r <= 11; ++r) {
      // The table starts at rank 1, hence r - 1. The threshold is tested in both directions:
      // exactly enough points give the rank, and one point fewer gives the rank below.
      uint32_t need = c.needed[r - 1];
      EXPECT_EQ(crafting::needed_points(c.craft, r), need) << int(c.craft) << " rank " << int(r);
      EXPECT_EQ(crafting::rank_of(c.craft, need), r) << int(c.craft) << " at " << need;
      // Rank 1 needs 0 points, and need - 1 would wrap round to the largest 32-bit value.
      if (r >= 2) {
        EXPECT_EQ(crafting::rank_of(c.craft, need - 1), r - 1) << int(c.craft) << " below " << need;
      }
    }
    EXPECT_EQ(crafting::needed_points(c.craft, 0), 0u);
    EXPECT_EQ(crafting::needed_points(c.craft, 12), c.needed[10]);
    EXPECT_EQ(crafting::needed_points(c.craft, 255), c.needed[10]);
    EXPECT_EQ(crafting::rank_of(c.craft, U32_MAX), 11);
  }
}

TEST(CraftRanks, NextThreshold) {
  struct Case {
    Craft craft;
    uint32_t points;
    uint8_t rank;
    // The next threshold lies strictly above the points: 41 still waits for 42, while 42 already
    // looks to 323. At rank 11 there is nothing further, so the value is empty.
    std::optional<uint32_t> next;
  } cases[] = {
      {Craft::Farming, 0, 1, 42},
      {Craft::Farming, 41, 1, 42},
      {Craft::Farming, 42, 2, 323},
      {Craft::Farming, 323, 3, 969},
      {Craft::Farming, 52642, 10, 52643},
      {Craft::Cooking, 712200, 11, std::nullopt},
      {Craft::Preparing, U32_MAX, 11, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crafting::rank_of(c.craft, c.points), c.rank) << c.points;
    EXPECT_EQ(crafting::next_threshold(c.craft, c.points), c.next) << c.points;
  }
}

TEST(CraftRanks, Names) {
  struct Case {
    uint8_t rank;
    std::string_view name;
  } cases[] = {{0, "Fledgling"},  {1, "Fledgling"},   {2, "Learner"},  {3, "Journeyman"}, {4, "Practiced"},
               {5, "Proficient"}, {6, "Skilled"},     {7, "Expert"},   {8, "Master"},     {9, "Grandmaster"},
               {10, "Peerless"},  {11, "Legendary"},  {12, "Legendary"}, {255, "Legendary"}};
  for (const auto& c : cases) EXPECT_EQ(crafting::rank_name(c.rank), c.name) << int(c.rank);
}

TEST(CraftPoints, OpenRankAndLegendary) {
  // Cooking depends on Preparing points, not on its own: 3,850 is the threshold of Preparing rank
  // 3, and 3,849 keeps it shut. Farming and Preparing are open from zero points.
  EXPECT_FALSE((CraftPoints{0, 3849, 0}).open(Craft::Cooking));
  EXPECT_TRUE((CraftPoints{0, 3850, 0}).open(Craft::Cooking));
  EXPECT_TRUE((CraftPoints{}).open(Craft::Farming));
  EXPECT_TRUE((CraftPoints{}).open(Craft::Preparing));

  CraftPoints p{323, 1400, 960};
  EXPECT_EQ(p.rank(Craft::Farming), 3);
  EXPECT_EQ(p.rank(Craft::Preparing), 2);
  EXPECT_EQ(p.rank(Craft::Cooking), 2);

  // One craft at rank 11 is enough. Here the three crafts are each one point short of it, and then
  // one at a time reaches it.
  EXPECT_FALSE((CraftPoints{52642, 684729, 712199}).legendary());
  EXPECT_TRUE((CraftPoints{52643, 0, 0}).legendary());
  EXPECT_TRUE((CraftPoints{0, 684730, 0}).legendary());
  EXPECT_TRUE((CraftPoints{0, 0, 712200}).legendary());
}

TEST(Cooking, SuccessByRankAndRoll) {
  struct Case {
    uint8_t rank;
    uint8_t percent;
  } percents[] = {{0, 10}, {1, 10}, {2, 14}, {3, 18}, {10, 46}, {11, 50}, {12, 50}, {255, 50}};
  // The chance is 10 percent at rank 1 and grows by 4 per rank, so rank 3 gives 10 + 2 × 4 = 18.
  // Rank 0 counts as 1, and ranks above 11 stay at 50.
  for (const auto& c : percents) EXPECT_EQ(crafting::success_percent(c.rank), c.percent) << int(c.rank);

  // An attempt succeeds when the roll is strictly below the chance, so 0.1 fails at 10 percent and
  // 0.5 fails at 50. Not-a-number is treated like 0 and succeeds, while infinity fails.
  struct Roll {
    uint8_t rank;
    float roll;
    bool ok;
  } rolls[] = {
      {1, 0.0999f, true},
      {1, 0.1f, false},
      {0, 0.0f, true},
      {11, 0.49f, true},
      {11, 0.5f, false},
      {11, -3.0f, true},  // below 0 counts as 0
      {11, std::numeric_limits<float>::quiet_NaN(), true},
      {255, 1.0f, false},
      {255, std::numeric_limits<float>::infinity(), false},
  };
  for (const auto& c : rolls) EXPECT_EQ(crafting::cook_attempt(c.rank, c.roll), c.ok) << int(c.rank) << " " << c.roll;
}

TEST(Farming, SwingsByRank) {
  // The count drops at ranks 4 and 8 and then stays at 1.
  constexpr uint32_t want[] = {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1};  // ranks 0 to 12
  for (uint8_t r = 0; r <= 12; ++r) EXPECT_EQ(crafting::swings(r), want[r]) << int(r);
  EXPECT_EQ(crafting::swings(255), 1u);
}

// Cells run along rows of four from the bed's first corner: cell 11 is column 3, row 2, so bed 0,
// which starts at (2, 3), gives (5, 5). Beds have three or four rows, so cell 12 is outside bed 0
// but lies in the fourth row of bed 3. A bed or cell out of range gives no position.
TEST(Farming, CellPositions) {
  struct Case {
    uint8_t bed, cell;
    std::optional<Pos> pos;
  } cases[] = {
      {0, 0, Pos{2, 3}},   {0, 11, Pos{5, 5}},   {0, 12, std::nullopt}, {1, 5, Pos{9, 4}},
      {2, 3, Pos{17, 3}},  {3, 12, Pos{2, 12}},  {3, 15, Pos{5, 12}},   {3, 16, std::nullopt},
      {4, 4, Pos{8, 10}},  {5, 15, Pos{17, 12}}, {6, 0, std::nullopt},  {255, 255, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(crafting::cell_pos(c.bed, c.cell), c.pos) << int(c.bed) << "," << int(c.cell);
}

TEST(Farming, BedRows) {
  struct Case {
    Crop crop;
    uint8_t rows, rank;
  } want[] = {{Crop::Wheat, 3, 1},   {Crop::Pumpkin, 3, 2}, {Crop::Wheat, 3, 3},
              {Crop::Pumpkin, 4, 5}, {Crop::Wheat, 3, 7},   {Crop::Pumpkin, 4, 9}};
  for (size_t b = 0; b < 6; ++b) {
    EXPECT_EQ(crafting::BEDS[b].crop, want[b].crop) << b;
    EXPECT_EQ(crafting::BEDS[b].width, 4) << b;
    EXPECT_EQ(crafting::BEDS[b].rows, want[b].rows) << b;
    EXPECT_EQ(crafting::BEDS[b].rank, want[b].rank) << b;
  }
}

namespace {
Cell tilled(bool wet) {
  Cell c;
  c.stage = Stage::Tilled;
  c.wet = wet;
  return c;
}
}  // namespace

// Dry wheat spends 36,000 as seed and another 36,000 growing, which makes it ripe at 72,000. The
// second span starts at the time the first was due, not at the time of the look. at() changes c
// itself, so the times asked for here have to rise.
TEST(Cell, DryWheatGrowsFromTheDueTime) {
  Cell c = tilled(false);
  ASSERT_EQ(c.tend(false, TendAction::Sow, 0, true, 0.5f), TendOutcome::Sown);
  EXPECT_EQ(c.until, 36000u);
  EXPECT_EQ(c.variant, Variant::WheatHigh);

  EXPECT_EQ(c.at(false, 35999).stage, Stage::Seeded);
  Cell g = c.at(false, 40000);  // looked at late: ripeness still counts from 36,000
  EXPECT_EQ(g.stage, Stage::Growing);
  EXPECT_EQ(g.until, 72000u);
  EXPECT_EQ(c.at(false, 71999).stage, Stage::Growing);
  EXPECT_EQ(c.at(false, 72000).stage, Stage::Ripe);
}

TEST(Cell, WateringWhileSeededHalvesTheRest) {
  Cell c = tilled(false);
  ASSERT_EQ(c.tend(false, TendAction::Sow, 0, true, 0.1f), TendOutcome::Sown);
  EXPECT_EQ(c.variant, Variant::WheatLow);
  // At 10,000 there are 26,000 left until 36,000; half of that is 13,000, which gives 23,000. The
  // water lasts for this stage alone: the growing stage starts dry at 23,000 and takes the full
  // 36,000, up to 59,000.
  ASSERT_EQ(c.tend(false, TendAction::Water, 10000, false, 0), TendOutcome::Watered);
  EXPECT_EQ(c.until, 23000u);
  EXPECT_TRUE(c.wet);
  Cell g = c.at(false, 23000);
  EXPECT_EQ(g.stage, Stage::Growing);
  EXPECT_FALSE(g.wet);
  EXPECT_EQ(g.until, 59000u);
}

// Sowing in wet soil halves the seed time to 18,000. Growing then starts dry and ends at 18,000 +
// 36,000 = 54,000. A single late look goes through both stages, and the ripe cell keeps 54,000 as
// its last due time.
TEST(Cell, OverdueCellPassesBothStagesAndDries) {
  Cell c = tilled(true);
  ASSERT_EQ(c.tend(false, TendAction::Sow, 0, true, 0.9f), TendOutcome::Sown);
  EXPECT_EQ(c.until, 18000u);
  EXPECT_TRUE(c.wet);
  Cell r = c.at(false, 1000000);
  EXPECT_EQ(r.stage, Stage::Ripe);
  EXPECT_FALSE(r.wet);
  EXPECT_EQ(r.until, 54000u);
  EXPECT_EQ(c, r);  // the cell itself was brought up to date too
}

// Pumpkins take four times as long as wheat: 144,000 for a dry stage and 72,000 for a wet one,
// both counted from sowing at 100. The wet one grows from 72,100 without water, so it is due at
// 72,100 + 144,000 = 216,100.
TEST(Cell, PumpkinTimes) {
  Cell wet = tilled(true), dry = tilled(false);
  ASSERT_EQ(wet.tend(true, TendAction::Sow, 100, true, 0.0f), TendOutcome::Sown);
  ASSERT_EQ(dry.tend(true, TendAction::Sow, 100, true, 0.0f), TendOutcome::Sown);
  EXPECT_EQ(wet.variant, Variant::Pumpkin);
  EXPECT_EQ(wet.until, 72100u);
  EXPECT_EQ(dry.until, 144100u);
  EXPECT_EQ(wet.at(true, 72100).until, 216100u);
}

TEST(Cell, WateringGrowingWheatTwiceThenRefused) {
  Cell c = tilled(false);
  ASSERT_EQ(c.tend(false, TendAction::Sow, 0, true, 0.5f), TendOutcome::Sown);
  // Called for its effect on c, which has to be Growing before it is watered. At 40,000 half of
  // the remaining 32,000 goes, which gives 56,000. The second watering changes the variant and
  // leaves the time alone; after that the cell counts as wet.
  c.at(false, 36000);
  ASSERT_EQ(c.stage, Stage::Growing);
  EXPECT_EQ(c.tend(false, TendAction::Water, 40000, false, 0), TendOutcome::Watered);
  EXPECT_EQ(c.until, 56000u);
  EXPECT_EQ(c.tend(false, TendAction::Water, 41000, false, 0), TendOutcome::WateredTwice);
  EXPECT_EQ(c.variant, Variant::WheatWatered);
  EXPECT_EQ(c.until, 56000u);
  EXPECT_EQ(c.tend(false, TendAction::Water, 42000, false, 0), CellRefusal::Wet);
}

// The seed was due at 500 and is watered at 900. No time is left to halve, so the new due time is
// 900 itself. tend() works on the stage as stored: with at(900) first, the cell would already be
// Growing and due at 36,500. Callers that want the current stage have to call at() before tend().
TEST(Cell, WateringADueCellLeavesNothing) {
  Cell c;
  c.stage = Stage::Seeded;
  c.until = 500;
  ASSERT_EQ(c.tend(false, TendAction::Water, 900, false, 0), TendOutcome::Watered);
  EXPECT_EQ(c.until, 900u);
}

// The state of the cell is judged before the grain: a bare cell asks for tilling even with grain
// in hand, and NoGrain appears once the cell is tilled. Growing pumpkins refuse water as soon as
// they are wet, unlike wheat, which takes a second watering until its variant is WheatWatered.
TEST(Cell, TendRefusalsLeaveTheCellAlone) {
  struct Case {
    Stage stage;
    bool wet;
    bool pumpkin;
    std::optional<Variant> variant;
    TendAction action;
    bool has_grain;
    Result<TendOutcome, CellRefusal> want;
  } cases[] = {
      {Stage::Tilled, false, false, {}, TendAction::Till, true, CellRefusal::NotNow},
      {Stage::Ripe, false, false, Variant::WheatLow, TendAction::Till, true, CellRefusal::NotNow},
      {Stage::Bare, false, false, {}, TendAction::Sow, true, CellRefusal::NotTilled},
      {Stage::Seeded, false, false, Variant::WheatLow, TendAction::Sow, true, CellRefusal::NotNow},
      {Stage::Ripe, false, false, Variant::WheatLow, TendAction::Sow, true, CellRefusal::NotNow},
      {Stage::Tilled, true, false, {}, TendAction::Sow, false, CellRefusal::NoGrain},
      {Stage::Bare, false, false, {}, TendAction::Water, false, CellRefusal::NotTilled},
      {Stage::Tilled, true, false, {}, TendAction::Water, false, CellRefusal::Wet},
      {Stage::Seeded, true, false, Variant::WheatHigh, TendAction::Water, false, CellRefusal::Wet},
      {Stage::Growing, true, true, Variant::Pumpkin, TendAction::Water, false, CellRefusal::Wet},
      {Stage::Growing, true, false, Variant::WheatWatered, TendAction::Water, false, CellRefusal::Wet},
      {Stage::Ripe, false, false, Variant::WheatHigh, TendAction::Water, false, CellRefusal::NotNow},
      {Stage::Bare, false, false, {}, TendAction::Cut, false, CellRefusal::NotNow},
      {Stage::Tilled, false, false, {}, TendAction::Cut, false, CellRefusal::NotNow},
      {Stage::Seeded, false, false, Variant::WheatLow, TendAction::Cut, false, CellRefusal::NotRipe},
      {Stage::Growing, true, true, Variant::Pumpkin, TendAction::Cut, false, CellRefusal::NotRipe},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& k = cases[i];
    // Due at 7,000 and tended at 5,000, so no stage has run out. Comparing with the copy shows
    // that a refusal changes neither time, stage, variant nor water.
    Cell c{7000, k.stage, k.variant, k.wet};
    Cell before = c;
    EXPECT_EQ(c.tend(k.pumpkin, k.action, 5000, k.has_grain, 0.5f), k.want) << i;
    EXPECT_EQ(c, before) << i;
  }
}

TEST(Cell, TillAndCut) {
  Cell bare;
  EXPECT_EQ(bare.tend(false, TendAction::Till, 5, false, 0), TendOutcome::Tilled);
  EXPECT_EQ(bare, tilled(false));

  Cell tilled_dry = tilled(false);
  EXPECT_EQ(tilled_dry.tend(false, TendAction::Water, 5, false, 0), TendOutcome::Watered);
  EXPECT_TRUE(tilled_dry.wet);
  EXPECT_EQ(tilled_dry.until, 0u);

  // Cutting reports Ripe and leaves the cell as it was, so clearing it and paying out the crop is
  // up to the caller.
  Cell ripe{123, Stage::Ripe, Variant::WheatWatered, false};
  Cell before = ripe;
  EXPECT_EQ(ripe.tend(false, TendAction::Cut, 5, false, 0), TendOutcome::Ripe);
  EXPECT_EQ(ripe, before);
}

TEST(Cell, TimersSaturate) {
  Cell c = tilled(false);
  ASSERT_EQ(c.tend(true, TendAction::Sow, U64_MAX - 5, true, 0), TendOutcome::Sown);
  EXPECT_EQ(c.until, U64_MAX);

  // The cell is due at this very moment and starts to grow. Its next due time would pass the
  // 64-bit limit and stops at the largest value. A wrapped sum would be a small number and make
  // the crop ripe at once.
  Cell s{U64_MAX - 10, Stage::Seeded, Variant::WheatLow, false};
  Cell g = s.at(false, U64_MAX - 10);
  EXPECT_EQ(g.stage, Stage::Growing);
  EXPECT_EQ(g.until, U64_MAX);
}

TEST(Field, HoldsOnlyNonEmptyCells) {
  // A cell that isn't stored reads as a default Cell, and storing a default Cell removes the
  // entry, so the container stays small. Bed and cell are not interchangeable: (2, 5) is set while
  // (5, 2) stays empty.
  Field f;
  EXPECT_EQ(f.get(0, 0), Cell{});
  f.set(2, 5, tilled(true));
  EXPECT_EQ(f.get(2, 5), tilled(true));
  EXPECT_EQ(f.get(5, 2), Cell{});
  f.set(2, 5, tilled(false));
  EXPECT_EQ(f.get(2, 5), tilled(false));
  f.set(2, 5, Cell{});
  EXPECT_TRUE(f.cells.empty());
}

// The three amounts stand for materials 1, 2 and 3 in that order. A zero gets no entry, so the
// list can be shorter than three or empty.
TEST(Yield, HaulLeavesOutZeros) {
  EXPECT_EQ((Yield{3, 0, 2}).haul(), (std::vector<MaterialCount>{{MaterialId{1}, 3}, {MaterialId{3}, 2}}));
  EXPECT_EQ((Yield{0, 4, 0}).haul(), (std::vector<MaterialCount>{{MaterialId{2}, 4}}));
  EXPECT_TRUE((Yield{}).haul().empty());
}

TEST(Kitchen, Recipes) {
  struct Case {
    uint8_t id;
    uint16_t output;
    Craft craft;
    uint8_t min_rank;
    std::vector<MaterialCount> inputs;
  } cases[] = {
      {1, 9, Craft::Preparing, 1, {{MaterialId{1}, 1}}},
      {2, 10, Craft::Preparing, 1, {{MaterialId{2}, 1}}},
      {3, 20, Craft::Preparing, 1, {{MaterialId{4}, 1}}},
      {4, 21, Craft::Preparing, 1, {{MaterialId{5}, 1}}},
      {5, 22, Craft::Preparing, 1, {{MaterialId{6}, 1}}},
      {6, 23, Craft::Preparing, 1, {{MaterialId{8}, 1}}},
      {7, 24, Craft::Cooking, 1, {{MaterialId{9}, 1}, {MaterialId{11}, 1}, {MaterialId{13}, 1}}},
      {8, 25, Craft::Cooking, 2, {{MaterialId{4}, 1}, {MaterialId{11}, 1}}},
      {9, 26, Craft::Cooking, 3, {{MaterialId{7}, 1}, {MaterialId{11}, 1}, {MaterialId{13}, 1}}},
      {10, 27, Craft::Cooking, 4, {{MaterialId{10}, 1}, {MaterialId{11}, 1}, {MaterialId{13}, 1}}},
      {11, 28, Craft::Cooking, 6,
       {{MaterialId{9}, 1}, {MaterialId{10}, 1}, {MaterialId{11}, 1}, {MaterialId{13}, 1}}},
      {12, 29, Craft::Cooking, 7, {{MaterialId{9}, 2}, {MaterialId{8}, 2}, {MaterialId{11}, 1}}},
  };
  for (const auto& c : cases) {
    const Recipe* r = crafting::recipe(RecipeId{c.id});
    ASSERT_NE(r, nullptr) << int(c.id);
    EXPECT_EQ(r->id, RecipeId{c.id});
    EXPECT_EQ(r->output, MaterialId{c.output}) << int(c.id);
    EXPECT_EQ(r->craft, c.craft) << int(c.id);
    EXPECT_EQ(r->min_rank, c.min_rank) << int(c.id);
    // The inputs are compared in order, because the order decides which missing material can_cook
    // names first.
    EXPECT_EQ(std::vector<MaterialCount>(r->inputs.begin(), r->inputs.end()), c.inputs) << int(c.id);
  }
  EXPECT_EQ(crafting::recipe(RecipeId{0}), nullptr);
  EXPECT_EQ(crafting::recipe(RecipeId{13}), nullptr);
}

TEST(Kitchen, Meals) {
  struct Case {
    uint16_t dish;
    uint32_t health, mana, motes, minutes;
  } cases[] = {
      {10, 5, 0, 0, 30}, {20, 5, 0, 0, 30}, {21, 0, 5, 0, 30},  {22, 5, 0, 0, 30},
      {23, 0, 5, 0, 30}, {24, 0, 5, 0, 30}, {25, 5, 0, 0, 30},  {26, 0, 5, 0, 30},
      {27, 0, 10, 0, 30}, {28, 0, 0, 10, 30}, {29, 5, 5, 0, 60},
  };
  for (const auto& c : cases) {
    const MealDef* m = crafting::meal_of(MaterialId{c.dish});
    ASSERT_NE(m, nullptr) << c.dish;
    EXPECT_EQ(m->dish, MaterialId{c.dish});
    EXPECT_EQ(m->health, c.health) << c.dish;
    EXPECT_EQ(m->mana, c.mana) << c.dish;
    EXPECT_EQ(m->motes, c.motes) << c.dish;
    EXPECT_EQ(m->minutes, c.minutes) << c.dish;
  }
  for (uint16_t none : {0, 1, 9, 11, 13, 19, 30}) EXPECT_EQ(crafting::meal_of(MaterialId{none}), nullptr) << none;
}

TEST(Kitchen, MealInForceUntilItsEnd) {
  CraftState s;
  EXPECT_EQ(s.meal_now(), nullptr);
  // The end time itself is outside the meal: at 999 it still counts, at 1,000 it is over.
  s.meal = ActiveMeal{MaterialId{29}, 1000};
  s.clock = 999;
  EXPECT_EQ(s.meal_now(), crafting::meal_of(MaterialId{29}));
  s.clock = 1000;
  EXPECT_EQ(s.meal_now(), nullptr);
  s.meal = ActiveMeal{MaterialId{9}, 5000};  // flour is no meal
  EXPECT_EQ(s.meal_now(), nullptr);
}

// The checks run in the order open, rank, materials. Cooking points for rank 11 don't help while
// Preparing stands at 3,849, and one point short of 91,560 is refused with a full stock. Materials
// are tested in recipe order, so an empty stock names flour, and one flour where two are needed
// counts as missing.
TEST(Kitchen, CanCookChecksInOrder) {
  const Recipe& griddle = *crafting::recipe(RecipeId{12});
  const Recipe& flour = *crafting::recipe(RecipeId{1});
  // The smallest points that allow this recipe: 3,850 Preparing opens Cooking, and 91,560 is
  // exactly Cooking rank 7.
  const CraftPoints skilled{0, 3850, 91560};
  auto stock = [](uint32_t flour_n, uint32_t eggs, uint32_t jugs) {
    Stock s;
    s.add(MaterialId{9}, flour_n);
    s.add(MaterialId{8}, eggs);
    s.add(MaterialId{11}, jugs);
    return s;
  };
  using R = CookRefusal;
  struct Case {
    const Recipe* recipe;
    CraftPoints points;
    Stock stock;
    std::optional<R> want;
  } cases[] = {
      {&griddle, skilled, stock(2, 2, 1), std::nullopt},
      {&griddle, skilled, stock(2, 1, 1), R{R::Missing{MaterialId{8}}}},
      {&griddle, skilled, stock(0, 0, 0), R{R::Missing{MaterialId{9}}}},
      {&griddle, skilled, stock(1, 5, 1), R{R::Missing{MaterialId{9}}}},
      {&griddle, skilled, stock(2, 2, 0), R{R::Missing{MaterialId{11}}}},
      {&griddle, CraftPoints{0, 3850, 91559}, stock(2, 2, 1), R{R::Rank{}}},
      {&griddle, CraftPoints{0, 3849, 712200}, stock(2, 2, 1), R{R::Closed{}}},
      {&flour, CraftPoints{}, stock(0, 0, 0), R{R::Missing{MaterialId{1}}}},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(crafting::can_cook(*cases[i].recipe, cases[i].points, cases[i].stock), cases[i].want) << i;
}

TEST(CraftTexts, TendRefusals) {
  using T = TendRefusal;
  struct Case {
    TendRefusal r;
    std::string_view text;
  } cases[] = {
      {T{T::Closed{}}, "The Keepfield opens with your first Nova."},
      {T{T::Away{}}, "You have to be in the Keepfield."},
      {T{T::KnockedOut{}}, "Not while you're knocked out."},
      {T{T::BedLocked{}}, "That bed opens at a higher Farming rank."},
      {T{T::NoScythe{}}, "You need a scythe to cut. Hollis sells one."},
      {T{T::HasScythe{}}, "You already have a scythe."},
      {T{T::NoGrain{}}, "No grain of that crop to sow. Hollis sells it."},
      {T{T::PackFull{}}, "Your Pack can't hold any more of that."},
      {T{T::NoMotes{}}, "Not enough motes."},
      {T{T::NothingToDo{}}, "Nothing in the field wants that."},
      {T{T::Cell{CellRefusal::NotNow}}, "Not now."},
      {T{T::Cell{CellRefusal::NotTilled}}, "Till it first."},
      {T{T::Cell{CellRefusal::NoGrain}}, "No grain to sow."},
      {T{T::Cell{CellRefusal::Wet}}, "It's wet already."},
      {T{T::Cell{CellRefusal::NotRipe}}, "Not ripe yet."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.r.text(), c.text);
}

TEST(CraftTexts, CookEndsAndRefusals) {
  using E = CookEnd;
  struct Case {
    CookEnd end;
    std::string text;
  } cases[] = {
      {E{E::Finished{}}, ""},
      {E{E::Stopped{}}, "You stop cooking."},
      {E{E::OutOf{MaterialId{11}}}, "Out of water jug."},
      {E{E::OutOf{MaterialId{14}}}, "Out of ?."},
      {E{E::PackFull{}}, "Your Pack holds 999 of that already."},
      {E{E::NotAtHearth{}}, "Cooking is done at Odile's hearth."},
      {E{E::InFight{}}, "Not in a fight."},
      {E{E::Closed{}}, "The Keepfield opens with your first Nova."},
      {E{E::NotOpen{}}, "Cooking opens at Journeyman Preparing."},
      {E{E::Rank{}}, "That needs a higher rank."},
      {E{E::NoRecipe{}}, "No such recipe."},
      {E{E::NeedsWisp{}}, "Cooking from the Vault needs Courier Wisp rank 2."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.end.text(), c.text);

  // Closed means something different in the two types: in CookRefusal it reads like CookEnd's
  // NotOpen, in CookEnd it is about the Keepfield. Converting one into the other by name would
  // show the wrong text.
  EXPECT_EQ((CookRefusal{CookRefusal::Closed{}}).text(), "Cooking opens at Journeyman Preparing.");
  EXPECT_EQ((CookRefusal{CookRefusal::Rank{}}).text(), "That needs a higher rank.");
  EXPECT_EQ((CookRefusal{CookRefusal::Missing{MaterialId{8}}}).text(), "Out of egg.");
}

// A variant is written as its index, followed by its payload if it has one, so the order of the
// alternatives is part of the format. Larger numbers go out in groups of seven bits, low group
// first: 300 = 2 × 128 + 44 becomes 0xAC, 0x02. RecipeId is a single plain byte, so 200 stays one
// byte.
TEST(CraftWire, ByteForms) {
  EXPECT_EQ(wire::to_bytes(CraftPoints{1, 300, 0}), (Bytes{1, 0xAC, 0x02, 0}));
  EXPECT_EQ(wire::to_bytes(RecipeId{200}), (Bytes{200}));
  EXPECT_EQ(wire::to_bytes(TendRefusal{TendRefusal::NothingToDo{}}), (Bytes{9}));
  EXPECT_EQ(wire::to_bytes(TendRefusal{TendRefusal::Cell{CellRefusal::Wet}}), (Bytes{10, 3}));
  EXPECT_EQ(wire::to_bytes(CookEnd{CookEnd::OutOf{MaterialId{300}}}), (Bytes{2, 0xAC, 0x02}));
  EXPECT_EQ(wire::to_bytes(CookEnd{CookEnd::NeedsWisp{}}), (Bytes{10}));
  EXPECT_EQ(wire::to_bytes(Variant::Pumpkin), (Bytes{3}));
  EXPECT_EQ(wire::to_bytes(BulkAction::Cut), (Bytes{2}));

  auto end = wire::from_bytes<CookEnd>(Bytes{2, 6});
  ASSERT_TRUE(end.ok());
  EXPECT_EQ(*end, (CookEnd{CookEnd::OutOf{MaterialId{6}}}));
  auto refusal = wire::from_bytes<TendRefusal>(Bytes{10, 4});
  ASSERT_TRUE(refusal.ok());
  EXPECT_EQ(*refusal, (TendRefusal{TendRefusal::Cell{CellRefusal::NotRipe}}));
}

// The bytes used here are the first index past the end, such as 11 for CookEnd, whose last index
// is 10. The inner index of a nested refusal is checked as well. An alternative added at the end
// of a type makes its number here valid, so it has to move up.
TEST(CraftWire, RefusesIndicesPastTheLastVariant) {
  auto failed = [](auto r) { return !r.ok() && r.error() == wire::WireError::OutOfRange; };
  EXPECT_TRUE(failed(wire::from_bytes<CookEnd>(Bytes{11})));
  EXPECT_TRUE(failed(wire::from_bytes<TendRefusal>(Bytes{11})));
  EXPECT_TRUE(failed(wire::from_bytes<TendRefusal>(Bytes{10, 5})));
  EXPECT_TRUE(failed(wire::from_bytes<Stage>(Bytes{5})));
  EXPECT_TRUE(failed(wire::from_bytes<Variant>(Bytes{4})));
  EXPECT_TRUE(failed(wire::from_bytes<Crop>(Bytes{2})));
  EXPECT_TRUE(failed(wire::from_bytes<Craft>(Bytes{3})));
  EXPECT_FALSE(wire::from_bytes<CookEnd>(Bytes{2}).ok());  // the material is missing
}
