#include "views/journal.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <fmt/format.h>

#include "caves_check.hpp"
#include "character/items.hpp"
#include "character/journal.hpp"
#include "world/caves.hpp"
#include "world/content.hpp"

namespace tarvoln::views {
namespace {

using namespace caves_test;

// Rootdeep (cave 1, levels 1 to 6) with gates of the test's choosing.
struct FixtureCave {
  std::vector<Gate> deeper;
  CaveDef cave;
  // The parameter is moved into the member before the body runs, so the body has to assign from
  // deeper and not from deeper_gates.
  FixtureCave(Gate first, std::vector<Gate> deeper_gates) : deeper(std::move(deeper_gates)) {
    // Copies the definition, so the gates set below do not reach the shared cave 1.
    cave = *caves::cave(CaveId{1});
    cave.gate = first;
    cave.deeper_gates = deeper;
  }
};

// "|name" of every drop of the creature in the cave, in lower case.
std::string drop_words(CreatureId creature, CaveId cave) {
  // Each name starts with its own "|", so the result can follow a creature's name directly and is
  // empty when there are no drops.
  std::string out;
  for (const auto& d : journal::drops(creature, cave, false)) out += "|" + std::string(items::item_base(d.base)->name);
  // Lowers ASCII letters alone; bytes of other characters pass through unchanged.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Starts as a new player: nothing known, no kills, default gate inputs and depths closed. Tests
// change the fields and then call state() for each view.
struct Journal {
  KnownSet known;
  KillMap kills;
  GateInputs gate;
  bool depths_open = false;
  JournalState state() const { return JournalState{known, kills, gate, depths_open}; }
};

// A level 1 gate reads "Open from" and leaves out the drop rate, while higher gates read "Needs"
// and add it. Depth II uses the first deeper gate, so Level{40} in the third case does not show.
// Its creatures are four levels up: 1–6 becomes 5–10.
TEST(DepthNeeds, TextsOfEachGateKind) {
  struct Case {
    Gate first;
    std::vector<Gate> deeper;
    Depth depth;
    const char* text;
  } cases[] = {
      {Gate::Level{1}, {}, Depth::I, "Open from level 1. Creatures level 1–6. Plain gear."},
      {Gate::Level{5}, {}, Depth::I, "Needs level 5. Creatures level 1–6. Plain gear, 1× as often."},
      {Gate::Level{1}, {Gate::Bought{250}, Gate::Level{40}}, Depth::II,
       "Needs 250 max health or mana bought at level 99. Creatures level 5–10. Plain gear, 1.5× as often."},
      {Gate::Level{1}, {Gate::Level{12}}, Depth::II, "Needs level 12. Creatures level 5–10. Plain gear, 1.5× as often."},
  };
  for (const auto& k : cases) {
    FixtureCave f(k.first, k.deeper);
    EXPECT_EQ(depth_needs(f.cave, k.depth), k.text);
  }
}

TEST(KillsOf, SumsEveryCaveAndDepthOfOneKindAndSaturates) {
  constexpr uint64_t MAX = std::numeric_limits<uint64_t>::max();
  KillMap kills{{{CreatureId{3}, CaveId{2}, Depth::I}, 600},
                {{CreatureId{3}, CaveId{5}, Depth::II}, 400},
                {{CreatureId{2}, CaveId{5}, Depth::I}, 7},
                {{CreatureId{4}, CaveId{5}, Depth::I}, 9}};
  EXPECT_EQ(kills_of(kills, CreatureId{3}), 1000u);
  EXPECT_EQ(kills_of(kills, CreatureId{2}), 7u);
  EXPECT_EQ(kills_of(kills, CreatureId{99}), 0u);
  // The kinds's other kills add up to 1000, so a plain sum would wrap to 989; it has to stop at
  // the maximum.
  kills[{CreatureId{3}, CaveId{9}, Depth::I}] = MAX - 10;
  EXPECT_EQ(kills_of(kills, CreatureId{3}), MAX);
}

TEST(JournalKinds, HoldsCaveListsBossesMotebellyAndRiftCreatures) {
  const KnownSet kinds = journal_kinds();
  // The cast is needed because brace initialisation does not allow narrowing an int variable to 16
  // bits.
  for (int id : {1, 7, 18, 11, 34, 31, 64}) EXPECT_TRUE(kinds.contains(CreatureId{static_cast<uint16_t>(id)})) << id;
  EXPECT_FALSE(kinds.contains(CreatureId{999}));
  EXPECT_EQ(kinds.size(), caves::journal_creatures().size() + 1);  // the Motebelly lies on no cave list
}

TEST(JournalEntry, UnknownKnownAndMissingCreatures) {
  // The boss flag is given even while the name is hidden.
  Dictionary unknown = journal_entry(CreatureId{7}, CaveId{1}, false);
  EXPECT_EQ(text(unknown, "name"), "???");
  EXPECT_TRUE(flag(unknown, "boss"));

  Dictionary plain = journal_entry(CreatureId{1}, CaveId{1}, true);
  EXPECT_EQ(text(plain, "name"), "Reedfin");
  // A creature without drops has no such keys in its entry, so callers must test for them before
  // reading.
  EXPECT_FALSE(plain.has(String("drops")));
  EXPECT_FALSE(plain.has(String("chance_i")));

  Dictionary boss = journal_entry(CreatureId{7}, CaveId{1}, true);
  const Array drops = list(boss, "drops");
  ASSERT_EQ(drops.size(), journal::drops(CreatureId{7}, CaveId{1}, false).size());
  // The last argument of any_drop selects the boosted Depth II rate, which is chance_ii here.
  EXPECT_DOUBLE_EQ(real(boss, "chance_ii"), journal::any_drop(CreatureId{7}, CaveId{1}, true));
  EXPECT_GT(real(boss, "chance_ii"), real(boss, "chance_i"));
  const Dictionary first = row(drops, 0);
  EXPECT_GT(real(first, "rate_ii"), real(first, "rate_i"));
  EXPECT_EQ(text(sub(first, "item"), "rarity"), "Common");

  Dictionary missing = journal_entry(CreatureId{999}, std::nullopt, true);
  EXPECT_EQ(text(missing, "name"), "?");
  EXPECT_EQ(text(missing, "lore"), "");
  EXPECT_EQ(whole(missing, "level"), 0);
  Dictionary card = journal_card(CreatureId{999}, std::nullopt, std::nullopt, std::nullopt);
  for (const char* key : {"level", "health", "attack", "defense", "xp"}) EXPECT_EQ(whole(card, key), 0) << key;
  EXPECT_EQ(whole(card, "depth"), -1);
}

TEST(JournalCard, DepthTwoIsFourLevelsUpWithBoostedDrops) {
  Dictionary one = journal_card(CreatureId{7}, CaveId{1}, std::nullopt, Depth::I);
  Dictionary two = journal_card(CreatureId{7}, CaveId{1}, std::nullopt, Depth::II);
  EXPECT_EQ(whole(two, "level"), whole(one, "level") + 4);
  EXPECT_EQ(whole(two, "depth"), 1);
  EXPECT_DOUBLE_EQ(real(one, "chance"), journal::any_drop(CreatureId{7}, CaveId{1}, false));
  EXPECT_DOUBLE_EQ(real(two, "chance"), journal::any_drop(CreatureId{7}, CaveId{1}, true));
  EXPECT_GT(real(row(list(two, "drops"), 0), "rate"), real(row(list(one, "drops"), 0), "rate"));
}

// With depths closed every page has a single depth row, and kills_at has one zero to match it. No
// entry has cards until its creature is known.
TEST(JournalInfo, EmptyJournalReadsNothingKnownInBestiaryOrder) {
  Journal j;
  const Array pages = journal_info(j.state());
  std::vector<int64_t> order;
  for (const Variant& v : pages.items()) {
    const Dictionary& page = v.get<Dictionary>();
    order.push_back(whole(page, "cave"));
    EXPECT_EQ(whole(page, "known"), 0);
    const Array depths = list(page, "depths");
    ASSERT_EQ(depths.size(), 1u);
    EXPECT_EQ(text(row(depths, 0), "named"), fmt::format("0/{} named", whole(page, "total")));
    for (const Variant& e : list(page, "entries").items()) {
      const Dictionary& entry = e.get<Dictionary>();
      EXPECT_EQ(text(entry, "name"), "???");
      EXPECT_FALSE(entry.has(String("cards")));
      EXPECT_EQ(list(entry, "kills_at"), (Array{int64_t{0}}));
      EXPECT_FALSE(flag(entry, "mastered"));
    }
  }
  // Areas 1, 2, 6, 3, then the rest; lower cave ids first within an area.
  EXPECT_EQ(order, (std::vector<int64_t>{1, 2, 5, 3, 4, 6, 7, 8, 9}));
}

TEST(JournalInfo, WalkCavesOfTheFirstIslandListTheMotebellyAfterTheRiftCreature) {
  Journal j;
  const Array pages = journal_info(j.state());
  // Returns the creature kinds of one cave in the order of its entries, or an empty list if no
  // page has that cave.
  auto kinds_of = [&](int64_t cave) {
    std::vector<int64_t> out;
    for (const Variant& v : pages.items())
      if (whole(v.get<Dictionary>(), "cave") == cave)
        for (const Variant& e : list(v.get<Dictionary>(), "entries").items()) out.push_back(whole(e.get<Dictionary>(), "kind"));
    return out;
  };
  EXPECT_EQ(kinds_of(5), (std::vector<int64_t>{1, 2, 3, 4, 63, 64, 11, 18}));  // walk cave on area 1
  EXPECT_EQ(kinds_of(1), (std::vector<int64_t>{1, 60, 2, 7, 13}));            // a cave of floors
  EXPECT_EQ(kinds_of(7), (std::vector<int64_t>{20, 22, 25, 21, 32}));         // a walk cave elsewhere
}

TEST(CavePage, KnownEntriesKillsSearchAndTheCaveLevelInPlace) {
  Journal j;
  j.known = {CreatureId{1}, CreatureId{7}};
  // Creature 1 has 600 kills in cave 5 and 400 in cave 1. The page shows 600 for this cave, but
  // the total of 1000 counts for mastery.
  j.kills = {{{CreatureId{1}, CaveId{5}, Depth::I}, 600},
             {{CreatureId{1}, CaveId{1}, Depth::I}, 400},
             {{CreatureId{2}, CaveId{5}, Depth::I}, 0}};
  const Dictionary page = cave_page(j.state(), *caves::cave(CaveId{5}));
  // Creature 7 is known too but does not live in cave 5, so it adds nothing here.
  EXPECT_EQ(whole(page, "known"), 1);
  EXPECT_EQ(text(row(list(page, "depths"), 0), "named"), "1/8 named");  // a zero count names nothing
  const Dictionary reedfin = row(list(page, "entries"), 0);
  // The cave's level replaces the entry's own under the same key, so its position stays fourth;
  // removing and adding it again would move it to the end.
  EXPECT_EQ(keys(reedfin)[3], "level");
  EXPECT_EQ(whole(reedfin, "level"), 9);  // its level in this cave
  EXPECT_EQ(list(reedfin, "kills_at"), (Array{int64_t{600}}));
  EXPECT_EQ(whole(reedfin, "kills"), 1000);
  EXPECT_TRUE(flag(reedfin, "mastered"));
  const Array cards = list(reedfin, "cards");
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(whole(row(cards, 0), "level"), 9);
  // A card keeps an empty drops list, unlike a journal entry, which leaves the key out.
  EXPECT_EQ(list(row(cards, 0), "drops"), Array{});
  // The search text holds the cave's name and then its known creatures with their drops. Creatures
  // still unknown are left out, so a search can't give their names away.
  EXPECT_EQ(text(page, "search"), "mossreach hollows|reedfin" + drop_words(CreatureId{1}, CaveId{5}));

  const Dictionary rootdeep = cave_page(j.state(), *caves::cave(CaveId{1}));
  EXPECT_EQ(text(rootdeep, "search"), "rootdeep|reedfin" + drop_words(CreatureId{1}, CaveId{1}) + "|reedmother" +
                                          drop_words(CreatureId{7}, CaveId{1}));
  // Makes sure the comparison above really covers drops; with an empty string it would pass
  // without them.
  EXPECT_NE(drop_words(CreatureId{7}, CaveId{1}), "");
}

TEST(CavePage, OpenDepthsShowTwoRowsOnlyWhereTheCaveHasADepthTwo) {
  FixtureCave f(Gate::Level{1}, {Gate::Bought{250}});
  Journal j;
  j.known = {CreatureId{7}};
  // The kill lies at Depth II alone, so the creature counts as named there and not at Depth I.
  j.kills = {{{CreatureId{7}, CaveId{1}, Depth::II}, 3}};

  const Dictionary closed = cave_page(j.state(), f.cave);
  EXPECT_EQ(list(closed, "depths").size(), 1u);
  // The amount to buy is on the page even while the second depth is hidden.
  EXPECT_EQ(whole(closed, "req_pool"), 250);

  j.depths_open = true;
  const Dictionary open = cave_page(j.state(), f.cave);
  const Array depths = list(open, "depths");
  ASSERT_EQ(depths.size(), 2u);
  EXPECT_EQ(text(row(depths, 0), "named"), "0/5 named at Depth I");
  EXPECT_EQ(text(row(depths, 1), "named"), "1/5 named at Depth II");
  EXPECT_EQ(text(row(depths, 1), "name"), "II");
  EXPECT_EQ(text(row(depths, 1), "levels"), "5–10");
  EXPECT_FALSE(flag(row(depths, 1), "open"));  // no Nova, nothing bought
  // 349 equals the gate's level 99 plus its 250.
  EXPECT_EQ(whole(row(depths, 1), "order"), 349);
  EXPECT_TRUE(flag(row(depths, 1), "past_cap"));
  // Rootdeep lists kinds 1, 60, 2, 7 and 13, so index 3 is the boss, kind 7.
  const Dictionary boss = row(list(open, "entries"), 3);
  EXPECT_EQ(list(boss, "kills_at"), (Array{int64_t{0}, int64_t{3}}));
  const Array cards = list(boss, "cards");
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(whole(row(cards, 1), "level"), whole(row(cards, 0), "level") + 4);

  // Open depths without a Depth II gate still show one row, but name the depth.
  const Dictionary plain = cave_page(j.state(), *caves::cave(CaveId{2}));
  ASSERT_EQ(list(plain, "depths").size(), 1u);
  EXPECT_EQ(text(row(list(plain, "depths"), 0), "named"), "0/5 named at Depth I");
}

// Naming everything reaches all five shares and leaves next at 0. Mastery begins at exactly 1000
// kills: 999 is not enough, and the third creature's maximum plus 5 must saturate, since wrapping
// would leave 4. That makes two mastered.
TEST(JournalBook, RungsNextAndMastery) {
  Journal j;
  const auto list_all = caves::journal_creatures();
  const Dictionary empty = journal_book(j.state());
  EXPECT_EQ(whole(empty, "total"), static_cast<int64_t>(list_all.size()));
  EXPECT_EQ(whole(empty, "rungs"), 0);
  EXPECT_EQ(whole(empty, "next"), 8);  // 38 × 0.2, rounded up
  // The first four shares are floats widened to double, so the long decimals are needed for an
  // exact match.
  EXPECT_EQ(list(empty, "shares"),
            (Array{0.20000000298023224, 0.4000000059604645, 0.6000000238418579, 0.800000011920929, 1.0}));
  EXPECT_EQ(whole(empty, "mastery"), 1000);

  for (CreatureId c : list_all) j.known.insert(c);
  // Must not be counted, or named would be one above total in the check below.
  j.known.insert(CreatureId{999});  // known to the server, not in the bestiary
  j.kills = {{{list_all[0], CaveId{1}, Depth::I}, 999},
             {{list_all[1], CaveId{1}, Depth::I}, 1000},
             {{list_all[2], CaveId{1}, Depth::I}, std::numeric_limits<uint64_t>::max()},
             {{list_all[2], CaveId{2}, Depth::I}, 5}};
  const Dictionary full = journal_book(j.state());
  EXPECT_EQ(whole(full, "named"), whole(full, "total"));
  EXPECT_EQ(whole(full, "rungs"), 5);
  EXPECT_EQ(whole(full, "next"), 0);
  EXPECT_EQ(whole(full, "mastered"), 2);
}

}  // namespace
}  // namespace tarvoln::views
