// Handlers of the connection and login messages.
#include <string>

#include <fmt/format.h>

#include "client/client.hpp"
#include "views/character.hpp"
#include "views/occupants.hpp"
#include "views/records.hpp"
#include "views/view.hpp"

namespace tarvoln::client {

namespace {

Dictionary token_row(const protocol::TokenCheck& answer) {
  using views::dict;
  if (const auto* c = std::get_if<protocol::TokenCheck::Character>(&answer)) {
    return dict({{"status", "character"},
                 {"name", String(c->name)},
                 {"class", views::class_name(c->class_)},
                 {"level", static_cast<int64_t>(c->level)}});
  }
  if (std::holds_alternative<protocol::TokenCheck::Gone>(answer)) return dict({{"status", "gone"}});
  return dict({{"status", "unknown"}});
}

}  // namespace

void TarvolnClient::on(ServerMsg::VersionMismatch&& m) {
  String reason(fmt::format("server speaks protocol v{}, this client v{} — update the game", m.server,
                            protocol::PROTOCOL_VERSION));
  // The link's own last event is never read now: this is the one disconnected of the link.
  drop_link();
  emit("disconnected", reason);
}

void TarvolnClient::on(ServerMsg::AuthFailed&& m) { emit("auth_failed", String(m.reason)); }

void TarvolnClient::on(ServerMsg::LoginToken&& m) {
  // Handed to the scripts and not kept.
  emit("login_token", String(m.name), String(m.token));
}

void TarvolnClient::on(ServerMsg::TokenRejected&&) { emit("token_rejected"); }

void TarvolnClient::on(ServerMsg::TokensChecked&& m) {
  Array answers = views::array_of(m.answers, token_row);
  emit("tokens_checked", String(m.world), answers);
}

void TarvolnClient::on(ServerMsg::Welcome&& m) {
  character = std::move(m.you);
  journal_primed = false;
  // Built before the emission, while nothing can have changed the record.
  Dictionary you = views::character_dict(*character);
  Dictionary room = views::room_dict(m.room);
  emit("welcomed", you, room);
}

}  // namespace tarvoln::client
