// Handlers of the Keepfield farm, the kitchen and meals.
// Not handled yet: each stores nothing and emits nothing.
#include "client/client.hpp"

namespace tarvoln::client {

void TarvolnClient::on(ServerMsg::Field&&) {}
void TarvolnClient::on(ServerMsg::Materials&&) {}
void TarvolnClient::on(ServerMsg::FieldNote&&) {}
void TarvolnClient::on(ServerMsg::TendRefused&&) {}
void TarvolnClient::on(ServerMsg::Cook&&) {}
void TarvolnClient::on(ServerMsg::Meal&&) {}

}  // namespace tarvoln::client
