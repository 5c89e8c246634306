/*
 * Checks how the client describes a quest and the way to it. The fixture writes the log, offers,
 * attuned places and character straight into the client's fields, with no messages, and the tests
 * read the result through quest_dict, quest_info and quest_route. The first half covers the
 * description: status, state line, steps, gear and reward. The second covers routes, which depend
 * on the starting room, the quest's status and step, and the attuned rooms and caves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../views/view_check.hpp"
#include "client/client.hpp"
#include "quests/quest_route.hpp"
#include "quests/quests.hpp"
#include "views/quests_view.hpp"

namespace tarvoln {
namespace {

namespace c = views::check;
using quests::Status;
using values::Dictionary;
using values::Variant;
using values::Vector2i;

// The order counts as well as the names, so a new key has to be added at its own place.
const std::vector<std::string> QUEST_KEYS{
    "id",   "title", "line",     "lore",      "offer", "turn_in", "giver",  "giver_id", "status", "step",    "steps_total",
    "progress", "count", "label", "step_title", "hint", "state",  "reward", "gear",     "where",  "tracked", "steps"};

// GoogleTest builds a new client for each test, so a test starts with an empty log and no
// character. Within a test the fields persist, and hold replaces an entry with the same id.
struct QuestViews : ::testing::Test {
  TarvolnClient client{binding::ObjectHandle{}};

  void hold(uint16_t quest, Status status, uint8_t step = 0, uint32_t progress = 0) {
    client.quests[QuestId{quest}] = QuestView{QuestId{quest}, status, step, progress};
  }
  Dictionary quest(uint16_t id) const { return client.quest_dict(QuestId{id}); }
  void wear_character(Class cls, uint32_t level) {
    protocol::CharacterView ch;
    ch.player.class_ = cls;
    ch.player.level = level;
    client.character = ch;
  }
};

// Takes one flag from the step rows, in step order, so that a whole column can be compared with a
// list such as {1, 1, 0}.
std::vector<bool> column(const Dictionary& quest, const char* key) {
  std::vector<bool> out;
  for (const Variant& row : c::list(quest, "steps").items()) out.push_back(c::flag(row.get<Dictionary>(), key));
  return out;
}

TEST_F(QuestViews, KeyContractAndUnknownIds) {
  EXPECT_EQ(c::keys(quest(2)), QUEST_KEYS);
  const Dictionary row = c::list(quest(2), "steps")[0].get<Dictionary>();
  EXPECT_EQ(c::keys(row), (std::vector<std::string>{"title", "hint", "count", "done", "current"}));
  for (int64_t unknown : {0, 18, 25, 29, 65535}) EXPECT_TRUE(client.quest_info(unknown).empty()) << unknown;
  // 65537 is 65536 + 1, so its low 16 bits read as quest 1.
  EXPECT_EQ(client.quest_info(65537), Variant(quest(1)));  // cut to 16 bits
}

// Steps before the stored index are done, and Ready and Done mark them all; only an Active quest
// has a current step. While Active, a count above 1 is shown as progress, such as 7 / 10.
// Otherwise a quest of several steps shows its position, index 1 being Step 2 of 3, and a quest of
// one step says Under way. Locked gives the same status as a quest not in the log, but keeps its
// finished steps.
TEST_F(QuestViews, StateLineInEveryStatus) {
  // Quest 2: two Goal steps, then a Hunt of ten. Quest 3: one Talk step. Quest 4: a Hunt of 20.
  struct Case {
    uint16_t quest;
    std::optional<Status> held;  // none: not in the log
    bool offered;
    uint8_t step;
    uint32_t progress;
    const char* status;
    const char* state;
    int64_t count;
    const char* label;
    std::vector<bool> done, current;
  } cases[] = {
      {2, std::nullopt, false, 0, 0, "unavailable", "Not yet", 1, "Goal", {0, 0, 0}, {0, 0, 0}},
      {2, std::nullopt, true, 0, 0, "offered", "Offered by Nell", 1, "Goal", {0, 0, 0}, {0, 0, 0}},
      {2, Status::Offered, false, 0, 0, "offered", "Offered by Nell", 1, "Goal", {0, 0, 0}, {0, 0, 0}},
      {2, Status::Active, false, 1, 0, "active", "Step 2 of 3", 1, "Goal", {1, 0, 0}, {0, 1, 0}},
      {2, Status::Active, false, 2, 7, "active", "7 / 10", 10, "Hunt", {1, 1, 0}, {0, 0, 1}},
      {4, Status::Active, false, 0, 7, "active", "7 / 20", 20, "Hunt", {0}, {1}},
      {3, Status::Active, false, 0, 0, "active", "Under way", 1, "Next", {0}, {1}},
      {2, Status::Ready, false, 2, 10, "ready", "Ready: back to Nell", 10, "Hunt", {1, 1, 1}, {0, 0, 0}},
      {2, Status::Done, false, 2, 10, "complete", "Done", 10, "Hunt", {1, 1, 1}, {0, 0, 0}},
      {2, Status::Locked, false, 1, 0, "unavailable", "Not yet", 1, "Goal", {1, 0, 0}, {0, 0, 0}},
  };
  for (const auto& k : cases) {
    // Both the log and the offers feed the status, so anything left from one row could change the
    // next.
    client.quests.clear();
    client.offered_quests.clear();
    if (k.held) hold(k.quest, *k.held, k.step, k.progress);
    if (k.offered) client.offered_quests.push_back(QuestId{k.quest});
    const Dictionary d = quest(k.quest);
    SCOPED_TRACE(k.state);
    EXPECT_EQ(c::text(d, "status"), k.status);
    EXPECT_EQ(c::text(d, "state"), k.state);
    EXPECT_EQ(c::num(d, "step"), k.step);
    EXPECT_EQ(c::num(d, "progress"), k.progress);
    EXPECT_EQ(c::num(d, "count"), k.count);
    EXPECT_EQ(c::text(d, "label"), k.label);
    EXPECT_EQ(column(d, "done"), k.done);
    EXPECT_EQ(column(d, "current"), k.current);
  }
}

// With no entry and no character, the texts fall back to step 0, level 1 and the Wayfarer class.
TEST_F(QuestViews, NotHeldDescribesTheFirstStep) {
  const Dictionary d = quest(4);
  const QuestDef* def = quests::quest(QuestId{4});
  EXPECT_EQ(c::text(d, "title"), def->title);
  EXPECT_EQ(c::text(d, "giver"), "Nell");
  EXPECT_EQ(c::num(d, "giver_id"), 1);
  EXPECT_EQ(c::num(d, "steps_total"), 1);
  EXPECT_EQ(c::text(d, "step_title"), quests::step_title(def->steps[0], Class::Wayfarer));
  EXPECT_EQ(c::text(d, "hint"), def->steps[0].hint);
  EXPECT_EQ(c::text(d, "where"), quest_route::where_text(quest_route::where_for(def->steps[0]), 1));
  EXPECT_EQ(c::text(d, "reward"), quests::reward_text(*def, 1, Class::Wayfarer));
  EXPECT_NE(c::text(d, "line"), "");
  EXPECT_FALSE(c::flag(d, "tracked"));
}

// The step number is reported as stored, with no clamping. Indexes 0 to 2 lie below 9, so the
// three steps count as done; the texts of the missing step are empty and its count falls back to
// 1.
TEST_F(QuestViews, StepIndexPastTheStepsHasNoCurrentStep) {
  hold(2, Status::Active, 9, 3);
  const Dictionary d = quest(2);
  EXPECT_EQ(c::num(d, "step"), 9);
  EXPECT_EQ(c::num(d, "count"), 1);
  EXPECT_EQ(c::text(d, "label"), "");
  EXPECT_EQ(c::text(d, "step_title"), "");
  EXPECT_EQ(c::text(d, "hint"), "");
  EXPECT_EQ(c::text(d, "where"), "Anywhere");
  EXPECT_EQ(column(d, "done"), (std::vector<bool>{1, 1, 1}));
  EXPECT_EQ(column(d, "current"), (std::vector<bool>{0, 0, 0}));
}

TEST_F(QuestViews, TrackedAndGearFollowTheCharacter) {
  // Tracking goes by id alone: quest 4 is marked though it is not in the log.
  client.tracked_quest = QuestId{4};
  EXPECT_TRUE(c::flag(quest(4), "tracked"));
  EXPECT_FALSE(c::flag(quest(2), "tracked"));

  // Every quest's gear names the reward items that resolve for the class, plain and unmarked.
  for (Class cls : classes::ALL) {
    wear_character(cls, 20);
    for (const QuestDef& def : quests::QUESTS) {
      std::string expected;
      // A reward that doesn't resolve for the class is skipped and adds no separator, so a quest
      // with no fitting item expects an empty text.
      for (const quests::Reward& r : def.rewards)
        if (const auto base = r.item.resolve(cls)) {
          if (!expected.empty()) expected += ", ";
          expected += items::Item{*base}.name();
        }
      const Dictionary d = quest(def.id.value);
      EXPECT_EQ(c::text(d, "gear"), expected) << def.id.value;
      EXPECT_EQ(c::text(d, "reward"), quests::reward_text(def, 20, cls)) << def.id.value;
    }
  }
}

// ---- routes ----

const std::vector<std::string> ROUTE_KEYS{"legs", "marker", "windgate_room", "windgate_cave", "where", "here",
                                          "options"};

// Being held and having a definition are separate conditions, and each case meets just one of
// them.
TEST_F(QuestViews, RouteNeedsAHeldKnownQuest) {
  EXPECT_TRUE(client.quest_route(Vector2i{0, 1}, 4).empty());  // exists, not held
  hold(25, Status::Active);
  EXPECT_TRUE(client.quest_route(Vector2i{0, 1}, 25).empty());  // held, no definition
}

TEST_F(QuestViews, RouteFromATargetRoomIsHere) {
  hold(3, Status::Active);
  const Dictionary r = client.quest_route(Vector2i{0, 1}, 3);
  EXPECT_EQ(c::keys(r), ROUTE_KEYS);
  const values::Array legs = c::list(r, "legs");
  ASSERT_EQ(legs.size(), 1u);
  EXPECT_EQ(c::keys(legs[0].get<Dictionary>()), (std::vector<std::string>{"text", "kind"}));
  EXPECT_EQ(c::text(legs[0].get<Dictionary>(), "kind"), "here");
  EXPECT_TRUE(c::flag(r, "here"));
  // (-1, -1) stands for no room, because (0, 0) is a real one; for caves, 0 does that job.
  EXPECT_EQ(c::at(r, "marker"), Variant(Vector2i{-1, -1}));
  EXPECT_EQ(c::at(r, "windgate_room"), Variant(Vector2i{-1, -1}));
  EXPECT_EQ(c::num(r, "windgate_cave"), 0);
  EXPECT_FALSE(c::flag(r, "options"));
  // The room and the quest are cut, not clamped.
  EXPECT_EQ(client.quest_route(Vector2i{65536, 257}, 65536 + 3), Variant(r));
}

// Once the quest is Ready, the route leads to the giver and no longer to the step's own place, so
// standing at (0, 1) counts as arrived.
TEST_F(QuestViews, ReadyQuestLeadsBackToTheGiver) {
  hold(4, Status::Ready, 0, 20);
  const Dictionary away = client.quest_route(Vector2i{0, 0}, 4);  // Mossreach Landing
  const values::Array legs = c::list(away, "legs");
  ASSERT_EQ(legs.size(), 1u);
  EXPECT_EQ(c::text(legs[0].get<Dictionary>(), "kind"), "sail");
  EXPECT_EQ(c::text(legs[0].get<Dictionary>(), "text"), "Sail to Wickhaven from the end of the pier");
  EXPECT_NE(c::at(away, "marker"), Variant(Vector2i{-1, -1}));
  EXPECT_EQ(c::text(away, "where"), "Wickhaven Dock");
  EXPECT_TRUE(c::flag(client.quest_route(Vector2i{0, 1}, 4), "here"));
}

// The step is carried out in a menu, so there is no place to walk to. Having no legs must not read
// as arrival, hence "here" stays false.
TEST_F(QuestViews, OptionsStepHasNoLegs) {
  hold(1, Status::Active);
  const Dictionary r = client.quest_route(Vector2i{0, 1}, 1);
  EXPECT_TRUE(c::list(r, "legs").empty());
  EXPECT_TRUE(c::flag(r, "options"));
  EXPECT_FALSE(c::flag(r, "here"));
  EXPECT_EQ(c::text(r, "where"), "Options (Esc)");
}

TEST_F(QuestViews, WindgateFirstLegNamesItsRoomOrCave) {
  hold(6, Status::Active);  // the Reedmother, deep in Rootdeep
  client.attuned_caves = {CaveId{1}};
  Dictionary r = client.quest_route(Vector2i{0, 1}, 6);
  EXPECT_EQ(c::text(c::list(r, "legs")[0].get<Dictionary>(), "kind"), "windgate");
  EXPECT_EQ(c::num(r, "windgate_cave"), 1);
  EXPECT_EQ(c::at(r, "windgate_room"), Variant(Vector2i{-1, -1}));

  // Swaps the attuned cave for a room, so the first leg has to fill the other field. Quest 6 stays
  // held, which doesn't matter because the route is asked for by quest id.
  client.attuned_caves.clear();
  client.attuned_rooms = {RoomId{0, 0}};
  hold(11, Status::Active, 1);  // to Mossreach Landing
  r = client.quest_route(Vector2i{0, 1}, 11);
  EXPECT_EQ(c::text(c::list(r, "legs")[0].get<Dictionary>(), "kind"), "windgate");
  EXPECT_EQ(c::at(r, "windgate_room"), Variant(Vector2i{0, 0}));
  EXPECT_EQ(c::num(r, "windgate_cave"), 0);
}

// Runs over the defined quests, so new content is covered with no change here. Steps placed in
// rooms or in any cave must get legs; the rest must give an empty list.
TEST_F(QuestViews, EveryQuestStepGivesDirectionsFromTheDock) {
  for (const QuestDef& def : quests::QUESTS)
    for (size_t i = 0; i < def.steps.size(); ++i) {
      client.quests.clear();
      // Active, because a Ready quest would be routed to its giver and not to the step under test.
      hold(def.id.value, Status::Active, static_cast<uint8_t>(i));
      const Dictionary r = client.quest_route(Vector2i{0, 1}, def.id.value);
      const quest_route::Where where = quest_route::where_for(def.steps[i]);
      SCOPED_TRACE(std::to_string(def.id.value) + " step " + std::to_string(i));
      ASSERT_EQ(c::keys(r), ROUTE_KEYS);
      EXPECT_EQ(c::text(r, "where"), quest_route::where_text(where, 1));
      const bool placed = std::holds_alternative<quest_route::Where::Rooms>(where.value) ||
                          std::holds_alternative<quest_route::Where::AnyCave>(where.value);
      const values::Array legs = c::list(r, "legs");
      EXPECT_EQ(!legs.empty(), placed);
      for (const Variant& leg : legs.items()) {
        EXPECT_NE(c::text(leg.get<Dictionary>(), "text"), "");
        EXPECT_NE(c::text(leg.get<Dictionary>(), "kind"), "?");
      }
      EXPECT_EQ(c::flag(r, "options"), std::holds_alternative<quest_route::Where::Options>(where.value));
    }
}

// Nothing is attuned, so no windgate comes into play and the route is the plain exit from the
// dock.
TEST_F(QuestViews, KeepfieldIsReachedThroughItsGate) {
  hold(31, Status::Active);
  const values::Array legs = c::list(client.quest_route(Vector2i{0, 1}, 31), "legs");
  ASSERT_EQ(legs.size(), 1u);
  EXPECT_EQ(c::text(legs[0].get<Dictionary>(), "kind"), "exit");
  EXPECT_EQ(c::text(legs[0].get<Dictionary>(), "text"), "Take the north exit to The Keepfield");
}

}  // namespace
}  // namespace tarvoln
