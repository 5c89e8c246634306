// Handlers of the own character, room occupants and combat.
// Not handled yet: each stores nothing and emits nothing.
#include "client/client.hpp"

namespace tarvoln::client {

void TarvolnClient::on(ServerMsg::EnteredRoom&&) {}
void TarvolnClient::on(ServerMsg::PlayerJoined&&) {}
void TarvolnClient::on(ServerMsg::PlayerLeft&&) {}
void TarvolnClient::on(ServerMsg::PlayerMoved&&) {}
void TarvolnClient::on(ServerMsg::PlayerChanged&&) {}
void TarvolnClient::on(ServerMsg::CreatureSpawned&&) {}
void TarvolnClient::on(ServerMsg::CreatureMoved&&) {}
void TarvolnClient::on(ServerMsg::CreatureDied&&) {}
void TarvolnClient::on(ServerMsg::Buried&&) {}
void TarvolnClient::on(ServerMsg::AllySpawned&&) {}
void TarvolnClient::on(ServerMsg::AllyMoved&&) {}
void TarvolnClient::on(ServerMsg::AllyGone&&) {}
void TarvolnClient::on(ServerMsg::Hit&&) {}
void TarvolnClient::on(ServerMsg::Miss&&) {}
void TarvolnClient::on(ServerMsg::Cast&&) {}
void TarvolnClient::on(ServerMsg::Healed&&) {}
void TarvolnClient::on(ServerMsg::Kit&&) {}
void TarvolnClient::on(ServerMsg::Skills&&) {}
void TarvolnClient::on(ServerMsg::Traps&&) {}
void TarvolnClient::on(ServerMsg::Character&&) {}
void TarvolnClient::on(ServerMsg::Combat&&) {}
void TarvolnClient::on(ServerMsg::Chat&&) {}
void TarvolnClient::on(ServerMsg::Notice&&) {}
void TarvolnClient::on(ServerMsg::RestartSoon&&) {}
void TarvolnClient::on(ServerMsg::XpFull&&) {}
void TarvolnClient::on(ServerMsg::NovaScene&&) {}
void TarvolnClient::on(ServerMsg::RoomCleared&&) {}
void TarvolnClient::on(ServerMsg::Buffs&&) {}
void TarvolnClient::on(ServerMsg::KnockedOut&&) {}
void TarvolnClient::on(ServerMsg::Ossuary&&) {}
void TarvolnClient::on(ServerMsg::Proc&&) {}

}  // namespace tarvoln::client
