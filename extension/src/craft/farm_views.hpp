#pragma once
// The Keepfield's field, crafts, recipes, materials, prices, cooking and meal as script values,
// and the farm and kitchen texts that the refusals and views share.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "craft/crafting.hpp"
#include "craft/materials.hpp"
#include "protocol/messages.hpp"
#include "views/view.hpp"

namespace tarvoln::craft {

using values::Array;
using values::Dictionary;
using values::String;
using values::Vector2i;

// The material's name, "?" when unknown.
std::string name_of(MaterialId id);
std::string cook_text(const crafting::CookEnd& end);
// "+5% max Health for 30 min"; empty when the dish gives no meal.
std::string meal_text(MaterialId dish);
std::string tend_text(const crafting::TendRefusal& refusal);

// The field's points when a field has arrived, else the character's, else zeros.
crafting::CraftPoints craft_points(const std::optional<protocol::FieldView>& field,
                                   const std::optional<protocol::CharacterView>& you);

Dictionary field_info(const std::optional<protocol::FieldView>& field);
// Vector2i(bed, cell) under a Keepfield tile; (-1, -1) outside every bed.
Vector2i cell_at(Vector2i at);
Array craft_ranks(const crafting::CraftPoints& points);
Array recipes_info(const crafting::CraftPoints& points, std::span<const MaterialCount> pack);
// The first entry's count; 0 for none and for an id outside 0..65535.
int64_t material_count(std::span<const MaterialCount> pack, int64_t id);
Array material_rows(std::span<const MaterialCount> list);
Dictionary materials_info(const protocol::MaterialsView& materials);
Dictionary keepfield_prices();
int64_t keep_up(const std::optional<protocol::CharacterView>& you);
Dictionary cook_info(const std::optional<protocol::CookView>& cook);
// `received_at` and `now` in seconds of the engine clock.
Dictionary meal_info(const std::optional<protocol::MealView>& meal, double received_at, double now);

}  // namespace tarvoln::craft
