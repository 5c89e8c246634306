// The item, vault, armor and reliquary messages as the scripts receive them.
#include <gmock/gmock.h>

#include "../client/node_fixture.hpp"
#include "../views/view_check.hpp"
#include "character/formulas.hpp"
#include "character/reliquary.hpp"
#include "views/records.hpp"

namespace tarvoln::testing {
namespace {

namespace c = views::check;
using items::Item;
using items::Tier;
using values::Array;
using values::Dictionary;
using values::String;

// Runs on a linked node: a test delivers a server message, then compares the signals the host
// recorded with the state the client stored.
class ItemsDispatch : public LinkedNodeTest {
 protected:
  // Replaces the whole character and sets only class and level, leaving the rest at its defaults.
  // It writes the field directly, so no signal is recorded for it.
  void character(Class cls, uint32_t level) {
    protocol::CharacterView ch;
    ch.player.class_ = cls;
    ch.player.level = level;
    client().character = ch;
  }
};

// The worn argument when nothing is worn: one nil for each slot.
const Array SIX_NILS{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

TEST_F(ItemsDispatch, InventoryStoresAndAnnouncesPackAndWornSlots) {
  // An empty inventory is announced too, with an empty pack and six nils, so a script is told when
  // its last item is gone.
  deliver(ServerMsg{ServerMsg::Inventory{}});
  ASSERT_EQ(signals(), (std::vector<std::string>{"inventory_changed"}));
  EXPECT_EQ(host.emissions()[0].args, (std::vector<Variant>{Variant(Array{}), Variant(SIX_NILS)}));

  // Emissions pile up in the host until cleared; without this the next checks would also see the
  // first announcement.
  host.clear_emissions();
  items::Equipment worn;
  worn[items::Slot::Shield] = Item{ItemBaseId{10}};
  deliver(ServerMsg{ServerMsg::Inventory{{Item{ItemBaseId{71}}, Item{ItemBaseId{4}, Tier::Flarelit}}, worn}});
  EXPECT_EQ(client().pack.size(), 2u);
  // Slot::Shield has index 1, both in the client's stored slots and in the array the signal
  // carries.
  EXPECT_EQ(client().equipped[1], Item{ItemBaseId{10}});
  const auto& args = last("inventory_changed").args;
  ASSERT_EQ(args.size(), 2u);
  const Array& rows = args[0].get<Array>();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(c::num(rows[1].get<Dictionary>(), "base"), 4);
  EXPECT_EQ(c::num(rows[1].get<Dictionary>(), "rank"), 2);
  const Array& slots = args[1].get<Array>();
  ASSERT_EQ(slots.size(), 6u);
  EXPECT_TRUE(slots[0].is_nil());
  EXPECT_EQ(c::num(slots[1].get<Dictionary>(), "base"), 10);
  EXPECT_TRUE(c::flag(slots[1].get<Dictionary>(), "gate_met"));  // Plain
}

TEST_F(ItemsDispatch, VaultEmitsOnlyItsRows) {
  // Two of the three items are equal. They must stay two rows, since commands such as withdraw
  // name a vault item by its index.
  deliver(ServerMsg{ServerMsg::Vault{{Item{ItemBaseId{71}}, Item{ItemBaseId{77}}, Item{ItemBaseId{71}}}}});
  ASSERT_EQ(signals(), (std::vector<std::string>{"vault_changed"}));
  const auto& args = last("vault_changed").args;
  // Unlike the inventory signal, this one has a single argument and no worn slots.
  ASSERT_EQ(args.size(), 1u);
  const Array& rows = args[0].get<Array>();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(c::num(rows[1].get<Dictionary>(), "base"), 77);
  EXPECT_EQ(client().vault.size(), 3u);
}

TEST_F(ItemsDispatch, AutoDepositsReannounceBothListsInOrder) {
  deliver(ServerMsg{ServerMsg::Inventory{{Item{ItemBaseId{71}}}, {}}});
  deliver(ServerMsg{ServerMsg::Vault{{Item{ItemBaseId{4}}}}});
  // The pack rows are built before any handler runs; a handler of the first signal sees the new
  // set already, and the vault rows are built after it returns.
  bool seen_in_handler = false;
  // The handler adds an item to the vault while the first signal is still being sent. The vault
  // held one item before, so two rows in the second signal show that those rows were built after
  // the handler returned.
  host.connect(node, "inventory_changed", "probe", [&](Host&, const std::vector<Variant>&) {
    seen_in_handler = client().auto_deposit.contains(ItemBaseId{71});
    client().vault.push_back(Item{ItemBaseId{77}});
  });
  host.clear_emissions();
  // Base 71 is sent twice and is kept once, as the client stores a set.
  deliver(ServerMsg{ServerMsg::AutoDeposits{{ItemBaseId{71}, ItemBaseId{4}, ItemBaseId{71}}}});
  ASSERT_EQ(signals(), (std::vector<std::string>{"inventory_changed", "vault_changed"}));
  EXPECT_TRUE(seen_in_handler);
  EXPECT_EQ(client().auto_deposit, (std::set<ItemBaseId>{ItemBaseId{4}, ItemBaseId{71}}));
  const Array& pack = host.emissions()[0].args[0].get<Array>();
  EXPECT_TRUE(c::flag(pack[0].get<Dictionary>(), "auto_deposit"));
  const Array& vault = host.emissions()[1].args[0].get<Array>();
  ASSERT_EQ(vault.size(), 2u);
  EXPECT_TRUE(c::flag(vault[0].get<Dictionary>(), "auto_deposit"));
  // This is the item of base 77 that the handler added; its base is not in the set.
  EXPECT_FALSE(c::flag(vault[1].get<Dictionary>(), "auto_deposit"));
}

TEST_F(ItemsDispatch, ArmorPaidReannouncesThePackWithTheRefund) {
  character(Class::Bulwark, 20);
  deliver(ServerMsg{ServerMsg::Inventory{{Item{ItemBaseId{43}}}, {}}});
  host.clear_emissions();
  // The entry holds a base, a mark and the payments, and the client files the payments under the
  // pair of base and mark.
  deliver(ServerMsg{ServerMsg::ArmorPaid{{armor::PaidEntry{ItemBaseId{43}, 0, {9}}}}});
  // Only the pack is announced again. Its rows are rebuilt from the stored items, so no new
  // Inventory message is needed for the price to change.
  ASSERT_EQ(signals(), (std::vector<std::string>{"inventory_changed"}));
  EXPECT_EQ(client().armor_paid.at({ItemBaseId{43}, 0}), (std::vector<uint64_t>{9}));
  const Array& rows = last("inventory_changed").args[0].get<Array>();
  // The first payment, 9, caps the refund, which takes the place of the usual sell value.
  EXPECT_EQ(c::num(rows[0].get<Dictionary>(), "sell"), 9);
}

TEST_F(ItemsDispatch, ReliquaryReplacesTheCollectionAndAnnouncesNoFind) {
  // This find is not in the message and must be gone afterwards: the collection is replaced, not
  // merged.
  client().reliquary[ItemBaseId{4}] = {1, 0};
  deliver(ServerMsg{ServerMsg::Reliquary{{reliquary::Entry{ItemBaseId{71}, {1, 0}},
                                         reliquary::Entry{ItemBaseId{71}, {3, 2}},  // the later wins
                                         reliquary::Entry{ItemBaseId{33}, {1, 0}}}}});  // outside the pool
  ASSERT_EQ(signals(), (std::vector<std::string>{"reliquary_changed"}));
  // Base 33 is stored although it lies outside the pool, which makes two entries with 71.
  EXPECT_EQ(client().reliquary.size(), 2u);
  EXPECT_EQ(client().reliquary.at(ItemBaseId{71}), (reliquary::Found{3, 2}));
  // The count is 1, not 2, because only finds from the pool are counted. The empty dictionary in
  // third place means that nothing was newly found.
  EXPECT_EQ(last("reliquary_changed").args,
            (std::vector<Variant>{Variant(int64_t{1}), Variant(static_cast<int64_t>(reliquary::pool().size())),
                                  Variant(Dictionary{})}));
}

TEST_F(ItemsDispatch, ReliquaryFoundRecordsAndTellsTheServersFirstFlag) {
  const Item find{ItemBaseId{71}, Tier::Tempered, items::Mark::Single};
  // The same item arrives twice, and each time "first" must repeat what the message says. The
  // count stays 1 on the second pass, since the base is already recorded.
  for (bool first : {true, false}) {
    host.clear_emissions();
    deliver(ServerMsg{ServerMsg::ReliquaryFound{find, first}});
    const auto& args = last("reliquary_changed").args;
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], Variant(int64_t{1}));
    const Dictionary& added = args[2].get<Dictionary>();
    EXPECT_EQ(c::keys(added), (std::vector<std::string>{"name", "tier", "first", "item"}));
    EXPECT_EQ(c::text(added, "name"), find.name());
    EXPECT_EQ(c::text(added, "tier"), "Tempered");
    EXPECT_EQ(c::flag(added, "first"), first);
    // The find is described by the bare item dictionary, with none of the flags that depend on a
    // character.
    EXPECT_EQ(c::sub(added, "item"), views::item_dict(find));
  }
  // Tempered sets bit 1 and leaves bit 0 clear, as a higher tier does not imply the lower one.
  // Recording the same find again changes nothing.
  EXPECT_EQ(client().reliquary.at(ItemBaseId{71}), (reliquary::Found{0b10, 1}));
}

TEST_F(ItemsDispatch, UnknownBasesGiveFallbacksNotFailures) {
  // Base 999 stands for an item the content does not know. It goes through each message that
  // carries items here, and every one must still end in its signal.
  const Item odd{ItemBaseId{999}, Tier::Coronal, items::Mark::Double};
  items::Equipment worn;
  worn[items::Slot::Armor] = odd;
  deliver(ServerMsg{ServerMsg::Inventory{{odd}, worn}});
  deliver(ServerMsg{ServerMsg::Vault{{odd}}});
  deliver(ServerMsg{ServerMsg::ReliquaryFound{odd, true}});  // outside the pool: nothing recorded
  deliver(ServerMsg{ServerMsg::Inspected{1, "Cy", Class::Bulwark, worn}});
  EXPECT_EQ(signals(), (std::vector<std::string>{"inventory_changed", "vault_changed", "reliquary_changed",
                                                 "inspected"}));
  const Dictionary& row = last("inventory_changed").args[0].get<Array>()[0].get<Dictionary>();
  EXPECT_EQ(c::num(row, "base"), 999);
  EXPECT_FALSE(c::flag(row, "gate_met"));
  // The find was announced but not stored, so the count in the signal stays 0.
  EXPECT_TRUE(client().reliquary.empty());
  EXPECT_EQ(last("reliquary_changed").args[0], Variant(int64_t{0}));
  EXPECT_TRUE(host.errors().empty());
}

TEST_F(ItemsDispatch, InspectionRowsDescribeWhatTheInspectorCouldWear) {
  items::Equipment worn;
  worn[items::Slot::Weapon] = Item{ItemBaseId{71}, Tier::Tempered};  // wear level 8
  worn[items::Slot::Hand] = Item{ItemBaseId{24}};                    // wear level 0
  // The id is too large for a signed 64-bit integer, the type that scripts receive. Its bits are
  // kept, so 2 to the power 63 arrives as the smallest negative value.
  const ServerMsg inspected{ServerMsg::Inspected{1ull << 63, "Ann", Class::Skirmisher, worn}};

  deliver(inspected);  // no own character yet
  ASSERT_EQ(signals(), (std::vector<std::string>{"inspected"}));
  const auto& args = last("inspected").args;
  ASSERT_EQ(args.size(), 2u);
  const Dictionary& who = args[0].get<Dictionary>();
  EXPECT_EQ(c::keys(who), (std::vector<std::string>{"id", "name", "class"}));
  EXPECT_EQ(c::num(who, "id"), INT64_MIN);  // bit for bit
  EXPECT_EQ(c::text(who, "name"), "Ann");
  EXPECT_EQ(c::text(who, "class"), "Skirmisher");
  const Array& rows = args[1].get<Array>();
  ASSERT_EQ(rows.size(), 6u);
  std::vector<std::string> keys = c::keys(views::item_dict(*worn[items::Slot::Weapon]));
  // These rows lack "auto_deposit", which pack and own worn rows have.
  for (const char* k : {"can_equip", "gate_met", "wear_met"}) keys.push_back(k);
  EXPECT_EQ(c::keys(rows[0].get<Dictionary>()), keys);
  // Without an own character the viewer counts as level 0, below the saber's wear level 8. The
  // item in slot 4 has wear level 0 and passes.
  EXPECT_FALSE(c::flag(rows[0].get<Dictionary>(), "wear_met"));
  EXPECT_FALSE(c::flag(rows[0].get<Dictionary>(), "gate_met"));
  EXPECT_TRUE(c::flag(rows[4].get<Dictionary>(), "wear_met"));
  for (size_t i : {1, 2, 3, 5}) EXPECT_TRUE(rows[i].is_nil()) << i;

  // The same message now gives other flags, because they are worked out for the viewer: level 98
  // meets wear level 8 but not the level 99 that Tempered asks for.
  character(Class::Bulwark, 98);
  host.clear_emissions();
  deliver(inspected);
  const Array& now = last("inspected").args[1].get<Array>();
  EXPECT_TRUE(c::flag(now[0].get<Dictionary>(), "wear_met"));
  EXPECT_FALSE(c::flag(now[0].get<Dictionary>(), "gate_met"));  // below level 99
  // The wearer is the viewer's Bulwark and not the inspected Skirmisher.
  EXPECT_EQ(c::flag(now[0].get<Dictionary>(), "can_equip"),
            worn[items::Slot::Weapon]->can_equip(formulas::wearer(Class::Bulwark, 98, {})));
  EXPECT_TRUE(client().pack.empty());  // nothing stored
}

}  // namespace
}  // namespace tarvoln::testing
