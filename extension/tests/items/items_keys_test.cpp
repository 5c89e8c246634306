// One table of every item, reliquary, quest and Nova dictionary shape with its keys in order,
// each built from the real content.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "../client/node_fixture.hpp"
#include "../views/view_check.hpp"
#include "character/armor.hpp"
#include "character/formulas.hpp"
#include "views/records.hpp"

namespace tarvoln::testing {
namespace {

namespace c = views::check;
using items::Item;
using quests::Status;
using values::Array;
using values::Dictionary;
using values::Vector2i;
using Keys = std::vector<std::string>;

// Takes the left list by value, so the shared constants it is used on stay unchanged. Both
// operands are standard library types, so the operator is found only from inside this namespace.
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Read from a real item dictionary instead of being written out. A key added to views::item_dict
// therefore does not fail this table, which checks what each view puts after the item's keys.
const Keys ITEM = c::keys(views::item_dict(Item{ItemBaseId{71}}));
// The keys every slot row starts with, found or not. What follows them depends on the find and on
// whether the depths are open.
const Keys SLOT_HEAD{"base", "level", "slot", "found", "ranks_apply"};
// Written out in full, so any change to the quest dictionary, even of order alone, has to be made
// here too.
const Keys QUEST{"id",    "title",      "line", "lore",  "offer",  "turn_in", "giver", "giver_id",
                 "status", "step",      "steps_total", "progress", "count", "label", "step_title",
                 "hint",  "state",      "reward", "gear", "where",  "tracked", "steps"};

class ItemsKeys : public LinkedNodeTest {
 protected:
  // Goes through the tabs and their slots in order and returns the first row with this base. A
  // missing base gives an empty dictionary, which then fails the key comparison under the name of
  // its table row.
  Dictionary first_slot_of(const Dictionary& info, int64_t base) {
    for (const Variant& tab : c::list(info, "tabs").items())
      for (const Variant& row : c::list(tab.get<Dictionary>(), "slots").items())
        if (c::num(row.get<Dictionary>(), "base") == base) return row.get<Dictionary>();
    return {};
  }
};

TEST_F(ItemsKeys, EveryShapeHasItsKeysInOrder) {
  TarvolnClient& k = client();
  protocol::CharacterView ch;
  // The class decides the shop: piece 40 belongs to the Bulwark's ladder, and without a character
  // the shop and the Nova view would be empty.
  ch.player.class_ = Class::Bulwark;
  ch.player.level = 30;
  ch.stardust = 50;
  ch.novas = 1;
  k.character = ch;
  // Base 71 is recorded in two tiers, as bits 0 and 1. Base 40 is found so that the armor shop has
  // a row to check.
  k.reliquary = {{ItemBaseId{71}, {0b11, 1}}, {ItemBaseId{40}, {1, 0}}};
  k.armor_paid = {{{ItemBaseId{40}, 0}, {3}}};

  // Reliquary.
  k.depths_open = false;
  // Both states are captured because the keys differ: the unfound slot of base 4 has "rank_line"
  // only while the depths are closed.
  const Dictionary closed = k.reliquary_info();
  k.depths_open = true;
  const Dictionary open = k.reliquary_info();
  const Dictionary found_weapon = first_slot_of(open, 71);

  // Inventory: a plain row and an armor questline piece with its refund quote in place of "sell".
  const std::vector<Item> pack{Item{ItemBaseId{71}}, Item{ItemBaseId{40}}};
  const auto [rows, worn] = k.inventory(pack, TarvolnClient::WornSlots{});
  const Dictionary questline = rows[1].get<Dictionary>();
  const items::Wearer wearer = formulas::wearer(Class::Bulwark, 30, {});
  // The first check ties the row to the refund quote, the second pins its number: the payment of 3
  // recorded above is the lowest of the limits.
  EXPECT_EQ(c::num(questline, "sell"),
            static_cast<int64_t>(armor::refund_quote(k.armor_paid, pack[1], armor::sell_value(pack[1], 0.0f),
                                                     armor::price(pack[1], wearer))));
  EXPECT_EQ(c::num(questline, "sell"), 3);

  const Array shop = k.armor_shop();
  // Base 71 is found as well but is a weapon, so piece 40 is the only row.
  ASSERT_EQ(shop.size(), 1u);

  // Quests: one dictionary per status, and a route.
  std::vector<std::pair<std::string, Dictionary>> quests_by_status;
  // The empty optional stands for a quest missing from the log, which is a different case from one
  // held as Locked.
  const std::pair<const char*, std::optional<Status>> statuses[] = {
      {"quest, not held", std::nullopt},        {"quest, Locked", Status::Locked}, {"quest, Offered", Status::Offered},
      {"quest, Active", Status::Active},         {"quest, Ready", Status::Ready},   {"quest, Done", Status::Done}};
  for (const auto& [what, status] : statuses) {
    // Emptied on each pass so that the first case really has no entry, and the others have exactly
    // one.
    k.quests.clear();
    if (status) k.quests[QuestId{2}] = QuestView{QuestId{2}, *status, 1, 0};
    quests_by_status.emplace_back(what, k.quest_dict(QuestId{2}));
  }
  // The quest must be in the log, because a route for a quest that is not held is an empty
  // dictionary.
  k.quests = {{QuestId{6}, QuestView{QuestId{6}, Status::Active, 0, 0}}};
  const Dictionary route = k.quest_route(Vector2i{0, 1}, 6);

  const Dictionary nova = k.ossuary_info();
  Dictionary node_row;
  // Node 2 is looked up by id, not by position. The table reads its "next" dictionary, so the node
  // must still have a rank to gain with this character.
  for (const Variant& n : c::list(nova, "nodes").items())
    if (c::num(n.get<Dictionary>(), "id") == 2) node_row = n.get<Dictionary>();

  // Payloads of the dispatch.
  deliver(ServerMsg{ServerMsg::ReliquaryFound{Item{ItemBaseId{4}}, true}});
  // The deliveries come after the views above were taken, since a find changes the stored
  // reliquary. Each payload is picked up right after its own message.
  const Dictionary added = last("reliquary_changed").args[2].get<Dictionary>();
  items::Equipment inspected_worn;
  inspected_worn[items::Slot::Weapon] = Item{ItemBaseId{71}};
  deliver(ServerMsg{ServerMsg::Inspected{9, "Bo", Class::Windcaller, inspected_worn}});
  const Dictionary who = last("inspected").args[0].get<Dictionary>();
  const Dictionary worn_row = last("inspected").args[1].get<Array>()[0].get<Dictionary>();
  // The signal carries the full quest dictionary with "filled" added at the end.
  deliver(ServerMsg{ServerMsg::QuestProgress{QuestId{2}, 1, 0, Status::Active}});
  const Dictionary progress = last("quest_progress").args[0].get<Dictionary>();
  deliver(ServerMsg{ServerMsg::Waystones{{RoomId{0, 1}}, {CaveId{1}}}});
  const Array waystones = last("waystones_changed").args[0].get<Array>();

  // All dictionaries are fetched while the table is built, before the first comparison. The
  // lookups by index therefore need content that has them: at least six versions of base 71, one
  // route leg and one step in quest 2. A found slot keeps "rank_line" whether the depths are open
  // or closed.
  const struct Row {
    std::string what;
    Dictionary d;
    Keys keys;
  } table[] = {
      {"reliquary_info", open, {"found", "total", "thirds", "buying_counts", "ranks", "marks", "tabs"}},
      {"rank row", c::list(open, "ranks")[0].get<Dictionary>(), {"name", "tier", "count", "total"}},
      {"mark row", c::list(open, "marks")[0].get<Dictionary>(), {"name", "count", "total"}},
      {"tab row", c::list(open, "tabs")[0].get<Dictionary>(), {"name", "found", "total", "slots"}},
      {"slot, unfound, depths closed", first_slot_of(closed, 4), SLOT_HEAD + Keys{"name", "rank_line"}},
      {"slot, unfound, depths open", first_slot_of(open, 4), SLOT_HEAD + Keys{"name"}},
      {"slot, found", found_weapon, SLOT_HEAD + Keys{"name", "ranks", "mark", "versions", "sources", "rank_line"}},
      {"slot, found, depths closed", first_slot_of(closed, 71),
       SLOT_HEAD + Keys{"name", "ranks", "mark", "versions", "sources", "rank_line"}},
      {"slot version", c::list(found_weapon, "versions")[5].get<Dictionary>(), ITEM},
      {"inventory row", rows[0].get<Dictionary>(), ITEM + Keys{"can_equip", "gate_met", "wear_met", "auto_deposit"}},
      {"inventory row, questline piece", questline,
       ITEM + Keys{"can_equip", "gate_met", "wear_met", "auto_deposit"}},
      {"armor shop row", shop[0].get<Dictionary>(), {"base", "name", "tier", "wear", "price", "can_wear", "item"}},
      {"armor shop item", c::sub(shop[0].get<Dictionary>(), "item"), ITEM + Keys{"can_equip", "wear_met"}},
      {"pack_powers", k.pack_powers(),
       {"send", "browse", "marks", "wisp", "tithe", "tithe_percent", "vault_sale"}},
      {"item_info", TarvolnClient::item_info(71, 2, 1), ITEM + Keys{"can_equip"}},
      {"quest step row", c::list(quests_by_status[0].second, "steps")[0].get<Dictionary>(),
       {"title", "hint", "count", "done", "current"}},
      {"quest_route", route, {"legs", "marker", "windgate_room", "windgate_cave", "where", "here", "options"}},
      {"route leg", c::list(route, "legs")[0].get<Dictionary>(), {"text", "kind"}},
      {"ossuary_info", nova,
       {"stardust", "reserve", "motes", "pending_stardust", "next_stardust_xp", "cycle_xp", "novas", "woven", "total",
        "nodes"}},
      {"ossuary node", node_row, {"id", "name", "blurb", "rank", "max", "locked", "waits", "now", "next"}},
      {"ossuary next rank", c::sub(node_row, "next"), {"stardust", "motes", "text", "can", "why"}},
      {"added find", added, {"name", "tier", "first", "item"}},
      {"inspected who", who, {"id", "name", "class"}},
      {"inspected worn row", worn_row, ITEM + Keys{"can_equip", "gate_met", "wear_met"}},
      {"quest_progress", progress, QUEST + Keys{"filled"}},
      {"room waystone", waystones[0].get<Dictionary>(), {"room", "name", "area", "island"}},
      {"cave waystone", waystones[1].get<Dictionary>(), {"room", "name", "area", "island", "cave"}},
  };
  // Compares whole ordered lists, so a missing, extra or moved key fails, and the message names
  // the shape.
  for (const Row& r : table) EXPECT_EQ(c::keys(r.d), r.keys) << r.what;
  for (const auto& [what, d] : quests_by_status) EXPECT_EQ(c::keys(d), QUEST) << what;
  // Runs parallel to the list of statuses above and must keep its order. A quest not held and a
  // Locked one share the same word, and Done is told as "complete".
  const char* names[] = {"unavailable", "unavailable", "offered", "active", "ready", "complete"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(c::text(quests_by_status[i].second, "status"), names[i]);
}

}  // namespace
}  // namespace tarvoln::testing
