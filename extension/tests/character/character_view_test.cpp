// The character sheet, the kit, the pack comparison and the skill tree against the compiled-in
// rules: key orders, value types, hotbar order, cooldowns and the fallbacks.
#include "views/character.hpp"
#include "views/skills_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/formulas.hpp"

namespace tarvoln::views {
namespace {

using protocol::AbilityState;
using protocol::CharacterView;
using values::Type;
using values::Vector2i;

// Hand-built characters, learned-skill maps and ability states go into the view functions, and the
// dictionaries and arrays that come back are read key by key. Lookups run through at(), which
// throws on an absent key, so a renamed key fails its test instead of reading through null. Key
// lists are compared as ordered vectors, so moving a key is a failure just as dropping one is.
// Expected figures are either literals or come from the rules functions themselves; the second
// kind follows a change in the rules data, while the literals have to be edited by hand. The tests
// share no mutable state, so their order does not matter.
constexpr SkillId MEND_SKILL{2};       // Bulwark's innate Mend
constexpr SkillId CHALLENGE{41};
constexpr SkillId FURY{40};
constexpr SkillId VAULT{43};
constexpr SkillId BLINDSIDE{47};       // a passive
constexpr SkillId KEEL{74};            // Bulwark's fourth passive
constexpr SkillId DAUNT{77};           // joins the core only
constexpr SkillId BASTION{13};         // Bulwark's Ultimate
// Ability ids are a type of their own, but each of these carries the same number as its skill:
// Vault is 43 in both, Bastion 13 in both.
constexpr AbilityId MEND{2}, VAULT_A{43}, CHALLENGE_A{41}, BASTION_A{13};

// Sets only class, level and a mana pool of 400; everything else keeps its default, and a test
// changes just the fields it is about. The 400 is used again where Fury's cost is worked out, so
// the two must change together.
CharacterView character(Class c, uint32_t level) {
  CharacterView v;
  v.player.class_ = c;
  v.player.level = level;
  v.max_mana = 400;
  return v;
}

// Returns the keys in the order the dictionary holds them, without sorting, because the tests
// compare that order. It reads each key as a String, so it suits only dictionaries with text keys.
std::vector<std::string> keys(const Dictionary& d) {
  std::vector<std::string> out;
  for (const auto& [k, v] : d.entries()) out.push_back(k.get<String>().utf8());
  return out;
}

// Returns a reference into the dictionary, so the dictionary must outlive the result; the tests
// keep theirs in named locals for this reason. An absent key throws, which gtest reports as a
// failure of the running test.
const Variant& at(const Dictionary& d, std::string_view key) {
  const Variant* v = d.get(Variant(String(key)));
  if (v == nullptr) throw std::runtime_error("no key " + std::string(key));
  return *v;
}
int64_t int_at(const Dictionary& d, std::string_view key) { return at(d, key).get<int64_t>(); }
double float_at(const Dictionary& d, std::string_view key) { return at(d, key).get<double>(); }
bool bool_at(const Dictionary& d, std::string_view key) { return at(d, key).get<bool>(); }
std::string text_at(const Dictionary& d, std::string_view key) { return at(d, key).get<String>().utf8(); }
const Dictionary& dict_at(const Dictionary& d, std::string_view key) { return at(d, key).get<Dictionary>(); }

// ready_in is in tenths of a second, counted from the moment the state was received: 50 means
// ready after 5.0 seconds. The defaults describe an ability that is ready now and has its auto
// switched off.
AbilityState state(AbilityId a, uint8_t slot, uint32_t ready_in = 0, bool auto_on = false) {
  AbilityState s;
  s.ability = a;
  s.slot = slot;
  s.ready_in = ready_in;
  s.auto_on = auto_on;
  return s;
}

TEST(KeyLabel, HotbarSlotsUltimateAndBeyond) {
  // Labels follow the keyboard's number row, so slot 9, the tenth, is "0" and not "10". Slots 10
  // and 254 are the two ends of the range without a key, and 255 is the Ultimate's own slot.
  const std::pair<uint8_t, std::string_view> cases[] = {
      {0, "1"}, {8, "9"}, {9, "0"}, {10, ""}, {254, ""}, {255, "U"}};
  for (auto [slot, label] : cases) EXPECT_EQ(key_label(slot), label) << int(slot);
}

TEST(CharacterDict, PlayerKeysThenTheCharactersOwn) {
  CharacterView you = character(Class::Wayfarer, 99);
  you.walk_ms = 250;
  // One more than the largest signed 64-bit value. Script integers are signed, so the bit pattern
  // is kept and the value reads back as INT64_MIN; the check below fixes that wrap, as opposed to
  // clamping.
  you.next_stardust_xp = uint64_t{1} << 63;
  you.born = -12;
  you.seen = {"dock", "glade"};
  you.room = RoomId{900, 0};
  you.lifetime.kills = 5;
  const Dictionary d = character_dict(you);
  const std::vector<std::string> all = keys(d);
  // 11 keys describe the player and 23 belong to the character alone, 34 in all. The ASSERT has to
  // come first, since the slice below starts at begin() + 11 and would run past the end of a
  // shorter list.
  ASSERT_EQ(all.size(), 11u + 23u);
  EXPECT_EQ(all[0], "id");
  EXPECT_EQ(std::vector<std::string>(all.begin() + 11, all.end()),
            (std::vector<std::string>{"xp", "xp_to_next", "xp_cap", "walk_secs", "cycle_xp", "stardust",
                                      "pending_stardust", "next_stardust_xp", "charm_xp_left", "nova_ready", "motes",
                                      "room", "bought", "at_cap", "can_choose_class", "mana", "max_mana", "wick",
                                      "hunt", "seen", "lifetime", "novas", "born"}));
  // walk_ms is in milliseconds and the view gives seconds: 250 / 1000 = 0.25.
  EXPECT_DOUBLE_EQ(float_at(d, "walk_secs"), 0.25);
  EXPECT_EQ(int_at(d, "next_stardust_xp"), INT64_MIN);
  EXPECT_EQ(int_at(d, "born"), -12);
  EXPECT_TRUE(bool_at(d, "nova_ready"));
  EXPECT_TRUE(bool_at(d, "at_cap"));
  EXPECT_TRUE(bool_at(d, "can_choose_class"));
  EXPECT_EQ(at(d, "room"), Variant(Vector2i{900, 0}));
  EXPECT_EQ(at(d, "seen"), Variant(Array{Variant(String("dock")), Variant(String("glade"))}));
  EXPECT_EQ(keys(dict_at(d, "lifetime")),
            (std::vector<std::string>{"kills", "knockouts", "bosses", "caves_cleared", "rifts", "wardens"}));
  EXPECT_EQ(keys(dict_at(d, "bought")), (std::vector<std::string>{"force", "insight", "finesse", "health", "mana"}));

  const Dictionary hunt = dict_at(d, "hunt");
  EXPECT_EQ(keys(hunt), (std::vector<std::string>{"target", "target_line", "invoke_below", "invoke_floor",
                                                  "pause_in_town", "show_target", "show_meters"}));
  // With no targets chosen the list is empty, yet the line of text still names a rule, so a script
  // can show it as it is.
  EXPECT_TRUE(at(hunt, "target").get<Array>().empty());
  EXPECT_EQ(text_at(hunt, "target_line"), "Nearest");

  // The same view, now one level under the cap and with a class chosen. All three flags that were
  // true for the level 99 Wayfarer must turn false.
  you.player.class_ = Class::Bulwark;
  you.player.level = 98;
  you.hunt.targets = {hunt::TargetRule::QuestTarget, hunt::TargetRule::BossFirst};
  const Dictionary later = character_dict(you);
  EXPECT_FALSE(bool_at(later, "nova_ready"));
  EXPECT_FALSE(bool_at(later, "at_cap"));
  EXPECT_FALSE(bool_at(later, "can_choose_class"));
  // Target rules go out as their numeric codes in the order the player ranked them, QuestTarget as
  // 4 and BossFirst as 0. The text line joins the same order with " > ".
  EXPECT_EQ(at(dict_at(later, "hunt"), "target"), Variant(Array{int64_t{4}, int64_t{0}}));
  EXPECT_EQ(text_at(dict_at(later, "hunt"), "target_line"), "Quest target > Boss first");
}

TEST(Kit, HotbarOrderCooldownsAndTheUltimate) {
  CharacterView you = character(Class::Bulwark, 20);
  you.motes = 0;
  // Each value is the skill's rank and then its stored auto number. The stored number is one above
  // the auto_rank shown, so 0 here reads back as -1, meaning no auto power bought.
  const skills::LearnedMap learned{{CHALLENGE, {2, 0}}, {VAULT, {1, 0}}};
  AbilityState ult = state(BASTION_A, AbilityState::NO_SLOT);
  // For the Ultimate, extra_b switches its auto on and extra_c is the gap in tenths of a second,
  // so 35 must come out as 3.5. Both override what the kit entry would say by itself.
  ult.extra_b = 1;
  ult.extra_c = 35;
  // Vault and Mend share slot 0: list order decides. Challenge has no state. The Ultimate's slot
  // is 255, so it stays out of the hotbar order but still finds its state.
  const std::vector<AbilityState> states{state(VAULT_A, 0, 50, false), ult, state(MEND, 0, 5, true)};

  // The last argument is the seconds that have passed since the states arrived. Vault has 50
  // tenths left, so 5.0 - 2.0 = 3.0; Mend has 5 tenths, and 0.5 - 2.0 = -1.5 is raised to 0.
  const Array rows = kit(you, learned, states, 2.0);
  // The learned map names only Vault and Challenge. Mend is innate and Bastion is the Ultimate, so
  // both get a row without being in it.
  ASSERT_EQ(rows.size(), 4u);
  const Dictionary vault = rows[0].get<Dictionary>();
  const Dictionary mend = rows[1].get<Dictionary>();
  const Dictionary challenge = rows[2].get<Dictionary>();
  const Dictionary bastion = rows[3].get<Dictionary>();

  EXPECT_EQ(keys(vault), (std::vector<std::string>{"id", "name", "kind", "key", "slot", "blurb", "cooldown_secs",
                                                   "ready_in_secs", "cost", "skill", "auto_rank", "auto", "gap_secs",
                                                   "auto_on", "rank", "reach", "auto_cost", "can_buy_auto",
                                                   "ultimate"}));
  // The Ultimate's row has the same keys in the same order as an ordinary ability's, so a script
  // can read both kinds of row with the same code.
  EXPECT_EQ(keys(bastion), keys(vault));

  EXPECT_EQ(int_at(vault, "id"), 43);
  EXPECT_EQ(text_at(vault, "key"), "1");
  EXPECT_DOUBLE_EQ(float_at(vault, "ready_in_secs"), 3.0);
  EXPECT_FALSE(bool_at(vault, "auto_on"));
  EXPECT_EQ(int_at(vault, "reach"), 3);
  EXPECT_EQ(int_at(vault, "rank"), 1);

  EXPECT_EQ(int_at(mend, "id"), 2);
  // Mend's state says slot 0, but the row says 1: the slot in a row is the place in the sorted
  // hotbar, not the number from the state. The key label follows the row's slot, hence "2".
  EXPECT_EQ(int_at(mend, "slot"), 1);
  EXPECT_EQ(text_at(mend, "key"), "2");
  EXPECT_DOUBLE_EQ(float_at(mend, "ready_in_secs"), 0.0);  // already past, never negative
  EXPECT_TRUE(bool_at(mend, "auto_on"));

  EXPECT_EQ(int_at(challenge, "id"), 41);
  // An ability without a state comes after those that have one, so Challenge takes the third
  // place. It also counts as ready.
  EXPECT_EQ(text_at(challenge, "key"), "3");
  EXPECT_DOUBLE_EQ(float_at(challenge, "ready_in_secs"), 0.0);
  EXPECT_TRUE(bool_at(challenge, "auto_on"));  // no state: on
  EXPECT_EQ(int_at(challenge, "auto_rank"), -1);
  EXPECT_FALSE(bool_at(challenge, "auto"));

  EXPECT_EQ(int_at(bastion, "slot"), 255);
  EXPECT_EQ(text_at(bastion, "key"), "U");
  EXPECT_TRUE(bool_at(bastion, "ultimate"));
  EXPECT_TRUE(bool_at(bastion, "auto"));
  EXPECT_DOUBLE_EQ(float_at(bastion, "gap_secs"), 3.5);
  EXPECT_EQ(int_at(bastion, "reach"), 99);  // the whole room
  EXPECT_EQ(text_at(bastion, "kind"), "Ultimate");
  EXPECT_FALSE(bool_at(vault, "ultimate"));
}

// Here extra_b and extra_c are left at their defaults, so the row must fall back to the auto flag
// and gap that my_kit() works out. Taking those values from the same entry keeps the test
// independent of the rules data; auto_gap() is in tenths, hence the division by 10.
TEST(Kit, UltimateWithoutServerAutoKeepsItsOwnValues) {
  CharacterView you = character(Class::Bulwark, 20);
  const std::vector<AbilityState> states{state(BASTION_A, AbilityState::NO_SLOT)};
  const Array rows = kit(you, {}, states, 0.0);
  const Dictionary bastion = rows[rows.size() - 1].get<Dictionary>();
  const auto entries = my_kit(you, {}, states);
  EXPECT_EQ(bool_at(bastion, "auto"), entries.back().auto_on);
  EXPECT_DOUBLE_EQ(float_at(bastion, "gap_secs"), entries.back().auto_gap() / 10.0);
}

// The price is asked from the rules and then tried with one mote too few and with exactly enough,
// which places the limit at "at least the price" and not "more than the price".
TEST(Kit, AutoCostAgainstMotes) {
  CharacterView you = character(Class::Bulwark, 20);
  const skills::LearnedMap learned{{VAULT, {1, 0}}};
  const auto price = skills::auto_cost(Class::Bulwark, learned, VAULT);
  ASSERT_TRUE(price);
  for (uint64_t motes : {price.value() - 1, price.value()}) {
    you.motes = motes;
    // With no states at all, Mend still comes first and Vault second. The id is asserted right
    // after, so a change in that order stops the test before it reads another ability's price.
    const Dictionary vault = kit(you, learned, {}, 0.0)[1].get<Dictionary>();
    ASSERT_EQ(int_at(vault, "id"), 43);
    EXPECT_EQ(int_at(vault, "auto_cost"), static_cast<int64_t>(price.value()));
    EXPECT_EQ(bool_at(vault, "can_buy_auto"), motes >= price.value());
  }
}

TEST(Sheet, KeysAndNestedKeys) {
  const CharacterView you = character(Class::Bulwark, 50);
  const Dictionary s = character_sheet(you, {}, {});
  EXPECT_EQ(keys(s), (std::vector<std::string>{"dps", "rows", "now", "breakdown", "pools", "armor", "taken",
                                               "dam_raw", "healing", "at_cap", "max_level", "stat_cap", "xp",
                                               "prices", "can_buy"}));
  EXPECT_EQ(keys(dict_at(s, "rows")), (std::vector<std::string>{"force", "insight", "finesse"}));
  EXPECT_EQ(keys(dict_at(dict_at(s, "rows"), "force")), (std::vector<std::string>{"base", "bought", "gear", "total"}));
  EXPECT_EQ(keys(dict_at(s, "now")),
            (std::vector<std::string>{"max_health", "attack", "defense", "armor", "hit", "dam", "crit", "hit_chance"}));
  // The type is checked as well as the key, because a script treats an integer and a float
  // differently, for example when it divides.
  EXPECT_EQ(at(dict_at(s, "now"), "crit").type(), Type::Float);
  EXPECT_EQ(keys(dict_at(s, "breakdown")),
            (std::vector<std::string>{"force", "insight", "finesse", "armor", "hit", "dam", "healing"}));
  EXPECT_EQ(keys(dict_at(s, "pools")), (std::vector<std::string>{"health", "mana"}));
  const Array health = at(dict_at(s, "pools"), "health").get<Array>();
  // Each part of a pool is a pair of label and amount, in the fixed order of class, purchases,
  // gear. The purchase and gear parts are present even though this character has neither, so the
  // indexes below do not shift.
  ASSERT_EQ(health.size(), 3u);
  const Array first = health[0].get<Array>();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].get<String>().utf8(), "Your class at level 50");
  EXPECT_EQ(first[1].get<int64_t>(), formulas::health_at(Class::Bulwark, 50));
  EXPECT_EQ(health[1].get<Array>()[0].get<String>().utf8(), "Bought from Mirela");
  EXPECT_EQ(health[2].get<Array>()[0].get<String>().utf8(), "Worn gear");
  EXPECT_EQ(int_at(s, "max_level"), 99);
  EXPECT_EQ(int_at(s, "stat_cap"), 255);
  EXPECT_EQ(at(s, "dps").type(), Type::Float);
}

TEST(Sheet, PoolPurchasesOnlyAtTheCap) {
  // Prices for a character who has bought nothing yet, which is what the default view describes.
  // The cases are built from them, so no price is written out here.
  const auto [health_price, mana_price] = formulas::pool_prices(Stats{});
  struct Case {
    uint32_t level;
    uint64_t xp;
    bool at_cap, health, mana;
  };
  // The first case has all the xp there can be but is at level 98, which shows that the level
  // alone can refuse a purchase. The other three stand at the cap and sit on a price or one below
  // it. The pool not being tested is worked out by comparing the two prices, so the table holds
  // whichever of them is higher.
  const Case cases[] = {
      {98, UINT64_MAX, false, false, false},
      {99, health_price - 1, true, false, health_price - 1 >= mana_price},
      {99, health_price, true, true, health_price >= mana_price},
      {99, mana_price, true, mana_price >= health_price, true},
  };
  for (const auto& c : cases) {
    CharacterView you = character(Class::Skirmisher, c.level);
    you.xp = c.xp;
    const Dictionary s = character_sheet(you, {}, {});
    SCOPED_TRACE(c.level);
    EXPECT_EQ(bool_at(s, "at_cap"), c.at_cap);
    EXPECT_EQ(bool_at(dict_at(s, "can_buy"), "health"), c.health);
    EXPECT_EQ(bool_at(dict_at(s, "can_buy"), "mana"), c.mana);
    // The price is shown in every case, also at level 98 where nothing can be bought.
    EXPECT_EQ(int_at(dict_at(s, "prices"), "health"), static_cast<int64_t>(health_price));
  }
}

TEST(Sheet, FourthPassiveHealingStopsAtRankSix) {
  const CharacterView you = character(Class::Bulwark, 60);
  // Each rank adds 15, up to rank 6: 1 x 15 = 15 and 6 x 15 = 90. Rank 7 and the largest value a
  // byte can hold must stay at 90, so an oversized rank from outside cannot inflate the bonus.
  const std::pair<uint8_t, int64_t> cases[] = {{0, 0}, {1, 15}, {6, 90}, {7, 90}, {255, 90}};
  for (auto [rank, bonus] : cases) {
    const skills::LearnedMap learned{{KEEL, {rank, 0}}};
    EXPECT_EQ(int_at(character_sheet(you, learned, {}), "healing"), bonus) << int(rank);
  }
}

TEST(Sheet, TakenFromTheArmorFigure) {
  const CharacterView you = character(Class::Bulwark, 40);
  const Dictionary s = character_sheet(you, {}, {});
  const auto me = formulas::geared_combatant(Class::Bulwark, 40, {}, {});
  // ac is optional, so it has to be checked before it is dereferenced below.
  ASSERT_TRUE(me.ac);
  EXPECT_EQ(int_at(s, "armor"), *me.ac);
  // Damage taken is a percentage with 100 as the neutral point, and a lower armor figure means
  // less damage: -50 gives (-0.5 + 1) x 100 = 50. The sum is done in float and rounded, not
  // truncated, in the same steps as the view; other steps could land on a neighbouring integer.
  EXPECT_EQ(int_at(s, "taken"), static_cast<int64_t>(std::round((*me.ac / 100.0f + 1.0f) * 100.0f)));
}

TEST(ComparePack, SlotChoiceAndRefusals) {
  const CharacterView you = character(Class::Bulwark, 30);
  const items::Item gloves{ItemBaseId{24}};
  const items::Item unknown{ItemBaseId{60000}};
  const std::vector<items::Item> pack{gloves, unknown};
  items::Equipment empty, one_hand, both_hands;
  // These gloves fit two slots, 4 and 5. The three sets have neither, the first, or both of them
  // filled, which are the situations the automatic choice has to tell apart.
  one_hand[items::Slot::Hand] = gloves;
  both_hands = one_hand;
  both_hands[items::Slot::OtherHand] = gloves;

  struct Case {
    const items::Equipment* worn;
    int64_t pack_index, slot_index;
    int64_t slot;  // -1: empty result
  };
  // With slot_index -1 the first free fitting slot is chosen: 4 when nothing is worn, 5 when 4 is
  // taken, and 4 again when both are full. 7 and INT64_MIN count as no choice and act like -1. A
  // usable slot number is taken as given, even slot 2 for gloves or slot 0 for the unknown item.
  // The result is empty when the pack index is outside the pack, or when an unknown item comes
  // without a slot.
  const Case cases[] = {
      {&empty, 0, -1, 4},      {&empty, 0, 7, 4},        {&one_hand, 0, -1, 5}, {&both_hands, 0, INT64_MIN, 4},
      {&empty, 0, 2, 2},       {&empty, 1, -1, -1},      {&empty, 1, 0, 0},     {&empty, 2, 0, -1},
      {&empty, -1, 0, -1},     {&empty, INT64_MAX, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pack_index << "," << c.slot_index);
    const Dictionary d = compare_pack(you, pack, *c.worn, c.pack_index, c.slot_index);
    // A refusal gives an empty dictionary, so the loop must move on here; the key lookups below
    // would throw on it.
    if (c.slot < 0) {
      EXPECT_TRUE(d.empty());
      continue;
    }
    EXPECT_EQ(keys(d), (std::vector<std::string>{"slot_index", "dps_now", "dps_after"}));
    EXPECT_EQ(int_at(d, "slot_index"), c.slot);
    EXPECT_EQ(at(d, "dps_now").type(), Type::Float);
  }
}

TEST(ComparePack, AWeaponInAnEmptySlotRaisesTheExpectedDamage) {
  const CharacterView you = character(Class::Bulwark, 30);
  const std::vector<items::Item> pack{items::Item{ItemBaseId{2}}};
  items::Equipment worn;
  worn[items::Slot::Helm] = items::Item{ItemBaseId{60000}};  // whatever another slot holds stays
  const Dictionary d = compare_pack(you, pack, worn, 0, -1);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(int_at(d, "slot_index"), 0);
  // Worked out from the worn set alone, unknown helm included, so dps_now must reflect what is
  // worn before the swap.
  const float now = formulas::expected_dps(Class::Bulwark, 30, formulas::geared_combatant(Class::Bulwark, 30, {}, worn));
  EXPECT_DOUBLE_EQ(float_at(d, "dps_now"), now);
  EXPECT_GT(float_at(d, "dps_after"), float_at(d, "dps_now"));
}

TEST(SkillsInfo, WayfarerHasNoTreeButCountsPoints) {
  // A class without skill nodes still collects points with its level. skills_info() reports them,
  // while skills_to_learn() gives 0 because there is nothing to spend them on.
  const CharacterView you = character(Class::Wayfarer, 9);
  const Dictionary d = skills_info(you, {}, {}, {});
  EXPECT_EQ(keys(d), (std::vector<std::string>{"level", "motes", "points", "max_rank", "auto_ranks", "wick",
                                               "wicks_branch", "nodes"}));
  EXPECT_TRUE(at(d, "nodes").get<Array>().empty());
  EXPECT_EQ(int_at(d, "points"), skills::points_left_with(Class::Wayfarer, standing_of(you, {}), {}));
  EXPECT_GT(int_at(d, "points"), 0);
  EXPECT_EQ(skills_to_learn(you, {}, {}), 0);
  EXPECT_EQ(text_at(d, "wicks_branch"), "Wicks");
}

// Finds a row by skill id and returns a copy, so the result does not depend on info staying alive.
// It searches by id because the tests should not rely on where a node stands in the list. A
// missing id throws.
Dictionary row_of(const Dictionary& info, SkillId id) {
  for (const auto& v : at(info, "nodes").get<Array>().items()) {
    const Dictionary& row = v.get<Dictionary>();
    if (int_at(row, "id") == id.value) return row;
  }
  throw std::runtime_error("no row");
}

TEST(SkillsInfo, RowsOfTheTree) {
  const CharacterView you = character(Class::Bulwark, 20);
  const skills::LearnedMap learned{{CHALLENGE, {6, 0}}, {VAULT, {1, 0}}};
  // A hotbar with Vault in slot 9 and the Ultimate.
  const auto* vault_ability = abilities::ability(VAULT_A);
  // Vault is at rank 1 in slot 9, which key_label() shows as "0". Challenge is learned but left
  // out of this kit, so its row must have an empty key.
  const std::vector<skills::KitEntry> kit{{vault_ability, VAULT, 1, 9, false, 0},
                                          {abilities::ability(BASTION_A), BASTION, 1, 255, false, 0}};
  const Dictionary info = skills_info(you, learned, {}, kit);
  const Array& nodes = at(info, "nodes").get<Array>();
  ASSERT_EQ(nodes.size(), 21u);
  EXPECT_EQ(keys(nodes[0].get<Dictionary>()),
            (std::vector<std::string>{"id", "ability", "name", "branch", "kind", "rank", "innate", "can_rank", "why",
                                      "now", "next", "joins", "join_ids", "key", "blurb", "has_auto", "auto_rank",
                                      "auto_cost", "ultimate", "cost", "cooldown_secs", "can_buy_auto", "gap_secs",
                                      "next_gap_secs", "opens", "wick", "locked", "replaced_by", "replaces",
                                      "improves"}));

  const Dictionary blindside = row_of(info, BLINDSIDE);
  // A passive has no ability behind it. Numbers where 0 could be a real value, such as id and
  // cost, use -1 for "does not apply"; times simply stay at 0.
  EXPECT_EQ(int_at(blindside, "ability"), -1);
  EXPECT_FALSE(bool_at(blindside, "has_auto"));
  EXPECT_EQ(int_at(blindside, "cost"), -1);
  EXPECT_EQ(int_at(blindside, "auto_cost"), -1);
  EXPECT_FALSE(bool_at(blindside, "can_buy_auto"));
  EXPECT_DOUBLE_EQ(float_at(blindside, "cooldown_secs"), 0.0);
  EXPECT_DOUBLE_EQ(float_at(blindside, "gap_secs"), 0.0);
  EXPECT_DOUBLE_EQ(float_at(blindside, "next_gap_secs"), 0.0);
  EXPECT_EQ(text_at(blindside, "kind"), "passive");
  EXPECT_EQ(text_at(blindside, "now"), "");  // rank 0, not innate

  const Dictionary challenge = row_of(info, CHALLENGE);
  EXPECT_EQ(int_at(challenge, "rank"), 6);
  // Rank 6 is the top, so there is no text for a next rank.
  EXPECT_EQ(text_at(challenge, "next"), "");
  EXPECT_NE(text_at(challenge, "now"), "");
  EXPECT_EQ(text_at(challenge, "key"), "");  // not on the hotbar
  // A node that hangs from the core has no parent ids; the text says "the core" while the list of
  // ids stays empty. Code that draws the links has to treat the empty list as this case.
  EXPECT_EQ(text_at(challenge, "joins"), "the core");
  EXPECT_TRUE(at(challenge, "join_ids").get<Array>().empty());

  const Dictionary vault = row_of(info, VAULT);
  EXPECT_EQ(text_at(vault, "key"), "0");
  EXPECT_EQ(int_at(vault, "auto_rank"), -1);
  EXPECT_DOUBLE_EQ(float_at(vault, "gap_secs"), 0.0);
  // No auto power is bought yet, so the present gap is 0 and the next one is that of power 0 at
  // Vault's rank 1. skills::auto_gap() counts in tenths of a second, the row in seconds.
  EXPECT_DOUBLE_EQ(float_at(vault, "next_gap_secs"), skills::auto_gap(*vault_ability, 1, 0) / 10.0);

  const Dictionary fury = row_of(info, FURY);  // rank 0: shows rank 1's cost and cooldown
  EXPECT_EQ(int_at(fury, "cost"), abilities::ability(AbilityId{40})->cost_at(1, 400));
  // Names and ids describe the same parents in the same order: Mend is 2 and Challenge is 41.
  EXPECT_EQ(text_at(fury, "joins"), "Mend, Challenge");
  EXPECT_EQ(at(fury, "join_ids").get<Array>(), (Array{int64_t{2}, int64_t{41}}));

  const Dictionary bastion = row_of(info, BASTION);
  EXPECT_EQ(text_at(bastion, "key"), "U");
  EXPECT_TRUE(bool_at(bastion, "ultimate"));
  EXPECT_EQ(text_at(bastion, "next"), "");

  const Dictionary daunt = row_of(info, DAUNT);
  EXPECT_TRUE(bool_at(daunt, "locked"));  // level 99 and a Wick needed
  EXPECT_FALSE(bool_at(daunt, "can_rank"));
  EXPECT_NE(text_at(daunt, "why"), "");

  const Dictionary mend = row_of(info, MEND_SKILL);  // the starter always has a power
  EXPECT_GE(int_at(mend, "auto_rank"), 0);
  EXPECT_TRUE(bool_at(mend, "innate"));
  EXPECT_NE(text_at(mend, "now"), "");
}

TEST(SkillsInfo, AutoPowerAtTheTopRepeatsTheGap) {
  const CharacterView you = character(Class::Bulwark, 20);
  // auto_ = 11 is power 10, the highest.
  const skills::LearnedMap learned{{VAULT, {2, 11}}};
  const Dictionary vault = row_of(skills_info(you, learned, {}, {}), VAULT);
  EXPECT_EQ(int_at(vault, "auto_rank"), 10);
  // There is no power 11 to look ahead to, so the next gap equals the present one instead of
  // dropping to 0.
  EXPECT_DOUBLE_EQ(float_at(vault, "next_gap_secs"), float_at(vault, "gap_secs"));
}

// The result is the number of unspent points, not the number of skills that could be ranked, and
// it becomes 0 as soon as no node can take a point.
TEST(SkillsToLearn, PointsOnlyWhenSomethingCanRank) {
  const CharacterView you = character(Class::Bulwark, 3);
  const int64_t n = skills_to_learn(you, {}, {});
  EXPECT_EQ(n, skills::points_left_with(Class::Bulwark, standing_of(you, {}), {}));
  EXPECT_GT(n, 0);
  // Every node at its top rank: nothing to learn.
  skills::LearnedMap maxed;
  // Rank 6 is given to every Bulwark node, the ones that need a Wick included, so whatever points
  // level 99 leaves must not be reported.
  for (const auto& node : skills::all())
    if (node.class_ == Class::Bulwark) maxed[node.id] = {6, 0};
  EXPECT_EQ(skills_to_learn(character(Class::Bulwark, 99), maxed, {}), 0);
}

}  // namespace
}  // namespace tarvoln::views
