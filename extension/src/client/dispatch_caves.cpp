// Handlers of caves, the journal and hunting progress.
// Not handled yet: each stores nothing and emits nothing.
#include "client/client.hpp"

namespace tarvoln::client {

void TarvolnClient::on(ServerMsg::Cave&&) {}
void TarvolnClient::on(ServerMsg::CaveCleared&&) {}
void TarvolnClient::on(ServerMsg::Journal&&) {}
void TarvolnClient::on(ServerMsg::Frenzy&&) {}
void TarvolnClient::on(ServerMsg::Advance&&) {}
void TarvolnClient::on(ServerMsg::Rift&&) {}
void TarvolnClient::on(ServerMsg::Hold&&) {}
void TarvolnClient::on(ServerMsg::Wicks&&) {}
void TarvolnClient::on(ServerMsg::Meters&&) {}
void TarvolnClient::on(ServerMsg::CaveReport&&) {}

}  // namespace tarvoln::client
