// The reliquary's announcement and the item, pack, vault and armor commands.
#include <optional>

#include "character/reliquary.hpp"
#include "client/client.hpp"
#include "client/commands.hpp"
#include "script/registration.hpp"

namespace tarvoln::client {

namespace {

// An equipment slot index, 0 Weapon to 5 Other hand; none outside.
std::optional<items::Slot> slot_arg(int64_t v) {
  // The range makes the cast below valid: 5 passes, while 6 or -1 gives none and the callers send
  // nothing.
  const auto i = client::fit<uint8_t>(v, 0, 5);
  if (!i) return std::nullopt;
  return static_cast<items::Slot>(*i);
}

// None for a number that does not fit 16 bits: 65535 passes, 65536 and -1 do not.
std::optional<ItemBaseId> base_arg(int64_t v) {
  const auto i = client::fit<uint16_t>(v);
  if (!i) return std::nullopt;
  return ItemBaseId{*i};
}

}  // namespace

// Callers update the reliquary first, since the count is read from it here. The argument is the
// row of a single find, or an empty dictionary when the whole list was replaced.
void TarvolnClient::emit_reliquary(values::Dictionary added) {
  const int64_t found = tarvoln::reliquary::found_count(reliquary);
  const int64_t total = static_cast<int64_t>(tarvoln::reliquary::pool().size());
  emit("reliquary_changed", found, total, added);
}

// A fixed number for the scripts. The vault commands do not compare an index with it, only with
// the range of a byte.
int64_t TarvolnClient::vault_slots() { return 100; }

void TarvolnClient::deposit(int64_t pack_index, int64_t count) {
  // A bad index is refused, since forcing it into range would name another item. The count is
  // clamped instead: 300 goes out as 255 and -1 as 0.
  const auto index = client::fit<uint8_t>(pack_index);
  if (!index) return;
  send(ClientMsg::Deposit{*index, client::clamp_to<uint8_t>(count, 0, 255)});
}

void TarvolnClient::withdraw(int64_t vault_index, int64_t count) {
  const auto index = client::fit<uint8_t>(vault_index);
  if (!index) return;
  send(ClientMsg::Withdraw{*index, client::clamp_to<uint8_t>(count, 0, 255)});
}

// Like the other commands here it changes nothing locally; pack and vault change when the server's
// inventory and vault messages arrive.
void TarvolnClient::deposit_all() { send(ClientMsg::DepositAll{}); }

void TarvolnClient::equip(int64_t pack_index) {
  const auto index = client::fit<uint8_t>(pack_index);
  if (!index) return;
  // The empty second field names no slot; equip_to is the variant that does.
  send(ClientMsg::Equip{*index, std::nullopt});
}

void TarvolnClient::equip_to(int64_t pack_index, int64_t slot_index) {
  const auto index = client::fit<uint8_t>(pack_index);
  const auto slot = slot_arg(slot_index);
  // The slot is checked too, because an empty one would go out as a plain equip without a slot.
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
  // At least one is bought: 0 becomes 1, and 100 becomes 24.
  send(ClientMsg::BuyArmor{*id, client::clamp_to<uint16_t>(count, 1, 24)});
}

// The flag tells which list the index counts in, the vault or the pack.
void TarvolnClient::lock(bool in_vault, int64_t index, bool on) {
  const auto i = client::fit<uint8_t>(index);
  if (!i) return;
  send(ClientMsg::Lock{in_vault, *i, on});
}

// Goes by item base, not by index. The local set changes only when the server answers with its
// full list.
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

namespace {

using binding::method;

const script::Rows ROWS{
    method<&TarvolnClient::deposit>("deposit", "pack_index", "count"),
    method<&TarvolnClient::withdraw>("withdraw", "vault_index", "count"),
    method<&TarvolnClient::deposit_all>("deposit_all"),
    method<&TarvolnClient::vault_slots>("vault_slots"),
    method<&TarvolnClient::equip>("equip", "pack_index"),
    method<&TarvolnClient::equip_to>("equip_to", "pack_index", "slot_index"),
    // Defined with the character views.
    method<&TarvolnClient::compare_pack>("compare_pack", "pack_index", "slot_index"),
    method<&TarvolnClient::unequip>("unequip", "slot_index"),
    method<&TarvolnClient::armor_shop>("armor_shop"),
    method<&TarvolnClient::armor_ladder_len>("armor_ladder_len"),
    method<&TarvolnClient::buy_armor>("buy_armor", "base", "count"),
    method<&TarvolnClient::sell>("sell", "pack_index"),
    method<&TarvolnClient::item_info>("item_info", "base", "tier", "mark"),
    method<&TarvolnClient::slot_names>("slot_names"),
    method<&TarvolnClient::pack_slots>("pack_slots"),
    method<&TarvolnClient::pack_powers>("pack_powers"),
    method<&TarvolnClient::lock>("lock", "vault", "index", "on"),
    method<&TarvolnClient::set_auto_deposit>("set_auto_deposit", "base", "on"),
    method<&TarvolnClient::open_vault>("open_vault"),
    method<&TarvolnClient::sell_from_vault>("sell_from_vault", "vault_index"),
    // The reliquary screen is listed with the world's views but built here.
    method<&TarvolnClient::reliquary_info>("reliquary_info"),
};

}  // namespace

}  // namespace tarvoln::client
