/*
 * Checks the rows the client builds for the pack, the worn slots and the armor shop. Each test
 * sets fields of a TarvolnClient directly, calls the view method and reads back the dictionaries,
 * so no link or message takes part. Some expectations are literals and others come from the
 * helpers the program itself offers, such as formulas::wearer and armor::price, so a change of
 * content moves only some of them. The client lives for a whole test: a character, payment or find
 * set by an early step still counts in later steps until it is overwritten.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../views/view_check.hpp"
#include "character/armor.hpp"
#include "character/formulas.hpp"
#include "client/client.hpp"
#include "views/records.hpp"

namespace tarvoln {
namespace {

namespace c = views::check;
using items::Item;
using items::Mark;
using items::Tier;
using values::Array;
using values::Dictionary;
using values::Variant;

// The keys a pack row adds after those of views::item_dict. Key lists are compared as ordered
// vectors, so the order here matters as much as the names.
const std::vector<std::string> ROW_TAIL{"can_equip", "gate_met", "wear_met", "auto_deposit"};

struct Inventory : ::testing::Test {
  TarvolnClient client{binding::ObjectHandle{}};

  // A character whose wearer has exactly these pools at the level.
  void character(Class cls, uint32_t level, uint32_t max_health = 0, uint32_t max_mana = 0) {
    protocol::CharacterView ch;
    ch.player.class_ = cls;
    ch.player.level = level;
    // The natural pools of this class and level are the starting point, and only the shortfall is
    // entered as bought.
    const items::Wearer bare = formulas::wearer(cls, level, {});
    // A wish at or below the natural pool adds nothing, so the subtraction never has a negative
    // result. The default 0 therefore means the natural pool and not an empty one.
    if (max_health > bare.max_health) ch.bought.health = max_health - bare.max_health;
    if (max_mana > bare.max_mana) ch.bought.mana = max_mana - bare.max_mana;
    client.character = ch;
  }
  Dictionary row(const Item& item) const {
    const std::vector<Item> one{item};
    // The first half of the returned pair holds the pack rows, so a pack of one item has its row
    // at index 0.
    return client.inventory(one, TarvolnClient::WornSlots{}).first[0].get<Dictionary>();
  }
};

TEST_F(Inventory, RowIsTheItemDictionaryWithFourFlags) {
  const Item saber{ItemBaseId{71}, Tier::Tempered, Mark::Single, true};
  std::vector<std::string> keys = c::keys(views::item_dict(saber));
  keys.insert(keys.end(), ROW_TAIL.begin(), ROW_TAIL.end());
  const Dictionary d = row(saber);
  EXPECT_EQ(c::keys(d), keys);
  EXPECT_EQ(c::num(d, "sell"), c::num(views::item_dict(saber), "sell"));  // not a questline piece
}

TEST_F(Inventory, RowsInListOrderAndSixWornSlots) {
  items::Equipment worn;
  worn[items::Slot::Helm] = Item{ItemBaseId{77}};
  // Base 71 occurs twice, so a base alone cannot prove the order: the middle row is known by base
  // 4 and the last by rank 4, which comes from Coronal.
  const std::vector<Item> pack{Item{ItemBaseId{71}}, Item{ItemBaseId{4}}, Item{ItemBaseId{71}, Tier::Coronal}};
  const auto [rows, slots] = client.inventory(pack, worn.slots);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(c::num(rows[1].get<Dictionary>(), "base"), 4);
  EXPECT_EQ(c::num(rows[2].get<Dictionary>(), "rank"), 4);
  ASSERT_EQ(slots.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    if (i == static_cast<size_t>(items::Slot::Helm)) {
      ASSERT_TRUE(slots[i].is<Dictionary>());
      // A worn item gets the same keys as a pack row, "auto_deposit" included.
      EXPECT_EQ(c::keys(slots[i].get<Dictionary>()), c::keys(rows[0].get<Dictionary>()));
      EXPECT_EQ(c::num(slots[i].get<Dictionary>(), "base"), 77);
    } else {
      EXPECT_TRUE(slots[i].is_nil()) << i;
    }
  }
  // An empty pack gives no rows at all, while the worn array keeps its six places and fills them
  // with nil, so scripts can index it by slot.
  const auto [none, empty] = client.inventory({}, TarvolnClient::WornSlots{});
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(empty, (Array{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}));
}

TEST_F(Inventory, TierGateNeedsLevel99AndEitherPool) {
  // The pairs sit on both sides of each limit. Tempered at level 99 passes with 80,000 health or
  // 40,000 mana and fails at 79,999 with 39,999. At level 98 even two million of both is not
  // enough, while Plain passes without a character. The fixture can only add to pools, so the
  // failing cases need Windcaller's natural pools at level 99 to stay within the figures given.
  struct Case {
    bool has_character;
    uint32_t level, health, mana;
    Tier tier;
    bool met;
  } cases[] = {
      {false, 0, 0, 0, Tier::Plain, true},
      {false, 0, 0, 0, Tier::Tempered, false},
      {true, 1, 0, 0, Tier::Plain, true},
      {true, 98, 2'000'000, 2'000'000, Tier::Tempered, false},
      {true, 99, 79'999, 40'000, Tier::Tempered, true},  // Mana suffices
      {true, 99, 80'000, 0, Tier::Tempered, true},
      {true, 99, 79'999, 39'999, Tier::Tempered, false},
      {true, 99, 1'280'000, 0, Tier::Voidtouched, true},
      {true, 99, 1'279'999, 639'999, Tier::Voidtouched, false},
  };
  for (const auto& k : cases) {
    // Clears the character of the case before, so that a case without one is really tested without
    // one wherever it stands in the table.
    client.character.reset();
    if (k.has_character) character(Class::Windcaller, k.level, k.health, k.mana);
    EXPECT_EQ(c::flag(row(Item{ItemBaseId{71}, k.tier}), "gate_met"), k.met)
        << k.level << " " << k.health << "/" << k.mana << " tier " << static_cast<int>(k.tier);
  }
}

TEST_F(Inventory, WearAndEquipFlagsUseTheCharacter) {
  const Item saber{ItemBaseId{71}};  // wear level 8
  EXPECT_FALSE(c::flag(row(saber), "wear_met"));  // no character: a wearer of level 0
  EXPECT_TRUE(c::flag(row(Item{ItemBaseId{4}}), "wear_met"));  // wear level 0
  character(Class::Skirmisher, 8);
  EXPECT_TRUE(c::flag(row(saber), "wear_met"));
  // The flag has to agree with the item's own rule for the same wearer, so the test holds whatever
  // that rule answers for this class.
  EXPECT_EQ(c::flag(row(saber), "can_equip"), saber.can_equip(formulas::wearer(Class::Skirmisher, 8, {})));
  character(Class::Skirmisher, 7);
  EXPECT_FALSE(c::flag(row(saber), "wear_met"));
}

TEST_F(Inventory, AutoDepositFlagFollowsTheSet) {
  // The set holds bases only, so a Sunforged item of base 4 is flagged although no tier was named.
  client.auto_deposit = {ItemBaseId{4}};
  EXPECT_TRUE(c::flag(row(Item{ItemBaseId{4}, Tier::Sunforged}), "auto_deposit"));
  EXPECT_FALSE(c::flag(row(Item{ItemBaseId{71}}), "auto_deposit"));
}

TEST_F(Inventory, QuestlinePieceSellsForItsRefundQuoteInPlace) {
  character(Class::Bulwark, 20);
  const Item mail{ItemBaseId{43}, Tier::Plain, Mark::Unmarked, false};  // rung 2
  const items::Wearer wearer = formulas::wearer(Class::Bulwark, 20, {});
  const uint64_t value = armor::sell_value(mail, 0.0f);
  const uint64_t price = armor::price(mail, wearer);
  // With a value of 0 the minimum below would be 0 whatever the price, and the capped refund of 7
  // could not show.
  ASSERT_GT(value, 0u);

  const Dictionary plain = views::item_dict(mail);
  const Dictionary unpaid = row(mail);
  // "sell" keeps its place among the item dictionary's keys.
  std::vector<std::string> keys = c::keys(plain);
  keys.insert(keys.end(), ROW_TAIL.begin(), ROW_TAIL.end());
  EXPECT_EQ(c::keys(unpaid), keys);
  EXPECT_EQ(c::num(unpaid, "sell"), static_cast<int64_t>(std::min(value, price)));

  // A smaller first payment caps the refund further.
  client.armor_paid = {{{ItemBaseId{43}, 0}, {7, 900'000}}};
  // The payments are keyed by base and mark, here 0 for Unmarked. The first entry, 7, is the cap;
  // the 900,000 after it has no effect.
  EXPECT_EQ(c::num(row(mail), "sell"), 7);
  // Payments for another mark do not count.
  client.armor_paid = {{{ItemBaseId{43}, 1}, {7}}};
  EXPECT_EQ(c::num(row(mail), "sell"), static_cast<int64_t>(std::min(value, price)));
}

// ---- armor shop ----

TEST_F(Inventory, ArmorShopListsTheFoundPiecesOfTheOwnLadder) {
  // Piece 43 is entered before 40, yet the shop has to list 40 first.
  client.reliquary = {{ItemBaseId{43}, {1, 0}}, {ItemBaseId{40}, {1, 0}}, {ItemBaseId{41}, {1, 0}},
                      {ItemBaseId{71}, {1, 0}}};
  EXPECT_TRUE(client.armor_shop().empty());  // no character
  EXPECT_EQ(client.armor_ladder_len(), 0);

  character(Class::Bulwark, 3);
  const Array shop = client.armor_shop();
  ASSERT_EQ(shop.size(), 2u);  // the Skirmisher's leathers and the saber are not on sale
  const items::Wearer wearer = formulas::wearer(Class::Bulwark, 3, {});
  // At level 3 the piece with wear level 1 can be worn and the one with 6 cannot. Both are listed:
  // a piece above the character's level is marked, not hidden.
  struct Expect {
    int64_t base, tier, wear;
    bool can_wear;
  } rows[] = {{40, 1, 1, true}, {43, 2, 6, false}};
  for (size_t i = 0; i < 2; ++i) {
    const Dictionary& r = shop[i].get<Dictionary>();
    const Item piece{ItemBaseId{static_cast<uint16_t>(rows[i].base)}};
    EXPECT_EQ(c::keys(r), (std::vector<std::string>{"base", "name", "tier", "wear", "price", "can_wear", "item"}));
    EXPECT_EQ(c::num(r, "base"), rows[i].base);
    EXPECT_EQ(c::text(r, "name"), piece.name());
    EXPECT_EQ(c::num(r, "tier"), rows[i].tier);
    EXPECT_EQ(c::num(r, "wear"), rows[i].wear);
    EXPECT_EQ(c::num(r, "price"), static_cast<int64_t>(armor::price(piece, wearer)));
    EXPECT_EQ(c::flag(r, "can_wear"), rows[i].can_wear);
    const Dictionary item = c::sub(r, "item");
    // The nested item carries two of the four pack flags; "gate_met" and "auto_deposit" are not
    // part of a shop row.
    std::vector<std::string> keys = c::keys(views::item_dict(piece));
    keys.push_back("can_equip");
    keys.push_back("wear_met");
    EXPECT_EQ(c::keys(item), keys);
    EXPECT_EQ(c::flag(item, "wear_met"), rows[i].can_wear);
    EXPECT_EQ(c::flag(item, "can_equip"), piece.can_equip(wearer));
  }
}

TEST_F(Inventory, ArmorLadderLengthByClass) {
  const std::pair<Class, int64_t> cases[] = {
      {Class::Wayfarer, 0}, {Class::Windcaller, 5}, {Class::Bulwark, 5}, {Class::Skirmisher, 5}};
  for (const auto& [cls, len] : cases) {
    character(cls, 10);
    EXPECT_EQ(client.armor_ladder_len(), len);
  }
  // Piece 40 is found this time, so the empty shop comes from the class having no ladder and not
  // from a lack of finds.
  character(Class::Wayfarer, 10);
  client.reliquary = {{ItemBaseId{40}, {1, 0}}};
  EXPECT_TRUE(client.armor_shop().empty());
}

}  // namespace
}  // namespace tarvoln
