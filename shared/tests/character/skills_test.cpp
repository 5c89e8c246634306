/*
 * Checks the skill rules from the static node table up to the kit a player fights with. What a
 * player owns is a LearnedMap from skill id to a rank and an auto-cast value, and a Standing holds
 * the level, mana, Wicks and bonus points that limit it. can_rank and auto_cost only judge a
 * purchase; learn and buy_auto make it and change the map. seed, spread and sanitized build or
 * repair whole maps, and kit turns a map into ordered entries with slots. The tests use real table
 * ids and prices, so a change to the table's data can fail them too.
 */
#include "character/skills.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "wire/wire.hpp"

using namespace tarvoln;
using namespace tarvoln::skills;

namespace {

// Serves both as a max Mana that meets the Mana checks used here and as a bonus large enough to
// test saturation.
constexpr uint32_t U32_MAX = std::numeric_limits<uint32_t>::max();

SkillId sid(uint8_t v) { return SkillId{v}; }

// Searches one class only, because names repeat across classes: Mend is id 2 for the Bulwark and
// id 3 for the Skirmisher. A miss is recorded as a non-fatal failure, and the first row of the
// table is returned so that the reference stays valid while the test runs on.
const Node& node_named(Class c, std::string_view name) {
  for (const auto& n : nodes(c))
    if (n.display_name() == name) return n;
  ADD_FAILURE() << "no node " << name;
  return all().front();
}

// Takes wicks before bonus, while Standing is filled with bonus before wicks, so arguments can't
// be copied straight from one to the other. The defaults leave Mana out of the way and give no
// Wicks.
Standing at_level(uint32_t level, uint32_t max_mana = U32_MAX, uint8_t wicks = 0, uint32_t bonus = 0) {
  return Standing{level, max_mana, bonus, wicks};
}

// EXPECT_FALSE doesn't stop the test, so a successful result still needs some error to return.
// NotYours fills that place, which means a caller expecting NotYours would learn of the success
// only from the EXPECT_FALSE.
SkillError error_of(const Result<Unit, SkillError>& r) {
  EXPECT_FALSE(r.ok());
  return r.ok() ? SkillError{SkillError::NotYours{}} : r.error();
}

// Bulwark ids used below.
const SkillId MEND_B{2}, CHALLENGE{41}, FURY{40}, REND{42}, BLINDSIDE{47}, BRIGHTEDGE{70}, WILDFIRE{71},
    SEARING{76}, DAUNT{77}, ONRUSH{79}, BASTION{13};

}  // namespace

// ---- The node table ----

TEST(SkillTable, RowsClassesAndLookup) {
  // Must be an ASSERT: with a 64th row, i / 21 would reach 3 and read past the three classes in
  // order.
  ASSERT_EQ(all().size(), 63u);
  const Class order[] = {Class::Bulwark, Class::Skirmisher, Class::Windcaller};
  std::set<uint8_t> ids;
  for (size_t i = 0; i < all().size(); ++i) {
    const Node& n = all()[i];
    // Rows are grouped by class in blocks of 21: indexes 0 to 20 are the Bulwark's, 21 to 41 the
    // Skirmisher's, 42 to 62 the Windcaller's.
    EXPECT_EQ(n.class_, order[i / 21]) << int(n.id.value);
    // Ids are unique across the whole table, not just within a class; insert reports false for a
    // repeat. That is what lets node() look up a skill by id alone.
    EXPECT_TRUE(ids.insert(n.id.value).second) << int(n.id.value);
    // Compares addresses: node() hands back a pointer into the table itself, not to a copy.
    EXPECT_EQ(node(n.id), &n);
    // Passives are left out because they may have no ability behind them, as Keel shows in the
    // next test.
    if (n.kind != SkillKind::Passive) {
      EXPECT_NE(n.ability(), nullptr) << int(n.id.value);
    }
  }
  for (Class c : order) EXPECT_EQ(nodes(c).size(), 21u);
  EXPECT_TRUE(nodes(Class::Wayfarer).empty());
  // Ids without a node give null, so callers must check before they dereference. Id 0 is among
  // them, and it is also the skill id in the Wayfarer's kit entry.
  for (uint8_t id : {0, 1, 5, 100, 255}) EXPECT_EQ(node(sid(id)), nullptr) << int(id);
  EXPECT_EQ(nodes(Class::Skirmisher).front().id, sid(3));
  EXPECT_EQ(nodes(Class::Windcaller).back().display_name(), "Eye of the Gale");
}

TEST(SkillTable, NamesDescriptionsAndPrices) {
  const Node& fury = *node(FURY);
  EXPECT_EQ(fury.display_name(), "Fury");
  // A node that grants an ability takes its description from that ability, so the text is kept in
  // one place.
  EXPECT_EQ(fury.description(), abilities::ability(AbilityId{40})->description);
  EXPECT_EQ(fury.auto_price(), 1500u);
  const Node& keel = *node(sid(74));
  EXPECT_EQ(keel.display_name(), "Keel");
  EXPECT_EQ(keel.ability(), nullptr);
  // An empty auto_price means there is no first purchase to price: Keel is passive, and the
  // starter Mend already counts as bought.
  EXPECT_EQ(keel.auto_price(), std::nullopt);
  EXPECT_EQ(keel.description().substr(0, 41), "You set yourself like a ship's keel: ever");
  EXPECT_EQ(node(MEND_B)->auto_price(), std::nullopt);  // the starter ability
  EXPECT_EQ(node(sid(3))->display_name(), "Mend");
  // improves and replaces are different links. An improved skill stays in use, while a replaced
  // one loses its ranks and its place in the kit.
  EXPECT_EQ(node(SEARING)->improves, BRIGHTEDGE);
  EXPECT_EQ(node(WILDFIRE)->replaces, FURY);
  EXPECT_EQ(node(sid(81))->replaces, sid(52));

  // ceil(1.7^n × P / 2), at least 1
  EXPECT_EQ(node(MEND_B)->auto_rank_price(1), 425u);
  // P is 1500 for Fury. Power 0 gives 1 × 750, and power 3 gives 4.913 × 750 = 3684.75, rounded up
  // to 3685.
  EXPECT_EQ(fury.auto_rank_price(0), 750u);
  EXPECT_EQ(fury.auto_rank_price(3), static_cast<uint64_t>(std::ceil(std::pow(1.7, 3) * 750.0)));
  // Keel has no price, so the lower bound of 1 is what comes out.
  EXPECT_EQ(keel.auto_rank_price(4), 1u);
  // 1.7^255 × 750 is far beyond 64 bits, so the result is held at the maximum; converting such a
  // double to an integer unchecked would be undefined.
  EXPECT_EQ(fury.auto_rank_price(255), std::numeric_limits<uint64_t>::max());
}

TEST(SkillTable, LearnedWireForm) {
  using Pairs = std::vector<std::pair<SkillId, Learned>>;
  // The pairs are deliberately not in id order, since the wire form has to keep the order it was
  // given.
  Pairs pairs{{sid(40), Learned{3, 2}}, {sid(2), Learned{1, 0}}};
  auto bytes = wire::to_bytes(pairs);
  // One byte for the count, then three for each pair: id, rank, auto-cast value.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{2, 40, 3, 2, 2, 1, 0}));
  EXPECT_EQ(*wire::from_bytes<Pairs>(bytes), pairs);
  // The count promises one pair but its last byte is absent, so decoding reports an error instead
  // of filling in a 0.
  EXPECT_FALSE(wire::from_bytes<Pairs>(std::vector<uint8_t>{1, 40, 3}).ok());
}

// ---- Points ----

TEST(SkillPoints, ByLevel) {
  // Level 0 counts as level 1. Up to 5 each level gives a point, then each odd level does: level
  // 98 has 5 + 46 = 51 and level 99 has 5 + 47 = 52. Levels above 99 add nothing.
  struct Case {
    uint32_t level, points;
  } cases[] = {{0, 1}, {1, 1}, {5, 5}, {6, 5}, {7, 6}, {8, 6}, {9, 7}, {98, 51}, {99, 52}, {100, 52}, {U32_MAX, 52}};
  for (const auto& c : cases) EXPECT_EQ(points_at(c.level), c.points) << c.level;
  // Level 7 gives 6 points, and the 10 bonus points come on top.
  EXPECT_EQ(at_level(7, 0, 0, 10).points(), 16u);
  EXPECT_EQ(at_level(99, 0, 0, U32_MAX).points(), U32_MAX);  // saturates
}

TEST(SkillPoints, SpentAndLeft) {
  // One map can hold ids of several classes and ids with no node at all. Only nodes of the class
  // asked about are counted, so 50 and 200 don't touch the Bulwark's total.
  LearnedMap learned{{MEND_B, {2, 2}}, {FURY, {3, 0}}, {sid(50), {6, 0}} /* a Skirmisher node */, {sid(200), {9, 0}}};
  // 2 for Mend plus 3 for Fury. The starter's ranks are paid for like the others, and the
  // auto-cast value costs no points.
  EXPECT_EQ(points_spent(Class::Bulwark, learned), 5u);
  EXPECT_EQ(points_spent(Class::Skirmisher, learned), 6u);
  EXPECT_EQ(points_spent(Class::Wayfarer, learned), 0u);
  // Level 7 gives 6 points, less the 5 spent.
  EXPECT_EQ(points_left(Class::Bulwark, 7, learned), 1u);
  EXPECT_EQ(points_left(Class::Bulwark, 1, learned), 0u);  // never below 0
  EXPECT_EQ(points_left_with(Class::Bulwark, at_level(1, 0, 0, 10), learned), 6u);
  // The total saturates first and the 5 spent points are taken off afterwards, so the result is
  // exactly 5 below the maximum.
  EXPECT_EQ(points_left_with(Class::Bulwark, at_level(99, 0, 0, U32_MAX), learned), U32_MAX - 5);
}

// ---- May a skill take a rank ----

TEST(CanRank, SeededBulwarkAtLevelOneHasNoPoints) {
  LearnedMap learned;
  seed(Class::Bulwark, learned);
  // The second number is the auto-cast power plus one, with 0 for not bought. A seeded starter is
  // therefore rank 1 with auto-cast at power 1, and its rank uses up the single point of level 1.
  EXPECT_EQ(learned, (LearnedMap{{MEND_B, {1, 2}}}));
  EXPECT_EQ(points_left(Class::Bulwark, 1, learned), 0u);
  for (const auto& n : nodes(Class::Bulwark)) {
    auto r = can_rank(Class::Bulwark, at_level(1), learned, n.id);
    // Stops here on a success, because r.error() below is only meaningful for a refused result.
    ASSERT_FALSE(r.ok()) << int(n.id.value);
    EXPECT_TRUE(r.error().is<SkillError::NoPoints>() || r.error().is<SkillError::Maxed>() ||
                r.error().is<SkillError::NeedsLevel>() || r.error().is<SkillError::NotJoined>())
        << int(n.id.value) << ": " << r.error().text();
  }
  // Challenge is joined to the root and open at level 1, so it passes the other checks and is
  // refused for points alone.
  EXPECT_TRUE(error_of(can_rank(Class::Bulwark, at_level(1), learned, CHALLENGE)).is<SkillError::NoPoints>());
}

// Where a row breaks several rules, the expected error shows which check runs first. Ownership
// comes before the rest, then the rank limit, and a missing Wick is reported before a missing
// join. The Mana rows sit one below the threshold, which grows with the rank being bought: 2000
// for Wildfire's first rank and 7200 for its second. In the points row, level 2 gives 2 points and
// both are already spent.
TEST(CanRank, RefusalsInOrder) {
  struct Case {
    const char* what;
    Class c;
    Standing standing;
    LearnedMap learned;
    SkillId id;
    SkillError want;
  } cases[] = {
      {"wayfarer", Class::Wayfarer, at_level(99), {}, MEND_B, SkillError::NotYours{}},
      {"other class", Class::Bulwark, at_level(99), {}, sid(50), SkillError::NotYours{}},
      {"no node", Class::Bulwark, at_level(99), {}, sid(5), SkillError::NotYours{}},
      {"ultimate", Class::Bulwark, at_level(99), {}, BASTION, SkillError::Maxed{}},
      // Rank 6 is refused before the level, Wick and point checks.
      {"rank 6", Class::Bulwark, at_level(0, 0, 0), {{SEARING, {6, 0}}}, SEARING, SkillError::Maxed{}},
      {"level", Class::Bulwark, at_level(74), {{BRIGHTEDGE, {1, 0}}}, WILDFIRE, SkillError::NeedsLevel{75}},
      {"mana", Class::Bulwark, at_level(75, 1999), {{BRIGHTEDGE, {1, 0}}}, WILDFIRE, SkillError::NeedsMana{2000}},
      {"mana rank 2", Class::Bulwark, at_level(75, 7199), {{WILDFIRE, {1, 0}}}, WILDFIRE,
       SkillError::NeedsMana{7200}},
      {"wick", Class::Bulwark, at_level(99, U32_MAX, 1), {}, DAUNT, SkillError::NeedsWick{2}},
      {"wick before joined", Class::Bulwark, at_level(99, U32_MAX, 3), {}, ONRUSH, SkillError::NeedsWick{4}},
      {"joined", Class::Bulwark, at_level(99), {{MEND_B, {1, 2}}}, REND, SkillError::NotJoined{}},
      {"skirmisher joined", Class::Skirmisher, at_level(99), {}, sid(51), SkillError::NotJoined{}},
      {"points", Class::Bulwark, at_level(2), {{MEND_B, {1, 2}}, {CHALLENGE, {1, 0}}}, FURY,
       SkillError::NoPoints{}},
  };
  for (const auto& c : cases) {
    auto r = can_rank(c.c, c.standing, c.learned, c.id);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error(), c.want) << c.what << ": " << r.error().text();
  }
}

TEST(CanRank, JoinedRule) {
  // Level 99 with Mana out of the way and points to spare leaves the joined rule as the one that
  // decides.
  auto may = [](Class c, const LearnedMap& learned, SkillId id) { return can_rank(c, at_level(99), learned, id).ok(); };
  EXPECT_TRUE(may(Class::Bulwark, {{CHALLENGE, {1, 0}}}, FURY));
  EXPECT_TRUE(may(Class::Bulwark, {{MEND_B, {1, 0}}}, FURY));
  // An innate Mend that has no entry in the map doesn't open Fury; it takes an entry with a rank,
  // as on the line above.
  EXPECT_FALSE(may(Class::Bulwark, {}, FURY));
  EXPECT_TRUE(may(Class::Bulwark, {}, CHALLENGE));  // joined to the root
  // Walked both ways: a learned node that names Fury among its joined opens Fury.
  EXPECT_TRUE(may(Class::Bulwark, {{REND, {1, 0}}}, FURY));
  // Its own rank counts.
  EXPECT_TRUE(may(Class::Bulwark, {{REND, {2, 0}}}, REND));
  // An entry of rank 0 does not join.
  EXPECT_FALSE(may(Class::Bulwark, {{FURY, {0, 3}}}, REND));
  // The Windcaller's nodes are not held to it.
  EXPECT_TRUE(can_rank(Class::Windcaller, at_level(75), {}, sid(91)).ok());
  EXPECT_TRUE(can_rank(Class::Windcaller, at_level(99, U32_MAX, 4), {}, sid(99)).ok());
}

// learn raises the rank by one per call, returns the new rank and writes it into the map. It goes
// by the same refusals as can_rank, and a refusal must leave the map as it was.
TEST(Learn, RaisesTheRankOrRefusesUnchanged) {
  LearnedMap learned;
  seed(Class::Bulwark, learned);
  auto r = learn(Class::Bulwark, at_level(5), learned, CHALLENGE);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, 1);
  EXPECT_EQ(*learn(Class::Bulwark, at_level(5), learned, CHALLENGE), 2);
  LearnedMap before = learned;
  // 3 of the 5 points are spent, so points aren't the obstacle: Rend is joined to Fury, which has
  // no rank yet.
  auto refused = learn(Class::Bulwark, at_level(5), learned, REND);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().is<SkillError::NotJoined>());
  EXPECT_EQ(learned, before);
}

TEST(Learn, ReplacingNodeTakesThePlaceAndFreesTheRanks) {
  LearnedMap learned{{MEND_B, {1, 2}}, {CHALLENGE, {1, 0}}, {FURY, {3, 4}}, {BLINDSIDE, {1, 0}},
                     {BRIGHTEDGE, {1, 0}}};
  // 2000 is exactly the Mana that Wildfire's first rank needs, so the limit itself is enough.
  Standing s = at_level(75, 2000);
  EXPECT_EQ(points_spent(Class::Bulwark, learned), 7u);
  ASSERT_TRUE(learn(Class::Bulwark, s, learned, WILDFIRE).ok());
  EXPECT_EQ(learned.at(FURY), (Learned{0, 4}));  // auto-cast stays
  // 7 − 3 + 1: Fury's three ranks are given back and Wildfire's first rank is paid for.
  EXPECT_EQ(points_spent(Class::Bulwark, learned), 5u);
  auto r = can_rank(Class::Bulwark, s, learned, FURY);
  ASSERT_FALSE(r.ok());
  // The error names the skill that took the place, and its text looks up that skill's name.
  EXPECT_EQ(r.error(), SkillError{SkillError::Replaced{WILDFIRE}});
  EXPECT_EQ(r.error().text(), "Wildfire has taken its place.");
  EXPECT_EQ(replaced_by(Class::Bulwark, learned, FURY), WILDFIRE);
  // The class is part of the question: Wildfire isn't a Skirmisher node, so it replaces nothing
  // for that class.
  EXPECT_EQ(replaced_by(Class::Skirmisher, learned, FURY), std::nullopt);
  // Rend, joined only to Fury, is still joined through Wildfire.
  EXPECT_TRUE(can_rank(Class::Bulwark, s, learned, REND).ok());
}

TEST(SkillError, Texts) {
  struct Case {
    SkillError e;
    // The tag tells the kind of error and not its contents, so the four NeedsWick rows share 9. In
    // the texts, a Wick number of 0 reads the same as 4, and a replacing id that has no node falls
    // back to "Another skill".
    size_t tag;
    const char* text;
  } cases[] = {
      {SkillError::NotYours{}, 0, "That isn't one of your skills."},
      {SkillError::Maxed{}, 1, "That's as high as it goes."},
      {SkillError::NotJoined{}, 2, "Take a skill joined to it first."},
      {SkillError::NoPoints{}, 3,
       "You have no skill points left. You get one each level to 5, then one every second level."},
      {SkillError::NoRank{}, 4, "Put a rank in it first."},
      {SkillError::AlwaysOn{}, 5, "That's always on: it has no auto-cast."},
      {SkillError::CantAfford{18446744073709551615u}, 6, "That costs 18446744073709551615 motes."},
      {SkillError::UltimateNoAuto{}, 7, "Your Ultimate has no auto-cast to buy."},
      {SkillError::NeedsLevel{75}, 8, "That opens at level 75."},
      {SkillError::NeedsWick{1}, 9, "That needs the First Wick."},
      {SkillError::NeedsWick{3}, 9, "That needs the Third Wick."},
      {SkillError::NeedsWick{4}, 9, "That needs the Fourth Wick."},
      {SkillError::NeedsWick{0}, 9, "That needs the Fourth Wick."},
      {SkillError::NeedsMana{145800}, 10, "You need 145800 max Mana for this rank."},
      {SkillError::Replaced{sid(81)}, 11, "Lurk has taken its place."},
      {SkillError::Replaced{sid(74)}, 11, "Keel has taken its place."},
      {SkillError::Replaced{sid(1)}, 11, "Another skill has taken its place."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.e.tag(), c.tag) << c.text;
    EXPECT_EQ(c.e.text(), c.text);
  }
}

// ---- Auto-cast ----

TEST(AutoCast, PriceRefusalsAndSteps) {
  struct Case {
    const char* what;
    Class c;
    LearnedMap learned;
    SkillId id;
    // A Result, so one column can hold either a price or a refusal.
    Result<uint64_t, SkillError> want;
  } cases[] = {
      {"wayfarer", Class::Wayfarer, {}, MEND_B, SkillError{SkillError::NotYours{}}},
      {"passive", Class::Bulwark, {{BLINDSIDE, {2, 0}}}, BLINDSIDE, SkillError{SkillError::AlwaysOn{}}},
      {"innate passive", Class::Windcaller, {}, sid(67), SkillError{SkillError::AlwaysOn{}}},
      {"ultimate", Class::Bulwark, {}, BASTION, SkillError{SkillError::UltimateNoAuto{}}},
      {"unlearned", Class::Bulwark, {}, FURY, SkillError{SkillError::NoRank{}}},
      {"rank 0 entry", Class::Bulwark, {{FURY, {0, 1}}}, FURY, SkillError{SkillError::NoRank{}}},
      {"mend, nothing bought", Class::Bulwark, {}, MEND_B, uint64_t{425}},
      {"fury, nothing bought", Class::Bulwark, {{FURY, {1, 0}}}, FURY, uint64_t{1500}},
      {"fury at power 2", Class::Bulwark, {{FURY, {1, 3}}}, FURY, node(FURY)->auto_rank_price(3)},
      {"power 10 is the last", Class::Bulwark, {{FURY, {1, 11}}}, FURY, SkillError{SkillError::Maxed{}}},
      {"past the cap", Class::Bulwark, {{FURY, {1, 200}}}, FURY, SkillError{SkillError::Maxed{}}},
  };
  // The first purchase of Fury costs its full price of 1500, and later steps follow the rank
  // price. A stored 3 is power 2, so the next step is priced as power 3. The starter counts as
  // power 0 already, so its first price is that of power 1: 1.7 × 250 = 425. A stored 11 is power
  // 10, the last one. Bought auto-cast doesn't make up for a missing rank.
  for (const auto& c : cases) EXPECT_EQ(auto_cost(c.c, c.learned, c.id), c.want) << c.what;
}

TEST(AutoCast, BuyingSteps) {
  LearnedMap learned{{FURY, {1, 0}}};
  // One mote short of the price, to show that a refused purchase changes neither the motes nor the
  // map.
  uint64_t motes = 1499;
  auto refused = buy_auto(Class::Bulwark, motes, learned, FURY);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), SkillError{SkillError::CantAfford{1500}});
  EXPECT_EQ(refused.error().text(), "That costs 1500 motes.");
  EXPECT_EQ(motes, 1499u);
  EXPECT_EQ(learned, (LearnedMap{{FURY, {1, 0}}}));

  motes = 10000;
  // buy_auto returns the power just reached, while the map stores that power plus one: 0 is
  // returned and 1 is stored.
  EXPECT_EQ(*buy_auto(Class::Bulwark, motes, learned, FURY), 0);
  EXPECT_EQ(motes, 8500u);
  EXPECT_EQ(learned.at(FURY).auto_, 1);
  // Read from the node rather than written as a number, because the price comes from a rounded-up
  // floating-point product.
  uint64_t step1 = node(FURY)->auto_rank_price(1);
  EXPECT_EQ(*buy_auto(Class::Bulwark, motes, learned, FURY), 1);
  EXPECT_EQ(motes, 8500u - step1);
  EXPECT_EQ(learned.at(FURY).auto_, 2);

  // The starter ability counts as power 0 unbought: its first purchase is power 1, on an entry made for it.
  LearnedMap none;
  // Exactly the price, so a purchase may take the motes down to 0.
  motes = 425;
  EXPECT_EQ(*buy_auto(Class::Skirmisher, motes, none, sid(3)), 1);
  EXPECT_EQ(motes, 0u);
  EXPECT_EQ(none, (LearnedMap{{sid(3), {0, 2}}}));
}

// Reads the stored value back as a power: one less than stored and at most 10. Without a purchase
// there is no power, except for the starter, which reads as 0. The absent value and power 0 mean
// different things and must not be merged.
TEST(AutoCast, PowerRead) {
  const Node& fury = *node(FURY);
  const Node& mend = *node(MEND_B);
  EXPECT_EQ(auto_rank({}, fury), std::nullopt);
  EXPECT_EQ(auto_rank({}, mend), 0);
  EXPECT_EQ(auto_rank({{FURY, {1, 1}}}, fury), 0);
  EXPECT_EQ(auto_rank({{FURY, {1, 6}}}, fury), 5);
  EXPECT_EQ(auto_rank({{FURY, {1, 255}}}, fury), 10);
  EXPECT_EQ(auto_rank({}, *node(BLINDSIDE)), std::nullopt);
}

// auto_gap takes the ability, its rank and the auto-cast power; the gap shrinks as the power rises
// to 10, and higher powers count as 10. The steps aren't even: Fury's first one cuts 150 of the
// 600 between its ends, where a tenth would be 60.
TEST(AutoCast, Gap) {
  const auto& mend = *abilities::ability(AbilityId{2});
  EXPECT_EQ(auto_gap(mend, 0, 0), 40u);
  EXPECT_EQ(auto_gap(mend, 0, 1), 31u);
  EXPECT_EQ(auto_gap(mend, 0, 10), 5u);
  EXPECT_EQ(auto_gap(mend, 0, 255), 5u);
  const auto& fury = *abilities::ability(AbilityId{40});  // no gaps: twice the cooldown down to the cooldown
  EXPECT_EQ(auto_gap(fury, 1, 0), 1200u);
  EXPECT_EQ(auto_gap(fury, 1, 1), 1050u);
  EXPECT_EQ(auto_gap(fury, 1, 10), 600u);
  const auto& brightedge = *abilities::ability(AbilityId{70});  // a stance
  EXPECT_EQ(auto_gap(brightedge, 1, 0), 2200u);
  EXPECT_EQ(auto_gap(brightedge, 1, 1), 1900u);
  EXPECT_EQ(auto_gap(brightedge, 1, 10), 1228u);
  EXPECT_EQ(auto_gap(brightedge, 1, 200), 1228u);
  const auto& vault = *abilities::ability(AbilityId{43});  // per-rank cooldowns
  // Twice the cooldown at power 0, so a gap of 20 means a cooldown of 10 at this rank.
  EXPECT_EQ(auto_gap(vault, 9, 0), 20u);
  EXPECT_EQ(auto_gap(vault, 0, 0), 2u);  // a cooldown of 0 counts as 1
  const auto& rally = *abilities::ability(AbilityId{75});  // the cooldown outgrows the stance base
  EXPECT_EQ(auto_gap(rally, 1, 0), 1800u + 2400u);
}

// ---- Seeding, spreading, cleaning ----

TEST(Seed, StarterOfEachClass) {
  LearnedMap w;
  seed(Class::Windcaller, w);
  EXPECT_EQ(w, (LearnedMap{{sid(4), {1, 2}}}));
  LearnedMap none;
  seed(Class::Wayfarer, none);
  EXPECT_TRUE(none.empty());
  // A starter that already has an entry is left alone, so seeding a map a second time doesn't
  // reset its rank or its auto-cast.
  LearnedMap held{{sid(3), {4, 7}}};
  seed(Class::Skirmisher, held);
  EXPECT_EQ(held, (LearnedMap{{sid(3), {4, 7}}}));
}

TEST(Spread, SpendsTheLevelsPointsInTableOrder) {
  // The seeded Mend already takes the one point of level 1, so nothing is left to spread.
  EXPECT_EQ(spread(Class::Bulwark, 1), (LearnedMap{{MEND_B, {1, 2}}}));
  // Level 10: 7 points, one rank at a time across the tree.
  EXPECT_EQ(spread(Class::Bulwark, 10), (LearnedMap{{MEND_B, {1, 2}},
                                                     {CHALLENGE, {1, 0}},
                                                     {FURY, {1, 0}},
                                                     {REND, {1, 0}},
                                                     {BLINDSIDE, {1, 0}},
                                                     {sid(48), {1, 0}},
                                                     {sid(43), {1, 0}}}));
  EXPECT_TRUE(spread(Class::Wayfarer, 50).empty());
  // At level 99 every rank stays within the rules; a replaced skill keeps its empty entry.
  for (Class c : {Class::Bulwark, Class::Skirmisher, Class::Windcaller}) {
    // Spreads the 52 points of level 99 and feeds the result to sanitized, which ties the two
    // functions together: a map that one builds must pass through the other unchanged.
    LearnedMap m = spread(c, 99);
    EXPECT_EQ(points_spent(c, m), 52u);
    // sanitized drops entries with neither rank nor auto-cast, so they are removed here as well
    // before comparing. For the Bulwark that is Fury, left at {0, 0} by Wildfire.
    LearnedMap held;
    for (const auto& [id, l] : m)
      if (l.rank > 0 || l.auto_ > 0) held[id] = l;
    EXPECT_EQ(sanitized(c, 99, 0, m), held);
  }
  EXPECT_EQ(spread(Class::Bulwark, 99).at(FURY), (Learned{0, 0}));
  EXPECT_GT(spread(Class::Bulwark, 99).at(WILDFIRE).rank, 0);
}

TEST(Spread, StopsWhenNothingMoreCanBeLearned) {
  // With 1000 bonus points, four Wicks and Mana out of the way, points can't be what ends the
  // loop; it has to stop by finding no candidate left.
  LearnedMap m = spread_with(Class::Bulwark, at_level(99, U32_MAX, 4, 1000));
  // Every learnable rank taken; Fury gave its place to Wildfire.
  EXPECT_EQ(m.at(WILDFIRE).rank, 6);
  EXPECT_EQ(m.at(FURY).rank, 0);
  EXPECT_EQ(m.at(MEND_B).rank, 1);  // innate: seeded, never a candidate
  // Of the 21 nodes, Mend, Fury and the Ultimate take no ranks from the spread. That leaves 18 at
  // rank 6, plus the one seeded rank of Mend.
  EXPECT_EQ(points_spent(Class::Bulwark, m), 18u * 6u + 1u);
  // The Ultimate is never learned, so it gets no entry; kit adds it without one.
  EXPECT_EQ(m.count(BASTION), 0u);
}

// sanitized returns a corrected copy from a class, a level, bonus points and a map. An entry stays
// only if a rank or an auto-cast value is left after the corrections, which is why a passive
// holding nothing but auto-cast disappears.
TEST(Sanitized, KeepsOnlyWhatTheRulesAllow) {
  // Fury is replaced: its rank goes, and without auto-cast so does the entry.
  EXPECT_EQ(sanitized(Class::Bulwark, 99, 0, {{FURY, {6, 0}}, {WILDFIRE, {1, 0}}}),
            (LearnedMap{{WILDFIRE, {1, 0}}}));
  // The bought auto-cast outlives the lost rank, so the entry remains with rank 0.
  EXPECT_EQ(sanitized(Class::Bulwark, 99, 0, {{FURY, {6, 3}}, {WILDFIRE, {1, 0}}}),
            (LearnedMap{{FURY, {0, 3}}, {WILDFIRE, {1, 0}}}));
  // A budget of 3 is spent from the lowest ids: the highest lose their ranks.
  EXPECT_EQ(sanitized(Class::Bulwark, 3, 0, {{CHALLENGE, {2, 0}}, {REND, {2, 0}}, {sid(45), {2, 0}}}),
            (LearnedMap{{CHALLENGE, {2, 0}}, {REND, {1, 0}}}));
  // Level 1 plus 2 bonus points is again a budget of 3: Challenge takes 2 and Rend is cut to the 1
  // that is left.
  EXPECT_EQ(sanitized(Class::Bulwark, 1, 2, {{CHALLENGE, {2, 0}}, {REND, {2, 0}}}),
            (LearnedMap{{CHALLENGE, {2, 0}}, {REND, {1, 0}}}));
  // Other classes' nodes and the Ultimate go; passives lose auto; auto is capped at 11 and ranks at 6.
  EXPECT_EQ(sanitized(Class::Bulwark, 99, U32_MAX,
                      {{sid(50), {3, 0}}, {BASTION, {1, 5}}, {BLINDSIDE, {200, 9}}, {FURY, {9, 250}},
                       {sid(48), {0, 4}}, {sid(1), {1, 1}}}),
            (LearnedMap{{FURY, {6, 11}}, {BLINDSIDE, {6, 0}}}));
  // Level, Wicks and the joined rule are not checked.
  EXPECT_EQ(sanitized(Class::Bulwark, 1, 0, {{DAUNT, {1, 0}}}), (LearnedMap{{DAUNT, {1, 0}}}));
}

// ---- The kit ----

TEST(Kit, WayfarerHasTheStarterOnly) {
  // The Fury entry is ignored because the Wayfarer has no nodes. The starter comes from the
  // ability list instead, with skill id 0.
  auto k = kit(Class::Wayfarer, {{sid(40), {3, 3}}}, 4, {});
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(k[0], (KitEntry{abilities::ability(AbilityId{2}), SkillId{0}, 0, 0, true, 0}));
}

TEST(Kit, EmptyMapGivesTheInnateAndTheUltimate) {
  auto k = kit(Class::Bulwark, {}, 0, {});
  ASSERT_EQ(k.size(), 2u);
  // An innate starter without an entry is still usable: rank 0, with auto-cast on at power 0.
  EXPECT_EQ(k[0], (KitEntry{abilities::ability(AbilityId{2}), MEND_B, 0, 0, true, 0}));
  // The Ultimate comes last, at rank 1, in a fixed slot of its own and with auto-cast off.
  EXPECT_EQ(k[1], (KitEntry{abilities::ability(AbilityId{13}), BASTION, 1, ULTIMATE_SLOT, false, 0}));
}

TEST(Kit, EntriesOrderAndSlots) {
  // Covers the cases kit has to tell apart: auto-cast absent, within range and past the cap, a
  // passive, a skill that needs more Wicks, and an Ultimate with auto-cast but no rank.
  LearnedMap learned{{MEND_B, {1, 2}}, {CHALLENGE, {2, 0}}, {FURY, {1, 5}}, {sid(43), {1, 200}},
                     {BLINDSIDE, {3, 0}}, {DAUNT, {1, 0}}, {BASTION, {0, 3}}};
  auto ids = [](const std::vector<KitEntry>& k) {
    std::vector<int> out;
    for (const auto& e : k) out.push_back(e.ability->id.value);
    return out;
  };
  // Table order without an order list; Daunt needs two Wicks; the passive has no entry.
  auto k = kit(Class::Bulwark, learned, 1, {});
  EXPECT_EQ(ids(k), (std::vector<int>{2, 41, 40, 43, 13}));
  // Stops before the last entry, whose slot is the Ultimate's constant and not its index. Writing
  // i + 1 < size also avoids the unsigned wrap that size − 1 gives on an empty kit.
  for (size_t i = 0; i + 1 < k.size(); ++i) EXPECT_EQ(k[i].slot, i);
  EXPECT_EQ(k.back().slot, ULTIMATE_SLOT);
  // The map says rank 0, but the Ultimate reads as rank 1 regardless.
  EXPECT_EQ(k.back().rank, 1);
  EXPECT_TRUE(k.back().auto_on);
  EXPECT_EQ(k.back().auto_rank, 2);
  EXPECT_EQ(k[0].auto_rank, 1);
  EXPECT_FALSE(k[1].auto_on);
  EXPECT_EQ(k[2].auto_rank, 4);
  // The stored 200 is cut to power 10.
  EXPECT_EQ(k[3].auto_rank, 10);

  // Listed abilities go first in list order (the first listing counts); the rest keep table order.
  const AbilityId order[] = {AbilityId{43}, AbilityId{99}, AbilityId{40}, AbilityId{43}, AbilityId{13}};
  k = kit(Class::Bulwark, learned, 2, order);
  // 43 and 40 lead as listed, 99 matches nothing and the second 43 is skipped. 13 stays at the end
  // although it is listed. With two Wicks, Daunt (77) now appears.
  EXPECT_EQ(ids(k), (std::vector<int>{43, 40, 2, 41, 77, 13}));
  // Slots are numbered after sorting, so they follow the new order and not the table.
  EXPECT_EQ(k[4].slot, 4);

  // A replaced skill leaves the kit.
  learned[WILDFIRE] = {1, 0};
  // Wildfire was written into the map directly, without learn, so Fury still has its rank there.
  // kit must therefore check for replacement itself and not rely on the rank being 0.
  EXPECT_EQ(ids(kit(Class::Bulwark, learned, 1, {})), (std::vector<int>{2, 41, 43, 71, 13}));
}

// With auto-cast off, the stored power of 10 is ignored and the gap is that of power 0: 1200
// instead of 600.
TEST(Kit, EntryGapUsesPowerOnlyWhenOn) {
  const auto* fury = abilities::ability(AbilityId{40});
  EXPECT_EQ((KitEntry{fury, FURY, 1, 0, true, 10}).auto_gap(), 600u);
  EXPECT_EQ((KitEntry{fury, FURY, 1, 0, false, 10}).auto_gap(), 1200u);
}

// reorder returns the new order as ability ids, the same type as kit's order list, and leaves the
// Ultimate out. A position past the end means last, and an ability that isn't in the kit changes
// nothing.
TEST(Kit, Reorder) {
  auto k = kit(Class::Bulwark, {{CHALLENGE, {1, 0}}, {FURY, {1, 0}}}, 0, {});
  auto as_ints = [](const std::vector<AbilityId>& v) {
    std::vector<int> out;
    for (auto a : v) out.push_back(a.value);
    return out;
  };
  EXPECT_EQ(as_ints(reorder(k, AbilityId{2}, 200)), (std::vector<int>{41, 40, 2}));
  EXPECT_EQ(as_ints(reorder(k, AbilityId{40}, 0)), (std::vector<int>{40, 2, 41}));
  EXPECT_EQ(as_ints(reorder(k, AbilityId{41}, 1)), (std::vector<int>{2, 41, 40}));
  EXPECT_EQ(as_ints(reorder(k, AbilityId{13}, 0)), (std::vector<int>{2, 41, 40}));  // the Ultimate has no place
  EXPECT_EQ(as_ints(reorder(k, AbilityId{77}, 0)), (std::vector<int>{2, 41, 40}));
}

// ---- Passive and activity reads ----

TEST(Passives, RankAndActing) {
  LearnedMap learned{{SEARING, {2, 0}}, {BLINDSIDE, {3, 0}}};
  EXPECT_EQ(passive_rank(Class::Bulwark, learned, 5), 2);
  EXPECT_EQ(passive_rank(Class::Bulwark, learned, 0), 3);
  EXPECT_EQ(passive_rank(Class::Bulwark, learned, 9), 0);  // Resound is a Windcaller's
  // passive_rank reports what was learned, passive_acting what takes effect: Searing Edge has rank
  // 2 but counts as 0 until the first Wick. Blindside needs none and acts at once.
  EXPECT_EQ(passive_acting(Class::Bulwark, learned, 0, 5), 0);  // needs its Wick
  EXPECT_EQ(passive_acting(Class::Bulwark, learned, 1, 5), 2);
  EXPECT_EQ(passive_acting(Class::Bulwark, learned, 0, 0), 3);
  // The starter and the Ultimate are active without an entry. Other skills need a rank, and
  // auto-cast bought on rank 0 isn't enough.
  EXPECT_TRUE(active({}, *node(MEND_B)));
  EXPECT_TRUE(active({}, *node(BASTION)));
  EXPECT_FALSE(active({{FURY, {0, 2}}}, *node(FURY)));
  EXPECT_TRUE(active({{FURY, {1, 0}}}, *node(FURY)));
}

// ---- Rank texts ----

TEST(RankText, Examples) {
  // Out-of-range ranks aren't handled in one common way. Fury reads rank 0 as 1 and 9 as 6, but
  // Mend and Spark have a line of their own for rank 0, and Wildfire and Flanker keep scaling: 255
  // × 20% gives +5100%. Several texts also gain a clause or switch to "the room" at a certain
  // rank.
  struct Case {
    Class c;
    std::string_view node;
    uint8_t rank;
    const char* text;
  } cases[] = {
      {Class::Bulwark, "Fury", 0, "swings ×2"},
      {Class::Bulwark, "Fury", 1, "swings ×2"},
      {Class::Bulwark, "Fury", 2, "swings ×2.4"},
      {Class::Bulwark, "Fury", 6, "swings ×4"},
      {Class::Bulwark, "Fury", 9, "swings ×4"},
      {Class::Bulwark, "Mend", 0, "heals 50 or 0.18% of max Health, for 0.10% of max Mana"},
      {Class::Bulwark, "Mend", 1, "heals 95 or 0.34% of max Health, for 0.13% of max Mana"},
      {Class::Windcaller, "Mend", 9, "heals 280 or 1.00% of max Health, for 0.25% of max Mana"},
      {Class::Windcaller, "Spark", 0, "15% of max Mana every 2.4s"},
      {Class::Windcaller, "Spark", 1, "20% of max Mana every 2.0s"},
      {Class::Bulwark, "Rend", 1, "line of 1 tiles"},
      {Class::Bulwark, "Rend", 6, "line of the room"},
      {Class::Windcaller, "Squall", 5, "1.9× max Mana over two"},
      {Class::Windcaller, "Squall", 6, "2.21× max Mana over two, and the room"},
      {Class::Windcaller, "Rime", 3, "hit chance −32, 3.80% of max Health every 1.5s"},
      {Class::Windcaller, "Rime", 4, "hit chance −38, 4.75% of max Health every 1.5s, may freeze"},
      {Class::Windcaller, "Sunfall", 0, "0.33× the Mana you have, 1 tiles along"},
      {Class::Windcaller, "Sunfall", 5, "0.94× the Mana you have, 5 tiles along"},
      {Class::Windcaller, "Sunfall", 6, "1.09× the Mana you have, the room"},
      {Class::Bulwark, "Wildfire", 1, "up to stage 1: swings ×8, armor +0 AC, 20% Health lost at the end"},
      {Class::Bulwark, "Wildfire", 9, "up to stage 9: swings ×81, armor +50 AC, 90% Health lost at the end"},
      {Class::Bulwark, "Rally", 1, "a Deckhand: 3% of its Health or 80% of your swing, every 1.00s"},
      {Class::Bulwark, "Rally", 3, "a Rigger: 5% of its Health or 80% of your swing, every 0.93s"},
      {Class::Bulwark, "Rally", 5, "a Bosun: 8% of its Health or 80% of your swing, every 0.87s"},
      {Class::Bulwark, "Rally", 9, "a Captain: 12% of its Health or 80% of your swing, every 0.73s"},
      {Class::Bulwark, "Bowshock", 5, "reach 10 tiles, 2.6000001× max Health a slam, shoves 3"},
      {Class::Bulwark, "Bowshock", 4, "reach 8 tiles, 2.2× max Health a slam, shoves 2"},
      {Class::Bulwark, "Blindside", 1, "+20% damage"},
      {Class::Bulwark, "Blindside", 3, "+60% damage"},
      {Class::Bulwark, "Flanker", 0, "+20% damage"},
      {Class::Bulwark, "Flanker", 255, "+5100% damage"},
      {Class::Bulwark, "Keel", 1, "hits on you −50%, +15 Healing"},
      {Class::Bulwark, "Challenge", 1, "reach 4 tiles, 3.0% of max Mana (at least 15) a creature"},
      {Class::Bulwark, "Challenge", 6, "reach the room, 6.0% of max Mana (at least 15) a creature"},
      {Class::Bulwark, "Vault", 2, "reach 4 tiles, every 4.0s"},
      {Class::Bulwark, "Brightedge", 1, "weapon ×1.25, sunders +10 AC"},
      {Class::Bulwark, "Gyre", 6, "7× max Health to 24 within the room"},
      {Class::Bulwark, "Searing Edge", 2, "swings ×1.16 while Brightedge is up"},
      {Class::Skirmisher, "Poise", 1, "+2 a swing and 26 from 10,000 Mana"},
      {Class::Skirmisher, "Lurk", 6, "up to stage 6: swings ×14, hits on you ×0.35"},
      {Class::Skirmisher, "Gamble", 2, "win 60% of max Mana, lose 12% of Health"},
      {Class::Skirmisher, "Siphon", 1, "2.0% of each one's max Health (0.8% a boss)"},
      {Class::Skirmisher, "Needlerun", 6, "1.8× Health + 0.45× Mana, up to 5"},
      {Class::Skirmisher, "Waylay", 4, "reach 4 tiles"},
      {Class::Windcaller, "Hex", 5, "+26 AC for 18.0s"},
      {Class::Windcaller, "Hex", 6, "+30 AC for 20.0s, everything near"},
      {Class::Windcaller, "Windstep", 6, "0 Mana, every 1.5s, reach the room"},
      {Class::Windcaller, "Wither", 2, "+15 AC for 3.6s"},
      {Class::Windcaller, "Gleaning", 1, "3 souls, each spell ×1.10"},
      {Class::Windcaller, "Wake", 6, "35% to rise, 4 at once, 100% of max Mana"},
      {Class::Windcaller, "Resound", 3, "17.5% × doublings of your Mana past 320,000"},
      {Class::Windcaller, "Husk Burst", 1, "1.2% of each husk's max Health"},
      {Class::Windcaller, "Becalm", 6, "hits on you −65%, ice up to +80% standing still"},
      {Class::Windcaller, "Updraft", 1, "fire ×2, 5% of max Mana a second, 12% to fall"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rank_text(node_named(c.c, c.node), c.rank), c.text) << c.node << " " << int(c.rank);
  // The last node of each class is its Ultimate, whose line is the same at whatever rank is asked
  // for.
  for (Class c : {Class::Bulwark, Class::Skirmisher, Class::Windcaller})
    for (uint8_t r : {0, 1, 6, 200}) EXPECT_EQ(rank_text(nodes(c).back(), r), "every 90s");
}

TEST(RankText, EveryNodeAndAbilityHasALine) {
  // Runs two ranks past the limit of 6, since a line must still exist there.
  for (const auto& n : all())
    for (uint8_t r = 0; r <= 8; ++r) EXPECT_FALSE(rank_text(n, r).empty()) << int(n.id.value) << " " << int(r);
  // Abilities reached only through an active node of their own are covered above; check the rest of the
  // effects through a stand-in node.
  for (const auto& a : abilities::all()) {
    // For an active node, grant is the ability id, and rank_text needs no table entry for the node
    // it is given. This reaches effects that no node of the table may lead to.
    Node stand_in{.kind = SkillKind::Active, .grant = a.id.value, .id = SkillId{200}};
    for (uint8_t r : {0, 3, 6, 255}) EXPECT_FALSE(rank_text(stand_in, r).empty()) << a.name;
  }
  // Grants an ability id that doesn't exist, so the text is empty instead of a null ability being
  // read.
  Node no_ability{.kind = SkillKind::Active, .grant = 1, .id = SkillId{200}};
  EXPECT_EQ(rank_text(no_ability, 1), "");
  // For a passive node, grant is the passive's own number and not an ability id. One without a
  // text gives an empty string as well.
  Node unknown_passive{.kind = SkillKind::Passive, .grant = 10, .id = SkillId{200}};
  EXPECT_EQ(rank_text(unknown_passive, 1), "");
}
