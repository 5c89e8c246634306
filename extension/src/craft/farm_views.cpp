/*
 * Turns the farm and kitchen state received from the server, together with the static crafting and
 * material tables, into dictionaries and arrays for scripts. The functions keep no state: each
 * takes the views it needs and builds fresh values, so a result does not follow later messages. A
 * view that has not arrived gives an empty dictionary, and unknown ids or enum values mostly
 * become a placeholder name instead of an error. Times arrive in tenths of a second and leave in
 * seconds. Bed and cell numbers are plain positions, shared by field_info, cell_at and the tend
 * command.
 */
#include "craft/farm_views.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/numeric.hpp"

namespace tarvoln::craft {

using views::dict;
using views::set;

namespace {

// These name tables are indexed by the enum's numeric value through name_in, so their order must
// follow the enum's. A new enumerator without an entry at the end shows as unknown; one inserted
// in the middle would shift the names after it.
constexpr std::string_view CROP_NAMES[] = {"wheat", "pumpkin"};
constexpr std::string_view STAGE_NAMES[] = {"bare", "tilled", "seeded", "growing", "ripe"};
constexpr std::string_view CRAFT_NAMES[] = {"Farming", "Preparing", "Cooking"};
constexpr std::string_view KIND_NAMES[] = {"grain", "peas", "meat", "ingredient", "staple", "dish"};
// The order of the rows that craft_ranks returns.
constexpr crafting::Craft CRAFTS[] = {crafting::Craft::Farming, crafting::Craft::Preparing,
                                      crafting::Craft::Cooking};

// The scythe's price is fixed here, while those of grain, jug and salt are read from the material
// table.
constexpr int64_t SCYTHE_PRICE = 200;
// Units of wheat grain in one purchase; keepfield_prices gives the price of the whole bundle and
// this count beside it.
constexpr uint64_t GRAIN_BUNDLE = 12;
constexpr MaterialId WHEAT_GRAIN{1};
constexpr MaterialId JUG{12};
constexpr MaterialId SALT{13};

template <class E, size_t N>
std::string_view name_in(const std::string_view (&names)[N], E value) {
  // A negative value turns into a huge size_t, so the single upper bound check covers both ends.
  const auto i = static_cast<size_t>(value);
  return i < N ? names[i] : views::UNKNOWN;
}

// 0 stands both for an unknown material and for one that cannot be bought.
int64_t buy_price(MaterialId id) {
  const MaterialDef* def = materials::material(id);
  return def && def->buy ? views::capped(*def->buy) : 0;
}

Stock stock_of(std::span<const MaterialCount> list) {
  Stock stock;
  // The first entry of a material holds, as material_count reads it.
  for (const auto& [id, count] : list) stock.counts.emplace(id, count);
  return stock;
}

// The variant is shifted by one so that 0 can mean none: variant 0 is given as 1, variant 2 as 3.
// The times are divided as doubles to keep the fraction, so 25 tenths become 2.5 seconds.
Dictionary cell_row(const protocol::CellView& cell) {
  return dict({{"stage", name_in(STAGE_NAMES, cell.stage)},
               {"wet", cell.wet},
               {"variant", cell.variant ? static_cast<int64_t>(*cell.variant) + 1 : int64_t{0}},
               {"stage_in", static_cast<double>(cell.stage_in) / 10.0},
               {"ripe_in", static_cast<double>(cell.ripe_in) / 10.0}});
}

Dictionary bed_row(size_t bed, const protocol::BedView& view) {
  // A bed beyond the six of the layout keeps its row with no geometry.
  const bool laid_out = bed < crafting::BEDS.size();
  return dict({{"crop", name_in(CROP_NAMES, view.crop)},
               {"open", view.open},
               {"at", laid_out ? views::vec(crafting::BED_ORIGINS[bed]) : views::NO_TILE},
               {"w", int64_t{4}},
               {"h", laid_out ? int64_t{crafting::BEDS[bed].rows} : int64_t{0}},
               {"min_rank", laid_out ? crafting::rank_name(crafting::BEDS[bed].rank) : views::UNKNOWN},
               {"cells", views::array_of(view.cells, cell_row)}});
}

}  // namespace

std::string name_of(MaterialId id) {
  const MaterialDef* def = materials::material(id);
  return std::string(def ? def->name : views::UNKNOWN);
}

std::string cook_text(const crafting::CookEnd& end) { return end.text(); }

std::string tend_text(const crafting::TendRefusal& refusal) { return std::string(refusal.text()); }

// Lists only the bonuses that are not zero, in a fixed order. With health 5, mana 0, motes 10 and
// 30 minutes it reads "+5% max Health, +10% motes from kills while auto-hunting for 30 min".
std::string meal_text(MaterialId dish) {
  const crafting::MealDef* meal = crafting::meal_of(dish);
  if (!meal) return {};
  std::vector<std::string> parts;
  if (meal->health != 0) parts.push_back(fmt::format("+{}% max Health", meal->health));
  if (meal->mana != 0) parts.push_back(fmt::format("+{}% max Mana", meal->mana));
  if (meal->motes != 0) parts.push_back(fmt::format("+{}% motes from kills while auto-hunting", meal->motes));
  return fmt::format("{} for {} min", fmt::join(parts, ", "), meal->minutes);
}

crafting::CraftPoints craft_points(const std::optional<protocol::FieldView>& field,
                                   const std::optional<protocol::CharacterView>& you) {
  // The first view present wins even when its points are all zero; the two are never merged.
  if (field) return field->points;
  if (you) return you->craft.points;
  return {};
}

Dictionary field_info(const std::optional<protocol::FieldView>& field) {
  if (!field) return {};
  Array beds;
  // A row's position is its bed number, the one tend expects, so no bed may be skipped or
  // reordered here.
  for (size_t i = 0; i < field->beds.size(); ++i) beds.push_back(bed_row(i, field->beds[i]));
  const Vector2i cutting = field->cutting ? Vector2i{field->cutting->first, field->cutting->second} : views::NO_TILE;
  return dict({{"open", field->open},
               {"has_scythe", field->has_scythe},
               {"cutting", cutting},
               {"beds", std::move(beds)},
               {"wheat_grow", static_cast<double>(crafting::WHEAT_GROW) / 10.0},
               {"pumpkin_grow", static_cast<double>(crafting::PUMPKIN_GROW) / 10.0}});
}

Vector2i cell_at(Vector2i at) {
  // In 64 bits, so that no tile near the ends of the 32-bit range wraps into a bed.
  const int64_t x = at.x;
  const int64_t y = at.y;
  // Beds are tried in layout order and the first that contains the tile is returned.
  for (size_t bed = 0; bed < crafting::BEDS.size(); ++bed) {
    const int64_t dx = x - crafting::BED_ORIGINS[bed].x;
    const int64_t dy = y - crafting::BED_ORIGINS[bed].y;
    // The far edges are exclusive. Cells are numbered row by row, four to a row: for a bed with
    // its origin at (10, 20), tile (12, 21) gives dx 2 and dy 1, hence cell 2 + 4 * 1 = 6.
    if (dx >= 0 && dx < crafting::BEDS[bed].width && dy >= 0 && dy < crafting::BEDS[bed].rows)
      return {static_cast<int32_t>(bed), static_cast<int32_t>(dx + 4 * dy)};
  }
  return views::NO_TILE;
}

// Each row carries the bounds of the current rank, for a progress bar: if the rank began at 100
// points and the next begins at 200, then 150 points are half way. With no further threshold, next
// is views::NONE, which a caller must check before dividing.
Array craft_ranks(const crafting::CraftPoints& points) {
  Array rows;
  for (crafting::Craft craft : CRAFTS) {
    const uint32_t have = points.of(craft);
    const uint8_t rank = crafting::rank_of(craft, have);
    const auto next = crafting::next_threshold(craft, have);
    rows.push_back(dict({{"craft", static_cast<int64_t>(craft)},
                         {"name", name_in(CRAFT_NAMES, craft)},
                         {"rank", int64_t{rank}},
                         {"title", crafting::rank_name(rank)},
                         {"points", int64_t{have}},
                         {"from", int64_t{crafting::needed_points(craft, rank)}},
                         {"next", next ? int64_t{*next} : views::NONE},
                         {"open", points.open(craft)}}));
  }
  return rows;
}

Array recipes_info(const crafting::CraftPoints& points, std::span<const MaterialCount> pack) {
  // One stock serves the "have" counts and the can_cook check of every recipe, so the two cannot
  // disagree within a result.
  const Stock stock = stock_of(pack);
  Array rows;
  for (const crafting::Recipe& recipe : crafting::RECIPES) {
    Array inputs;
    for (const auto& [id, need] : recipe.inputs)
      inputs.push_back(dict({{"id", views::id(id)},
                             {"name", name_of(id)},
                             {"need", int64_t{need}},
                             {"have", int64_t{stock.count(id)}}}));
    // can_cook gives a refusal or nothing. Its text becomes "why", and "can" is derived from that
    // text being empty, so a refusal must carry some text to count as one. The chance shown
    // follows the player's rank in the recipe's craft, not the recipe's minimum rank.
    const auto refusal = crafting::can_cook(recipe, points, stock);
    const std::string why = refusal ? refusal->text() : std::string();
    rows.push_back(dict({{"id", views::id(recipe.id)},
                         {"craft", static_cast<int64_t>(recipe.craft)},
                         {"craft_name", name_in(CRAFT_NAMES, recipe.craft)},
                         {"name", name_of(recipe.output)},
                         {"output", views::id(recipe.output)},
                         {"min_rank", int64_t{recipe.min_rank}},
                         {"rank_title", crafting::rank_name(recipe.min_rank)},
                         {"chance", int64_t{crafting::success_percent(points.rank(recipe.craft))}},
                         {"meal", meal_text(recipe.output)},
                         {"inputs", std::move(inputs)},
                         {"can", why.empty()},
                         {"why", why}}));
  }
  return rows;
}

// The id is compared at its full width and never cut to 16 bits, so 65537 does not match material
// 1.
int64_t material_count(std::span<const MaterialCount> pack, int64_t id) {
  if (id < 0 || id > 65535) return 0;
  for (const auto& [material, count] : pack)
    if (material.value == id) return count;
  return 0;
}

Array material_rows(std::span<const MaterialCount> list) {
  Array rows;
  for (const auto& [id, count] : list) {
    const MaterialDef* def = materials::material(id);
    // A material missing from the table is left out, so the rows can be fewer than the entries.
    // Repeated entries of one material each keep their own row, unlike in material_count, which
    // reads the first.
    if (!def) continue;
    rows.push_back(dict({{"id", views::id(id)},
                         {"name", def->name},
                         {"kind", name_in(KIND_NAMES, def->kind)},
                         {"count", int64_t{count}},
                         {"sell", views::capped(def->sell)},
                         {"meal", meal_text(id)}}));
  }
  return rows;
}

Dictionary materials_info(const protocol::MaterialsView& materials) {
  return dict({{"pack", material_rows(materials.pack)}, {"vault", material_rows(materials.vault)}});
}

Dictionary keepfield_prices() {
  const MaterialDef* grain = materials::material(WHEAT_GRAIN);
  // The unit price times the bundle, so a grain price of 3 gives 36. The multiplication saturates,
  // so a huge price cannot wrap round to a small one; a grain that is missing or has no price
  // gives 0.
  const int64_t grain_price =
      grain && grain->buy ? views::capped(num::sat_mul(*grain->buy, GRAIN_BUNDLE)) : int64_t{0};
  return dict({{"scythe", SCYTHE_PRICE},
               {"grain", grain_price},
               {"grain_count", static_cast<int64_t>(GRAIN_BUNDLE)},
               {"jug", buy_price(JUG)},
               {"salt", buy_price(SALT)},
               {"jug_id", views::id(JUG)},
               {"salt_id", views::id(SALT)}});
}

// views::NONE covers both no character yet and no dish chosen; a caller cannot tell them apart.
int64_t keep_up(const std::optional<protocol::CharacterView>& you) {
  if (!you || !you->craft.keep_up) return views::NONE;
  return views::id(*you->craft.keep_up);
}

Dictionary cook_info(const std::optional<protocol::CookView>& cook) {
  if (!cook) return {};
  // A recipe number missing from the table costs only the name; the counts of the run are still
  // reported.
  const crafting::Recipe* recipe = crafting::recipe(crafting::RecipeId{cook->recipe});
  // A run that has ended still gives a full row: "running" turns false and "ended" holds the
  // reason, which is empty while the run goes on.
  return dict({{"recipe", int64_t{cook->recipe}},
               {"name", recipe ? name_of(recipe->output) : std::string(views::UNKNOWN)},
               {"done", int64_t{cook->done}},
               {"remaining", int64_t{cook->remaining}},
               {"successes", int64_t{cook->successes}},
               {"failures", int64_t{cook->failures}},
               {"points", int64_t{cook->points}},
               {"running", !cook->end.has_value()},
               {"ended", cook->end ? cook_text(*cook->end) : std::string()}});
}

Dictionary meal_info(const std::optional<protocol::MealView>& meal, double received_at, double now) {
  if (!meal) return {};
  const crafting::MealDef* def = crafting::meal_of(meal->dish);
  // The server's figure is a snapshot, so the time since it arrived is taken off: 600 tenths
  // received at second 100 and read at second 115 leave 60 - 15 = 45 seconds. The floor of 0 holds
  // once the meal has run out.
  const double left = std::max(static_cast<double>(meal->left) / 10.0 - (now - received_at), 0.0);
  // A minute is 600 tenths, so 30 minutes give 1800 seconds. A dish with no meal entry gets 1
  // instead of 0, which keeps a ratio of left to total defined.
  const double total = def ? static_cast<double>(def->minutes) * 600.0 / 10.0 : 1.0;
  return dict({{"dish", views::id(meal->dish)},
               {"name", name_of(meal->dish)},
               {"text", meal_text(meal->dish)},
               {"secs_left", left},
               {"secs_total", total}});
}

}  // namespace tarvoln::craft
