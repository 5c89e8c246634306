/*
 * Checks the node shop that Stardust and motes are spent in, along with the XP thresholds that
 * grant Stardust and the effects and texts of each rank. A purchase first runs through a fixed
 * order of refusals, then yields a price, and only then changes ranks and balances. Ranks live in
 * a map from node id to an 8-bit number, so several tests feed it ranks above a node's top, up to
 * 255. Nodes with a note can't be bought, so their price lists are read straight from the
 * definition. Craft costs are tried on a hand-built node.
 */
#include "character/ossuary.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace tarvoln;
using ossuary::Nodes;

namespace {
constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();
// Two Novas and four wicks are enough for the gates on nodes 9 and 11, so a price test with this
// buyer is not stopped by them.
constexpr Buyer RICH{2, 4, true};

// Turns a success into nullopt, so one optional column in a case list can stand for both outcomes.
std::optional<BuyError> refusal(const Result<ossuary::Price, BuyError>& r) {
  if (r) return std::nullopt;
  return r.error();
}
}  // namespace

TEST(Ossuary, PricesOfEveryRank) {
  const auto sd = [](std::vector<uint64_t> v) { return v; };
  struct Case {
    uint8_t id;
    std::vector<uint64_t> stardust;
    std::vector<uint64_t> motes;  // empty: Stardust × 125000
  } cases[] = {
      {1, sd({5, 6, 7, 8, 9}), {500000, 1000000, 1500000, 2000000, 2500000}},
      {2, sd({2, 4, 5, 6, 8}), {}},
      {3, sd({1, 3, 5, 7}), {}},
      {4, sd({10, 3, 4, 5, 6, 10}), {}},
      {5, sd({1, 3, 4, 5, 6}), {}},
      {6, sd({1, 1, 1, 1, 1}), {125000, 250000, 500000, 1000000, 2000000}},
      {7, sd({1, 1, 1}), {}},
      {8, sd({1, 2, 4, 6, 8, 12, 16, 22, 30, 40, 52, 66, 82, 100, 120}), {}},
      {9, sd({1, 3, 4, 5, 6, 8, 10, 12}), {}},
      {11, sd({2, 6, 8, 10, 20, 26, 32, 38}), {}},
      // Noted nodes can't be bought, so their lists are read directly.
      {12, sd({1, 3, 4, 5, 6}), {}},
      {13, sd({10, 3, 4, 5, 6, 8, 10}), {}},
      {14, sd({4, 6, 8}), {}},
      {15, sd({1, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24}),
       {125000, 375000, 500000, 625000, 750000, 1000000, 1250000, 1500000, 2000000, 2500000, 10000000}},
      {16, sd({1}), {}},
      {17, sd({1, 2, 3, 4, 12}), {}},
  };
  for (const auto& c : cases) {
    const NodeDef* def = ossuary::node(NodeId{c.id});
    ASSERT_NE(def, nullptr) << int(c.id);
    EXPECT_EQ(def->max_rank(), c.stardust.size()) << int(c.id);
    if (def->note) {
      EXPECT_EQ(std::vector<uint64_t>(def->stardust.begin(), def->stardust.end()), c.stardust) << int(c.id);
      EXPECT_EQ(def->motes.has_value(), !c.motes.empty()) << int(c.id);
      if (def->motes) {
        EXPECT_EQ(std::vector<uint64_t>(def->motes->begin(), def->motes->end()), c.motes) << int(c.id);
      }
      continue;
    }
    // Buying with a given number of ranks held prices the next one, so index held is also the
    // position in the expected lists. At 0 the map stays empty instead of storing a zero, and the
    // unlimited balances keep the price itself from being refused.
    for (size_t held = 0; held < c.stardust.size(); ++held) {
      Nodes nodes;
      if (held) nodes[NodeId{c.id}] = static_cast<uint8_t>(held);
      auto price = ossuary::can_buy(nodes, NodeId{c.id}, RICH, U64_MAX, U64_MAX);
      ASSERT_TRUE(price.ok()) << int(c.id) << " rank " << held + 1;
      // Without a list of its own a node charges 125,000 motes per Stardust: node 4 costs 10 and
      // 1,250,000 for its first rank, then 3 and 375,000.
      uint64_t motes = c.motes.empty() ? c.stardust[held] * 125000 : c.motes[held];
      EXPECT_EQ(*price, (ossuary::Price{c.stardust[held], motes})) << int(c.id) << " rank " << held + 1;
    }
  }
  EXPECT_EQ(std::size(cases), ossuary::NODES.size());

  // The sum includes the five noted nodes, which make up 193 of the 1108, so a price changed on
  // any node shows here.
  uint64_t total = 0;
  for (const auto& def : ossuary::NODES)
    for (uint32_t p : def.stardust) total += p;
  EXPECT_EQ(total, 1108u);
}

// Ids 10 and 18 have no node, and 11 follows the gap, so an id can't be used as a position in the
// list. A null name marks such a row.
TEST(Ossuary, NodesAndNotes) {
  struct Case {
    uint8_t id;
    const char* name;  // nullptr: no node
    uint8_t max_rank;
    std::optional<std::string_view> note;
  } cases[] = {
      {0, nullptr, 0, {}},
      {1, "Waking Gale", 5, {}},
      {10, nullptr, 0, {}},
      {12, "Beacon Call", 5, "Sentries aren't in the world yet."},
      {13, "Unshut Socket", 7, "Sentries aren't in the world yet."},
      {14, "Keeper's Notice", 3, "Wardens' visits aren't in the world yet."},
      {15, "Steady Hands", 11, "Crafting's speed comes with a later crafting build."},
      {16, "Kindled Colors", 1, "The dyer isn't in the world yet."},
      {17, "Remembered Armor", 5, {}},
      {18, nullptr, 0, {}},
  };
  for (const auto& c : cases) {
    const NodeDef* def = ossuary::node(NodeId{c.id});
    if (!c.name) {
      EXPECT_EQ(def, nullptr) << int(c.id);
      continue;
    }
    ASSERT_NE(def, nullptr) << int(c.id);
    EXPECT_EQ(def->name, c.name);
    EXPECT_EQ(def->max_rank(), c.max_rank) << c.name;
    EXPECT_EQ(def->note, c.note) << c.name;
    // No node here asks for materials, which is why the craft cost test has to build its own
    // definition.
    EXPECT_TRUE(def->craft_costs.empty()) << c.name;
  }
  EXPECT_EQ(ossuary::node(NodeId{9})->description, "What your body learned once, it remembers: more skill points.");
  // Noted nodes still carry their full price lists.
  EXPECT_EQ(ossuary::node(NodeId{15})->motes->back(), 10000000u);
}

TEST(Ossuary, RefusalsInOrderWithTheirNumbers) {
  using E = BuyError;
  // The cases fix an order. Without a Nova the shop is closed even for an id that doesn't exist;
  // then come unknown ids, notes and full nodes, and the wick and Nova gates come before the
  // price. Ranks 5 to 8 of node 9 need wicks: with 4 held the next is rank 5 and asks for the
  // first, with 7 held it is rank 8 and asks for the fourth. A stored 255 must read as full, since
  // adding 1 in eight bits would give 0. A balance equal to the price is enough.
  struct Case {
    const char* what;
    uint8_t id;
    Nodes nodes;
    Buyer buyer;
    uint64_t stardust, motes;
    std::optional<BuyError> want;
  } cases[] = {
      {"no Nova yet, real node", 1, {}, {0, 4, true}, 99, U64_MAX, E{E::NotOpen{}}},
      {"no Nova yet, no node", 10, {}, {0, 4, true}, 99, U64_MAX, E{E::NotOpen{}}},
      {"id 0", 0, {}, RICH, 99, U64_MAX, E{E::NoSuchNode{}}},
      {"id 10", 10, {}, RICH, 99, U64_MAX, E{E::NoSuchNode{}}},
      {"id 18", 18, {}, RICH, 99, U64_MAX, E{E::NoSuchNode{}}},
      {"note before price", 12, {}, RICH, 0, 0, E{E::NotInWorld{"Sentries aren't in the world yet."}}},
      {"full", 8, {{NodeId{8}, 15}}, RICH, 999, U64_MAX, E{E::Full{}}},
      {"stored rank past the top", 7, {{NodeId{7}, 200}}, RICH, 999, U64_MAX, E{E::Full{}}},
      {"stored rank 255", 7, {{NodeId{7}, 255}}, RICH, 999, U64_MAX, E{E::Full{}}},
      {"first wick", 9, {{NodeId{9}, 4}}, {1, 0, false}, 999, U64_MAX, E{E::NeedsWick{1}}},
      {"fourth wick", 9, {{NodeId{9}, 7}}, {1, 3, false}, 999, U64_MAX, E{E::NeedsWick{4}}},
      {"below the wick gate", 9, {{NodeId{9}, 3}}, {1, 0, false}, 999, U64_MAX, std::nullopt},
      {"long memory 2 free", 11, {{NodeId{11}, 1}}, {1, 0, false}, 999, U64_MAX, std::nullopt},
      {"long memory 3", 11, {{NodeId{11}, 2}}, {1, 0, false}, 999, U64_MAX, E{E::NeedsNovas{2}}},
      {"gate before price", 11, {{NodeId{11}, 2}}, {1, 0, false}, 0, 0, E{E::NeedsNovas{2}}},
      {"stardust", 4, {}, {1, 0, false}, 9, U64_MAX, E{E::NeedsStardust{10, 9}}},
      {"motes", 4, {}, {1, 0, false}, 10, 1249999, E{E::NeedsMotes{1250000, 1249999}}},
      {"exact", 4, {}, {1, 0, false}, 10, 1250000, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refusal(ossuary::can_buy(c.nodes, NodeId{c.id}, c.buyer, c.stardust, c.motes)), c.want) << c.what;
}

TEST(Ossuary, RefusalTexts) {
  using E = BuyError;
  // Two rows pin fallbacks: wick 0 is worded like the fourth, and material 19, which has no name,
  // prints as a question mark. Motes prices are grouped by thousands while Stardust amounts are
  // not, so 1,250,000 stands beside a bare 10000.
  struct Case {
    BuyError e;
    std::string text;
  } cases[] = {
      {E{E::NoSuchNode{}}, "There's no such node."},
      {E{E::NotOpen{}}, "That isn't open to you yet."},
      {E{E::NotInWorld{"The dyer isn't in the world yet."}}, "The dyer isn't in the world yet."},
      {E{E::Full{}}, "That node is full."},
      {E{E::NeedsWick{1}}, "That rank needs the First Wick."},
      {E{E::NeedsWick{2}}, "That rank needs the Second Wick."},
      {E{E::NeedsWick{3}}, "That rank needs the Third Wick."},
      {E{E::NeedsWick{4}}, "That rank needs the Fourth Wick."},
      {E{E::NeedsWick{0}}, "That rank needs the Fourth Wick."},
      {E{E::NeedsNovas{2}}, "That rank needs 2 Novas gone."},
      {E{E::NeedsLegendary{}}, "That rank needs a legendary crafter."},
      {E{E::NeedsMaterial{MaterialId{13}, 3, 1}}, "That rank asks for 3 salt block. You carry 1."},
      {E{E::NeedsMaterial{MaterialId{19}, 3, 0}}, "That rank asks for 3 ?. You carry 0."},
      {E{E::NeedsStardust{10000, 9999}}, "That rank costs 10000 Stardust. You have 9999."},
      {E{E::NeedsMotes{1250000, 999}}, "That rank costs 1,250,000 motes. You have 999, reserve included."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.e.text(), c.text);
  EXPECT_EQ((NovaRefusal{1000}).text(), "You can go Nova at level 1000.");
}

TEST(Ossuary, BuyPaysFromMotesThenReserve) {
  Nodes nodes{{NodeId{4}, 1}};
  uint64_t stardust = 5, motes = 100, reserve = 500000;
  Stock stock;
  // The purse works on the caller's own variables, which is why the checks below read stardust,
  // motes and reserve directly. Rank 2 of node 4 costs 3 Stardust and 375,000 motes: the 100
  // carried go first, and the other 374,900 come from the reserve, leaving 125,100.
  Purse purse{stardust, motes, reserve, stock};
  auto r = ossuary::buy(nodes, NodeId{4}, Buyer{1, 0, false}, purse);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, 2);
  EXPECT_EQ(nodes.at(NodeId{4}), 2);
  EXPECT_EQ(stardust, 2u);
  EXPECT_EQ(motes, 0u);
  EXPECT_EQ(reserve, 125100u);

  // The first rank creates the entry; motes alone cover it.
  uint64_t sd2 = 10, m2 = 2000000, res2 = 7;
  Purse p2{sd2, m2, res2, stock};
  Nodes fresh;
  auto first = ossuary::buy(fresh, NodeId{6}, Buyer{1, 0, false}, p2);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, 1);
  EXPECT_EQ(fresh, (Nodes{{NodeId{6}, 1}}));
  EXPECT_EQ(sd2, 9u);
  EXPECT_EQ(m2, 1875000u);
  EXPECT_EQ(res2, 7u);
}

TEST(Ossuary, RefusedBuyChangesNothing) {
  Nodes nodes{{NodeId{4}, 1}};
  uint64_t stardust = 2, motes = 100, reserve = 500000;
  Stock stock;
  stock.add(MaterialId{1}, 5);
  Purse purse{stardust, motes, reserve, stock};
  // The buyer is one Stardust short, though motes and reserve together would cover the price. All
  // checks have to come before the first write, or a refusal would leave the rank or a balance
  // half changed.
  auto r = ossuary::buy(nodes, NodeId{4}, Buyer{1, 0, false}, purse);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), (BuyError{BuyError::NeedsStardust{3, 2}}));
  EXPECT_EQ(nodes, (Nodes{{NodeId{4}, 1}}));
  EXPECT_EQ(stardust, 2u);
  EXPECT_EQ(motes, 100u);
  EXPECT_EQ(reserve, 500000u);
  EXPECT_EQ(stock.count(MaterialId{1}), 5u);
}

TEST(Ossuary, BuySaturatesMotesPlusReserve) {
  Nodes nodes;
  // Motes and reserve count as one balance, and their sum can't fit in 64 bits here, so it has to
  // stop at the maximum. Motes alone cover the price, so the reserve stays whole.
  uint64_t stardust = 10, motes = U64_MAX, reserve = U64_MAX;
  Stock stock;
  Purse purse{stardust, motes, reserve, stock};
  ASSERT_TRUE(ossuary::buy(nodes, NodeId{4}, Buyer{1, 0, false}, purse).ok());
  EXPECT_EQ(motes, U64_MAX - 1250000);
  EXPECT_EQ(reserve, U64_MAX);
}

TEST(Ossuary, CraftCostCheck) {
  static constexpr uint32_t prices[] = {1, 1, 1};
  // Each entry reads rank, amount, material. Rank 1 asks for an amount of 0, rank 2 has two
  // entries, and rank 3 has none. A zero amount passes with an empty stock and is still returned
  // as a cost, which differs from the empty result for rank 3.
  static constexpr CraftCost costs[] = {{1, 0, MaterialId{9}}, {2, 3, MaterialId{13}}, {2, 50, MaterialId{1}}};
  NodeDef def{};
  def.stardust = prices;
  def.craft_costs = costs;
  def.id = NodeId{99};

  Stock stock;
  using Cost = std::optional<std::pair<uint32_t, MaterialId>>;
  // Captures by reference, so each call sees the materials added since the last one. With 2 of 3
  // the refusal reports the amount needed and the amount held.
  auto check = [&](uint8_t rank) { return ossuary::craft_cost_check(def, rank, stock); };
  EXPECT_EQ(def.craft_cost_at(2), (Cost{{3, MaterialId{13}}}));  // the first entry of the rank
  EXPECT_EQ(check(3), (Result<Cost, BuyError>(Cost{})));
  EXPECT_EQ(check(1), (Result<Cost, BuyError>(Cost{{0, MaterialId{9}}})));
  EXPECT_EQ(check(2), (Result<Cost, BuyError>(BuyError{BuyError::NeedsMaterial{MaterialId{13}, 3, 0}})));
  stock.add(MaterialId{13}, 2);
  EXPECT_EQ(check(2), (Result<Cost, BuyError>(BuyError{BuyError::NeedsMaterial{MaterialId{13}, 3, 2}})));
  stock.add(MaterialId{13}, 1);
  EXPECT_EQ(check(2), (Result<Cost, BuyError>(Cost{{3, MaterialId{13}}})));
}

TEST(Ossuary, Sanitized) {
  // Unknown ids 0, 10 and 18 are dropped, and so is a rank of 0. Ranks above the top are cut down
  // to it: 9 becomes 3 on node 7, 255 becomes 1 on node 16. A valid rank passes unchanged.
  Nodes in{{NodeId{0}, 1}, {NodeId{2}, 0}, {NodeId{3}, 4}, {NodeId{7}, 9}, {NodeId{10}, 2}, {NodeId{18}, 1},
           {NodeId{16}, 255}};
  EXPECT_EQ(ossuary::sanitized(in), (Nodes{{NodeId{3}, 4}, {NodeId{7}, 3}, {NodeId{16}, 1}}));
}

TEST(Ossuary, StardustThresholds) {
  // In these rows the first threshold grows with Novas by half of 2,600,000,000 each, so 17 give
  // 24,700,000,000. At 18 it reaches ten times the start and holds there, even for the largest
  // count. The second is 37,000,000,000 with 0 Novas and with 50.
  struct Case {
    uint32_t n, novas;
    uint64_t xp;
  } cases[] = {
      {0, 0, 0},
      {1, 0, 2600000000},
      {1, 1, 3900000000},
      {1, 17, 24700000000},
      {1, 18, 26000000000},
      {1, 40, 26000000000},
      {1, 4294967295u, 26000000000},
      {2, 0, 37000000000},
      {2, 50, 37000000000},
      {3, 0, 92000000000},
      {4, 0, 276800000000},
      {5, 7, 47 * (22000000000ull - 10800000000ull) + 32000000000},
      {4294967295u, 0, U64_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(ossuary::NM(c.n, c.novas), c.xp) << c.n << " at " << c.novas;

  // The count turns exactly on a threshold: one XP less still gives the lower number. The last
  // rows show that 18 Novas put the first one at 26,000,000,000.
  struct Count {
    uint64_t xp;
    uint32_t novas, count;
  } counts[] = {
      {0, 0, 0},         {2599999999, 0, 0}, {2600000000, 0, 1}, {36999999999, 0, 1},
      {37000000000, 0, 2}, {91999999999, 0, 2}, {92000000000, 0, 3}, {25999999999, 18, 0},
      {26000000000, 18, 1},
  };
  for (const auto& c : counts) EXPECT_EQ(ossuary::stardust_for(c.xp, c.novas), c.count) << c.xp;

  // The result holds the threshold already reached, the one ahead, and the number of the Stardust
  // it grants. Standing exactly on the third threshold counts as having it, so the next is number
  // 4.
  EXPECT_EQ(ossuary::next_stardust(0, 0), (ossuary::NextStardust{0, 2600000000, 1}));
  EXPECT_EQ(ossuary::next_stardust(92000000000, 0), (ossuary::NextStardust{92000000000, 276800000000, 4}));
}

TEST(Ossuary, StardustCountStopsAtTheSaturatedThreshold) {
  // High thresholds no longer fit in 64 bits and all read as the maximum. Counting has to end at
  // the first of them, or the highest XP would seem to reach every later one too. So the maximum
  // reaches number k, and one XP less reaches only k - 1.
  const uint32_t k = ossuary::stardust_for(U64_MAX, 0);
  ASSERT_GT(k, 3u);
  EXPECT_EQ(ossuary::NM(k, 0), U64_MAX);
  EXPECT_LT(ossuary::NM(k - 1, 0), U64_MAX);
  EXPECT_EQ(ossuary::next_stardust(U64_MAX, 0), (ossuary::NextStardust{U64_MAX, U64_MAX, k + 1}));
  EXPECT_EQ(ossuary::stardust_for(U64_MAX - 1, 0), k - 1);
}

TEST(Ossuary, NovaNames) {
  struct Case {
    uint32_t n;
    // Zero has no Roman numeral and stays a digit. The letters end at M, so 4000 simply repeats it
    // four times.
    const char* name;
  } cases[] = {{0, "Nova 0"},     {1, "Nova I"},        {4, "Nova IV"},        {9, "Nova IX"},
               {14, "Nova XIV"},  {40, "Nova XL"},      {1994, "Nova MCMXCIV"}, {3999, "Nova MMMCMXCIX"},
               {4000, "Nova MMMM"}};
  for (const auto& c : cases) EXPECT_EQ(ossuary::nova_name(c.n), c.name) << c.n;
}

TEST(Ossuary, ReadOutsFromRanks) {
  EXPECT_EQ(ossuary::skill_bonus({}), 0u);
  // Node 9 gives 10 points a rank up to rank 4 and 6 after that: 40 + 6 = 46 at rank 5, and 40 +
  // 251 × 6 = 1546 at rank 255.
  EXPECT_EQ(ossuary::skill_bonus({{NodeId{9}, 4}}), 40u);
  EXPECT_EQ(ossuary::skill_bonus({{NodeId{9}, 5}}), 46u);
  EXPECT_EQ(ossuary::old_scars_points(8), 64u);
  EXPECT_EQ(ossuary::old_scars_points(255), 1546u);  // no eight-bit wrap

  // Indexed by rank, with no interval at rank 0 and the top value kept beyond rank 5. The rank
  // texts show 1800 ticks as 180 s, so ten ticks make a second.
  const std::optional<uint32_t> gale[] = {std::nullopt, 1800, 1500, 1250, 1050, 900, 900};
  for (uint8_t r = 0; r <= 6; ++r) EXPECT_EQ(ossuary::waking_gale_ticks(r), gale[r]) << int(r);
  EXPECT_EQ(ossuary::waking_gale_ticks(255), 900u);

  using F = ossuary::Reform;
  const std::optional<F> forms[] = {std::nullopt,          F{50, 0, 0},          F{75, 0, 0},
                                    F{99, 0, 0},           F{99, 80000, 40000},  F{99, 160000, 80000},
                                    F{99, 320000, 160000}, F{99, 640000, 320000}, F{99, 1280000, 640000},
                                    F{99, 1280000, 640000}};
  // From rank 4 the bought Health and Mana start at the Tempered gate's 80,000 and 40,000 and
  // double each rank up to rank 8. Rank 9 is past the top and repeats it.
  for (uint8_t r = 0; r <= 9; ++r) EXPECT_EQ(ossuary::long_memory(r), forms[r]) << int(r);

  const uint8_t tiers[] = {0, 5, 7, 8, 10, 10, 10};
  for (uint8_t r = 0; r <= 6; ++r) EXPECT_EQ(ossuary::remembered_armor_tier(r), tiers[r]) << int(r);
  EXPECT_EQ(ossuary::remembered_armor_tier(255), 10);
}

TEST(Ossuary, RankTexts) {
  // Ranks past the top read like the top: node 1 at 9 shows the 90 s of rank 5, and node 8 at 20
  // the amount of rank 15. The rank 0 rows pin the wording for a rank nobody holds. Node 14 shows
  // rounding: each rank adds a third of 50, so 66.7 and 83.3 appear as 67 and 83. Node 17 adds its
  // remark about tier 5 only where the tier is higher, as at rank 2 with tier 7.
  struct Case {
    uint8_t id, rank;
    const char* text;
  } cases[] = {
      {1, 0, "Casts your Ultimate and Frenzy every 0 s while a creature is near."},
      {1, 1, "Casts your Ultimate and Frenzy every 180 s while a creature is near."},
      {1, 5, "Casts your Ultimate and Frenzy every 90 s while a creature is near."},
      {1, 9, "Casts your Ultimate and Frenzy every 90 s while a creature is near."},
      {2, 0, "+12 pack slots (50 in all)."},
      {2, 1, "+12 pack slots (62 in all)."},
      {3, 1, "Send pack items to the Vault from anywhere."},
      {3, 2, "Crafting draws on the Vault."},
      {3, 3, "Open the Vault anywhere to browse and deposit."},
      {3, 4, "Mark an item and each one you loot is sent to the Vault."},
      {3, 0, "Mark an item and each one you loot is sent to the Vault."},
      {4, 1, "Gear with no room in a full pack sells for 50% of its price."},
      {4, 4, "Gear with no room in a full pack sells for 85% of its price."},
      {4, 5, "Gear with no room in a full pack sells for 100% of its price."},
      {4, 6, "Sell what's in the Vault without fetching it first."},
      {4, 0, "Sell what's in the Vault without fetching it first."},
      {5, 0, "Every drop rolls 0% more often (×1.0)."},
      {5, 1, "Every drop rolls 20% more often (×1.2)."},
      {5, 3, "Every drop rolls 60% more often (×1.6)."},
      {5, 5, "Every drop rolls 100% more often (×2.0)."},
      {6, 3, "+10% XP from everything (+30% in all)."},
      {7, 2, "Move 20% faster."},
      {8, 0, "Banked XP holds 5,000,000,000."},
      {8, 1, "Banked XP holds 50,000,000,000."},
      {8, 15, "Banked XP holds 50,000,000,000,000."},
      {8, 20, "Banked XP holds 50,000,000,000,000."},
      {9, 1, "+10 skill points (+10 in all)."},
      {9, 4, "+10 skill points (+40 in all)."},
      {9, 5, "+6 skill points (+46 in all). Needs the First Wick."},
      {9, 7, "+6 skill points (+58 in all). Needs the Third Wick."},
      {9, 8, "+6 skill points (+64 in all). Needs the Fourth Wick."},
      {9, 0, "+6 skill points (+16 in all). Needs the Fourth Wick."},
      {11, 0, "Re-form at 99 with 0 Health and 0 Mana bought. Needs 2 Novas."},
      {11, 1, "Re-form after a Nova at level 50."},
      {11, 2, "Re-form after a Nova at level 75."},
      {11, 3, "Re-form after a Nova at level 99. Needs 2 Novas."},
      {11, 4, "Re-form at 99 with 80,000 Health and 40,000 Mana bought. Needs 2 Novas."},
      {11, 8, "Re-form at 99 with 1,280,000 Health and 640,000 Mana bought. Needs 2 Novas."},
      {12, 1, "Sentries come 32% more often and stay 38 s."},
      {12, 5, "Sentries come 160% more often and stay 70 s."},
      {13, 1, "Sentries are claimed for you; 30% miss."},
      {13, 5, "Sentries are claimed for you; 6% miss."},
      {13, 6, "A second try 10 s after a miss."},
      {13, 7, "A third try 10 s after a miss."},
      {13, 0, "A third try 10 s after a miss."},
      {14, 0, "A Warden comes at 50% of checks (from 50%)."},
      {14, 1, "A Warden comes at 67% of checks (from 50%)."},
      {14, 2, "A Warden comes at 83% of checks (from 50%)."},
      {14, 3, "A Warden comes at 100% of checks (from 50%)."},
      {15, 1, "Craft 20% faster (×1.2)."},
      {15, 5, "Craft 100% faster (×2.0)."},
      {15, 6, "Each strike crafts 3."},
      {15, 10, "Each strike crafts 10."},
      {15, 11, "Hire an apprentice. Needs a legendary crafter."},
      {15, 0, "Hire an apprentice. Needs a legendary crafter."},
      {16, 1, "Opens the dyer."},
      {17, 0, "Re-form holding the armor questline's pieces through tier 0, the next step open."},
      {17, 1, "Re-form holding the armor questline's pieces through tier 5, the next step open."},
      {17, 2,
       "Re-form holding the armor questline's pieces through tier 7 (tier 5 until more of it is built), the next "
       "step open."},
      {17, 5,
       "Re-form holding the armor questline's pieces through tier 10 (tier 5 until more of it is built), the next "
       "step open. The line stays open past it."},
  };
  for (const auto& c : cases) {
    const NodeDef* def = ossuary::node(NodeId{c.id});
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->rank_text(c.rank), c.text) << int(c.id) << " rank " << int(c.rank);
  }
  // No node has id 10, so the definition is built by hand to call the text function with an id it
  // has no wording for.
  NodeDef stray{};
  stray.id = NodeId{10};
  EXPECT_EQ(stray.rank_text(1), "");
}
