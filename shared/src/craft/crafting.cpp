/*
 * Holds the rules of growing, cooking and eating as constant tables and functions over plain
 * values, with no changing global state. A craft's points become a rank through RANK_BASE and
 * RANK_RATIO, and ranks then decide success chances, swing counts and which recipes can_cook lets
 * through. A field cell moves in two ways: Cell::at applies the passing of time and Cell::tend
 * applies a player's action. Call at first, with the same crop and time, since tend judges the
 * stage as stored. Refusals travel as variants and become player text at the end.
 */
#include "craft/crafting.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/numeric.hpp"

namespace tarvoln::crafting {

// Row order follows the Craft enum, because rank_of and needed_points cast the craft to the row
// index. Column k holds the base for rank k + 1, and bases must rise along a row for the search in
// rank_of to work.
constexpr std::array<std::array<uint32_t, 11>, 3> RANK_BASE{{
    {0, 56, 430, 1291, 3760, 8620, 14008, 22654, 33424, 46794, 70190},
    {0, 400, 1100, 2770, 6682, 14042, 30682, 76052, 112209, 157092, 195637},
    {0, 16, 41, 111, 266, 638, 1526, 3831, 5652, 7913, 11870},
}};

constexpr std::array<Ratio, 3> RANK_RATIO{{{3, 4}, {7, 2}, {60, 1}}};

constexpr std::array<uint32_t, 11> SWINGS{70, 80, 90, 100, 125, 150, 175, 200, 225, 230, 235};

// A bed's number is its index both here and in BED_ORIGINS, so the two tables must keep the same
// order.
constexpr std::array<BedDef, 6> BEDS{{
    {Crop::Wheat, 4, 3, 1},
    {Crop::Pumpkin, 4, 3, 2},
    {Crop::Wheat, 4, 3, 3},
    {Crop::Pumpkin, 4, 4, 5},
    {Crop::Wheat, 4, 3, 7},
    {Crop::Pumpkin, 4, 4, 9},
}};

// Origins stand 6 tiles apart both ways, which leaves 2 free tiles beside a bed of width 4: bed 0
// covers x 2 to 5 and bed 1 starts at x 8.
constexpr std::array<Pos, 6> BED_ORIGINS{{{2, 3}, {8, 3}, {14, 3}, {2, 9}, {8, 9}, {14, 9}}};

namespace {

constexpr MaterialId WHEAT{1}, PUMPKIN{2}, HAUNCH{4}, FOWL{5}, WILD_CUT{6}, FLITCH{7}, EGG{8}, FLOUR{9}, MASH{10},
    WATER_JUG{11}, SALT{13};

// Recipe holds a span over its inputs, not a copy, so these lists must live as long as RECIPES
// does. Name a material once per list: can_cook compares entries one by one and would not add up a
// repeat.
constexpr MaterialCount IN_FLOUR[] = {{WHEAT, 1}};
constexpr MaterialCount IN_MASH[] = {{PUMPKIN, 1}};
constexpr MaterialCount IN_GRILLED[] = {{HAUNCH, 1}};
constexpr MaterialCount IN_ROAST[] = {{FOWL, 1}};
constexpr MaterialCount IN_BROILED[] = {{WILD_CUT, 1}};
constexpr MaterialCount IN_FRIED[] = {{EGG, 1}};
constexpr MaterialCount IN_NOODLES[] = {{FLOUR, 1}, {WATER_JUG, 1}, {SALT, 1}};
constexpr MaterialCount IN_BOILED_HAUNCH[] = {{HAUNCH, 1}, {WATER_JUG, 1}};
constexpr MaterialCount IN_BOILED_FLITCH[] = {{FLITCH, 1}, {WATER_JUG, 1}, {SALT, 1}};
constexpr MaterialCount IN_BUN[] = {{MASH, 1}, {WATER_JUG, 1}, {SALT, 1}};
constexpr MaterialCount IN_PUMPKIN_NOODLES[] = {{FLOUR, 1}, {MASH, 1}, {WATER_JUG, 1}, {SALT, 1}};
constexpr MaterialCount IN_GRIDDLE[] = {{FLOUR, 2}, {EGG, 2}, {WATER_JUG, 1}};

// Scales the base by the craft's ratio and rounds up, by adding den - 1 before the division.
// Farming rank 3: 430 * 3 / 4 is 322.5, so (1290 + 3) / 4 gives 323. The largest product, 195637 *
// 7, is far below the 32-bit limit.
constexpr uint32_t needed(size_t craft, size_t rank_index) {
  const Ratio r = RANK_RATIO[craft];
  return (RANK_BASE[craft][rank_index] * r.num + r.den - 1) / r.den;
}

constexpr std::string_view RANK_NAMES[11] = {"Fledgling",  "Learner", "Journeyman", "Practiced",
                                             "Proficient", "Skilled", "Expert",     "Master",
                                             "Grandmaster", "Peerless", "Legendary"};

}  // namespace

// Recipes chain through their outputs: the flour and mash of the first two rows are inputs of
// Cooking rows. Lookup goes by id, so row order doesn't matter to recipe().
constexpr std::array<Recipe, 12> RECIPES{{
    {IN_FLOUR, FLOUR, RecipeId{1}, 1, Craft::Preparing},
    {IN_MASH, MASH, RecipeId{2}, 1, Craft::Preparing},
    {IN_GRILLED, MaterialId{20}, RecipeId{3}, 1, Craft::Preparing},
    {IN_ROAST, MaterialId{21}, RecipeId{4}, 1, Craft::Preparing},
    {IN_BROILED, MaterialId{22}, RecipeId{5}, 1, Craft::Preparing},
    {IN_FRIED, MaterialId{23}, RecipeId{6}, 1, Craft::Preparing},
    {IN_NOODLES, MaterialId{24}, RecipeId{7}, 1, Craft::Cooking},
    {IN_BOILED_HAUNCH, MaterialId{25}, RecipeId{8}, 2, Craft::Cooking},
    {IN_BOILED_FLITCH, MaterialId{26}, RecipeId{9}, 3, Craft::Cooking},
    {IN_BUN, MaterialId{27}, RecipeId{10}, 4, Craft::Cooking},
    {IN_PUMPKIN_NOODLES, MaterialId{28}, RecipeId{11}, 6, Craft::Cooking},
    {IN_GRIDDLE, MaterialId{29}, RecipeId{12}, 7, Craft::Cooking},
}};

// Keyed by the output id of the recipe that makes the dish. Flour has no row, so meal_of gives
// null for it, while mash is a meal as well as an ingredient.
constexpr std::array<MealDef, 11> MEALS{{
    {5, 0, 0, 30, MaterialId{10}},
    {5, 0, 0, 30, MaterialId{20}},
    {0, 5, 0, 30, MaterialId{21}},
    {5, 0, 0, 30, MaterialId{22}},
    {0, 5, 0, 30, MaterialId{23}},
    {0, 5, 0, 30, MaterialId{24}},
    {5, 0, 0, 30, MaterialId{25}},
    {0, 5, 0, 30, MaterialId{26}},
    {0, 10, 0, 30, MaterialId{27}},
    {0, 0, 10, 30, MaterialId{28}},
    {5, 5, 0, 60, MaterialId{29}},
}};

// Walks down from the top and returns the first rank whose threshold is reached; meeting it
// exactly is enough. Farming with 323 points misses rank 4 (969) and gets rank 3, while 322 points
// give rank 2.
uint8_t rank_of(Craft craft, uint32_t points) {
  const auto c = static_cast<size_t>(craft);
  for (uint8_t k = MAX_RANK; k >= 2; --k)
    if (needed(c, k - 1) <= points) return k;
  return 1;
}

uint32_t needed_points(Craft craft, uint8_t rank) {
  // Clamping before the subtraction keeps rank 0 from becoming a huge index.
  uint8_t r = std::clamp<uint8_t>(rank, 1, MAX_RANK);
  return needed(static_cast<size_t>(craft), r - 1);
}

// Returns the total needed for the next rank, not the points still missing: Farming at 42 points
// is rank 2, so the answer is 323.
std::optional<uint32_t> next_threshold(Craft craft, uint32_t points) {
  uint8_t r = rank_of(craft, points);
  if (r >= MAX_RANK) return std::nullopt;
  return needed_points(craft, static_cast<uint8_t>(r + 1));
}

std::string_view rank_name(uint8_t rank) { return RANK_NAMES[std::clamp<uint8_t>(rank, 1, MAX_RANK) - 1]; }

// Rises by 4 a rank, from 10 at rank 1 to 50 at rank 11. Rank 0 would come to 6 by the formula, so
// it is given rank 1's value instead.
uint8_t success_percent(uint8_t rank) {
  if (rank == 0) return 10;
  return static_cast<uint8_t>(4 * std::min(rank, MAX_RANK) + 6);
}

// Turns the roll into a whole number capped at 99, so a roll of exactly 1 stays within 0 to 99.
// The comparison is strict: at rank 1 the ten values 0 to 9 succeed and 10 fails.
bool cook_attempt(uint8_t rank, float roll) {
  float p = roll * 100.0f;
  uint32_t whole = num::sat_cast<uint32_t>(p);
  return std::min<uint32_t>(whole, 99) < success_percent(rank);
}

// Divides 1200 by six times the rank's table value, rounding up. Rank 1 has 420 and needs 3
// swings, rank 4 has 600 and needs 2, and from rank 8 on, at 1200 or more, one is enough.
uint32_t swings(uint8_t farming_rank) {
  uint8_t r = std::clamp<uint8_t>(farming_rank, 1, MAX_RANK);
  uint32_t s = SWINGS[r - 1] * 6;
  return std::max<uint32_t>((1200 + s - 1) / s, 1);
}

// Cells are numbered along x first, four to a row: bed 1, cell 6 lies at (8 + 2, 3 + 1) = (10, 4).
// The 4 is written out here and must agree with the width in BEDS.
std::optional<Pos> cell_pos(uint8_t bed, uint8_t cell) {
  // The bed is tested first, so BEDS is not read with an index beyond its end.
  if (bed >= BEDS.size() || cell >= 4 * BEDS[bed].rows) return std::nullopt;
  const Pos o = BED_ORIGINS[bed];
  return Pos{o.x + cell % 4, o.y + cell / 4};
}

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// must not free it.
const Recipe* recipe(RecipeId id) {
  for (const auto& r : RECIPES)
    if (r.id == id) return &r;
  return nullptr;
}

const MealDef* meal_of(MaterialId dish) {
  for (const auto& m : MEALS)
    if (m.dish == dish) return &m;
  return nullptr;
}

// The order of checks picks the reason shown: a closed craft comes before a low rank, and a low
// rank before a missing input. Nothing is taken from the stock here.
std::optional<CookRefusal> can_cook(const Recipe& recipe, const CraftPoints& points, const Stock& stock) {
  if (recipe.craft == Craft::Cooking && !points.open(Craft::Cooking)) return CookRefusal{CookRefusal::Closed{}};
  if (points.rank(recipe.craft) < recipe.min_rank) return CookRefusal{CookRefusal::Rank{}};
  for (const auto& [id, n] : recipe.inputs)
    if (stock.count(id) < n) return CookRefusal{CookRefusal::Missing{id}};
  return std::nullopt;
}

std::string_view text(CellRefusal r) {
  switch (r) {
    case CellRefusal::NotNow: return "Not now.";
    case CellRefusal::NotTilled: return "Till it first.";
    case CellRefusal::NoGrain: return "No grain to sow.";
    case CellRefusal::Wet: return "It's wet already.";
    case CellRefusal::NotRipe: return "Not ripe yet.";
  }
  return "";
}

uint32_t CraftPoints::of(Craft craft) const {
  switch (craft) {
    case Craft::Farming: return farming;
    case Craft::Preparing: return preparing;
    case Craft::Cooking: return cooking;
  }
  return 0;
}

uint8_t CraftPoints::rank(Craft craft) const { return crafting::rank_of(craft, of(craft)); }

// Depends on Preparing's rank, whatever the Cooking points are. Rank 3 there takes 1100 * 7 / 2 =
// 3850 points.
bool CraftPoints::open(Craft craft) const {
  if (craft != Craft::Cooking) return true;
  return rank(Craft::Preparing) >= 3;
}

bool CraftPoints::legendary() const {
  return rank(Craft::Farming) >= crafting::MAX_RANK || rank(Craft::Preparing) >= crafting::MAX_RANK ||
         rank(Craft::Cooking) >= crafting::MAX_RANK;
}

Cell Cell::at(bool pumpkin, uint64_t now) {
  if (stage == Stage::Seeded && now >= until) {
    stage = Stage::Growing;
    // Growing starts dry, so water given before or during the Seeded stage doesn't count for it
    // and the cell can be watered again.
    wet = false;
    // From the old due time, so a late look doesn't stretch the growth.
    until = num::sat_add(until, pumpkin ? crafting::PUMPKIN_GROW : crafting::WHEAT_GROW);
  }
  // A separate if rather than an else, so one call can pass both stages. Wheat due at 1000 and
  // looked at only at 40000 starts growing with a due time of 37000, which is also past, and ends
  // up Ripe.
  if (stage == Stage::Growing && now >= until) {
    stage = Stage::Ripe;
    wet = false;
  }
  return *this;
}

// Each refusal returns before the first write, which is what keeps a refused cell unchanged; keep
// that order when adding a case. The grain itself is not deducted here, and roll matters only for
// sowing wheat.
Result<TendOutcome, CellRefusal> Cell::tend(bool pumpkin, TendAction action, uint64_t now, bool has_grain,
                                            float roll) {
  switch (action) {
    case TendAction::Till:
      if (stage != Stage::Bare) return CellRefusal::NotNow;
      *this = Cell{};
      stage = Stage::Tilled;
      return TendOutcome::Tilled;

    case TendAction::Sow: {
      if (stage == Stage::Bare) return CellRefusal::NotTilled;
      if (stage != Stage::Tilled) return CellRefusal::NotNow;
      if (!has_grain) return CellRefusal::NoGrain;
      uint64_t time = pumpkin ? crafting::PUMPKIN_SOW : crafting::WHEAT_SOW;
      // The wet flag is kept through sowing. Wheat sown dry at time 0 is due at 36000, and
      // watering it at once halves that to 18000, the same as sowing into a wet cell.
      if (!wet) time *= 2;
      stage = Stage::Seeded;
      until = num::sat_add(now, time);
      variant = pumpkin ? Variant::Pumpkin : (roll < 1.0f / 3.0f ? Variant::WheatLow : Variant::WheatHigh);
      return TendOutcome::Sown;
    }

    case TendAction::Water:
      switch (stage) {
        case Stage::Bare: return CellRefusal::NotTilled;
        case Stage::Tilled:
          if (wet) return CellRefusal::Wet;
          wet = true;
          return TendOutcome::Watered;
        case Stage::Seeded:
        case Stage::Growing:
          if (!wet) {
            // Halves the time that is left, not the whole stage. The test for an overdue cell
            // prevents the unsigned subtraction from wrapping round.
            until = until > now ? now + (until - now) / 2 : now;
            wet = true;
            return TendOutcome::Watered;
          }
          // A wet, growing wheat cell accepts one more watering, which replaces the variant rolled
          // at sowing and leaves the due time alone. The variant then marks it as used up, so a
          // third watering is refused.
          if (stage == Stage::Seeded || pumpkin || variant == Variant::WheatWatered) return CellRefusal::Wet;
          variant = Variant::WheatWatered;
          return TendOutcome::WateredTwice;
        case Stage::Ripe: return CellRefusal::NotNow;
      }
      return CellRefusal::NotNow;

    case TendAction::Cut:
      switch (stage) {
        case Stage::Ripe: return TendOutcome::Ripe;
        case Stage::Bare:
        case Stage::Tilled: return CellRefusal::NotNow;
        case Stage::Seeded:
        case Stage::Growing: return CellRefusal::NotRipe;
      }
      return CellRefusal::NotNow;
  }
  // Reached only by an action value outside the enum. Without a default label, compilers can warn
  // when a new action has no case.
  return CellRefusal::NotNow;
}

Cell Field::get(uint8_t bed, uint8_t cell) const {
  auto it = cells.find({bed, cell});
  return it == cells.end() ? Cell{} : it->second;
}

// Erasing empty cells keeps the map free of entries equal to what get returns for a missing key,
// so two fields with the same contents compare equal.
void Field::set(uint8_t bed, uint8_t cell, const Cell& value) {
  if (value == Cell{})
    cells.erase({bed, cell});
  else
    cells[{bed, cell}] = value;
}

// std::visit needs an overload for each alternative, so adding a refusal without a text fails to
// compile. The views point at string literals and don't depend on this object's lifetime.
std::string_view TendRefusal::text() const {
  struct Texts {
    std::string_view operator()(Closed) const { return "The Keepfield opens with your first Nova."; }
    std::string_view operator()(Away) const { return "You have to be in the Keepfield."; }
    std::string_view operator()(KnockedOut) const { return "Not while you're knocked out."; }
    std::string_view operator()(BedLocked) const { return "That bed opens at a higher Farming rank."; }
    std::string_view operator()(NoScythe) const { return "You need a scythe to cut. Hollis sells one."; }
    std::string_view operator()(HasScythe) const { return "You already have a scythe."; }
    std::string_view operator()(NoGrain) const { return "No grain of that crop to sow. Hollis sells it."; }
    std::string_view operator()(PackFull) const { return "Your Pack can't hold any more of that."; }
    std::string_view operator()(NoMotes) const { return "Not enough motes."; }
    std::string_view operator()(NothingToDo) const { return "Nothing in the field wants that."; }
    // Cell here is the nested refusal, not a bed's cell. The qualified call is needed because the
    // member text hides the free function.
    std::string_view operator()(Cell c) const { return crafting::text(c.refusal); }
  };
  return std::visit(Texts{}, value);
}

std::vector<MaterialCount> Yield::haul() const {
  std::vector<MaterialCount> out;
  if (wheat) out.emplace_back(MaterialId{1}, wheat);
  if (pumpkin) out.emplace_back(MaterialId{2}, pumpkin);
  if (peas) out.emplace_back(MaterialId{3}, peas);
  return out;
}

// Measures against the record's own clock, so bring that up to date first. A meal has ended once
// the clock equals its until, and a dish without a row in MEALS also gives null.
const MealDef* CraftState::meal_now() const {
  if (!meal || meal->until <= clock) return nullptr;
  return crafting::meal_of(meal->dish);
}

// A finished run has an empty text, so callers get nothing to show for it.
std::string CookEnd::text() const {
  struct Texts {
    std::string operator()(Finished) const { return ""; }
    std::string operator()(Stopped) const { return "You stop cooking."; }
    std::string operator()(OutOf o) const { return fmt::format("Out of {}.", materials::lower_name(o.material)); }
    std::string operator()(PackFull) const { return "Your Pack holds 999 of that already."; }
    std::string operator()(NotAtHearth) const { return "Cooking is done at Odile's hearth."; }
    std::string operator()(InFight) const { return "Not in a fight."; }
    std::string operator()(Closed) const { return "The Keepfield opens with your first Nova."; }
    std::string operator()(NotOpen) const { return "Cooking opens at Journeyman Preparing."; }
    std::string operator()(Rank) const { return "That needs a higher rank."; }
    std::string operator()(NoRecipe) const { return "No such recipe."; }
    std::string operator()(NeedsWisp) const { return "Cooking from the Vault needs Courier Wisp rank 2."; }
  };
  return std::visit(Texts{}, value);
}

// Converts the refusal to the matching CookEnd and uses its wording, so both read alike. Lacking
// salt gives "Out of salt block."
std::string CookRefusal::text() const {
  struct Ends {
    // Closed means here that the Cooking craft isn't open yet, so it maps to NotOpen;
    // CookEnd::Closed is about the Keepfield.
    CookEnd operator()(Closed) const { return {CookEnd::NotOpen{}}; }
    CookEnd operator()(Rank) const { return {CookEnd::Rank{}}; }
    CookEnd operator()(Missing m) const { return {CookEnd::OutOf{m.material}}; }
  };
  return std::visit(Ends{}, value).text();
}

}  // namespace tarvoln::crafting
