// The Keepfield farm and kitchen methods of TarvolnClient: views and the commands they send.
#include "character/ossuary.hpp"
#include "client/client.hpp"
#include "client/commands.hpp"
#include "craft/farm_views.hpp"
#include "script/registration.hpp"

namespace tarvoln::client {

namespace {

// The room that keepfield_room hands to scripts, in the form views::room_id gives it.
constexpr RoomId KEEPFIELD{900, 0};
// The Courier Wisp: from this rank on, cooking may draw on the vault too.
constexpr NodeId COURIER_WISP{3};
// The lowest rank that counts: cook_start compares with >=, so rank 1 cooks from the pack alone,
// and ranks 2 and 3 both draw on the vault.
constexpr uint8_t WISP_VAULT_RANK = 2;

// Script counts are pulled into 1..999 rather than refused: 0 and -5 become 1, and 5000 becomes
// 999. Buying, selling and moving share this range.
uint16_t units(int64_t count) { return clamp_to<uint16_t>(count, 1, 999); }
uint16_t batches(int64_t count) { return clamp_to<uint16_t>(count, 1, 9999); }

// None for any other text, which tend takes as a request to choose by the cell's stage. An empty
// or misspelt action therefore still leads to a command when the cell is known.
std::optional<crafting::TendAction> action_named(const String& text) {
  using A = crafting::TendAction;
  if (text_is(text, "till")) return A::Till;
  if (text_is(text, "sow")) return A::Sow;
  if (text_is(text, "water")) return A::Water;
  if (text_is(text, "cut")) return A::Cut;
  return std::nullopt;
}

// The step that moves a cell on from its stage: bare is tilled, tilled is sown, seeded and growing
// are watered, ripe is cut. The wet flag plays no part, so a cell that is already wet still gives
// Water.
crafting::TendAction action_for(crafting::Stage stage) {
  using A = crafting::TendAction;
  switch (stage) {
    case crafting::Stage::Bare: return A::Till;
    case crafting::Stage::Tilled: return A::Sow;
    case crafting::Stage::Seeded:
    case crafting::Stage::Growing: return A::Water;
    case crafting::Stage::Ripe: return A::Cut;
  }
  // Reached only by a stage value outside the listed ones, which an enum can hold.
  return A::Till;
}

}  // namespace

Dictionary TarvolnClient::field_info() const { return craft::field_info(field); }
// The points come through craft_points, the same source recipes_info uses, so the ranks shown and
// the recipes' rank checks agree.
Array TarvolnClient::craft_ranks() const { return craft::craft_ranks(craft::craft_points(field, character)); }
Dictionary TarvolnClient::materials_info() const { return craft::materials_info(materials); }
int64_t TarvolnClient::material_count(int64_t id) const { return craft::material_count(materials.pack, id); }
Array TarvolnClient::recipes_info() const {
  return craft::recipes_info(craft::craft_points(field, character), materials.pack);
}
Dictionary TarvolnClient::cook_info() const { return craft::cook_info(cook); }
Dictionary TarvolnClient::meal_info() const {
  // The clock is read once and serves as the fallback too: with no arrival time recorded, the
  // elapsed time is exactly 0 and the meal's time is shown as received.
  const double now = clock_secs();
  return craft::meal_info(meal, meal_received_at.value_or(now), now);
}
int64_t TarvolnClient::keep_up() const { return craft::keep_up(character); }
// x holds the ripe count and y the dry one, in the order the FieldNote handler stores them and
// field_note_changed emits them.
Vector2i TarvolnClient::field_note() const { return {field_counts.first, field_counts.second}; }
Vector2i TarvolnClient::cell_at(Vector2i at) { return craft::cell_at(at); }
Vector2i TarvolnClient::keepfield_room() { return views::room_id(KEEPFIELD); }
Dictionary TarvolnClient::keepfield_prices() { return craft::keepfield_prices(); }

// Sends one action for one cell. A named action goes out without a look at the local field, so it
// works before any field has arrived; only the choice by stage needs the cell to be known here. A
// bed or cell number outside 0..255 sends nothing.
void TarvolnClient::tend(int64_t bed, int64_t cell, const String& action) {
  const auto b = fit<uint8_t>(bed);
  const auto c = fit<uint8_t>(cell);
  if (!b || !c) return;
  std::optional<crafting::TendAction> chosen = action_named(action);
  if (!chosen) {
    // The cell's stage picks the action; with no such cell there is nothing to ask for.
    if (!field || *b >= field->beds.size()) return;
    const auto& cells = field->beds[*b].cells;
    if (*c >= cells.size()) return;
    chosen = action_for(cells[*c].stage);
  }
  send(ClientMsg::Tend{*chosen, *b, *c});
}

// Unlike tend, there is no default here: "till" or any other text leaves the action unset and
// nothing is sent.
void TarvolnClient::tend_all(const String& action) {
  using B = crafting::BulkAction;
  std::optional<B> bulk;
  if (text_is(action, "sow")) bulk = B::Sow;
  if (text_is(action, "water")) bulk = B::Water;
  if (text_is(action, "cut")) bulk = B::Cut;
  if (bulk) send(ClientMsg::TendAll{*bulk});
}

void TarvolnClient::buy_scythe() { send(ClientMsg::BuyScythe{}); }

void TarvolnClient::buy_grain(const String& crop) {
  // Every text but "pumpkin" buys wheat, including an empty one.
  send(ClientMsg::BuyGrain{text_is(crop, "pumpkin") ? crafting::Crop::Pumpkin : crafting::Crop::Wheat});
}

void TarvolnClient::buy_staple(int64_t item, int64_t count) {
  // An item that does not fit 16 bits is dropped instead of being cut down, since 65537 cut to 16
  // bits would name material 1.
  if (const auto id = fit<uint16_t>(item)) send(ClientMsg::BuyStaple{MaterialId{*id}, units(count)});
}

void TarvolnClient::sell_material(int64_t item, int64_t count) {
  if (const auto id = fit<uint16_t>(item)) send(ClientMsg::SellMaterial{MaterialId{*id}, units(count)});
}

void TarvolnClient::move_material(int64_t item, int64_t count, bool to_vault) {
  if (const auto id = fit<uint16_t>(item))
    send(ClientMsg::MoveMaterial{MaterialId{*id}, units(count), to_vault ? Place::Vault : Place::Pack});
}

// The recipe number must fit 8 bits or nothing is sent. The batch count has its own range,
// 1..9999, so a request for 0 batches cooks one.
void TarvolnClient::cook_start(int64_t recipe, int64_t count) {
  const auto id = fit<uint8_t>(recipe);
  if (!id) return;
  // The mode is worked out from the current nodes at each start, so a rank gained later applies
  // from the next cook_start on.
  const auto mode = ossuary::rank(ossuary_nodes, COURIER_WISP) >= WISP_VAULT_RANK ? crafting::BatchMode::PackAndVault
                                                                                   : crafting::BatchMode::Pack;
  send(ClientMsg::CookStart{*id, batches(count), mode});
}

void TarvolnClient::cook_stop() { send(ClientMsg::CookStop{}); }

void TarvolnClient::eat_dish(int64_t dish) {
  if (const auto id = fit<uint16_t>(dish)) send(ClientMsg::EatDish{MaterialId{*id}});
}

void TarvolnClient::set_keep_up(int64_t dish) {
  // Any value outside the id range asks to keep no dish up.
  std::optional<MaterialId> kept;
  if (const auto id = fit<uint16_t>(dish)) kept = MaterialId{*id};
  send(ClientMsg::SetKeepUp{kept});
}

namespace {

using binding::method;

// Pairs each method with the name scripts call it by, followed by its argument names in the order
// of the C++ parameters. Renaming a string here changes what scripts must call, even though the
// C++ side still builds.
const script::Rows ROWS{
    method<&TarvolnClient::field_info>("field_info"),
    method<&TarvolnClient::craft_ranks>("craft_ranks"),
    method<&TarvolnClient::materials_info>("materials_info"),
    method<&TarvolnClient::material_count>("material_count", "id"),
    method<&TarvolnClient::recipes_info>("recipes_info"),
    method<&TarvolnClient::cook_info>("cook_info"),
    method<&TarvolnClient::meal_info>("meal_info"),
    method<&TarvolnClient::keep_up>("keep_up"),
    method<&TarvolnClient::field_note>("field_note"),
    method<&TarvolnClient::cell_at>("cell_at", "at"),
    method<&TarvolnClient::keepfield_room>("keepfield_room"),
    method<&TarvolnClient::keepfield_prices>("keepfield_prices"),
    method<&TarvolnClient::tend>("tend", "bed", "cell", "action"),
    method<&TarvolnClient::tend_all>("tend_all", "action"),
    method<&TarvolnClient::buy_scythe>("buy_scythe"),
    method<&TarvolnClient::buy_grain>("buy_grain", "crop"),
    method<&TarvolnClient::buy_staple>("buy_staple", "item", "count"),
    method<&TarvolnClient::sell_material>("sell_material", "item", "count"),
    method<&TarvolnClient::move_material>("move_material", "item", "count", "to_vault"),
    method<&TarvolnClient::cook_start>("cook_start", "recipe", "count"),
    method<&TarvolnClient::cook_stop>("cook_stop"),
    method<&TarvolnClient::eat_dish>("eat_dish", "dish"),
    method<&TarvolnClient::set_keep_up>("set_keep_up", "dish"),
};

}  // namespace
}  // namespace tarvoln::client
