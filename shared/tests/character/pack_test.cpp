/*
 * Checks what becomes of a looted item: it is kept, sent to the vault, traded for a held item,
 * turned into motes or left behind. The early tests pin the parts on their own, from rank lookups
 * and payouts to which items may be given up and which trade counts as better. The last two run
 * place, where these parts meet, so a change to a price or a rank step shows up there as well.
 * Small helpers build the items, packs and node ranks, and the tests share no state.
 */
#include "character/pack.hpp"

#include <gtest/gtest.h>

using namespace tarvoln;
using items::Item;
using items::Mark;
using items::Tier;
using ossuary::Nodes;
using P = pack::Placement;

namespace {

// The lock comes second here although Item holds it last, so item(6, true) is a locked item 6, and
// a tier can only be given after the lock.
Item item(uint16_t base, bool locked = false, Tier tier = Tier::Plain, Mark mark = Mark::Unmarked) {
  return Item{ItemBaseId{base}, tier, mark, locked};
}

// A full pack of locked keepsakes, with the given items at its front.
std::vector<Item> full_pack(size_t size, std::vector<Item> front = {}) {
  // The filler is locked so that none of it can be given up, which leaves the front items as the
  // sole candidates for a trade.
  std::vector<Item> p(size, item(1, true));
  // Overwrites filler instead of inserting, so the pack stays at exactly size items. The copy
  // checks no bounds: front must not be longer than size.
  std::copy(front.begin(), front.end(), p.begin());
  return p;
}

// Unlocked filler for rows where only the count matters: vaults, and packs with no tithe rank in
// play.
std::vector<Item> items_of(size_t n) { return std::vector<Item>(n, item(2)); }

// A rank of 0 leaves its node out of the map altogether, so the lookups have to cope with a
// missing node and not just a stored zero.
Nodes ranks(uint8_t hollow_bones, uint8_t wisp, uint8_t tithe) {
  Nodes n;
  if (hollow_bones) n[NodeId{2}] = hollow_bones;
  if (wisp) n[NodeId{3}] = wisp;
  if (tithe) n[NodeId{4}] = tithe;
  return n;
}

}  // namespace

TEST(Pack, SlotsAndNodeRanks) {
  // Indexed by rank: 12 more slots for each, up to 50 + 5 × 12 = 110, and higher ranks stay at
  // that ceiling.
  const uint8_t slots[] = {50, 62, 74, 86, 98, 110, 110, 110};
  // The cast makes a failure print the rank as a number, since a uint8_t would print as a
  // character.
  for (uint8_t r = 0; r <= 7; ++r) EXPECT_EQ(pack::pack_slots(r), slots[r]) << int(r);
  EXPECT_EQ(pack::pack_slots(255), 110);

  EXPECT_EQ(pack::capacity({}), 50);
  EXPECT_EQ(pack::capacity(ranks(7, 0, 0)), 110);
  EXPECT_EQ(pack::capacity(ranks(0, 4, 5)), 50);
  EXPECT_EQ(pack::wisp({}), 0);
  EXPECT_EQ(pack::wisp(ranks(2, 3, 1)), 3);
}

TEST(Pack, TithePercentAndValue) {
  // Rank 0 has no percentage at all, which is not the same as 0 percent. Rank 5 reaches 100 and
  // later ranks hold it, so a payout cannot exceed the sale price.
  const std::optional<uint64_t> percent[] = {std::nullopt, 50, 60, 70, 85, 100, 100};
  for (uint8_t r = 0; r <= 6; ++r) EXPECT_EQ(pack::tithe_percent(r), percent[r]) << int(r);
  EXPECT_EQ(pack::tithe_percent(255), 100u);

  // The payout is the sale price times the percentage, rounded down. Item 6 sells for 165, so rank
  // 4 pays 165 × 85 / 100 = 140. Tempered doubles the price to 330, half of which is 165 again,
  // and Voidtouched at 100 percent pays 32 × 165 = 5280. Rank 0 pays nothing.
  struct Case {
    Item item;
    uint8_t rank;
    uint64_t motes;
  } cases[] = {
      {item(6), 0, 0},
      {item(6), 1, 82},  // 165 × 50 / 100, rounded down
      {item(6), 4, 140},
      {item(6, false, Tier::Tempered), 1, 165},
      {item(6, false, Tier::Voidtouched), 5, 5280},
      {item(999), 2, 9},  // a base outside the registry sells as value 1
  };
  for (const auto& c : cases) EXPECT_EQ(pack::tithe_value(c.item, c.rank), c.motes) << c.item.base.value;
}

TEST(Pack, Spinnable) {
  const pack::AutoDeposit listed{ItemBaseId{6}};
  // A lock, a higher tier or a mark each rule an item out by itself. The bare bases probe both
  // edges of the excluded ranges: 33 and 35 are out while 36 is in, then 39 is in, 40 and 54 are
  // out, and 55 is in again.
  struct Case {
    Item item;
    uint8_t wisp;
    bool spinnable;
  } cases[] = {
      {item(6), 0, true},
      {item(6, true), 0, false},
      {item(6, false, Tier::Tempered), 0, false},
      {item(6, false, Tier::Plain, Mark::Single), 0, false},
      {item(33), 0, false},
      {item(35), 0, false},
      {item(36), 0, true},
      {item(39), 0, true},
      {item(40), 0, false},
      {item(54), 0, false},
      {item(55), 0, true},
      {item(6), 3, true},   // the list counts only from Courier Wisp 4 on
      {item(6), 4, false},
      {item(5), 4, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pack::spinnable(c.item, listed, c.wisp), c.spinnable) << c.item.base.value << " wisp " << int(c.wisp);
}

TEST(Pack, CheapestSpinnable) {
  const pack::AutoDeposit none;
  // Bases 12 and 31 both sell for 90.
  std::vector<Item> p{item(6), item(1, true), item(12), item(31), item(2, false, Tier::Tempered)};
  EXPECT_EQ(pack::cheapest_spinnable(p, none, 0), 2u);
  p[2].locked = true;
  EXPECT_EQ(pack::cheapest_spinnable(p, none, 0), 3u);
  // Item 12 is still locked and item 31 is now on the list, so the dearer item 6 at index 0 is all
  // that remains.
  EXPECT_EQ(pack::cheapest_spinnable(p, pack::AutoDeposit{ItemBaseId{31}}, 4), 0u);
  EXPECT_EQ(pack::cheapest_spinnable(full_pack(5), none, 0), std::nullopt);
  EXPECT_EQ(pack::cheapest_spinnable({}, none, 0), std::nullopt);
}

TEST(Pack, Better) {
  // Price decides between plain, unmarked items, and a tie keeps the held one. A wanted item, a
  // higher tier or a mark wins whatever the price: Tempered or marked, item 12 beats item 80,
  // though plain it sells for 90 against 300.
  struct Case {
    Item loot, held;
    bool wanted, better;
  } cases[] = {
      {item(80), item(6), false, true},   // 300 over 165
      {item(12), item(6), false, false},  // 90 under 165
      {item(12), item(6), true, true},
      {item(12), item(31), false, false},  // equal prices
      {item(12, false, Tier::Tempered), item(80), false, true},
      {item(12, false, Tier::Plain, Mark::Double), item(80), false, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(pack::better(cases[i].loot, cases[i].held, cases[i].wanted), cases[i].better) << i;
}

TEST(Pack, PlaceLoot) {
  const pack::AutoDeposit listed{ItemBaseId{12}};
  const items::Equipment bare;
  items::Equipment wearing_thorn;
  wearing_thorn[items::Slot::Shield] = item(12, true);

  // The rows show the order of choices. Listed loot at wisp 4 tries the vault first, even with
  // room in the pack. Next comes a free slot, then, with a tithe rank, a trade for the cheapest
  // spinnable item. Failing that, plain spinnable loot is tithed, while tempered or marked loot
  // goes to the vault if it has room. Anything else is left.
  struct Case {
    const char* what;
    Item loot;
    std::vector<Item> pack;
    // The vault is full at 100 items, so 99 and 100 sit on either side of the limit. A locked
    // twin, of the same base and tier, makes loot wanted whether it lies here, in the pack or
    // among the worn gear.
    std::vector<Item> vault;
    const items::Equipment* worn;
    Nodes nodes;
    // Replace holds the index given up and the motes paid for that held item, 82 for item 6 at
    // rank 1. Tithe holds the motes for the loot itself: 90 × 50 / 100 = 45.
    P want;
  } cases[] = {
      {"room in the pack", item(6), items_of(49), {}, &bare, {}, P{P::Pack{}}},
      {"full, no tithe", item(6), full_pack(50, {item(6)}), {}, &bare, {}, P{P::Leave{}}},
      {"hollow bones past the top", item(6), items_of(109), {}, &bare, ranks(7, 0, 0), P{P::Pack{}}},
      {"hollow bones full", item(6), items_of(110), {}, &bare, ranks(7, 0, 0), P{P::Leave{}}},
      {"wisp 3 keeps listed loot", item(12), items_of(10), {}, &bare, ranks(0, 3, 0), P{P::Pack{}}},
      {"wisp 4 sends listed loot", item(12), items_of(10), items_of(99), &bare, ranks(0, 4, 0), P{P::Vault{}}},
      {"wisp 4, vault full", item(12), items_of(10), items_of(100), &bare, ranks(0, 4, 0), P{P::Pack{}}},
      {"wisp 4, unlisted", item(6), items_of(10), {}, &bare, ranks(0, 4, 0), P{P::Pack{}}},
      {"cheaper loot tithed", item(12), full_pack(50, {item(1, true), item(6)}), {}, &bare, ranks(0, 0, 1),
       P{P::Tithe{45}}},
      {"dearer loot replaces", item(80), full_pack(50, {item(1, true), item(6)}), {}, &bare, ranks(0, 0, 1),
       P{P::Replace{1, 82}}},
      {"tithe rank 5", item(80), full_pack(50, {item(6)}), {}, &bare, ranks(0, 0, 9), P{P::Replace{0, 165}}},
      {"wanted: locked twin in the vault", item(12), full_pack(50, {item(6)}), {item(12, true)}, &bare,
       ranks(0, 0, 1), P{P::Replace{0, 82}}},
      {"wanted: locked twin worn", item(12), full_pack(50, {item(6)}), {}, &wearing_thorn, ranks(0, 0, 1),
       P{P::Replace{0, 82}}},
      {"wanted: locked twin in the pack", item(12), full_pack(50, {item(6), item(12, true)}), {}, &bare,
       ranks(0, 0, 1), P{P::Replace{0, 82}}},
      {"unlocked twin is not wanted", item(12), full_pack(50, {item(6)}), {item(12)}, &bare, ranks(0, 0, 1),
       P{P::Tithe{45}}},
      {"twin of another tier is not wanted", item(12), full_pack(50, {item(6)}),
       {item(12, true, Tier::Tempered)}, &bare, ranks(0, 0, 1), P{P::Tithe{45}}},
      {"tempered loot replaces", item(12, false, Tier::Tempered), full_pack(50, {item(6)}), {}, &bare,
       ranks(0, 0, 1), P{P::Replace{0, 82}}},
      {"tempered loot, nothing to give up", item(12, false, Tier::Tempered), full_pack(50), items_of(99), &bare,
       ranks(0, 0, 1), P{P::Vault{}}},
      {"tempered loot, vault full", item(12, false, Tier::Tempered), full_pack(50), items_of(100), &bare,
       ranks(0, 0, 1), P{P::Leave{}}},
      {"tempered loot, no tithe", item(12, false, Tier::Tempered), full_pack(50), {}, &bare, {}, P{P::Leave{}}},
      {"marked loot, nothing to give up", item(12, false, Tier::Plain, Mark::Single), full_pack(50), {}, &bare,
       ranks(0, 0, 1), P{P::Vault{}}},
      {"plain loot, nothing to give up", item(12), full_pack(50), {}, &bare, ranks(0, 0, 1), P{P::Tithe{45}}},
      {"locked loot", item(12, true), full_pack(50), {}, &bare, ranks(0, 0, 1), P{P::Leave{}}},
      {"starter chest", item(34), full_pack(50), {}, &bare, ranks(0, 0, 1), P{P::Leave{}}},
      {"questline piece", item(47), full_pack(50), {}, &bare, ranks(0, 0, 1), P{P::Leave{}}},
      {"listed loot, vault full", item(12), full_pack(50), items_of(100), &bare, ranks(0, 4, 1), P{P::Leave{}}},
      {"listed loot, wisp 3", item(12), full_pack(50), items_of(100), &bare, ranks(0, 3, 1), P{P::Tithe{45}}},
  };
  for (const auto& c : cases) {
    pack::Holdings h{c.pack, c.vault, *c.worn, c.nodes, listed};
    EXPECT_EQ(pack::place(c.loot, h), c.want) << c.what;
  }
}

TEST(Pack, PlaceTakesTheFirstOfEqualCheapest) {
  const pack::AutoDeposit none;
  const items::Equipment bare;
  const Nodes nodes = ranks(0, 0, 1);
  // Items 31 and 12 both sell for 90, so the lower index must win: slot 1, paying 45.
  std::vector<Item> p = full_pack(50, {item(1, true), item(31), item(12), item(6)});
  pack::Holdings h{p, {}, bare, nodes, none};
  // The parentheses around the expected value are needed: braces do not shield a comma from the
  // macro, which would otherwise see an extra argument.
  EXPECT_EQ(pack::place(item(80), h), (P{P::Replace{1, 45}}));
}
