// Dispatch of the item, vault, armor and reliquary messages, and of the quest, speech and
// waystone messages.
#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "character/armor.hpp"
#include "character/formulas.hpp"
#include "character/reliquary.hpp"
#include "client/client.hpp"
#include "quests/quests.hpp"
#include "quests/story.hpp"
#include "views/records.hpp"
#include "world/caves.hpp"
#include "world/rooms.hpp"

namespace tarvoln::client {

namespace {

namespace qs = tarvoln::quests;
using values::Array;
using values::Dictionary;
using values::Variant;

const TarvolnClient::WornSlots NOTHING_WORN{};

void announce_inventory(TarvolnClient& c) {
  auto [rows, worn] = c.inventory(c.pack, c.equipped);
  c.emit("inventory_changed", rows, worn);
}

// The vault's rows, read with nothing worn; the worn-slot array of that call is not used.
void announce_vault(TarvolnClient& c) {
  Array rows = c.inventory(c.vault, NOTHING_WORN).first;
  c.emit("vault_changed", rows);
}

}  // namespace

// ---- items, vault, armor, reliquary ----

void TarvolnClient::on(ServerMsg::Inventory&& m) {
  equipped = m.equipped.slots;
  pack = std::move(m.pack);
  announce_inventory(*this);
}

void TarvolnClient::on(ServerMsg::Vault&& m) {
  vault = std::move(m.items);
  announce_vault(*this);
}

void TarvolnClient::on(ServerMsg::AutoDeposits&& m) {
  auto_deposit = std::set<ItemBaseId>(m.bases.begin(), m.bases.end());
  // A handler of the first sees the new set already; the vault rows are built after it returns.
  announce_inventory(*this);
  announce_vault(*this);
}

void TarvolnClient::on(ServerMsg::ArmorPaid&& m) {
  armor_paid = armor::paid_from(m.entries);
  announce_inventory(*this);
}

void TarvolnClient::on(ServerMsg::Reliquary&& m) {
  reliquary.clear();
  for (const auto& entry : m.entries) reliquary[entry.base] = entry.found;
  emit_reliquary(Dictionary());
}

void TarvolnClient::on(ServerMsg::ReliquaryFound&& m) {
  // Whether the find was new is the server's to say.
  (void)tarvoln::reliquary::record(reliquary, m.item);
  emit_reliquary(views::dict({
      {"name", m.item.name()},
      {"tier", items::tier_name(m.item.tier)},
      {"first", m.first},
      {"item", views::item_dict(m.item)},
  }));
}

void TarvolnClient::on(ServerMsg::Inspected&& m) {
  // The rows tell what the inspecting player could wear, so the wearer is the own character.
  items::Wearer wearer;
  if (character) wearer = formulas::wearer(character->player.class_, character->player.level, character->bought);
  Array worn;
  for (const auto& slot : m.worn.slots) {
    if (!slot) {
      worn.push_back(Variant());
      continue;
    }
    Dictionary row = views::item_dict(*slot);
    views::extend(row, {
                           {"can_equip", slot->can_equip(wearer)},
                           {"gate_met", wears_rank(*slot)},
                           {"wear_met", wearer.level >= slot->wear_level()},
                       });
    worn.push_back(std::move(row));
  }
  const Dictionary who = views::dict({
      {"id", views::bits(m.id)},
      {"name", m.name},
      {"class", views::class_name(m.class_)},
  });
  emit("inspected", who, worn);
}

// ---- quests, speech, waystones ----

void TarvolnClient::on(ServerMsg::Speech&& m) {
  const story::NpcDef* npc = story::npc(m.npc);
  values::PackedStringArray lines;
  for (const std::string& line : m.lines) lines.push_back(values::String(line));
  emit("speech", views::id(m.npc), values::String(npc ? npc->name : views::UNKNOWN), lines);
}

void TarvolnClient::on(ServerMsg::Quests&& m) {
  depths_open = m.depths_open;
  drift_open = m.drift_open;
  quests.clear();
  for (const QuestView& view : m.quests) quests[view.quest] = view;
  tracked_quest = m.tracked;
  offered_quests = m.offered;
  emit_quests();
}

void TarvolnClient::on(ServerMsg::QuestProgress&& m) {
  std::optional<QuestView> old;
  if (const auto it = quests.find(m.quest); it != quests.end()) old = it->second;
  quests[m.quest] = QuestView{m.quest, m.status, m.step, m.progress};
  Dictionary d = quest_dict(m.quest);

  // The title of the step this message completed: the old step, when the step moved on or the
  // quest just became Ready.
  std::string filled;
  const QuestDef* def = qs::quest(m.quest);
  if (old && def != nullptr &&
      (old->step != m.step || (m.status == Status::Ready && old->status != Status::Ready)) &&
      old->step < def->steps.size()) {
    const Class c = character ? character->player.class_ : Class::Wayfarer;
    filled = qs::step_title(def->steps[old->step], c);
  }
  views::set(d, "filled", filled);
  emit("quest_progress", d);
}

void TarvolnClient::on(ServerMsg::QuestOffer&& m) {
  Array offered;
  for (QuestId id : m.quests) offered.push_back(quest_dict(id));
  emit("quest_offer", views::id(m.npc), offered);
}

void TarvolnClient::on(ServerMsg::Waystones&& m) {
  attuned_rooms = m.rooms;
  attuned_caves = m.caves;

  // The dock room (0, 1) first, then by zone and index.
  std::vector<RoomId> ordered = m.rooms;
  std::ranges::stable_sort(ordered, {}, [](RoomId r) {
    return std::tuple(r != RoomId{0, 1}, r.zone, r.index);
  });
  Array waystones;
  for (RoomId id : ordered)
    if (const Room* room = rooms::room(id)) waystones.push_back(views::waystone_dict(*room));
  for (CaveId id : m.caves) {
    const CaveDef* cave = caves::cave(id);
    const auto mouth = rooms::mouth(id);
    if (cave == nullptr || !mouth) continue;
    Dictionary d = views::waystone_dict(*mouth->room);
    views::set(d, "name", fmt::format("{}, at its mouth", cave->name));
    views::set(d, "cave", views::id(id));
    waystones.push_back(std::move(d));
  }
  emit("waystones_changed", waystones);
}

}  // namespace tarvoln::client
