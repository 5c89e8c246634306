// The reliquary's announcement and the item, pack, vault and armor commands.
#include <optional>

#include "character/reliquary.hpp"
#include "client/client.hpp"
#include "client/commands.hpp"

namespace tarvoln::client {

namespace {

// An equipment slot index, 0 Weapon to 5 Other hand; none outside.
std::optional<items::Slot> slot_arg(int64_t v) {
  const auto i = client::fit<uint8_t>(v, 0, 5);
  if (!i) return std::nullopt;
  return static_cast<items::Slot>(*i);
}

std::optional<ItemBaseId> base_arg(int64_t v) {
  const auto i = client::fit<uint16_t>(v);
  if (!i) return std::nullopt;
  return ItemBaseId{*i};
}

}  // namespace

void TarvolnClient::emit_reliquary(values::Dictionary added) {
  const int64_t found = tarvoln::reliquary::found_count(reliquary);
  const int64_t total = static_cast<int64_t>(tarvoln::reliquary::pool().size());
  emit("reliquary_changed", found, total, added);
}

int64_t TarvolnClient::vault_slots() { return 100; }

void TarvolnClient::deposit(int64_t pack_index, int64_t count) {
  const auto index = client::fit<uint8_t>(pack_index);
  if (!index) return;
  send(ClientMsg::Deposit{*index, client::clamp_to<uint8_t>(count, 0, 255)});
}

void TarvolnClient::withdraw(int64_t vault_index, int64_t count) {
  const auto index = client::fit<uint8_t>(vault_index);
  if (!index) return;
  send(ClientMsg::Withdraw{*index, client::clamp_to<uint8_t>(count, 0, 255)});
}

void TarvolnClient::deposit_all() { send(ClientMsg::DepositAll{}); }

void TarvolnClient::equip(int64_t pack_index) {
  const auto index = client::fit<uint8_t>(pack_index);
  if (!index) return;
  send(ClientMsg::Equip{*index, std::nullopt});
}

void TarvolnClient::equip_to(int64_t pack_index, int64_t slot_index) {
  const auto index = client::fit<uint8_t>(pack_index);
  const auto slot = slot_arg(slot_index);
  if (!index || !slot) return;
  send(ClientMsg::Equip{*index, *slot});
}

void TarvolnClient::unequip(int64_t slot_index) {
  const auto slot = slot_arg(slot_index);
  if (!slot) return;
  send(ClientMsg::Unequip{*slot});
}

void TarvolnClient::sell(int64_t pack_index) {
  const auto index = client::fit<uint8_t>(pack_index);
  if (!index) return;
  send(ClientMsg::Sell{*index});
}

void TarvolnClient::buy_armor(int64_t base_id, int64_t count) {
  const auto id = base_arg(base_id);
  if (!id) return;
  send(ClientMsg::BuyArmor{*id, client::clamp_to<uint16_t>(count, 1, 24)});
}

void TarvolnClient::lock(bool in_vault, int64_t index, bool on) {
  const auto i = client::fit<uint8_t>(index);
  if (!i) return;
  send(ClientMsg::Lock{in_vault, *i, on});
}

void TarvolnClient::set_auto_deposit(int64_t base_id, bool on) {
  const auto id = base_arg(base_id);
  if (!id) return;
  send(ClientMsg::AutoDeposit{*id, on});
}

void TarvolnClient::open_vault() { send(ClientMsg::OpenVault{}); }

void TarvolnClient::sell_from_vault(int64_t vault_index) {
  const auto index = client::fit<uint8_t>(vault_index);
  if (!index) return;
  send(ClientMsg::SellFromVault{*index});
}

}  // namespace tarvoln::client
