/*
 * Tests the charm's XP boost and the trials that lead to the Wicks, using fixed inputs and exact
 * results. Progress is matched to a tier's trials by position, so the tests fix the order of the
 * first tier's list as well as the needs behind it. The text tests pin down wording and number
 * format.
 */
#include "character/wicks.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "character/charm.hpp"
#include "character/formulas.hpp"

using namespace tarvoln;
using wicks::Trial;

namespace {
constexpr uint64_t MAX = std::numeric_limits<uint64_t>::max();
}  // namespace

TEST(Charm, Grants) {
  // Level 13 has room for 4,800 + 9,600 XP over two levels.
  ASSERT_EQ(formulas::xp_to_next(13) + formulas::xp_to_next(14), 14'400u);
  struct Case {
    uint32_t level;
    uint64_t xp, charge, gained;
    // In order: XP granted, the part of it above gained, charge used. A boost pays 3.5 times the
    // gain: 1,000 becomes 3,500, with 2,500 extra and 1,000 charge used. The room left in the
    // levels caps this: with room 2,000 the extra is 1,000 and ⌈2,000 / 3.5⌉ = 572 charge is used.
    // The cap also holds without charge, where 13,900 XP leaves room for 500.
    charm::Grant want;
  } cases[] = {
      {99, 0, 5'000, 1'000, {1'000, 0, 0}},
      {150, MAX, 0, MAX, {MAX, 0, 0}},
      {13, 4'400, 5'000, 1'000, {3'500, 2'500, 1'000}},  // room 10,000
      {13, 12'400, 5'000, 1'000, {2'000, 1'000, 572}},   // room 2,000: ⌈4,000 / 7⌉ used
      {13, 4'400, 100, 1'000, {3'500, 2'500, 100}},      // a small charge still boosts in full
      {13, 4'400, 0, 1'000, {1'000, 0, 0}},
      {13, 13'900, 0, 1'000, {500, 0, 0}},
      {13, 4'400, 5'000, 0, {0, 0, 0}},
      {13, 20'000, 5'000, 1'000, {0, 0, 0}},  // already past both levels
      // At level 98 only its own level counts: 230,000,000 − 229,999,000.
      {98, 229'999'000, 5'000, 1'000, {1'000, 0, 286}},
      {97, 459'999'000, 5'000, 1'000, {1'000, 0, 286}},
      {0, 0, 10, 100, {350, 250, 10}},  // level 0 reads as level 1: room 600
      {1, 0, MAX, MAX, {600, 0, 172}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(charm::grant(c.level, c.xp, c.charge, c.gained), c.want)
        << "level " << c.level << " xp " << c.xp << " charge " << c.charge << " gained " << c.gained;
}

TEST(Charm, Texts) {
  // Whole millions shorten to M and other amounts keep their digits with commas: 1,000,000 gives
  // 1M, while 1,500,000 is written out.
  const std::pair<uint64_t, const char*> shorts[] = {
      {0, "0"},           {50'000, "50,000"},       {999'999, "999,999"},   {1'000'000, "1M"},
      {1'500'000, "1,500,000"}, {3'000'000, "3M"}, {charm::FULL_CHARGE, "125M"}, {MAX, "18,446,744,073,709,551,615"},
  };
  for (const auto& [n, want] : shorts) EXPECT_EQ(charm::short_(n), want) << n;
  EXPECT_EQ(charm::left_text(12'500), "12,500 XP left");
  EXPECT_EQ(charm::left_text(0), "0 XP left");
}

TEST(Wicks, TrialTextsAndNeeds) {
  const struct {
    Trial trial;
    uint16_t tag;
    const char* text;
    // An offer needs its amount and a kill needs 1. A trial that isn't in the world needs the
    // largest 64-bit number. A creature without a known name reads as a question mark.
    uint64_t need;
  } cases[] = {
      {{Trial::OfferXp{200'000'000'000}}, 0, "Offer 200,000,000,000 XP", 200'000'000'000},
      {{Trial::OfferMotes{600'000}}, 1, "Offer 600,000 motes", 600'000},
      {{Trial::OfferSapglass{5}}, 2, "Offer 5 Sapglass", 5},
      {{Trial::OfferSapglass{12'000}}, 2, "Offer 12000 Sapglass", 12'000},
      {{Trial::Slay{CreatureId{17}}}, 3, "Slay Deepbole", 1},
      {{Trial::Slay{CreatureId{999}}}, 3, "Slay ?", 1},
      {{Trial::NotInWorld{"Win 12 arena games"}}, 4, "Win 12 arena games (not in the world yet)", MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.trial.tag(), c.tag) << c.text;
    EXPECT_EQ(c.trial.text(), c.text);
    EXPECT_EQ(c.trial.need(), c.need) << c.text;
  }
  // The order matters: passed() takes progress numbers by position, so moving a trial would give
  // the numbers another meaning.
  std::vector<std::string> first;
  for (const Trial& t : wicks::TIERS[0].trials) first.push_back(t.text());
  EXPECT_EQ(first, (std::vector<std::string>{"Offer 200,000,000,000 XP", "Slay Deepbole", "Offer 600,000 motes",
                                             "Offer 5 Sapglass"}));
  EXPECT_EQ(wicks::TIERS[3].trials.back().text(), "Break the clan raid (not in the world yet)");
  const size_t sizes[] = {4, 6, 7, 8};
  for (size_t t = 0; t < 4; ++t) {
    EXPECT_EQ(wicks::TIERS[t].trials.size(), sizes[t]);
    EXPECT_EQ(wicks::TIERS[t].wick, t + 1);
  }
}

TEST(Wicks, Barred) {
  const auto bought = [](uint32_t health, uint32_t mana) { return Stats{0, 0, 0, health, mana}; };
  // The checks run in the order held, level, bought, trials: level 1 with four Wicks is told that
  // it holds them all, not that its level is too low. The need doubles with each Wick held,
  // 160,000 × 2^held Health or half as much Mana, so two held ask for 640,000 or 320,000.
  struct Case {
    uint32_t level;
    uint8_t held;
    Stats bought;
    std::optional<std::string> want;
  } cases[] = {
      {99, 0, bought(160'000, 0), std::nullopt},
      {99, 0, bought(0, 80'000), std::nullopt},
      {99, 0, bought(159'999, 79'999), "You need 160,000 bought Health or 80,000 bought Mana."},
      {98, 0, bought(160'000, 0), "The Wicks are for level 99."},
      {1, 4, {}, "You hold every Wick."},
      {99, 255, {}, "You hold every Wick."},
      {99, 1, {}, "You need 320,000 bought Health or 160,000 bought Mana."},
      {99, 2, bought(0, 319'999), "You need 640,000 bought Health or 320,000 bought Mana."},
      {99, 3, bought(1'279'999, 0), "You need 1,280,000 bought Health or 640,000 bought Mana."},
      // Tiers 1 to 3 cannot open yet, whatever is bought.
      {99, 1, bought(320'000, 0), "Its trials aren't all in the world yet."},
      {200, 3, bought(0, 640'000), "Its trials aren't all in the world yet."},
      // Force, insight and finesse are not read.
      {99, 0, {160'000, 160'000, 160'000, 0, 0}, "You need 160,000 bought Health or 80,000 bought Mana."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wicks::barred(c.level, c.held, c.bought), c.want) << "level " << c.level << " held " << int(c.held);
}

TEST(Wicks, Passed) {
  const std::span<const Trial> first = wicks::TIERS[0].trials;
  EXPECT_TRUE(wicks::passed({}, {}));
  EXPECT_TRUE(wicks::passed(first, {200'000'000'000, 1, 600'000, 5}));
  EXPECT_TRUE(wicks::passed(first, {MAX, 7, MAX, MAX}));
  EXPECT_FALSE(wicks::passed(first, {200'000'000'000, 1, 600'000, 4}));
  EXPECT_FALSE(wicks::passed(first, {200'000'000'000, 0, 600'000, 5}));
  // Not in the world: never passed, even when the progress reaches its need.
  EXPECT_FALSE(wicks::passed(wicks::TIERS[1].trials, {MAX, MAX, MAX, MAX, MAX, MAX, MAX, MAX}));

  // Only eight trials have a progress number; a ninth is not looked at.
  std::vector<Trial> nine(8, Trial{Trial::OfferMotes{3}});
  nine.push_back(Trial{Trial::NotInWorld{"ninth"}});
  EXPECT_TRUE(wicks::passed(nine, {3, 3, 3, 3, 3, 3, 3, 3}));
  EXPECT_FALSE(wicks::passed(nine, {3, 3, 3, 3, 3, 3, 3, 2}));
}

TEST(Wicks, HiddenBoss) {
  const wicks::HiddenBoss* boss = wicks::hidden_boss(CreatureId{17});
  ASSERT_NE(boss, nullptr);
  // The lookups by creature and by cave lead to the same entry; the pointers are compared, not the
  // contents.
  EXPECT_EQ(boss, wicks::hidden_in(CaveId{4}));
  EXPECT_EQ(boss->xp, 18'950'000u);
  EXPECT_EQ(boss->health, 2'350'000u);
  EXPECT_EQ(boss->damage, 12'000u);
  EXPECT_EQ(boss->cave, CaveId{4});
  EXPECT_EQ(wicks::hidden_boss(CreatureId{16}), nullptr);
  EXPECT_EQ(wicks::hidden_in(CaveId{3}), nullptr);
}
