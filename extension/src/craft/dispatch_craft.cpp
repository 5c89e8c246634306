// Handlers of the Keepfield farm, the kitchen and meals.
#include "client/client.hpp"
#include "craft/farm_views.hpp"

namespace tarvoln::client {

void TarvolnClient::on(ServerMsg::Field&& m) {
  field = std::move(m.field);
  emit("field_changed");
}

void TarvolnClient::on(ServerMsg::Materials&& m) {
  materials = std::move(m.materials);
  emit("materials_changed");
}

void TarvolnClient::on(ServerMsg::FieldNote&& m) {
  field_counts = {m.ripe, m.dry};
  emit("field_note_changed", static_cast<int64_t>(m.ripe), static_cast<int64_t>(m.dry));
}

void TarvolnClient::on(ServerMsg::TendRefused&& m) { emit("craft_refused", String(craft::tend_text(m.refusal))); }

void TarvolnClient::on(ServerMsg::Cook&& m) {
  // A run that ended before its first batch was refused: the refusal's handlers still see the
  // cooking state as it was.
  if (m.cook.end && m.cook.done == 0) emit("craft_refused", String(craft::cook_text(*m.cook.end)));
  cook = std::move(m.cook);
  emit("cook_changed");
}

void TarvolnClient::on(ServerMsg::Meal&& m) {
  meal = std::move(m.meal);
  meal_received_at = clock_secs();
  emit("meal_changed");
}

}  // namespace tarvoln::client
