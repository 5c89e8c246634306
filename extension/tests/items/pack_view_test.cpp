/*
 * Checks the pack's slot names and size, the powers granted by the ranks of nodes 3 and 4, and the
 * lookup of a single item. The pack functions work from the map of bought ranks and the item
 * lookup from plain integers, so the tests are mostly tables of inputs and results with no client
 * behind them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../views/view_check.hpp"
#include "views/items.hpp"
#include "views/records.hpp"

namespace tarvoln::views {
namespace {

namespace c = check;

TEST(PackView, SlotNamesInSlotOrder) {
  const values::PackedStringArray names = slot_names();
  // Stops the test on a wrong count, since the loop below indexes six names.
  ASSERT_EQ(names.size(), 6u);
  const char* expected[] = {"Weapon", "Shield", "Helm", "Armor", "Hand", "Other hand"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(names[i].utf8(), expected[i]);
}

// Fifty slots plus twelve a rank: rank 1 gives 62, and rank 5 gives 50 + 60 = 110.
TEST(PackView, SlotsGrowWithHollowBones) {
  struct Case {
    ossuary::Nodes nodes;
    int64_t slots;
  } cases[] = {
      {{}, 50},
      {{{NodeId{2}, 1}}, 62},
      {{{NodeId{2}, 5}}, 110},
      {{{NodeId{2}, 9}}, 110},       // ranks above 5 count as 5
      {{{NodeId{3}, 4}}, 50},        // another node leaves the pack alone
  };
  for (const auto& k : cases) EXPECT_EQ(pack_slots(k.nodes), k.slots);
}

TEST(PackView, PowersFollowWispAndTitheRanks) {
  struct Case {
    ossuary::Nodes nodes;
    bool send, browse, marks;
    int64_t wisp, tithe, percent;
    bool vault_sale;
  } cases[] = {
      {{}, false, false, false, 0, 0, 0, false},
      {{{NodeId{3}, 1}}, true, false, false, 1, 0, 0, false},
      {{{NodeId{3}, 3}}, true, true, false, 3, 0, 0, false},
      {{{NodeId{3}, 4}, {NodeId{4}, 1}}, true, true, true, 4, 1, 50, false},
      {{{NodeId{4}, 4}}, false, false, false, 0, 4, 85, false},
      {{{NodeId{4}, 5}}, false, false, false, 0, 5, 100, false},
      {{{NodeId{4}, 6}}, false, false, false, 0, 6, 100, true},
  };
  // Each row checks the whole set of powers, so the rows with node 4 alone also prove that its
  // ranks don't switch on send, browse or marks.
  for (const auto& k : cases) {
    const Dictionary d = pack_powers(k.nodes);
    EXPECT_EQ(c::keys(d), (std::vector<std::string>{"send", "browse", "marks", "wisp", "tithe", "tithe_percent",
                                                     "vault_sale"}));
    EXPECT_EQ(c::flag(d, "send"), k.send);
    EXPECT_EQ(c::flag(d, "browse"), k.browse);
    EXPECT_EQ(c::flag(d, "marks"), k.marks);
    EXPECT_EQ(c::num(d, "wisp"), k.wisp);
    EXPECT_EQ(c::num(d, "tithe"), k.tithe);
    EXPECT_EQ(c::num(d, "tithe_percent"), k.percent);
    EXPECT_EQ(c::flag(d, "vault_sale"), k.vault_sale);
  }
}

// The arguments are wide integers and must be checked before they are narrowed: 65536 + 71 cut to
// 16 bits would be 71, a base that exists.
TEST(ItemInfo, OutOfRangeArgumentsAndUnknownBasesGiveNothing) {
  struct Case {
    int64_t base, tier, mark;
  } cases[] = {
      {71, -1, 0}, {71, 6, 0}, {71, 0, 3}, {71, 0, -1}, {-1, 0, 0}, {70000, 0, 0},
      {65536 + 71, 0, 0},  // never wrapped onto a known base
      {999, 0, 0},         // no content row
  };
  for (const auto& k : cases) EXPECT_TRUE(item_info(k.base, k.tier, k.mark).empty()) << k.base << "/" << k.tier;
}

TEST(ItemInfo, IsTheItemDictionaryWithCanEquipLast) {
  // Tier 5 and mark 2 are the highest accepted, as 6 and 3 are refused above. The expected keys
  // come from item_dict itself, so a key added there needs no change here.
  const Dictionary d = item_info(71, 5, 2);
  std::vector<std::string> keys = c::keys(item_dict(items::Item{ItemBaseId{71}, items::Tier::Voidtouched,
                                                                items::Mark::Double}));
  keys.push_back("can_equip");
  EXPECT_EQ(c::keys(d), keys);
  EXPECT_TRUE(c::flag(d, "can_equip"));
  EXPECT_EQ(c::num(d, "rank"), 5);
  EXPECT_EQ(c::num(d, "mark"), 2);
  EXPECT_FALSE(c::flag(d, "locked"));
}

}  // namespace
}  // namespace tarvoln::views
