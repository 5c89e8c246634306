/*
 * Checks the dictionary ossuary_info builds for the node tree, along with nova_name and
 * first_stardust_xp. The tree tests pass the player's counters and a map of bought ranks to
 * ossuary_info, then mostly pick one row out of "nodes" through node_row. A row's "next" entry
 * carries both the price of the coming rank and the verdict on buying it, so "can" and "why" are
 * read as a pair.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "../views/view_check.hpp"
#include "views/nova.hpp"

namespace tarvoln::views {
namespace {

namespace c = check;

// Rows are found by id, not by position. A missing id records a failure but doesn't stop the test;
// the caller goes on with an empty dictionary.
Dictionary node_row(const Dictionary& info, int64_t id) {
  for (const Variant& row : c::list(info, "nodes").items())
    if (c::num(row.get<Dictionary>(), "id") == id) return row.get<Dictionary>();
  ADD_FAILURE() << "no node " << id;
  return {};
}

NovaInputs rich() {
  NovaInputs in;
  in.stardust = 1000;
  in.motes = 1'000'000'000;
  in.novas = 1;  // the tree opens with the first Nova
  return in;
}

TEST(OssuaryInfo, KeyContract) {
  const Dictionary info = ossuary_info(rich(), {});
  // Vectors compare element by element, so a key added, dropped or moved fails here.
  EXPECT_EQ(c::keys(info), (std::vector<std::string>{"stardust", "reserve", "motes", "pending_stardust",
                                                      "next_stardust_xp", "cycle_xp", "novas", "woven", "total",
                                                      "nodes"}));
  EXPECT_EQ(c::list(info, "nodes").size(), 16u);
  const Dictionary row = node_row(info, 2);
  EXPECT_EQ(c::keys(row), (std::vector<std::string>{"id", "name", "blurb", "rank", "max", "locked", "waits", "now",
                                                     "next"}));
  EXPECT_EQ(c::keys(c::sub(row, "next")), (std::vector<std::string>{"stardust", "motes", "text", "can", "why"}));
  EXPECT_EQ(c::num(info, "total"), 1108);
}

TEST(OssuaryInfo, NodeRowsByRank) {
  // Node 3 stands at its last rank, 5 and 1 part way, and 7 beyond its end. Node 2 is absent from
  // the map, which must read as rank 0.
  const ossuary::Nodes nodes{{NodeId{3}, 4}, {NodeId{5}, 2}, {NodeId{1}, 1}, {NodeId{7}, 9}};
  const Dictionary info = ossuary_info(rich(), nodes);

  // Never bought: rank 0, nothing now, the first rank next.
  const Dictionary hollow = node_row(info, 2);
  EXPECT_EQ(c::num(hollow, "rank"), 0);
  EXPECT_EQ(c::text(hollow, "now"), "");
  EXPECT_EQ(c::num(c::sub(hollow, "next"), "stardust"), 2);
  EXPECT_EQ(c::num(c::sub(hollow, "next"), "motes"), 250'000);
  EXPECT_TRUE(c::flag(c::sub(hollow, "next"), "can"));
  EXPECT_EQ(c::text(c::sub(hollow, "next"), "why"), "");

  // At its last rank: nothing next.
  const Dictionary wisp = node_row(info, 3);
  EXPECT_EQ(c::num(wisp, "rank"), 4);
  EXPECT_EQ(c::num(wisp, "max"), 4);
  EXPECT_NE(c::text(wisp, "now"), "");
  EXPECT_TRUE(c::sub(wisp, "next").empty());

  // No mote list: a next stardust price of 4 costs 500,000 motes.
  EXPECT_EQ(c::num(c::sub(node_row(info, 5), "next"), "motes"), 500'000);
  // A mote list of its own: its entry at the bought rank.
  EXPECT_EQ(c::num(c::sub(node_row(info, 1), "next"), "motes"), 1'000'000);

  // A server rank past the node's ranks: prices past the list count 0, nothing next.
  const Dictionary light = node_row(info, 7);
  EXPECT_EQ(c::num(light, "rank"), 9);
  EXPECT_TRUE(c::sub(light, "next").empty());

  // Wisp 1+3+5+7, knucklebones 1+3, gale 5, light bones 1+1+1.
  EXPECT_EQ(c::num(info, "woven"), 16 + 4 + 5 + 3);
}

TEST(OssuaryInfo, NodeWithANoteIsLockedAndRefused) {
  const Dictionary row = node_row(ossuary_info(rich(), {}), 14);
  EXPECT_TRUE(c::flag(row, "locked"));
  EXPECT_NE(c::text(row, "waits"), "");
  EXPECT_FALSE(c::flag(c::sub(row, "next"), "can"));
  EXPECT_NE(c::text(c::sub(row, "next"), "why"), "");
  EXPECT_FALSE(c::flag(node_row(ossuary_info(rich(), {}), 2), "locked"));
  EXPECT_EQ(c::text(node_row(ossuary_info(rich(), {}), 2), "waits"), "");
}

// Node 2 can be bought with these same riches after one Nova, so the zero count alone has to cause
// the refusal.
TEST(OssuaryInfo, NothingCanBeBoughtBeforeTheFirstNova) {
  NovaInputs in = rich();
  in.novas = 0;
  const Dictionary next = c::sub(node_row(ossuary_info(in, {}), 2), "next");
  EXPECT_FALSE(c::flag(next, "can"));
  EXPECT_NE(c::text(next, "why"), "");
}

TEST(OssuaryInfo, ReserveMakesUpTheMotesWithoutWrapping) {
  struct Case {
    uint64_t motes, reserve;
    bool can;
  } cases[] = {
      {0, 0, false},
      {0, 250'000, true},  // node 2's first rank costs 250,000 motes
      {249'999, 0, false},
      {100'000, 150'000, true},
      {std::numeric_limits<uint64_t>::max(), 5, true},  // saturates, never wraps to 4
  };
  for (const auto& k : cases) {
    NovaInputs in;
    in.novas = 1;
    // Exactly the stardust price of node 2's first rank, so motes plus reserve decide the outcome:
    // 100,000 + 150,000 just meets 250,000, while 249,999 falls one short.
    in.stardust = 2;
    in.motes = k.motes;
    in.reserve = k.reserve;
    const Dictionary next = c::sub(node_row(ossuary_info(in, {}), 2), "next");
    EXPECT_EQ(c::flag(next, "can"), k.can) << k.motes << "+" << k.reserve;
    // A reason is given exactly when the purchase is refused.
    EXPECT_EQ(c::text(next, "why").empty(), k.can);
  }
}

TEST(OssuaryInfo, CountersPassThroughAndNextStardustXpIsCapped) {
  NovaInputs in;
  in.stardust = 7;
  in.reserve = 8;
  in.motes = 9;
  in.pending_stardust = 10;
  // 2^63 is one more than a signed 64-bit number can hold, so the view must give 2^63 - 1 and not
  // a negative value.
  in.next_stardust_xp = uint64_t{1} << 63;
  in.cycle_xp = 11;
  in.novas = 3;
  const Dictionary info = ossuary_info(in, {});
  EXPECT_EQ(c::num(info, "stardust"), 7);
  EXPECT_EQ(c::num(info, "reserve"), 8);
  EXPECT_EQ(c::num(info, "motes"), 9);
  EXPECT_EQ(c::num(info, "pending_stardust"), 10);
  EXPECT_EQ(c::num(info, "next_stardust_xp"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(c::num(info, "cycle_xp"), 11);
  EXPECT_EQ(c::num(info, "novas"), 3);
  EXPECT_EQ(c::num(info, "woven"), 0);
}

// Zero, negatives and 2^32 share one name. 1994 runs through the subtractive forms: M, CM, XC, IV.
TEST(NovaName, RomanNumeralsAndZeroForOutOfRange) {
  struct Case {
    int64_t n;
    const char* name;
  } cases[] = {
      {0, "Nova 0"},   {-1, "Nova 0"},   {-3, "Nova 0"},         {int64_t{1} << 32, "Nova 0"},
      {4, "Nova IV"},  {14, "Nova XIV"}, {1994, "Nova MCMXCIV"}, {1, "Nova I"},
  };
  for (const auto& k : cases) EXPECT_EQ(nova_name(k.n).utf8(), k.name) << k.n;
}

// The values follow 2.6 billion plus 1.3 billion per Nova: 17 gives 2.6 + 22.1 = 24.7, and 18
// gives 26.0, where growth stops. 2^32 counts as out of range and falls back to the value for 0,
// whereas 100 takes the cap.
TEST(FirstStardustXp, GrowsWithNovasUpToEighteen) {
  struct Case {
    int64_t novas, xp;
  } cases[] = {
      {0, 2'600'000'000},   {-3, 2'600'000'000},  {int64_t{1} << 32, 2'600'000'000},
      {1, 3'900'000'000},   {17, 24'700'000'000}, {18, 26'000'000'000},
      {100, 26'000'000'000},
  };
  for (const auto& k : cases) EXPECT_EQ(first_stardust_xp(k.novas), k.xp) << k.novas;
}

}  // namespace
}  // namespace tarvoln::views
