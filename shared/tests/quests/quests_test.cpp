/*
 * Pins the quest content and the pure functions over it: lookups, reward sums, display texts, the
 * first-steps bit set and the byte form of quest messages. Much of the expected data is the real
 * table, so a content change in QUESTS shows up here as a changed id list, step total or text.
 * Cases the table does not contain, such as an unknown NPC or a reward count of 3, are built by
 * hand. The bit and byte values matter beyond the code, because a FirstSteps value can be restored
 * from a stored set and events are identified by their tag number.
 */
#include "quests/quests.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "character/formulas.hpp"

using namespace tarvoln;
using quests::FirstStep;
using quests::FirstSteps;
using Bytes = std::vector<uint8_t>;

// The null ids probe both edges of the gap between 17 and 30 as well as 0 and values past 34.
// Comparing addresses in the last loop proves that the lookup returns the table row itself, and it
// would also fail if two rows shared an id.
TEST(QuestTable, LookupByIdFindsExactlyTheContentIds) {
  for (uint16_t id : {0, 18, 23, 29, 35, 255, 65535}) EXPECT_EQ(quests::quest(QuestId{id}), nullptr) << id;
  ASSERT_NE(quests::quest(QuestId{17}), nullptr);
  EXPECT_EQ(quests::quest(QuestId{17})->title, "Flarebound");
  ASSERT_NE(quests::quest(QuestId{30}), nullptr);
  EXPECT_EQ(quests::quest(QuestId{30})->title, "The First Fruit");
  for (const QuestDef& q : quests::QUESTS) EXPECT_EQ(quests::quest(q.id), &q) << q.title;
}

// Table order is not id order: quest 3 opens the story and 10 comes after 17. A new or moved row
// has to be entered here at the same position.
TEST(QuestTable, WalksInStoryOrder) {
  std::vector<uint16_t> ids;
  for (const QuestDef& q : quests::QUESTS) ids.push_back(q.id.value);
  EXPECT_EQ(ids, (std::vector<uint16_t>{3,  11, 4,  1,  2,  5,  6,  7,  8,  9,  12,
                                        13, 14, 15, 16, 17, 10, 30, 31, 32, 33, 34}));
}

TEST(QuestTable, RowsHangTogether) {
  size_t steps = 0;
  std::set<uint16_t> seen;
  for (const QuestDef& q : quests::QUESTS) {
    for (QuestId pre : q.prerequisites) {
      ASSERT_NE(quests::quest(pre), nullptr) << q.title;
      // Since a row's own id is inserted only after this loop, the set holds just the earlier
      // rows. A quest that names itself or a later quest as prerequisite therefore fails.
      EXPECT_TRUE(seen.contains(pre.value)) << q.title << " comes before its prerequisite";
    }
    seen.insert(q.id.value);
    EXPECT_NE(quests::line(q.line), nullptr) << q.title;
    EXPECT_FALSE(q.steps.empty()) << q.title;
    for (const StepDef& s : q.steps) {
      EXPECT_GE(s.needed(), 1u) << q.title;
      EXPECT_FALSE(s.hint.empty()) << q.title;
    }
    for (const auto& r : q.rewards) EXPECT_EQ(r.count, 1u) << q.title;
    EXPECT_FALSE(q.drop_on_turn_in) << q.title;
    steps += q.steps.size();
  }
  // The total covers all rows together, so adding or removing a single step in the content means
  // changing this number.
  EXPECT_EQ(steps, 31u);
}

TEST(QuestTable, ArmorLineHandsInThePreviousReward) {
  // Each armor quest takes back the piece the one before it gave.
  const uint16_t chain[] = {3, 6, 9, 15, 17};
  // Starts at 1 because quest 3 has no earlier piece to take back. For example, quest 6 must ask a
  // Bulwark for item 40 and a Skirmisher for item 41, the very items quest 3 gives them.
  for (size_t i = 1; i < std::size(chain); ++i) {
    const QuestDef* prev = quests::quest(QuestId{chain[i - 1]});
    const QuestDef* next = quests::quest(QuestId{chain[i]});
    // Must stop the test on a mismatch, as hand_in[0] is read right after it.
    ASSERT_EQ(next->hand_in.size(), 1u);
    for (Class c : {Class::Bulwark, Class::Skirmisher, Class::Windcaller})
      EXPECT_EQ(next->hand_in[0].resolve(c), prev->rewards[0].item.resolve(c)) << chain[i];
  }
  EXPECT_EQ(quests::quest(QuestId{17})->rewards[0].item.resolve(Class::Windcaller), ItemBaseId{54});
}

TEST(QuestTable, Lines) {
  // The cast prints the id as a number; a uint8_t would be streamed as a character.
  for (uint8_t id : {0, 1, 4, 255}) EXPECT_EQ(quests::line(LineId{id}), nullptr) << int(id);
  ASSERT_NE(quests::line(LineId{2}), nullptr);
  EXPECT_EQ(quests::line(LineId{2})->name, "Kindled's Armor");
  ASSERT_NE(quests::line(LineId{3}), nullptr);
  EXPECT_EQ(quests::line(LineId{3})->name, "The Keepfield");
}

TEST(ItemRef, ResolvesPerClassOrFixed) {
  // Quest 3's reward lists an item per class. Wayfarer has no entry, so resolving gives nullopt,
  // and callers have to handle that.
  const ItemRef& kindling = quests::quest(QuestId{3})->rewards[0].item;
  EXPECT_EQ(kindling.resolve(Class::Skirmisher), ItemBaseId{41});
  EXPECT_EQ(kindling.resolve(Class::Bulwark), ItemBaseId{40});
  EXPECT_EQ(kindling.resolve(Class::Wayfarer), std::nullopt);

  const ItemRef fixed{ItemRef::Fixed{ItemBaseId{7}}};
  for (Class c : classes::ALL) EXPECT_EQ(fixed.resolve(c), ItemBaseId{7});

  // The first matching pair wins.
  const quests::ClassItem twice[] = {{Class::Bulwark, ItemBaseId{1}}, {Class::Bulwark, ItemBaseId{2}}};
  EXPECT_EQ((ItemRef{ItemRef::PerClass{twice}}).resolve(Class::Bulwark), ItemBaseId{1});
}

TEST(XpReward, LevelsOfXpAtTheCharactersLevel) {
  // Taken from the formula so that the level 98 rows follow the XP curve, while the low-level rows
  // hold literal amounts and fail if the curve moves.
  const uint64_t at_97 = formulas::xp_to_next(97);
  struct Case {
    uint32_t level;
    uint8_t levels;
    uint64_t want;
  } cases[] = {
      {1, 1, 300},
      {2, 1, 300},
      {0, 1, 300},  // level 0 counts as 1
      {5, 2, 2 * 1200},
      {30, 0, 0},
      {98, 1, at_97},
      {98, 255, 255 * at_97},
      {99, 0, 0},
      {99, 2, 1'000'000'000},
      {4000000000u, 1, 1'000'000'000},
  };
  // The reward is a per-level amount times the number of levels, so level 5 with 2 levels gives 2
  // * 1200 = 2400. From level 99 up, the result is a flat 1,000,000,000 and is not multiplied, yet
  // zero levels still gives 0.
  for (const auto& c : cases)
    EXPECT_EQ(quests::xp_reward(c.level, c.levels), c.want) << c.level << " " << int(c.levels);
}

TEST(Group, ThousandsSeparators) {
  EXPECT_EQ(quests::group(1000000000), "1,000,000,000");
  EXPECT_EQ(quests::group(100), "100");
  EXPECT_EQ(quests::group(0), "0");
  EXPECT_EQ(quests::group(1000), "1,000");
}

// The current step is the lowest clear bit among the eight. 0b0111'1011 has bit 2 clear, which is
// LearnSkill, even though later steps are done. 0x80 still reports the first step, because the
// Nell bit does not hide open ones below it.
TEST(FirstSteps, CurrentStep) {
  EXPECT_EQ(FirstSteps{}.current(), FirstStep::SailToMossreach);
  EXPECT_EQ((FirstSteps{0b0000'0001}).current(), FirstStep::StrikeCreature);
  EXPECT_EQ((FirstSteps{0b0111'1011}).current(), FirstStep::LearnSkill);
  EXPECT_EQ((FirstSteps{0x7F}).current(), FirstStep::SeeNell);
  EXPECT_EQ((FirstSteps{0xFF}).current(), std::nullopt);
  EXPECT_EQ((FirstSteps{0x80}).current(), FirstStep::SailToMossreach);
}

// Only the low seven bits count: 0x77 lacks bit 3 and fails, and 0x80 alone fails too.
TEST(FirstSteps, ReadyForNellIgnoresTheLastStep) {
  EXPECT_TRUE((FirstSteps{0x7F}).ready_for_nell());
  EXPECT_TRUE((FirstSteps{0xFF}).ready_for_nell());
  EXPECT_FALSE((FirstSteps{0x77}).ready_for_nell());
  EXPECT_FALSE((FirstSteps{0x80}).ready_for_nell());
}

TEST(FirstSteps, CompleteRefusals) {
  // complete() returns true only when it records something new, so a repeat gives false and leaves
  // done unchanged.
  FirstSteps s;
  EXPECT_TRUE(s.complete(FirstStep::PickUpLoot));  // in any order
  EXPECT_FALSE(s.complete(FirstStep::PickUpLoot));
  EXPECT_EQ(s.done, 1u << 4);

  // SeeNell is the one step tied to an order: it is refused until the seven lower bits are set.
  // Here UseUltimate turns 0x77 into 0x7F, and SeeNell then makes it 0xFF.
  FirstSteps missing_three{0x77};
  EXPECT_FALSE(missing_three.complete(FirstStep::SeeNell));
  EXPECT_EQ(missing_three.done, 0x77u);
  EXPECT_TRUE(missing_three.complete(FirstStep::UseUltimate));
  EXPECT_TRUE(missing_three.complete(FirstStep::SeeNell));
  EXPECT_EQ(missing_three.done, 0xFFu);

  // Once Nell is seen nothing more is recorded, not even a step that was skipped by a stored set.
  FirstSteps seen{0x80 | 0x3F};
  EXPECT_FALSE(seen.complete(FirstStep::ChooseClass));
  EXPECT_EQ(seen.done, 0xBFu);

  // The second field closes the whole set: even the first step is refused on an empty one.
  FirstSteps closed{0, true};
  EXPECT_FALSE(closed.complete(FirstStep::SailToMossreach));
  EXPECT_EQ(closed.done, 0u);
}

// Bits above the low eight match no step, so 0xFF05 shrinks to 0x05. The closed flag is dropped as
// well, while valid progress is kept.
TEST(FirstSteps, SanitizedClearsHighBitsAndTheClosedFlag) {
  EXPECT_EQ((FirstSteps{0xFF05, true}).sanitized(), (FirstSteps{0x05, false}));
  EXPECT_EQ((FirstSteps{0x00FF, false}).sanitized(), (FirstSteps{0xFF, false}));
}

TEST(FirstSteps, Titles) {
  EXPECT_EQ(quests::first_step_title(FirstStep::SailToMossreach), "Sail to Mossreach");
  EXPECT_EQ(quests::first_step_title(FirstStep::WearNew), "Wear something new (Pack, B)");
  EXPECT_EQ(quests::first_step_title(FirstStep::SeeNell), "Go back and see Nell");
}

TEST(QuestWire, ViewInFieldOrder) {
  // Ids and numbers are varints with the low seven bits first: 300 becomes 0xAC 0x02 and 128
  // becomes 0x80 0x01. Ready is written as 3.
  const QuestView v{QuestId{300}, Status::Ready, 2, 128};
  const Bytes bytes{0xAC, 0x02, 0x03, 0x02, 0x80, 0x01};
  EXPECT_EQ(wire::to_bytes(v), bytes);
  EXPECT_EQ(*wire::from_bytes<QuestView>(bytes), v);
}

TEST(QuestWire, StatusAboveFourIsRefused) {
  EXPECT_EQ(*wire::from_bytes<Status>(Bytes{4}), Status::Done);
  // The second byte is the status, and 5 is one above Done. The error has to surface from inside
  // the record and reject the whole view.
  auto bad = wire::from_bytes<QuestView>(Bytes{0x01, 0x05, 0x00, 0x00});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), wire::WireError::OutOfRange);
}

TEST(QuestWire, UiEventAndQuestEvents) {
  EXPECT_EQ(wire::to_bytes(UiEvent::OpenedOptions), Bytes{0});
  EXPECT_FALSE(wire::from_bytes<UiEvent>(Bytes{1}).ok());

  // An event is its kind number followed by its payload, so reordering the kinds would change the
  // meaning of encoded bytes.
  const QuestEvent sailed{QuestEvent::Sailed{AreaId{6}}};
  EXPECT_EQ(sailed.kind(), 11u);
  EXPECT_EQ(wire::to_bytes(sailed), (Bytes{11, 6}));
  EXPECT_EQ(*wire::from_bytes<QuestEvent>(Bytes{11, 6}), sailed);
  const QuestEvent wear{QuestEvent::FirstStep{FirstStep::WearNew}};
  EXPECT_EQ(wire::to_bytes(wear), (Bytes{4, 5}));
  // The eight first steps take 0 to 7, so 8 is refused even though the event kind before it is
  // valid.
  EXPECT_FALSE(wire::from_bytes<QuestEvent>(Bytes{4, 8}).ok());
  EXPECT_FALSE(wire::from_bytes<QuestEvent>(Bytes{12}).ok());
  // Tilled carries no payload, so its tag is the entire message.
  EXPECT_EQ(*wire::from_bytes<QuestEvent>(Bytes{6}), QuestEvent{QuestEvent::Tilled{}});
}

namespace {

// Dereferences the lookup unchecked and returns a reference to the step, so pass only quest ids
// and step indexes that the table has.
const StepDef& step_of(uint16_t quest, size_t i) { return quests::quest(QuestId{quest})->steps[i]; }

// Sets just the kind and a count of 1; the caller must fill in the field that this kind of step
// reads, such as npc for Talk.
StepDef custom(StepDef::Kind kind) {
  StepDef s;
  s.kind = kind;
  s.count = 1;
  return s;
}

}  // namespace

TEST(QuestTexts, StepTitles) {
  // The hand-built steps point at ids without a name. An unknown NPC becomes "them", while an
  // unknown creature, area or material becomes "?", so a title is produced in every case.
  StepDef talk_9 = custom(StepDef::Talk);
  talk_9.npc = NpcId{9};
  StepDef hunt_unknown = custom(StepDef::Hunt);
  hunt_unknown.target = quests::KillTarget{quests::KillTarget::Creature{CreatureId{60000}}};
  StepDef sail_7 = custom(StepDef::Event);
  sail_7.event = QuestEvent{QuestEvent::Sailed{AreaId{7}}};
  StepDef bring_unknown = custom(StepDef::Bring);
  bring_unknown.material = MaterialId{999};
  StepDef cooked = custom(StepDef::Event);
  cooked.event = QuestEvent{QuestEvent::Cooked{}};

  struct Case {
    StepDef step;
    const char* want;
  } cases[] = {
      {step_of(3, 0), "Speak to Nell"},
      {talk_9, "Speak to them"},
      {step_of(2, 2), "Hunt creatures inside a Warden Rift"},
      {step_of(4, 0), "Hunt Reedfin"},
      {step_of(9, 0), "Slay the Last Cairn"},
      {hunt_unknown, "Hunt ?"},
      {step_of(12, 0), "Sail to Glasswake"},
      {sail_7, "Sail to ?"},
      {step_of(14, 0), "Bring wild cut"},
      {bring_unknown, "Bring ?"},
      {step_of(11, 0), "Wear something new (Pack, B)"},
      {step_of(1, 0), "Turn Drift on"},
      {step_of(2, 0), "Have Drift wait by a Warden Rift"},
      {step_of(10, 0), "Pick a depth at a cave mouth"},
      {cooked, "Make dishes at Odile's hearth"},
  };
  for (const auto& c : cases) EXPECT_EQ(quests::step_title(c.step, Class::Bulwark), c.want);
}

TEST(QuestTexts, CollectNamesTheItemForTheClass) {
  StepDef collect = custom(StepDef::Collect);
  // This reward differs by class, so one step yields "Bramble Robe" for a Windcaller and "?" for a
  // Wayfarer, who has no entry. The fixed reference further down ignores the class and names item
  // 40 even for a Wayfarer.
  collect.item = quests::quest(QuestId{6})->rewards[0].item;
  EXPECT_EQ(quests::step_title(collect, Class::Windcaller), "Collect Bramble Robe");
  EXPECT_EQ(quests::step_title(collect, Class::Wayfarer), "Collect ?");
  collect.item = ItemRef{ItemRef::Fixed{ItemBaseId{40}}};
  EXPECT_EQ(quests::step_title(collect, Class::Wayfarer), "Collect Kindling Mail");
}

TEST(QuestTexts, ItemName) {
  const ItemRef& kindling = quests::quest(QuestId{3})->rewards[0].item;
  EXPECT_EQ(quests::item_name(kindling, Class::Skirmisher), "Kindling Leathers");
  EXPECT_EQ(quests::item_name(kindling, Class::Wayfarer), "?");
}

TEST(QuestTexts, RewardLines) {
  const quests::ClassItem kindling[] = {{Class::Bulwark, ItemBaseId{40}}};
  const quests::Reward three[] = {{ItemRef{ItemRef::PerClass{kindling}}, 3}};
  // The table gives each reward a count of 1, so the "3 ×" prefix needs a quest made for it.
  const QuestDef many{.rewards = three};
  const QuestDef nothing{};
  // Parts that are absent are left out along with their separator, and a quest with none gets the
  // thanks line. The XP figure follows the character's level: quest 17 at level 0 counts as level
  // 1, so 2 levels give 2 * 300 = 600.
  struct Case {
    const QuestDef* quest;
    uint32_t level;
    Class c;
    const char* want;
  } cases[] = {
      {quests::quest(QuestId{3}), 1, Class::Bulwark, "100 motes · Kindling Mail"},
      {quests::quest(QuestId{11}), 1, Class::Bulwark, "250 motes · 1 level of XP (300 XP now) · Ember Charm"},
      {quests::quest(QuestId{6}), 99, Class::Windcaller,
       "600 motes · 2 levels of XP (1,000,000,000 XP now) · Bramble Robe"},
      {quests::quest(QuestId{17}), 0, Class::Skirmisher,
       "3,000 motes · 2 levels of XP (600 XP now) · Cinder Leathers"},
      {&many, 5, Class::Bulwark, "3 × Kindling Mail"},
      {&nothing, 5, Class::Bulwark, "Nothing but thanks"},
  };
  for (const auto& c : cases) EXPECT_EQ(quests::reward_text(*c.quest, c.level, c.c), c.want);
}
