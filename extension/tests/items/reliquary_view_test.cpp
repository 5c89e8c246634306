/*
 * Builds the reliquary's view data from small hand-made collections and compares the resulting
 * dictionaries with fixed keys, counts and texts. Each test hands reliquary_info a collection,
 * which pairs base ids with a Found holding a tier mask and a mark, together with a flag, and
 * reads the result through the check helpers. all_slots flattens the tabs and slot_of picks one
 * row from them, so a test need not know which tab holds a base. The expectations are tied to the
 * real item pool, so a change to its bases moves the numbers here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "../views/view_check.hpp"
#include "character/reliquary.hpp"
#include "views/items.hpp"
#include "views/records.hpp"

namespace tarvoln::views {
namespace {

namespace c = check;
using reliquary::Found;

// These keys begin each row shape tested below, and the tests append the rest. Order matters,
// since the key lists are compared as vectors.
const std::vector<std::string> SLOT_HEAD{"base", "level", "slot", "found", "ranks_apply"};

// Takes head by value, so appending to it leaves SLOT_HEAD unchanged for the next caller.
std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Every slot row of every tab, in view order.
std::vector<Dictionary> all_slots(const Dictionary& info) {
  std::vector<Dictionary> out;
  for (const Variant& tab : c::list(info, "tabs").items())
    for (const Variant& row : c::list(tab.get<Dictionary>(), "slots").items()) out.push_back(row.get<Dictionary>());
  return out;
}

// Returns the first row with this base in view order. A missing row is recorded with ADD_FAILURE,
// because gtest's fatal macros need a void function; the empty dictionary then goes on to the
// caller's own expectations.
Dictionary slot_of(const Dictionary& info, int64_t base) {
  for (const Dictionary& row : all_slots(info))
    if (c::num(row, "base") == base) return row;
  ADD_FAILURE() << "no slot row for base " << base;
  return {};
}

TEST(ReliquaryView, KeyContractOfEveryRowShape) {
  // An unfound base has two shapes. With the flag false its row carries rank_line; with the flag
  // true that key is left out altogether, not just emptied.
  const Dictionary unfound_closed = slot_of(reliquary_info({}, false), 71);
  EXPECT_EQ(c::keys(unfound_closed), with(SLOT_HEAD, {"name", "rank_line"}));
  const Dictionary unfound_open = slot_of(reliquary_info({}, true), 71);
  EXPECT_EQ(c::keys(unfound_open), with(SLOT_HEAD, {"name"}));
  EXPECT_EQ(c::text(unfound_open, "name"), "");

  const std::vector<std::string> found_keys =
      with(SLOT_HEAD, {"name", "ranks", "mark", "versions", "sources", "rank_line"});
  // 0b11 sets the first two tiers and 2 is the mark. Once a base is found, its row has the same
  // keys for either value of the flag.
  const reliquary::Collection found{{ItemBaseId{71}, Found{0b11, 2}}};
  for (bool open : {false, true}) {
    const Dictionary row = slot_of(reliquary_info(found, open), 71);
    EXPECT_EQ(c::keys(row), found_keys);
  }

  const Dictionary info = reliquary_info({}, false);
  EXPECT_EQ(c::keys(info),
            (std::vector<std::string>{"found", "total", "thirds", "buying_counts", "ranks", "marks", "tabs"}));
  EXPECT_EQ(c::keys(c::list(info, "ranks")[0].get<Dictionary>()),
            (std::vector<std::string>{"name", "tier", "count", "total"}));
  EXPECT_EQ(c::keys(c::list(info, "marks")[0].get<Dictionary>()),
            (std::vector<std::string>{"name", "count", "total"}));
  EXPECT_EQ(c::keys(c::list(info, "tabs")[0].get<Dictionary>()),
            (std::vector<std::string>{"name", "found", "total", "slots"}));
}

TEST(ReliquaryView, EmptyCollectionCountsNothing) {
  const Dictionary info = reliquary_info({}, true);
  const int64_t n = static_cast<int64_t>(reliquary::pool().size());
  EXPECT_EQ(c::num(info, "found"), 0);
  EXPECT_EQ(c::num(info, "total"), n);
  EXPECT_FALSE(c::flag(info, "buying_counts"));

  // Armor takes no ranks, so each rank total is the pool size less its armor bases, while the mark
  // totals further down count the whole pool.
  int64_t armorless = 0;
  for (ItemBaseId id : reliquary::pool())
    if (items::item_base(id)->slot != items::Slot::Armor) ++armorless;

  const Array ranks = c::list(info, "ranks");
  ASSERT_EQ(ranks.size(), 5u);
  // Plain, the first of the six tiers, has no entry, so entry i here stands for bit i + 1 of a
  // found mask.
  const char* tiers[] = {"Tempered", "Flarelit", "Sunforged", "Coronal", "Voidtouched"};
  for (size_t i = 0; i < 5; ++i) {
    const Dictionary& r = ranks[i].get<Dictionary>();
    EXPECT_EQ(c::text(r, "name"), tiers[i]);
    EXPECT_EQ(c::text(r, "tier"), tiers[i]);
    EXPECT_EQ(c::num(r, "count"), 0);
    EXPECT_EQ(c::num(r, "total"), armorless);
  }
  const Array marks = c::list(info, "marks");
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(c::text(marks[0].get<Dictionary>(), "name"), "◆");
  EXPECT_EQ(c::text(marks[1].get<Dictionary>(), "name"), "◆◆");
  for (const Variant& m : marks.items()) {
    EXPECT_EQ(c::num(m.get<Dictionary>(), "count"), 0);
    EXPECT_EQ(c::num(m.get<Dictionary>(), "total"), n);
  }

  const Array tabs = c::list(info, "tabs");
  ASSERT_EQ(tabs.size(), 4u);
  const char* names[] = {"Weapons", "Armor", "Helms", "Shields and hands"};
  int64_t listed = 0;
  for (size_t i = 0; i < 4; ++i) {
    const Dictionary& tab = tabs[i].get<Dictionary>();
    EXPECT_EQ(c::text(tab, "name"), names[i]);
    EXPECT_EQ(c::num(tab, "found"), 0);
    EXPECT_EQ(c::num(tab, "total"), static_cast<int64_t>(c::list(tab, "slots").size()));
    listed += c::num(tab, "total");
  }
  EXPECT_EQ(listed, n);  // every pool base sits in exactly one tab
  // Even with the flag true, an unfound row keeps its name back: the key is there, with an empty
  // text.
  for (const Dictionary& row : all_slots(info)) {
    EXPECT_FALSE(c::flag(row, "found"));
    EXPECT_EQ(c::text(row, "name"), "");
  }
}

TEST(ReliquaryView, ThirdsRoundHalfUp) {
  const int64_t n = static_cast<int64_t>(reliquary::pool().size());
  // Entry i is i + 1 thirds of the pool in whole bases. The expected values are worked out for a
  // pool of 47, hence the fatal check of n before them: another size ends the test there instead
  // of giving puzzling mismatches.
  const Array thirds = c::list(reliquary_info({}, false), "thirds");
  ASSERT_EQ(thirds.size(), 3u);
  // 47 bases: 15.67 and 31.33.
  ASSERT_EQ(n, 47);
  EXPECT_EQ(thirds[0], Variant(16));
  EXPECT_EQ(thirds[1], Variant(31));
  EXPECT_EQ(thirds[2], Variant(n));
}

TEST(ReliquaryView, FoundBasesCountByTierMarkAndTab) {
  const reliquary::Collection found{
      {ItemBaseId{71}, Found{0b000011, 2}},  // weapon, Plain and Tempered, two diamonds
      {ItemBaseId{77}, Found{0b000101, 1}},  // helm, Plain and Flarelit, one diamond
      {ItemBaseId{40}, Found{0b000010, 1}},  // armor: counts for marks, never for ranks
      {ItemBaseId{33}, Found{0b111111, 2}},  // a starter chest, outside the pool
  };
  const Dictionary info = reliquary_info(found, true);
  // Four entries go in but three count. Base 33 is not in the pool, so its full mask adds nothing
  // to the ranks, marks or tabs either.
  EXPECT_EQ(c::num(info, "found"), 3);
  const Array ranks = c::list(info, "ranks");
  EXPECT_EQ(c::num(ranks[0].get<Dictionary>(), "count"), 1);  // Tempered: the saber only
  EXPECT_EQ(c::num(ranks[1].get<Dictionary>(), "count"), 1);  // Flarelit: the helm
  EXPECT_EQ(c::num(ranks[2].get<Dictionary>(), "count"), 0);
  const Array marks = c::list(info, "marks");
  // Marks are cumulative: the first counts bases with a mark of at least 1, here 71, 77 and 40,
  // and the second those with 2, here 71 alone.
  EXPECT_EQ(c::num(marks[0].get<Dictionary>(), "count"), 3);
  EXPECT_EQ(c::num(marks[1].get<Dictionary>(), "count"), 1);
  const Array tabs = c::list(info, "tabs");
  EXPECT_EQ(c::num(tabs[0].get<Dictionary>(), "found"), 1);
  EXPECT_EQ(c::num(tabs[1].get<Dictionary>(), "found"), 1);
  EXPECT_EQ(c::num(tabs[2].get<Dictionary>(), "found"), 1);
  EXPECT_EQ(c::num(tabs[3].get<Dictionary>(), "found"), 0);
}

TEST(ReliquaryView, FoundWeaponRowShowsRanksVersionsAndSources) {
  const reliquary::Collection found{{ItemBaseId{71}, Found{0b100011, 2}}};
  const Dictionary row = slot_of(reliquary_info(found, true), 71);
  EXPECT_EQ(c::num(row, "level"), items::item_base(ItemBaseId{71})->value);
  EXPECT_EQ(c::text(row, "slot"), "Weapon");
  EXPECT_TRUE(c::flag(row, "found"));
  EXPECT_TRUE(c::flag(row, "ranks_apply"));
  EXPECT_EQ(c::text(row, "name"), "Coldwater Saber");
  // Entry t is bit t of the mask: 0b100011 has bits 0, 1 and 5 set.
  EXPECT_EQ(c::list(row, "ranks"), (Array{true, true, false, false, false, true}));
  EXPECT_EQ(c::num(row, "mark"), 2);
  const Array versions = c::list(row, "versions");
  ASSERT_EQ(versions.size(), 6u);
  // Versions are listed for six tiers whatever the mask says, so tiers not yet found appear too
  // and index t means the same tier as in ranks.
  for (size_t t = 0; t < 6; ++t)
    EXPECT_EQ(versions[t], Variant(item_dict(items::Item{ItemBaseId{71}, items::ALL_TIERS[t]}))) << t;

  // At most three sources: creatures with the caves they live in, then Warden Rift creatures.
  EXPECT_EQ(c::text(row, "sources"),
            "Drops from: Reedmother (Rootdeep), Root Wraith (Warden Rift), Wallow Wraith (Warden Rift)");
  // A mask of 0b1 with no mark is enough to show the sources. This base has two, so its list is
  // simply shorter.
  const reliquary::Collection pike{{ItemBaseId{82}, Found{0b1, 0}}};
  EXPECT_EQ(c::text(slot_of(reliquary_info(pike, true), 82), "sources"),
            "Drops from: the Dunemaw (Sunward), Maze Wraith (Warden Rift)");
  // The rules know a cave only for Plain finds, so no tier has a place to be had.
  EXPECT_EQ(c::text(row, "rank_line"), "");
}

TEST(ReliquaryView, FoundArmorRowHasNoRanksAndNoSources) {
  const reliquary::Collection found{{ItemBaseId{40}, Found{0b1, 0}}};
  const Dictionary row = slot_of(reliquary_info(found, true), 40);
  EXPECT_FALSE(c::flag(row, "ranks_apply"));
  EXPECT_EQ(c::text(row, "rank_line"), "");
  // Questline pieces come from the shop, not from a creature: no "Drops from: " with nothing after it.
  EXPECT_EQ(c::text(row, "sources"), "");
}

TEST(ReliquaryView, TabsListBasesByLevelThenName) {
  const Dictionary info = reliquary_info({}, true);
  for (const Variant& tab : c::list(info, "tabs").items()) {
    std::vector<std::tuple<int64_t, std::string>> keys;
    for (const Variant& row : c::list(tab.get<Dictionary>(), "slots").items()) {
      // The row holds a wide integer, and the cast is needed because braces refuse a narrowing
      // conversion. The pointer is checked fatally before name is read through it.
      const auto* base = items::item_base(ItemBaseId{static_cast<uint16_t>(c::num(row.get<Dictionary>(), "base"))});
      ASSERT_NE(base, nullptr);
      // Tuples compare by level first and by name only when the levels are equal, so one is_sorted
      // covers both parts of the order.
      keys.emplace_back(c::num(row.get<Dictionary>(), "level"), std::string(base->name));
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << c::text(tab.get<Dictionary>(), "name");
  }
  // Three weapons of level 8, listed by name though the pool holds them as 4, 5, 71.
  std::vector<int64_t> eights;
  for (const Variant& row : c::list(c::list(info, "tabs")[0].get<Dictionary>(), "slots").items())
    if (c::num(row.get<Dictionary>(), "level") == 8) eights.push_back(c::num(row.get<Dictionary>(), "base"));
  EXPECT_EQ(eights, (std::vector<int64_t>{5, 71, 4}));
}

}  // namespace
}  // namespace tarvoln::views
