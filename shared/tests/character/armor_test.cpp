/*
 * Covers class armor from table to refund. The first test fixes which base ids are starters,
 * ladder pieces or buyable; the price tests then build a shop price from the piece's value, the
 * wearer's level and pools, and the mark. The last group follows the record of payments:
 * record_paid fills it, refund takes amounts out, and sanitize_paid, paid_entries and paid_from
 * clean it up and carry it to and from its message form.
 */
#include "character/armor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "wire/wire.hpp"

using namespace tarvoln;
using items::Item;
using items::Mark;
using items::Tier;
using items::Wearer;

namespace {

constexpr uint64_t MAX = std::numeric_limits<uint64_t>::max();

// Tier is fixed to Plain because the price ignores it.
Item piece(uint16_t base, Mark mark = Mark::Unmarked) { return {ItemBaseId{base}, Tier::Plain, mark}; }

// The pools default to 0, which gives pool rank 0, so a test that passes a level alone sees no
// pool factor.
Wearer wearer(uint32_t level, uint32_t max_health = 0, uint32_t max_mana = 0) {
  return {{}, level, max_health, max_mana};
}

// Strips the id type so that a list can be compared with plain numbers.
std::vector<uint16_t> values(const std::vector<ItemBaseId>& ids) {
  std::vector<uint16_t> out;
  for (ItemBaseId id : ids) out.push_back(id.value);
  return out;
}

}  // namespace

TEST(ArmorTables, StartersRungsAndLadders) {
  // Walks past both ends of each group, so a shifted boundary shows: 33 to 35 are starters, 40 to
  // 54 the ladder, and the buy list is whatever remains.
  for (uint16_t b = 30; b < 60; ++b) {
    const ItemBaseId id{b};
    EXPECT_EQ(armor::is_starter(id), b >= 33 && b <= 35) << b;
    EXPECT_EQ(armor::is_questline(id), b >= 40 && b <= 54) << b;
    EXPECT_EQ(armor::on_buy_list(id), !armor::is_starter(id) && !armor::is_questline(id)) << b;
  }
  EXPECT_EQ(armor::starter_chest(Class::Bulwark), ItemBaseId{33});
  EXPECT_EQ(armor::starter_chest(Class::Skirmisher), ItemBaseId{34});
  EXPECT_EQ(armor::starter_chest(Class::Windcaller), ItemBaseId{35});
  EXPECT_EQ(armor::starter_chest(Class::Wayfarer), std::nullopt);

  // Rungs are numbered from 1 to 5; 0 and 6 give a null pointer.
  EXPECT_EQ(armor::rung(0), nullptr);
  EXPECT_EQ(armor::rung(6), nullptr);
  ASSERT_NE(armor::rung(5), nullptr);
  EXPECT_EQ(armor::rung(5)->sell, 3500u);
  EXPECT_EQ(armor::rung(5)->number, 5);

  EXPECT_EQ(armor::rung_of(ItemBaseId{39}), std::nullopt);
  EXPECT_EQ(armor::rung_of(ItemBaseId{55}), std::nullopt);
  // Ladder ids run class by class within a rung. 47 is 7 past the first id, 40: 7 / 3 = 2 makes it
  // rung 3, and the remainder 1 puts it in Skirmisher's column.
  const auto r47 = armor::rung_of(ItemBaseId{47});
  ASSERT_TRUE(r47.has_value());
  EXPECT_EQ(r47->first->number, 3);
  EXPECT_EQ(r47->second, Class::Skirmisher);
  // Every piece finds itself on its own rung, in its class's column.
  for (Class c : classes::ALL)
    for (ItemBaseId b : armor::ladder(c)) EXPECT_EQ(armor::rung_of(b)->second, c) << b.value;

  EXPECT_EQ(values(armor::ladder(Class::Windcaller)), (std::vector<uint16_t>{42, 45, 48, 51, 54}));
  EXPECT_EQ(values(armor::ladder(Class::Bulwark)), (std::vector<uint16_t>{40, 43, 46, 49, 52}));
  EXPECT_EQ(values(armor::ladder(Class::Skirmisher)), (std::vector<uint16_t>{41, 44, 47, 50, 53}));
  EXPECT_TRUE(armor::ladder(Class::Wayfarer).empty());

  EXPECT_TRUE(armor::on_shop(Class::Bulwark, {}).empty());
  // The shop offers found pieces of the wearer's own ladder. 44 is Skirmisher's and drops out, and
  // 43 comes before 52 although it is listed after it here.
  const reliquary::Collection found{{ItemBaseId{52}, {}}, {ItemBaseId{43}, {}}, {ItemBaseId{44}, {}}};
  EXPECT_EQ(values(armor::on_shop(Class::Bulwark, found)), (std::vector<uint16_t>{43, 52}));
}

// The rounding step grows with the price: 500 below 10,000, then 1,000 up to 100,000, and 25,000
// for the row above a million (1,234,567 / 25,000 = 49.4, so 49 steps). Halves go up, as 12,500
// does. Zero, negative and NaN inputs end at the floor price of 500.
TEST(ArmorPrice, RoundPrice) {
  const std::pair<double, uint64_t> cases[] = {
      {249, 500},          {250, 500},
      {9'999.4, 10'000},   {12'345, 12'000},
      {12'500, 13'000},    {99'999.6, 100'000},
      {1'234'567, 1'225'000}, {10'000'000, 10'000'000},
      {0, 500},            {-3, 500},
      {std::nan(""), 500}, {1e30, MAX},  // step × n saturates
  };
  for (const auto& [x, want] : cases) EXPECT_EQ(armor::round_price(x), want) << x;
}

TEST(ArmorPrice, PoolRankAndLevelScale) {
  // Health gates start at 80,000 and mana gates at 40,000. The better pool decides: 160,000 health
  // alone would rank lower than the 5 that 640,000 mana gives.
  const std::tuple<uint32_t, uint32_t, uint8_t> ranks[] = {
      {0, 0, 0},         {79'999, 39'999, 0}, {80'000, 0, 1},         {0, 40'000, 1},
      {320'000, 0, 3},   {160'000, 640'000, 5}, {1'280'000, 0, 5},    {4'294'967'295u, 0, 5},
  };
  for (const auto& [health, mana, rank] : ranks)
    EXPECT_EQ(armor::pool_rank(wearer(1, health, mana)), rank) << health << " " << mana;

  // Two steps of × 2.75, then doubling: 2.75² = 7.5625, then 15.125, 30.25 and 60.5.
  const double factors[] = {1, 2.75, 7.5625, 15.125, 30.25, 60.5};
  for (uint8_t r = 0; r <= 5; ++r) {
    EXPECT_DOUBLE_EQ(armor::level_scale(1, r), factors[r]) << int(r);
    EXPECT_DOUBLE_EQ(armor::level_scale(25, r), factors[r]) << int(r);
    // Levels add 2% each above 25, up to 99: 1 + 74 × 0.02 = 2.48. Level 50 gives 1.5 by the same
    // rule, and level 1000 counts as 99.
    EXPECT_DOUBLE_EQ(armor::level_scale(99, r), factors[r] * 2.48) << int(r);
  }
  EXPECT_DOUBLE_EQ(armor::level_scale(99, 9), armor::level_scale(99, 5));
  EXPECT_DOUBLE_EQ(armor::level_scale(1000, 0), 2.48);
  EXPECT_DOUBLE_EQ(armor::level_scale(50, 0), 1.5);
}

TEST(ArmorPrice, ShopPrices) {
  // Level 99 with both pools at their top gate, so the scale is 60.5 × 2.48 = 150.04.
  const Wearer all_gates = wearer(99, 1'280'000, 640'000);
  struct Case {
    uint16_t base;
    Mark mark;
    Wearer who;
    uint64_t price;
  } cases[] = {
      // Value 36 (rung 5): 25,000 × 2^−5 = 781.25 before the level and rank.
      {52, Mark::Unmarked, wearer(1), 1'000},
      {52, Mark::Unmarked, all_gates, 115'000},
      {53, Mark::Single, all_gates, 345'000},
      {54, Mark::Double, all_gates, 1'035'000},
      {52, Mark::Unmarked, wearer(99), 2'000},
      {52, Mark::Unmarked, wearer(50, 160'000), 9'000},
      // Value 26 at level 1: 390.625, the floor price.
      {49, Mark::Unmarked, wearer(1), 500},
      {49, Mark::Double, wearer(1), 4'500},
      // An unknown base counts as value 1: (1 − 86) / 10 is −8 whole steps.
      {999, Mark::Unmarked, wearer(1), 500},
      {999, Mark::Unmarked, all_gates, 15'000},
      // Value 18 is −6 whole steps, as value 26 is: 2.48 × 25,000 / 64 = 968.75 at level 99.
      {74, Mark::Unmarked, wearer(99), 1'000},
      {49, Mark::Unmarked, wearer(99), 1'000},
      {46, Mark::Unmarked, wearer(99), 500},
  };
  // With every gate open, base 52 comes to 781.25 × 150.04 = 117,218.75, rounded to 115,000. The
  // mark multiplies after rounding, by 3 for Single and 9 for Double: 3 × 115,000 = 345,000,
  // whereas rounding last would give 350,000.
  for (const Case& c : cases) EXPECT_EQ(armor::price(piece(c.base, c.mark), c.who), c.price) << c.base;
  // The tier plays no part.
  EXPECT_EQ(armor::price({ItemBaseId{52}, Tier::Voidtouched}, all_gates), 115'000u);
  // Value 16 or less: 500 at rank 0 whatever the level.
  for (uint16_t base = 40; base <= 48; ++base)
    for (uint32_t level : {0u, 1u, 50u, 99u, 500u})
      EXPECT_EQ(armor::price(piece(base), wearer(level)), 500u) << base << " at " << level;
}

// The rung's sell value times 1 + bonus: 3,500 × 1.5 = 5,250. A bonus below −1 would make the
// value negative and gives 0, bases off the ladder sell for 0, and an infinite bonus saturates.
TEST(ArmorPrice, SellValue) {
  const std::tuple<uint16_t, float, uint64_t> cases[] = {
      {40, 0.0f, 500}, {44, 0.0f, 1'000}, {48, 0.0f, 1'500}, {50, 0.0f, 2'500}, {54, 0.0f, 3'500},
      {54, 0.5f, 5'250}, {40, 0.1f, 550},  {40, -2.0f, 0},   {33, 0.0f, 0},     {71, 3.0f, 0},
      {40, std::numeric_limits<float>::infinity(), MAX},
  };
  for (const auto& [base, bonus, want] : cases) EXPECT_EQ(armor::sell_value(piece(base), bonus), want) << base;
}

TEST(ArmorPaid, RecordingPayments) {
  armor::Paid paid;
  const Item mail = piece(40);
  armor::record_paid(paid, mail, 700, 3);
  // A count of 0 adds nothing, so 900 does not appear in the list.
  armor::record_paid(paid, mail, 900, 0);
  EXPECT_EQ(paid.at({ItemBaseId{40}, 0}), (std::vector<uint64_t>{700, 700, 700}));
  // Marks are recorded apart; a count of 0 still makes the key.
  armor::record_paid(paid, piece(40, Mark::Double), 5, 0);
  EXPECT_EQ(paid.at({ItemBaseId{40}, 2}), std::vector<uint64_t>{});

  armor::Paid many;
  // Recorded from 501 down to 1, yet the list must end up ascending and hold 1 to 500: past 500
  // entries the largest amount is dropped.
  for (uint64_t a = 501; a >= 1; --a) armor::record_paid(many, mail, a, 1);
  std::vector<uint64_t> want(500);
  for (uint64_t i = 0; i < 500; ++i) want[i] = i + 1;
  EXPECT_EQ(many.at({ItemBaseId{40}, 0}), want);

  // A huge count keeps the 500 smallest without appending them all.
  armor::Paid huge{{{ItemBaseId{41}, 0}, {3, 1}}};
  // The list starts as {3, 1}. Adding 2 over and over leaves one 1 followed by 499 twos, and the 3
  // is pushed out.
  armor::record_paid(huge, piece(41), 2, std::numeric_limits<uint32_t>::max());
  const auto& list = huge.at({ItemBaseId{41}, 0});
  ASSERT_EQ(list.size(), 500u);
  EXPECT_EQ(list.front(), 1u);
  EXPECT_EQ(list[1], 2u);
  EXPECT_EQ(list.back(), 2u);
}

TEST(ArmorPaid, RefundsPayTheSmallestAndTheLowerCap) {
  const Item mail = piece(43, Mark::Single);
  const armor::PaidKey key{ItemBaseId{43}, 1};

  // No recorded payment: the lower of the two caps, and nothing changes.
  armor::Paid none{{{ItemBaseId{43}, 0}, {10}}};
  EXPECT_EQ(armor::refund_quote(none, mail, 800, 600), 600u);
  EXPECT_EQ(armor::refund(none, mail, 800, 600), 600u);
  // The lone payment belongs to mark 0, so it neither limits the refund of a Single piece nor is
  // used up by it.
  EXPECT_EQ(none.size(), 1u);

  // A server's list need not be sorted: the smallest amount counts and is the one taken.
  armor::Paid paid{{key, {900, 250, 400}}};
  // A quote is the smallest of three amounts: the lowest payment and the two caps. It changes
  // nothing; refund pays the same amount and also removes that payment.
  EXPECT_EQ(armor::refund_quote(paid, mail, 1'000, 2'000), 250u);
  EXPECT_EQ(armor::refund_quote(paid, mail, 1'000, 100), 100u);
  EXPECT_EQ(armor::refund(paid, mail, 1'000, 2'000), 250u);
  EXPECT_EQ(paid.at(key), (std::vector<uint64_t>{900, 400}));
  EXPECT_EQ(armor::refund(paid, mail, 1'000, 2'000), 400u);
  // The cap pays out 500, but the recorded 900 is used up all the same.
  EXPECT_EQ(armor::refund(paid, mail, 500, 2'000), 500u);
  EXPECT_FALSE(paid.contains(key));  // its last amount went

  armor::Paid empty{{key, {}}};
  EXPECT_EQ(armor::refund_quote(empty, mail, 7, 9), 7u);
  EXPECT_EQ(armor::refund(empty, mail, 7, 9), 7u);
  // An empty list quotes like a missing key, and the refund still erases it.
  EXPECT_TRUE(empty.empty());
}

TEST(ArmorPaid, SanitizeAndMessageForm) {
  std::vector<uint64_t> long_list(600);
  // Runs from 600 down to 1, so keeping 1 to 500 proves that sorting comes before the cut.
  for (size_t i = 0; i < long_list.size(); ++i) long_list[i] = 600 - i;
  armor::Paid paid{
      {{ItemBaseId{39}, 0}, {1}},  {{ItemBaseId{40}, 0}, {9, 3}}, {{ItemBaseId{40}, 3}, {1}},
      {{ItemBaseId{54}, 2}, long_list}, {{ItemBaseId{55}, 0}, {1}}, {{ItemBaseId{50}, 1}, {}},
      {{ItemBaseId{33}, 0}, {1}},
  };
  // Two of the seven entries survive. Bases outside 40 to 54, marks above 2 and empty lists are
  // dropped.
  armor::sanitize_paid(paid);
  ASSERT_EQ(paid.size(), 2u);
  EXPECT_EQ(paid.at({ItemBaseId{40}, 0}), (std::vector<uint64_t>{3, 9}));
  const auto& cut = paid.at({ItemBaseId{54}, 2});
  ASSERT_EQ(cut.size(), 500u);
  EXPECT_EQ(cut.front(), 1u);
  EXPECT_EQ(cut.back(), 500u);

  // Entries in key order, lists as they are; from entries, the last of a repeated key wins and
  // nothing is sorted or cut.
  const armor::Paid two{{{ItemBaseId{41}, 1}, {5}}, {{ItemBaseId{41}, 0}, {8, 2}}};
  const std::vector<armor::PaidEntry> entries = armor::paid_entries(two);
  EXPECT_EQ(entries, (std::vector<armor::PaidEntry>{{ItemBaseId{41}, 0, {8, 2}}, {ItemBaseId{41}, 1, {5}}}));
  EXPECT_EQ(armor::paid_from(entries), two);
  // No sanitizing happens here: base 99 with mark 5 and an empty list passes through, so callers
  // that need a valid record must run sanitize_paid themselves.
  const armor::Paid last = armor::paid_from(
      {{ItemBaseId{44}, 0, {1}}, {ItemBaseId{42}, 0, {7}}, {ItemBaseId{44}, 0, {30, 20}}, {ItemBaseId{99}, 5, {}}});
  EXPECT_EQ(last, (armor::Paid{{{ItemBaseId{42}, 0}, {7}}, {{ItemBaseId{44}, 0}, {30, 20}}, {{ItemBaseId{99}, 5}, {}}}));

  // 300 needs a two-byte varint: the low seven bits, 0x2C, with the continuation bit give 0xAC,
  // then 0x02. The bytes are base, mark, list length and the two amounts.
  const armor::PaidEntry e{ItemBaseId{300}, 2, {1, 300}};
  const std::vector<uint8_t> bytes = wire::to_bytes(e);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xAC, 0x02, 0x02, 0x02, 0x01, 0xAC, 0x02}));
  EXPECT_EQ(*wire::from_bytes<armor::PaidEntry>(bytes), e);
}
