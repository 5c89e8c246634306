// The quest, speech and waystone messages, and the quest log's announcement.
#include <gmock/gmock.h>

#include "../client/node_fixture.hpp"
#include "../views/view_check.hpp"
#include "quests/quests.hpp"
#include "views/records.hpp"
#include "world/caves.hpp"
#include "world/rooms.hpp"

namespace tarvoln::testing {
namespace {

namespace c = views::check;
using quests::Status;
using values::Array;
using values::Dictionary;
using values::PackedStringArray;
using values::String;
using values::Vector2i;

// Feeds server messages to a linked node, then reads back both what the client stored and what was
// emitted. ids reduces an announced list to numbers, so that order, repeats and empty entries can
// be compared at once.
class QuestsDispatch : public LinkedNodeTest {
 protected:
  static QuestView view(uint16_t id, Status status, uint8_t step = 0, uint32_t progress = 0) {
    return QuestView{QuestId{id}, status, step, progress};
  }
  // The ids of an announced array of quest dictionaries; -1 for an empty dictionary.
  static std::vector<int64_t> ids(const Variant& list) {
    std::vector<int64_t> out;
    for (const Variant& d : list.get<Array>().items())
      out.push_back(d.get<Dictionary>().empty() ? -1 : c::num(d.get<Dictionary>(), "id"));
    return out;
  }
};

// Five views name four quests: quest 1 comes twice, and as the log is keyed by id, its second view
// replaces the first. Quest 5 is Done, so it is missing from the announced list but still counts
// in the stored log and as the tracked id.
TEST_F(QuestsDispatch, QuestsStoreEverythingAndAnnounceOnce) {
  deliver(ServerMsg{ServerMsg::Quests{{view(1, Status::Active), view(3, Status::Active), view(2, Status::Ready),
                                       view(5, Status::Done), view(1, Status::Active, 0, 4)},
                                      QuestId{5},
                                      {QuestId{6}, QuestId{4}, QuestId{6}},
                                      true,
                                      false}});
  ASSERT_EQ(signals(), (std::vector<std::string>{"quests_changed"}));
  const auto& args = last("quests_changed").args;
  ASSERT_EQ(args.size(), 3u);
  // Ready first, then story order (3 comes before 1); Done left out though it is tracked.
  EXPECT_EQ(ids(args[0]), (std::vector<int64_t>{2, 3, 1}));
  EXPECT_EQ(args[1], Variant(int64_t{5}));
  EXPECT_EQ(ids(args[2]), (std::vector<int64_t>{6, 4, 6}));  // as sent, repeats kept
  EXPECT_EQ(c::num(args[0].get<Array>()[2].get<Dictionary>(), "progress"), 4);  // the later view wins

  EXPECT_TRUE(client().depths_open);
  EXPECT_FALSE(client().drift_open);
  EXPECT_EQ(client().quests.size(), 4u);
  EXPECT_EQ(client().tracked_quest, QuestId{5});
  EXPECT_EQ(call("drift_unlocked"), Variant(false));
  EXPECT_EQ(call("any_quest_taken"), Variant(true));
}

// Done quests are left out, while Locked and Offered ones are listed. A quest with no definition,
// such as 25, still takes a place as an empty dictionary, read as -1. Where quests 1 and 11 are
// both Ready, story order decides and 11 goes first.
TEST_F(QuestsDispatch, AnnouncementOrder) {
  struct Case {
    std::vector<QuestView> log;
    std::vector<int64_t> shown;
  } cases[] = {
      {{}, {}},
      {{view(1, Status::Ready), view(11, Status::Ready)}, {11, 1}},
      {{view(34, Status::Offered), view(25, Status::Active), view(3, Status::Locked)}, {-1, 3, 34}},
      {{view(10, Status::Active), view(40, Status::Ready), view(2, Status::Ready)}, {-1, 2, 10}},
      {{view(4, Status::Done)}, {}},
  };
  for (const auto& k : cases) {
    // Without this, a pass that emitted nothing would be judged on the signal of the pass before.
    host.clear_emissions();
    deliver(ServerMsg{ServerMsg::Quests{k.log, std::nullopt, {}, false, true}});
    const auto& args = last("quests_changed").args;
    EXPECT_EQ(ids(args[0]), k.shown);
    EXPECT_EQ(args[1], Variant(int64_t{-1}));
    EXPECT_TRUE(args[2].get<Array>().empty());
  }
  // These read what the last pass left behind: the drift flag set and a log holding just quest 4.
  EXPECT_EQ(call("drift_unlocked"), Variant(true));
  EXPECT_EQ(call("any_quest_taken"), Variant(true));  // only a Done quest, still taken
  // An empty message empties the log, since the new log replaces the old one and is not merged
  // into it.
  deliver(ServerMsg{ServerMsg::Quests{}});
  EXPECT_EQ(call("any_quest_taken"), Variant(false));
}

// With no character held, the client words its titles for the Wayfarer, so the expected texts use
// that class.
TEST_F(QuestsDispatch, ProgressFillsTheStepItCompleted) {
  // Quest 2: Goal, Goal, Hunt of ten.
  const std::string step0 = quests::step_title(quests::quest(QuestId{2})->steps[0], Class::Wayfarer);
  const std::string step1 = quests::step_title(quests::quest(QuestId{2})->steps[1], Class::Wayfarer);
  const std::string step2 = quests::step_title(quests::quest(QuestId{2})->steps[2], Class::Wayfarer);
  // The rows run in order on one client, and each is compared with the state the row before left.
  // A title is given when the step number changes or the quest turns Ready, and it is the title of
  // the old step: going from 0 to 9 names step 0, while going from 9 to 1 names nothing.
  struct Case {
    uint8_t step;
    uint32_t progress;
    Status status;
    std::string filled;
  } cases[] = {
      {1, 0, Status::Active, ""},     // first report of the quest: nothing to compare with
      {1, 0, Status::Active, ""},     // same step
      {2, 3, Status::Active, step1},  // 1 → 2 fills step 1
      {2, 7, Status::Active, ""},     // only the count moved
      {2, 10, Status::Ready, step2},  // became Ready at the same step
      {2, 10, Status::Ready, ""},     // Ready again
      {0, 0, Status::Active, step2},  // step went back: the old step is named
      {9, 0, Status::Active, step0},  // past the steps: the old step still named
      {1, 0, Status::Active, ""},     // old step 9 is past the steps: nothing
  };
  for (const auto& k : cases) {
    host.clear_emissions();
    deliver(ServerMsg{ServerMsg::QuestProgress{QuestId{2}, k.step, k.progress, k.status}});
    ASSERT_EQ(signals(), (std::vector<std::string>{"quest_progress"}));
    const Dictionary& d = last("quest_progress").args[0].get<Dictionary>();
    // The payload is the normal quest dictionary with one key appended, so its order follows
    // quest_dict.
    std::vector<std::string> keys = c::keys(client().quest_dict(QuestId{2}));
    keys.push_back("filled");
    EXPECT_EQ(c::keys(d), keys);
    EXPECT_EQ(c::text(d, "filled"), k.filled) << int(k.step) << " " << k.progress;
    EXPECT_EQ(c::num(d, "step"), k.step);
    EXPECT_EQ(client().quests.at(QuestId{2}), (QuestView{QuestId{2}, k.status, k.step, k.progress}));
  }
}

TEST_F(QuestsDispatch, ProgressOfAnUnknownQuestIsOnlyFilled) {
  // Two reports are needed: the first leaves a step to compare with, the second moves from 1 to 2.
  // Even so, a quest without a definition has no title to give, yet its new step is stored.
  deliver(ServerMsg{ServerMsg::QuestProgress{QuestId{25}, 1, 1, Status::Active}});
  deliver(ServerMsg{ServerMsg::QuestProgress{QuestId{25}, 2, 1, Status::Active}});
  const Dictionary& d = last("quest_progress").args[0].get<Dictionary>();
  EXPECT_EQ(c::keys(d), (std::vector<std::string>{"filled"}));
  EXPECT_EQ(c::text(d, "filled"), "");
  EXPECT_EQ(client().quests.at(QuestId{25}).step, 2);
}

TEST_F(QuestsDispatch, FilledTitleUsesTheOwnClass) {
  // Quest 4's one step names its creature the same for every class; the text still comes
  // from the own class once a character is held.
  protocol::CharacterView ch;
  ch.player.class_ = Class::Bulwark;
  client().character = ch;
  // Leaves quest 4 Active at step 0, so that the next message, Ready at the same step, completes
  // that step.
  deliver(ServerMsg{ServerMsg::QuestProgress{QuestId{4}, 0, 5, Status::Active}});
  deliver(ServerMsg{ServerMsg::QuestProgress{QuestId{4}, 0, 20, Status::Ready}});
  EXPECT_EQ(c::text(last("quest_progress").args[0].get<Dictionary>(), "filled"),
            quests::step_title(quests::quest(QuestId{4})->steps[0], Class::Bulwark));
}

TEST_F(QuestsDispatch, OfferListsTheQuestsInMessageOrder) {
  // Quest 25 has no definition and must hold its position as an empty entry, so that 31 stays
  // third.
  deliver(ServerMsg{ServerMsg::QuestOffer{NpcId{4}, {QuestId{32}, QuestId{25}, QuestId{31}}}});
  ASSERT_EQ(signals(), (std::vector<std::string>{"quest_offer"}));
  const auto& args = last("quest_offer").args;
  EXPECT_EQ(args[0], Variant(int64_t{4}));
  EXPECT_EQ(ids(args[1]), (std::vector<int64_t>{32, -1, 31}));
}

// An id with no known name, here 70, gets a question mark as its speaker; its lines still go
// through unchanged.
TEST_F(QuestsDispatch, SpeechNamesTheSpeaker) {
  deliver(ServerMsg{ServerMsg::Speech{NpcId{1}, {"Morning.", "Tide's low."}}});
  deliver(ServerMsg{ServerMsg::Speech{NpcId{70}, {"…"}}});
  ASSERT_EQ(host.emissions().size(), 2u);
  EXPECT_EQ(host.emissions()[0].args,
            (std::vector<Variant>{Variant(int64_t{1}), Variant(String("Nell")),
                                  Variant(PackedStringArray{String("Morning."), String("Tide's low.")})}));
  EXPECT_EQ(host.emissions()[1].args[1], Variant(String("?")));
  EXPECT_EQ(host.emissions()[1].args[2], Variant(PackedStringArray{String("…")}));
}

TEST_F(QuestsDispatch, WaystonesDockFirstThenByZoneAndIndex) {
  // The dock is (0, 1) and goes ahead of (0, 0), which plain order would put first. The rest
  // follow by zone and then index, so (101, 0) overtakes (101, 3).
  const RoomId sent[] = {{101, 3}, {0, 1}, {0, 0}, {2, 5}, {4000, 9}, {101, 0}};  // (4000, 9) is no room
  std::vector<RoomId> rooms(std::begin(sent), std::end(sent));
  // Cave 1 has a mouth; cave 200 does not exist.
  deliver(ServerMsg{ServerMsg::Waystones{rooms, {CaveId{200}, CaveId{1}}}});
  // The client keeps both lists as received, unknown room and cave included; sorting and dropping
  // affect only the announced array.
  EXPECT_EQ(client().attuned_rooms, rooms);
  EXPECT_EQ(client().attuned_caves, (std::vector<CaveId>{CaveId{200}, CaveId{1}}));
  ASSERT_EQ(signals(), (std::vector<std::string>{"waystones_changed"}));
  const Array& list = last("waystones_changed").args[0].get<Array>();

  std::vector<Variant> expected;
  for (RoomId id : {RoomId{0, 1}, RoomId{0, 0}, RoomId{2, 5}, RoomId{101, 0}, RoomId{101, 3}})
    expected.push_back(views::waystone_dict(*rooms::room(id)));
  // A cave is announced as the waystone of the room at its mouth, with the name replaced and a
  // cave key added. It follows the rooms.
  Dictionary cave = views::waystone_dict(*rooms::mouth(CaveId{1})->room);
  views::set(cave, "name", std::string(caves::cave(CaveId{1})->name) + ", at its mouth");
  views::set(cave, "cave", int64_t{1});
  expected.push_back(cave);
  EXPECT_EQ(list.items(), expected);
  // The comparison above doesn't end the test when it fails, and on an empty list size() - 1 would
  // not be a valid index.
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(c::keys(list[list.size() - 1].get<Dictionary>()),
            (std::vector<std::string>{"room", "name", "area", "island", "cave"}));
  EXPECT_EQ(c::text(list[list.size() - 1].get<Dictionary>(), "name"), "Rootdeep, at its mouth");
  EXPECT_EQ(c::at(list[0].get<Dictionary>(), "room"), Variant(Vector2i{0, 1}));
}

}  // namespace
}  // namespace tarvoln::testing
