// Handlers of items, the vault, armor, the reliquary, quests, speech and waystones.
// Not handled yet: each stores nothing and emits nothing.
#include "client/client.hpp"

namespace tarvoln::client {

void TarvolnClient::on(ServerMsg::Inventory&&) {}
void TarvolnClient::on(ServerMsg::Speech&&) {}
void TarvolnClient::on(ServerMsg::Vault&&) {}
void TarvolnClient::on(ServerMsg::AutoDeposits&&) {}
void TarvolnClient::on(ServerMsg::Waystones&&) {}
void TarvolnClient::on(ServerMsg::Reliquary&&) {}
void TarvolnClient::on(ServerMsg::ReliquaryFound&&) {}
void TarvolnClient::on(ServerMsg::Quests&&) {}
void TarvolnClient::on(ServerMsg::QuestProgress&&) {}
void TarvolnClient::on(ServerMsg::QuestOffer&&) {}
void TarvolnClient::on(ServerMsg::ArmorPaid&&) {}
void TarvolnClient::on(ServerMsg::Inspected&&) {}

}  // namespace tarvoln::client
