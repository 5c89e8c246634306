#pragma once
// The three crafts and their ranks, the Keepfield's beds and cells, recipes, meals, and the
// refusals of tending and cooking.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "world/grid.hpp"
#include "craft/materials.hpp"
#include "base/result.hpp"
#include "wire/wire.hpp"
#include "world/world.hpp"

namespace tarvoln::crafting {

TARVOLN_ID(RecipeId, uint8_t)

enum class Craft : uint8_t { Farming, Preparing, Cooking };
constexpr uint32_t wire_variants(Craft) { return 3; }

struct CraftPoints {
  uint32_t farming = 0;
  uint32_t preparing = 0;
  uint32_t cooking = 0;

  uint32_t of(Craft craft) const;
  uint8_t rank(Craft craft) const;
  // Farming and Preparing are always open; Cooking opens at Journeyman (rank 3) Preparing.
  bool open(Craft craft) const;
  // Some craft has reached rank 11.
  bool legendary() const;

  friend bool operator==(const CraftPoints&, const CraftPoints&) = default;
  TARVOLN_WIRE(farming, preparing, cooking)
};

enum class Crop : uint8_t { Wheat, Pumpkin };
constexpr uint32_t wire_variants(Crop) { return 2; }

enum class Stage : uint8_t { Bare, Tilled, Seeded, Growing, Ripe };
constexpr uint32_t wire_variants(Stage) { return 5; }

// WheatLow: the sowing roll was below 1/3. WheatWatered: watered a second time while growing.
enum class Variant : uint8_t { WheatLow, WheatHigh, WheatWatered, Pumpkin };
constexpr uint32_t wire_variants(Variant) { return 4; }

enum class TendAction : uint8_t { Till, Sow, Water, Cut };
constexpr uint32_t wire_variants(TendAction) { return 4; }

// One action over the whole field.
enum class BulkAction : uint8_t { Sow, Water, Cut };
constexpr uint32_t wire_variants(BulkAction) { return 3; }

// Ripe: the cell may be cut; the caller clears it and hands out the yield.
enum class TendOutcome : uint8_t { Tilled, Sown, Watered, WateredTwice, Ripe };

enum class CellRefusal : uint8_t { NotNow, NotTilled, NoGrain, Wet, NotRipe };
constexpr uint32_t wire_variants(CellRefusal) { return 5; }

// One cell of a bed. Times are tenths of a second on the server's clock.
struct Cell {
  uint64_t until = 0;  // the next stage change
  Stage stage = Stage::Bare;
  std::optional<Variant> variant;
  bool wet = false;

  // Brings the cell up to now (a long-overdue cell passes several stages) and returns a copy.
  Cell at(bool pumpkin, uint64_t now);
  // Changes the cell only on success.
  Result<TendOutcome, CellRefusal> tend(bool pumpkin, TendAction action, uint64_t now, bool has_grain, float roll);

  friend bool operator==(const Cell&, const Cell&) = default;
};

// The Keepfield's cells by (bed, cell); only cells that differ from the empty cell are held.
struct Field {
  std::map<std::pair<uint8_t, uint8_t>, Cell> cells;

  Cell get(uint8_t bed, uint8_t cell) const;
  void set(uint8_t bed, uint8_t cell, const Cell& value);

  friend bool operator==(const Field&, const Field&) = default;
};

// Why the server refuses a tending request.
struct TendRefusal {
  struct Closed { TARVOLN_WIRE() friend bool operator==(Closed, Closed) = default; };
  struct Away { TARVOLN_WIRE() friend bool operator==(Away, Away) = default; };
  struct KnockedOut { TARVOLN_WIRE() friend bool operator==(KnockedOut, KnockedOut) = default; };
  struct BedLocked { TARVOLN_WIRE() friend bool operator==(BedLocked, BedLocked) = default; };
  struct NoScythe { TARVOLN_WIRE() friend bool operator==(NoScythe, NoScythe) = default; };
  struct HasScythe { TARVOLN_WIRE() friend bool operator==(HasScythe, HasScythe) = default; };
  struct NoGrain { TARVOLN_WIRE() friend bool operator==(NoGrain, NoGrain) = default; };
  struct PackFull { TARVOLN_WIRE() friend bool operator==(PackFull, PackFull) = default; };
  struct NoMotes { TARVOLN_WIRE() friend bool operator==(NoMotes, NoMotes) = default; };
  struct NothingToDo { TARVOLN_WIRE() friend bool operator==(NothingToDo, NothingToDo) = default; };
  struct Cell {
    CellRefusal refusal = CellRefusal::NotNow;
    TARVOLN_WIRE(refusal)
    friend bool operator==(Cell, Cell) = default;
  };

  std::variant<Closed, Away, KnockedOut, BedLocked, NoScythe, HasScythe, NoGrain, PackFull, NoMotes, NothingToDo,
               Cell>
      value;

  std::string_view text() const;

  friend bool operator==(const TendRefusal&, const TendRefusal&) = default;
  TARVOLN_WIRE(value)
};

// What a harvest gives, of Wheat (1), Pumpkin (2) and Peas (3).
struct Yield {
  uint32_t wheat = 0;
  uint32_t pumpkin = 0;
  uint32_t peas = 0;

  // The non-zero counts by material, in material order.
  std::vector<MaterialCount> haul() const;

  friend bool operator==(const Yield&, const Yield&) = default;
};

struct Recipe {
  std::span<const MaterialCount> inputs;
  MaterialId output;  // one unit a batch
  RecipeId id;
  uint8_t min_rank = 0;  // of the recipe's craft
  Craft craft = Craft::Preparing;
};

struct MealDef {
  uint32_t health = 0;  // percent added to max Health
  uint32_t mana = 0;    // percent added to max Mana
  uint32_t motes = 0;   // percent added to the motes of kills while auto-hunting
  uint32_t minutes = 0;
  MaterialId dish;
};

struct ActiveMeal {
  MaterialId dish;
  uint64_t until = 0;

  friend bool operator==(const ActiveMeal&, const ActiveMeal&) = default;
};

// The part of the server's crafting record that these rules read.
struct CraftState {
  std::optional<ActiveMeal> meal;
  uint64_t clock = 0;  // the time up to which the record has been brought

  // The meal still in force at the record's clock.
  const MealDef* meal_now() const;
};

// Why a cooking run ended; absent from the cooking record while a run goes on.
struct CookEnd {
  struct Finished { TARVOLN_WIRE() friend bool operator==(Finished, Finished) = default; };
  struct Stopped { TARVOLN_WIRE() friend bool operator==(Stopped, Stopped) = default; };
  struct OutOf {
    MaterialId material;
    TARVOLN_WIRE(material)
    friend bool operator==(OutOf, OutOf) = default;
  };
  struct PackFull { TARVOLN_WIRE() friend bool operator==(PackFull, PackFull) = default; };
  struct NotAtHearth { TARVOLN_WIRE() friend bool operator==(NotAtHearth, NotAtHearth) = default; };
  struct InFight { TARVOLN_WIRE() friend bool operator==(InFight, InFight) = default; };
  struct Closed { TARVOLN_WIRE() friend bool operator==(Closed, Closed) = default; };
  struct NotOpen { TARVOLN_WIRE() friend bool operator==(NotOpen, NotOpen) = default; };
  struct Rank { TARVOLN_WIRE() friend bool operator==(Rank, Rank) = default; };
  struct NoRecipe { TARVOLN_WIRE() friend bool operator==(NoRecipe, NoRecipe) = default; };
  struct NeedsWisp { TARVOLN_WIRE() friend bool operator==(NeedsWisp, NeedsWisp) = default; };

  std::variant<Finished, Stopped, OutOf, PackFull, NotAtHearth, InFight, Closed, NotOpen, Rank, NoRecipe, NeedsWisp>
      value;

  std::string text() const;

  friend bool operator==(const CookEnd&, const CookEnd&) = default;
  TARVOLN_WIRE(value)
};

// Why a recipe can't be cooked now; shown with the texts of the matching cooking ends.
struct CookRefusal {
  struct Closed {
    friend bool operator==(Closed, Closed) = default;
  };
  struct Rank {
    friend bool operator==(Rank, Rank) = default;
  };
  // The first input that the stock lacks.
  struct Missing {
    MaterialId material;
    friend bool operator==(Missing, Missing) = default;
  };

  std::variant<Closed, Rank, Missing> value;

  std::string text() const;

  friend bool operator==(const CookRefusal&, const CookRefusal&) = default;
};

// PackAndVault is asked for once Courier Wisp reaches rank 2.
enum class BatchMode : uint8_t { Pack, PackAndVault };
constexpr uint32_t wire_variants(BatchMode) { return 2; }

// Where the server took a run's materials from; carried, never read here.
enum class StockSource : uint8_t { Pack, Vault };
constexpr uint32_t wire_variants(StockSource) { return 2; }

inline constexpr uint8_t MAX_RANK = 11;

struct Ratio {
  uint32_t num;
  uint32_t den;
};

// By craft: the base of each rank 1 to 11 and the ratio that scales it to points.
extern const std::array<std::array<uint32_t, 11>, 3> RANK_BASE;
extern const std::array<Ratio, 3> RANK_RATIO;
// By Farming rank 1 to 11.
extern const std::array<uint32_t, 11> SWINGS;

struct BedDef {
  Crop crop;
  uint8_t width;
  uint8_t rows;
  uint8_t rank;  // the Farming rank that opens it
};
extern const std::array<BedDef, 6> BEDS;
// The Keepfield tile of each bed's cell 0.
extern const std::array<Pos, 6> BED_ORIGINS;

// Tenths of a second.
inline constexpr uint64_t WHEAT_SOW = 18000;  // sown into a wet cell; a dry cell takes twice as long
inline constexpr uint64_t PUMPKIN_SOW = 72000;
inline constexpr uint64_t WHEAT_GROW = 36000;
inline constexpr uint64_t PUMPKIN_GROW = 144000;

extern const std::array<Recipe, 12> RECIPES;
extern const std::array<MealDef, 11> MEALS;

uint8_t rank_of(Craft craft, uint32_t points);
// Rank 0 reads rank 1, ranks above 11 read rank 11.
uint32_t needed_points(Craft craft, uint8_t rank);
// None at rank 11.
std::optional<uint32_t> next_threshold(Craft craft, uint32_t points);
std::string_view rank_name(uint8_t rank);
uint8_t success_percent(uint8_t rank);
// Whether one batch succeeds; roll in 0..1.
bool cook_attempt(uint8_t rank, float roll);
uint32_t swings(uint8_t farming_rank);

std::optional<Pos> cell_pos(uint8_t bed, uint8_t cell);

const Recipe* recipe(RecipeId id);
const MealDef* meal_of(MaterialId dish);
// None when the recipe can be cooked.
std::optional<CookRefusal> can_cook(const Recipe& recipe, const CraftPoints& points, const Stock& stock);

std::string_view text(CellRefusal r);

}  // namespace tarvoln::crafting
