/*
 * Checks the dictionaries that describe caves, their depths, rifts and creatures, along with the
 * small creature lookups. cave_info starts from an id, while cave_dict takes a cave definition,
 * which lets a test pass gates of its own choosing. The player's level and bought stats go in as
 * GateInputs and come back out as the open flag and the reason text of a depth row. Ids and rooms
 * that match nothing give an empty dictionary, and the helpers from caves_check.hpp unpack the
 * rest by key.
 */
#include "views/caves.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "caves_check.hpp"
#include "character/hold.hpp"
#include "world/rooms.hpp"
#include "world/caves.hpp"
#include "world/content.hpp"

namespace tarvoln::views {
namespace {

using namespace caves_test;

// A private copy of cave 1 with its gates replaced, so the shared definition stays as it is. The
// constructor body must read the member deeper, because the parameter deeper_gates has already
// been moved from.
struct FixtureCave {
  std::vector<Gate> deeper;
  CaveDef cave;
  FixtureCave(Gate first, std::vector<Gate> deeper_gates) : deeper(std::move(deeper_gates)) {
    cave = *caves::cave(CaveId{1});
    cave.gate = first;
    cave.deeper_gates = deeper;
  }
};

// The range has to be checked on the full 64-bit id: cut to eight bits, 257 would become 1 and
// wrongly return Rootdeep.
TEST(CaveInfo, OutOfRangeAndUnknownIdsGiveNothing) {
  for (int64_t id : {int64_t{-1}, int64_t{256}, int64_t{0}, int64_t{200}, int64_t{257}, std::numeric_limits<int64_t>::min()})
    EXPECT_TRUE(cave_info(id, {}, false).empty()) << id;
}

TEST(CaveInfo, RoomsLevelsAndBossesOfEachLayout) {
  const Dictionary floors = cave_info(1, {}, false);
  EXPECT_EQ(text(floors, "name"), "Rootdeep");
  EXPECT_EQ(whole(floors, "rooms"), 6);  // two floors of three rooms
  EXPECT_EQ(text(floors, "levels"), "1–6");
  EXPECT_EQ(text(floors, "last_boss"), "");
  EXPECT_EQ(list(floors, "kinds"), (Array{int64_t{1}, int64_t{60}, int64_t{2}}));
  EXPECT_EQ(list(floors, "boss_kinds"), (Array{int64_t{7}}));

  // This cave has two bosses, so both name fields are filled; Rootdeep above has one boss kind and
  // leaves last_boss empty.
  const Dictionary walk = cave_info(5, {}, false);
  EXPECT_EQ(whole(walk, "rooms"), 10);
  EXPECT_EQ(text(walk, "boss"), "the Morrow Herald");
  EXPECT_EQ(text(walk, "last_boss"), "Mossback");
  EXPECT_EQ(list(walk, "boss_kinds"), (Array{int64_t{63}, int64_t{64}}));

  // With equal lowest and highest levels the cave shows a single number, but its depth row still
  // writes both ends of the range.
  const Dictionary wallow = cave_info(2, {}, false);
  EXPECT_EQ(text(wallow, "levels"), "6");
  EXPECT_EQ(text(row(list(wallow, "depths"), 0), "levels"), "Creatures level 6–6");
}

// The needs text stays the same whether the depth is open or shut, while why is empty once it is
// open. Cave 9 at level 31 is one short of 32, and the third input of 3 does not make up for it.
TEST(CaveInfo, DepthRowsFollowTheGateAndTheInputs) {
  struct Case {
    int64_t cave;
    GateInputs in;
    bool open;
    const char* why;
    const char* needs;
  } cases[] = {
      {1, {}, true, "", "Open from level 1"},
      {8, {}, false, "Needs level 25.", "Level 25"},
      {8, {25, {}, 0}, true, "", "Level 25"},
      {9, {31, {}, 3}, false, "Needs level 32.", "Level 32"},
  };
  for (const auto& k : cases) {
    const Dictionary d = row(list(cave_info(k.cave, k.in, true), "depths"), 0);
    EXPECT_EQ(flag(d, "open"), k.open) << k.cave;
    EXPECT_EQ(text(d, "why"), k.why) << k.cave;
    EXPECT_EQ(text(d, "needs"), k.needs) << k.cave;
    EXPECT_EQ(text(d, "name"), "Depth I");
    EXPECT_EQ(text(d, "drops"), "Plain gear");
  }
}

// A Bought gate checks the level first, so default inputs are told about level 99 and not about
// the 250. At level 99 the last two stats are added: 100 + 50 = 150 is too little, and 200 + 50 =
// 250 opens the depth because the limit itself counts.
TEST(CaveDict, BoughtGatesAndTheSecondDepth) {
  FixtureCave bought(Gate::Bought{250}, {});
  const Dictionary one = row(list(cave_dict(bought.cave, {}, true), "depths"), 0);
  EXPECT_EQ(text(one, "why"), "Needs level 99.");
  EXPECT_EQ(text(one, "needs"), "250 max Health or Mana bought at level 99");

  FixtureCave deep(Gate::Level{1}, {Gate::Bought{250}});
  // With the last argument false the second depth gets no row, even though the cave has a gate for
  // it.
  EXPECT_EQ(list(cave_dict(deep.cave, {}, false), "depths").size(), 1u);
  const Array depths = list(cave_dict(deep.cave, {99, Stats{0, 0, 0, 100, 50}, 1}, true), "depths");
  ASSERT_EQ(depths.size(), 2u);
  const Dictionary two = row(depths, 1);
  EXPECT_EQ(whole(two, "index"), 1);
  EXPECT_EQ(text(two, "name"), "Depth II");
  EXPECT_FALSE(flag(two, "open"));
  EXPECT_EQ(text(two, "why"), "Needs 250 max Health or Mana bought at level 99 (you have 150).");
  EXPECT_EQ(text(two, "needs"), "250 max Health or Mana bought at level 99");
  EXPECT_EQ(text(two, "levels"), "Creatures level 5–10");
  EXPECT_TRUE(flag(row(list(cave_dict(deep.cave, {99, Stats{0, 0, 0, 200, 50}, 1}, true), "depths"), 1), "open"));
}

// The second room coordinate makes no difference here, so {1, 7} and {1, 0} give equal results.
// The placeholders are laid out in room {200, 0}, whose size sets the centre used below.
TEST(HoldPeek, PlaceholdersAroundTheCentreOfTheRiftRoom) {
  EXPECT_EQ(hold_peek({1, 7}), hold_peek({1, 0}));
  EXPECT_TRUE(hold_peek({200, 0}).empty());
  EXPECT_TRUE(hold_peek({-5, 0}).empty());

  const Dictionary d = hold_peek({1, 0});
  EXPECT_EQ(text(d, "hold_name"), "Hollows Warden Rift");
  EXPECT_EQ(list(d, "players"), Array{});
  const Array creatures = list(d, "creatures");
  ASSERT_EQ(creatures.size(), 9u);
  const Room* room = rooms::room(RoomId{200, 0});
  ASSERT_NE(room, nullptr);
  const int32_t cx = room->width / 2, cy = room->height / 2;
  int64_t last = 0;
  for (size_t i = 0; i < creatures.size(); ++i) {
    const Dictionary c = row(creatures, i);
    EXPECT_EQ(whole(c, "id"), 900000 + static_cast<int64_t>(i));
    EXPECT_EQ(whole(c, "kind"), 11);
    EXPECT_EQ(whole(c, "level"), 9);
    EXPECT_EQ(flag(c, "warden"), i == 2 || i == 6) << i;
    const Vector2i pos = tile(c, "pos");
    // Distance is counted in steps along x plus steps along y, so 6 bounds the sum and not each
    // axis.
    const int64_t dist = std::abs(pos.x - cx) + std::abs(pos.y - cy);
    EXPECT_LE(dist, 6);
    EXPECT_GE(dist, last);  // nearest first
    last = dist;
    // A creature on the centre column takes 2, like those to the right of it.
    EXPECT_EQ(whole(c, "facing"), pos.x < cx ? 3 : 2);
  }
}

TEST(RiftInfo, FixedRulesAndTheRiftCreaturesEntry) {
  EXPECT_TRUE(rift_info({200, 0}, true).empty());
  EXPECT_TRUE(rift_info({3, 0}, true).empty());
  const Dictionary d = rift_info({101, 4}, true);
  EXPECT_EQ(d, rift_info({101, 0}, true));
  EXPECT_EQ(text(d, "name"), "Rootdeep Warden Rift");
  EXPECT_EQ(whole(d, "minutes"), 5);
  EXPECT_EQ(whole(d, "max"), 35);
  // This is the float nearest 0.05 widened to double; the comparison is exact, so a plain 0.05
  // would not match.
  EXPECT_EQ(real(d, "warden_chance"), 0.05000000074505806);
  EXPECT_EQ(real(d, "warden_drop"), 3.0);
  EXPECT_FALSE(flag(d, "depths"));  // Rootdeep has no second depth
  EXPECT_EQ(sub(d, "entry"), journal_entry(CreatureId{13}, std::nullopt, true));
}

// Names and levels cut the id to 16 bits, so 65536 + 7 and -65536 + 7 both find creature 7.
// is_boss checks the range first and answers false for the same large id.
TEST(CreatureLookups, CutIdsForNamesAndLevelsRangeCheckedBosses) {
  const std::string reedmother(content::creature(CreatureId{7})->name);
  EXPECT_EQ(creature_name(7).utf8(), reedmother);
  EXPECT_EQ(creature_name(65536 + 7).utf8(), reedmother);
  EXPECT_EQ(creature_name(-65536 + 7).utf8(), reedmother);
  EXPECT_EQ(creature_name(999).utf8(), "?");
  EXPECT_EQ(creature_level(999), 0);
  EXPECT_EQ(creature_level(65536 + 7), creature_level(7));
  EXPECT_TRUE(is_boss(7));
  EXPECT_FALSE(is_boss(65536 + 7));
  EXPECT_FALSE(is_boss(-1));
  EXPECT_FALSE(is_boss(1));
}

}  // namespace
}  // namespace tarvoln::views
