/*
 * Checks item naming, stats, wearing, selling, wire format and drops against literal numbers. An
 * item is a base id with a tier, a mark and a flag; the base id leads to a registry row, and tier
 * and mark scale that row's numbers. The case lists stream a suffix into the failure message to
 * show which row broke. The drop tests follow a chain: a chance is capped, capped chances become
 * real rates because only one of several hits is kept, and the rates spread over item families. No
 * test leaves state behind for another.
 */
#include "character/items.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "character/formulas.hpp"
#include "world/registry.hpp"

using namespace tarvoln;
using namespace tarvoln::items;

namespace {

constexpr uint32_t U32_MAX = std::numeric_limits<uint32_t>::max();

Item item(uint16_t base, Tier tier = Tier::Plain, Mark mark = Mark::Unmarked) {
  return Item{ItemBaseId{base}, tier, mark, false};
}

// Arguments fill ItemStats by position: the swing is two ranges as low, high, low, high, and hit,
// dam and healing share a type, so swapping them would still compile.
ItemStats numbers(Stats stats, std::array<uint32_t, 4> swing, uint32_t armor, int32_t hit, int32_t dam,
                  int32_t healing) {
  return ItemStats{stats, swing, armor, hit, dam, healing};
}

// Asks for the table with no cave given. A missing one throws, which GoogleTest reports as a
// failure of the running test, so callers can use the reference without a null check.
const DropTable& table_of(uint16_t creature) {
  const DropTable* t = drop_table(CreatureId{creature}, std::nullopt);
  if (!t) throw std::runtime_error("no drop table");
  return *t;
}

}  // namespace

TEST(ItemName, TierBaseAndMark) {
  struct Case {
    Item item;
    const char* want;
  } cases[] = {
      {item(71, Tier::Tempered, Mark::Double), "Tempered Coldwater Saber ◆◆"},
      {item(1), "Driftwood Staff"},
      {item(999, Tier::Coronal, Mark::Single), "Coronal Unknown item ◆"},
      {item(91, Tier::Voidtouched), "Voidtouched Ashveil"},
      {item(20, Tier::Flarelit, Mark::Single), "Flarelit Moss Cap ◆"},
      {item(5, Tier::Sunforged), "Sunforged Barkcleaver"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.item.name(), c.want);
}

TEST(ItemLookups, FallBackForUnknownBases) {
  // A missing base separates what the row supplies from what the tier supplies: slot and stats
  // fall back to nothing, while the price is still twice the 15 that a cheap Plain base brings.
  const Item unknown = item(999, Tier::Tempered);
  EXPECT_EQ(unknown.def(), nullptr);
  EXPECT_EQ(unknown.slot(), std::nullopt);
  EXPECT_EQ(unknown.wear_level(), 0u);
  EXPECT_EQ(unknown.requirements(), Stats{});
  EXPECT_EQ(unknown.stats(), ItemStats{});
  EXPECT_EQ(sell_price(unknown), 30u);

  EXPECT_EQ(item(23).slot(), Slot::Armor);
  EXPECT_EQ(item(23).wear_level(), 8u);
  EXPECT_EQ(item(5).requirements(), (Stats{6, 0, 0, 0, 0}));
}

// Steps count from the starting value, not from the step before: 200 gives 230, 260 and 300, or
// 15, 30 and 50 percent more. Each step adds at least 1, so 4 reaches 7 where half again would
// give 6. Zero stays zero, steps beyond three count as three, and a result too large for 32 bits
// stops at the maximum.
TEST(Forged, Steps) {
  struct Case {
    uint32_t v, steps, want;
  } cases[] = {
      {0, 3, 0},   {1, 3, 4},     {200, 1, 230}, {4, 3, 7},   {7, 0, 7},    {200, 2, 260},
      {200, 3, 300}, {200, 9, 300}, {1, 1, 2},   {U32_MAX, 3, U32_MAX}, {U32_MAX - 1, 1, U32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(forged(c.v, c.steps), c.want) << c.v << " " << c.steps;
}

// The saber's lowest swing shows the tier factors: 50 × 1.7 = 85 at Tempered, 50 × 2.72 = 136 at
// Flarelit. Its 82 becomes 139.4 and 223.04, expected as 139 and 223, so swing rounds to the
// nearest number. Base 21 shows the mark at work on the bonus stats: Double turns a pool of 100
// into 130, and Single turns the Tempered 200 into 230.
TEST(ItemStats, AtTierAndMark) {
  struct Case {
    Item item;
    ItemStats want;
  } cases[] = {
      // Coldwater Saber: no pool bonus, so table C scales its swing.
      {item(71, Tier::Tempered), numbers({}, {85, 133, 88, 139}, 0, 0, 5, 0)},
      {item(71, Tier::Flarelit), numbers({}, {136, 212, 141, 223}, 0, 0, 9, 0)},
      // The mark leaves swing, hit, dam and healing alone.
      {item(71, Tier::Flarelit, Mark::Double), numbers({}, {136, 212, 141, 223}, 0, 0, 9, 0)},
      // Galeglass Wand has a mana bonus: table A.
      {item(4, Tier::Tempered), numbers({0, 8, 0, 0, 400}, {8, 24, 8, 24}, 0, 0, 0, 0)},
      {item(21, Tier::Tempered, Mark::Single), numbers({7, 7, 0, 230, 230}, {0, 0, 0, 0}, 18, 0, 0, 16)},
      {item(20, Tier::Sunforged), numbers({}, {0, 0, 0, 0}, 13, 0, 0, 46)},
      {item(87, Tier::Tempered), numbers({}, {0, 0, 0, 0}, 20, 0, 0, 32)},
      // A chest piece keeps its armor at every tier.
      {item(52, Tier::Voidtouched), numbers({0, 0, 0, 25600, 0}, {0, 0, 0, 0}, 56, 46, 0, 37)},
      {item(1), numbers({}, {2, 6, 1, 4}, 0, 1, 0, 0)},
      {item(1, Tier::Plain, Mark::Double), numbers({}, {2, 6, 1, 4}, 0, 1, 0, 0)},
      {item(21, Tier::Plain, Mark::Double), numbers({3, 3, 0, 130, 130}, {0, 0, 0, 0}, 10, 0, 0, 10)},
      // The mark's product is 32-bit: 50 × 1.15f is exactly 57.5 and rounds up (in 64 bits it falls below).
      {item(78, Tier::Plain, Mark::Single), numbers({1, 1, 1, 58, 58}, {0, 0, 0, 0}, 0, 1, 1, 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.item.stats(), c.want) << c.item.name();

  // Plain numbers are the row's own.
  const ItemBase* saber = item_base(ItemBaseId{71});
  ASSERT_NE(saber, nullptr);
  EXPECT_EQ(rank_stats(*saber, Tier::Plain), plain_stats(*saber));
  EXPECT_EQ(plain_stats(*saber), numbers({}, {50, 78, 52, 82}, 0, 0, 1, 0));
}

TEST(ItemStats, HealingNeverPassesTheCap) {
  for (const ItemBase& row : bases())
    for (Tier t : ALL_TIERS) {
      const ItemStats s = rank_stats(row, t);
      // The limit of 150 belongs to the tier scaling, so a row's own Plain healing is not held to
      // it.
      if (t != Tier::Plain) {
        EXPECT_LE(s.healing, 150) << row.name;
      }
      EXPECT_GE(s.stats.force, row.bonus.force);
      if (row.slot != Slot::Helm && row.slot != Slot::Hand) {
        EXPECT_EQ(s.armor, row.armor) << row.name;
      }
    }
  // Pilgrim's Crown, healing 20: 32, 52, 82, 132, then capped.
  EXPECT_EQ(item(87, Tier::Sunforged).stats().healing, 82);
  EXPECT_EQ(item(87, Tier::Coronal).stats().healing, 132);
  EXPECT_EQ(item(87, Tier::Voidtouched).stats().healing, 150);
}

TEST(ItemStats, SyntheticRowsSaturate) {
  ItemBase row;
  // The slot matters here, because hand pieces are among those whose armor grows with tier. The 5
  // would grow to 128, the limit of 20 cuts it, and the outer max keeps a row that starts above 20
  // from losing armor.
  row.slot = Slot::Hand;
  row.bonus = Stats{U32_MAX, 0, 0, U32_MAX, 0};
  row.armor = 5;
  row.hit = std::numeric_limits<int32_t>::max();
  row.dam = -3;
  row.healing = 0;
  row.swing = {U32_MAX, U32_MAX};
  const ItemStats s = rank_stats(row, Tier::Voidtouched);
  EXPECT_EQ(s.stats.force, U32_MAX);
  EXPECT_EQ(s.stats.health, U32_MAX);
  EXPECT_EQ(s.hit, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(s.dam, -3);  // non-positive signed numbers stay as they are
  EXPECT_EQ(s.armor, 20u);  // max(5, min(128, 20))
  EXPECT_EQ(s.swing[0], U32_MAX);
}

TEST(Wear, Checks) {
  // The parameter order differs from the field order in Wearer. The default of 255 keeps the first
  // three stats from causing a refusal, so cases about requirements pass their own Stats.
  auto wearer = [](uint32_t level, uint32_t health, uint32_t mana, Stats stats = {255, 255, 255, 0, 0}) {
    return Wearer{stats, level, health, mana};
  };
  // A tier gate needs level 99 and one of the two pools, not both: 80,000 Health or 40,000 Mana at
  // Tempered, doubling per tier up to 1,280,000 or 640,000 at Voidtouched. At Plain only the
  // base's wear level and requirements count, so base 23 turns at level 8. A missing base requires
  // nothing itself but keeps its tier's gate.
  struct Case {
    Item item;
    Wearer w;
    bool want;
  } cases[] = {
      {item(1, Tier::Tempered), wearer(98, U32_MAX, U32_MAX), false},
      {item(1, Tier::Tempered), wearer(99, 79999, 39999), false},
      {item(1, Tier::Tempered), wearer(99, 79999, 40000), true},
      {item(1, Tier::Tempered), wearer(99, 80000, 0), true},
      {item(1, Tier::Voidtouched), wearer(99, 1279999, 639999), false},
      {item(1, Tier::Voidtouched), wearer(500, 1280000, 0), true},
      {item(23), wearer(7, 0, 0), false},
      {item(23), wearer(8, 0, 0), true},
      {item(5), wearer(50, 0, 0, Stats{5, 0, 0, 0, 0}), false},
      {item(5), wearer(50, 0, 0, Stats{6, 0, 0, 0, 0}), true},
      {item(4), wearer(1, 0, 0, Stats{0, 6, 0, 0, 0}), false},
      {item(87, Tier::Tempered), wearer(99, 80000, 0), true},  // wear level 66 is below 99
      {item(999, Tier::Plain), wearer(0, 0, 0, Stats{}), true},
      {item(999, Tier::Tempered), wearer(99, 0, 0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.item.can_equip(c.w), c.want) << c.item.name() << " at " << c.w.level;

  const Wearer from_formulas = formulas::wearer(Class::Wayfarer, 8, Stats{});
  EXPECT_TRUE(item(23).can_equip(from_formulas));
}

TEST(Gates, TextsAndPrices) {
  EXPECT_EQ(rank_gate_text(Tier::Plain), std::nullopt);
  EXPECT_EQ(rank_gate_text(Tier::Tempered), "Needs Tempered strength: 80,000 max Health or 40,000 max Mana (no gear)");
  EXPECT_EQ(rank_gate_text(Tier::Voidtouched),
            "Needs Voidtouched strength: 1,280,000 max Health or 640,000 max Mana (no gear)");

  // Each tier doubles the price: 15 × 32 = 480 five tiers above Plain, 525 × 16 = 8400 four tiers
  // above. The mark adds nothing to it.
  struct Case {
    Item item;
    uint64_t want;
  } cases[] = {
      {item(1), 15},
      {item(1, Tier::Voidtouched), 480},
      {item(76, Tier::Coronal), 8400},
      {item(76, Tier::Coronal, Mark::Double), 8400},
      {item(5, Tier::Tempered), 240},
  };
  for (const auto& c : cases) EXPECT_EQ(sell_price(c.item), c.want) << c.item.name();
}

TEST(EquipmentRules, SlotsTotalsAndIter) {
  Equipment gear;
  EXPECT_EQ(gear.totals(), ItemStats{});
  EXPECT_TRUE(gear.iter().empty());

  const Item ring = item(31);
  // A hand item goes to Hand while that is free, then to OtherHand. With both taken the answer is
  // Hand again, not nullopt, which is the answer for a base without a slot.
  EXPECT_EQ(gear.slot_for(ring), Slot::Hand);
  gear[Slot::Hand] = item(24);
  EXPECT_EQ(gear.slot_for(ring), Slot::OtherHand);
  gear[Slot::OtherHand] = ring;
  EXPECT_EQ(gear.slot_for(ring), Slot::Hand);
  EXPECT_EQ(gear.slot_for(item(71)), Slot::Weapon);
  EXPECT_EQ(gear.slot_for(item(999)), std::nullopt);

  // With these two on, the totals below add up field by field: Health 230 + 60 + 60 = 350, Mana
  // 230 + 120 + 120 = 470, healing 16 + 5 + 5 = 26.
  gear[Slot::Weapon] = item(71, Tier::Tempered);
  gear[Slot::Helm] = item(21, Tier::Tempered, Mark::Single);
  const auto worn = gear.iter();
  ASSERT_EQ(worn.size(), 4u);
  EXPECT_EQ(worn[0].first, Slot::Weapon);
  EXPECT_EQ(worn[1].first, Slot::Helm);
  EXPECT_EQ(worn[2], std::make_pair(Slot::Hand, item(24)));
  EXPECT_EQ(worn[3], std::make_pair(Slot::OtherHand, ring));

  // Saber 85-133/88-139 dam 5; helm 7, 7, 230, 230, armor 18, healing 16; gloves and ring 60/120, healing 5.
  EXPECT_EQ(gear.totals(), numbers({7, 7, 0, 350, 470}, {85, 133, 88, 139}, 18, 0, 5, 26));
}

TEST(EquipmentWire, SlotsInOrder) {
  Equipment gear;
  gear[Slot::Helm] = Item{ItemBaseId{300}, Tier::Voidtouched, Mark::Double, true};
  const auto bytes = wire::to_bytes(gear);
  // One option byte leads each of the six slots, and Helm is the third. After its 1 come 300 as a
  // varint (0xAC holds the low seven bits, 44, and the continue bit; 0x02 adds 256), then tier 5,
  // mark 2 and the flag.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 1, 0xAC, 0x02, 5, 2, 1, 0, 0, 0}));
  auto back = wire::from_bytes<Equipment>(bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, gear);

  // The leading 1 in the first three is an option byte, which subspan(1) cuts off to decode a bare
  // Item. Tier 6 and mark 3 are one past the last valid values.
  const std::vector<uint8_t> bad_tier = {1, 0, 6, 0, 0};
  const std::vector<uint8_t> bad_mark = {1, 0, 0, 3, 0};
  const std::vector<uint8_t> bad_lock = {1, 0, 0, 0, 2};
  const std::vector<uint8_t> bad_option = {2};
  EXPECT_EQ(wire::from_bytes<Item>(std::span(bad_tier).subspan(1)).error(), wire::WireError::OutOfRange);
  EXPECT_EQ(wire::from_bytes<Item>(std::span(bad_mark).subspan(1)).error(), wire::WireError::OutOfRange);
  EXPECT_EQ(wire::from_bytes<Item>(std::span(bad_lock).subspan(1)).error(), wire::WireError::BadBool);
  EXPECT_EQ(wire::from_bytes<Equipment>(bad_option).error(), wire::WireError::BadOption);
}

// Expansion runs one way: 5 stands for itself and 6, but 6 only for itself. So an entry's family
// depends on which member the table names.
TEST(DropFamilies, VariantsAndMembership) {
  EXPECT_EQ(variants(ItemBaseId{5}), (std::vector<ItemBaseId>{{5}, {6}}));
  EXPECT_EQ(variants(ItemBaseId{10}), (std::vector<ItemBaseId>{{10}, {11}, {12}}));
  EXPECT_EQ(variants(ItemBaseId{24}), (std::vector<ItemBaseId>{{24}, {31}}));
  EXPECT_EQ(variants(ItemBaseId{6}), (std::vector<ItemBaseId>{{6}}));
  EXPECT_TRUE(variants(ItemBaseId{999}).empty());

  const DropTable& reedmother = table_of(7);
  EXPECT_TRUE(drops(reedmother, ItemBaseId{11}));
  EXPECT_TRUE(drops(reedmother, ItemBaseId{12}));
  EXPECT_TRUE(drops(reedmother, ItemBaseId{4}));
  EXPECT_FALSE(drops(reedmother, ItemBaseId{24}));
  EXPECT_EQ(bases(reedmother),
            (std::vector<ItemBaseId>{{10}, {11}, {12}, {70}, {71}, {78}, {4}}));
}

TEST(DropRates, CappedAndReal) {
  // The multiplier can only raise a chance, so 0.5 and NaN both leave 0.05 alone. The product is
  // then held between 0 and 1.
  EXPECT_EQ(capped_rate(0.75f, 2.0f), 1.0f);
  EXPECT_EQ(capped_rate(0.05f, 0.5f), 0.05f);
  EXPECT_EQ(capped_rate(0.05f, std::numeric_limits<float>::quiet_NaN()), 0.05f);
  EXPECT_EQ(capped_rate(-0.5f, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(capped_rate(0.1f, 1.5f), 0.15f);

  const float single[] = {0.3f};
  EXPECT_EQ(real_rates(single), (std::vector<double>{static_cast<double>(0.3f)}));
  const float pair[] = {0.75f, 0.01f};
  // Entries roll independently and one hit is picked evenly. So 0.75 comes through at 0.75 × 0.99
  // when the other misses plus 0.75 × 0.01 / 2 when both hit, which is 0.74625.
  const auto r = real_rates(pair);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0], 0.74625, 1e-8);
  EXPECT_NEAR(r[1], 0.00625, 1e-8);
  EXPECT_TRUE(real_rates(std::span<const float>{}).empty());
  // Three sure entries share the pick evenly.
  const float sure[] = {1.0f, 1.0f, 2.0f};
  for (double v : real_rates(sure)) EXPECT_NEAR(v, 1.0 / 3.0, 1e-12);
}

TEST(DropRates, GraftedCairnAndReedmother) {
  const DropTable& cairn = table_of(66);
  auto rates = table_rates(cairn, 1.0f);
  ASSERT_EQ(rates.size(), 2u);
  EXPECT_EQ(rates[0].first, ItemBaseId{76});
  EXPECT_NEAR(rates[0].second, 0.74625, 1e-7);
  EXPECT_EQ(rates[1].first, ItemBaseId{75});
  EXPECT_NEAR(rates[1].second, 0.00625, 1e-7);
  // Doubled, 0.75 caps at 1 and 0.01 becomes 0.02. The rare entry wins half of its hits, 0.01, and
  // the sure one takes the other 0.99.
  rates = table_rates(cairn, 2.0f);
  ASSERT_EQ(rates.size(), 2u);
  EXPECT_EQ(rates[0].first, ItemBaseId{76});
  EXPECT_NEAR(rates[0].second, 0.99, 1e-7);
  EXPECT_NEAR(rates[1].second, 0.01, 1e-7);
  EXPECT_NEAR(table_any(cairn, 1.0f), 1.0 - 0.25 * 0.99, 1e-7);

  struct Row {
    uint16_t base;
    double rate;
  } want[] = {{70, 0.08773}, {78, 0.08773}, {4, 0.08773}, {10, 0.01426}, {11, 0.01426}, {12, 0.01426}, {71, 0.00839}};
  // Rows are sorted by rate, highest first, and equal rates keep the table's order, hence 70, 78,
  // 4. The tolerance matches expected values rounded to five decimals.
  const auto reed = table_rates(table_of(7), 1.0f);
  ASSERT_EQ(reed.size(), std::size(want));
  for (size_t i = 0; i < reed.size(); ++i) {
    EXPECT_EQ(reed[i].first, ItemBaseId{want[i].base}) << i;
    EXPECT_NEAR(reed[i].second, want[i].rate, 0.000005) << i;
  }
  // The three members of one entry split its rate exactly.
  EXPECT_EQ(reed[3].second, reed[4].second);
  EXPECT_EQ(reed[4].second, reed[5].second);

  EXPECT_EQ(table_any(DropTable{}, 1.0f), 0.0);
  EXPECT_EQ(any_rare_rate(std::span<const float>{}), 0.0);
  const float pair[] = {0.5f, 2.0f};
  EXPECT_EQ(any_rare_rate(pair), 1.0);
}

TEST(DropRates, FamiliesSpreadAndMerge) {
  // Two entries of one family add their shares onto the members already listed.
  static const DropEntry entries[] = {{ItemBaseId{6}, 0.2f}, {ItemBaseId{5}, 0.2f}, {ItemBaseId{999}, 0.5f}};
  // Entry 6 counts for itself alone, while entry 5 gives half its share to 5 and half to 6. Base
  // 999 has no variants and so gets no row, but its 0.5 still competes in the pick and must be
  // among the chances below.
  const DropTable t{entries, CreatureId{1}, std::nullopt};
  const auto rates = table_rates(t, 1.0f);
  const float chances[] = {0.2f, 0.2f, 0.5f};
  const auto real = real_rates(chances);
  ASSERT_EQ(rates.size(), 2u);
  EXPECT_EQ(rates[0].first, ItemBaseId{6});
  EXPECT_DOUBLE_EQ(rates[0].second, real[0] + real[1] / 2);
  EXPECT_EQ(rates[1].first, ItemBaseId{5});
  EXPECT_DOUBLE_EQ(rates[1].second, real[1] / 2);
}

TEST(RareRoll, PicksHitAndFamilyMember) {
  static const DropEntry last_cairn[] = {
      {ItemBaseId{5}, 0.1f}, {ItemBaseId{74}, 0.1f}, {ItemBaseId{80}, 0.08f}, {ItemBaseId{73}, 0.01f}};
  const float rolls[] = {0.05f, 0.5f, 0.07f, 0.9f};
  struct Case {
    float pick;
    std::optional<uint16_t> want;
  } cases[] = {
      {0.2f, 5},  {0.3f, 6},  {0.75f, 80}, {0.0f, 5}, {1.0f, 80}, {7.0f, 80}, {-3.0f, 5},
      {std::numeric_limits<float>::quiet_NaN(), 5},
  };
  // Rolls one and three hit, leaving 5 and 80, and one pick number decides both hit and family
  // member. 0.2 × 2 = 0.4 is the first hit, and 0.4 × 2 = 0.8 its first member, 5. 0.3 gives 0.6
  // and then 1.2, so member 6. 0.75 gives 1.5, the second hit. Picks outside the range go to the
  // nearest end, NaN to the start.
  for (const auto& c : cases) {
    const auto got = roll_rare(last_cairn, 1.0f, Tier::Flarelit, rolls, c.pick);
    ASSERT_TRUE(got) << c.pick;
    EXPECT_EQ(*got, (Item{ItemBaseId{*c.want}, Tier::Flarelit, Mark::Unmarked, false})) << c.pick;
  }
  const float misses[] = {0.99f, 0.99f, 0.99f, 0.99f};
  EXPECT_EQ(roll_rare(last_cairn, 1.0f, Tier::Plain, misses, 0.5f), std::nullopt);

  // A roll equal to the capped chance misses; a capped chance of 1 hits every roll below 1.
  const float equal[] = {0.1f, 0.1f, 0.08f, 0.01f};
  EXPECT_EQ(roll_rare(last_cairn, 1.0f, Tier::Plain, equal, 0.5f), std::nullopt);
  const float high[] = {0.9999f};
  EXPECT_EQ(roll_rare(last_cairn, 20.0f, Tier::Plain, high, 0.0f)->base, ItemBaseId{5});
  // Entries without a roll cannot succeed.
  const float one[] = {0.5f};
  EXPECT_EQ(roll_rare(last_cairn, 1.0f, Tier::Plain, one, 0.0f), std::nullopt);
  // A base the registry does not hold drops as itself.
  static const DropEntry odd[] = {{ItemBaseId{999}, 1.0f}};
  const float zero[] = {0.0f};
  EXPECT_EQ(roll_rare(odd, 1.0f, Tier::Plain, zero, 0.9f)->base, ItemBaseId{999});
}
