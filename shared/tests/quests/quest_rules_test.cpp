/*
 * Exercises the quest rules on small handmade logs. The rule functions change the log in place,
 * and those that record progress also return the entries they changed, so tests check both. accept
 * makes an entry Active or Ready, kills, events and recounts move its step and progress, and
 * turn_in makes it Done or removes it; Locked and Offered are worked out by status instead.
 * Turning in also changes the pack, the worn items and the stock, and must leave them alone when
 * it refuses. The nova count decides which quests open and whether a reward item may be given
 * again.
 */
#include <gtest/gtest.h>

#include <limits>

#include "quests/quests.hpp"

using namespace tarvoln;
using namespace tarvoln::quests;

namespace {

// A probe says how much of a step is already held; this one makes each new step start at 0.
const Probe NOTHING = [](const StepDef&) { return 0u; };
constexpr uint32_t U32_MAX = std::numeric_limits<uint32_t>::max();

const QuestDef& q(uint16_t id) { return *quest(QuestId{id}); }

QuestState entry(uint16_t id, Status status, uint8_t step = 0, uint32_t progress = 0, int64_t at = 0) {
  return QuestState{QuestId{id}, status, step, progress, at, std::nullopt};
}

// Each state is filed under its own quest id, so a repeated id keeps the last one. Nothing is
// tracked until a test sets it.
QuestLog log_of(std::initializer_list<QuestState> states, uint32_t novas = 0) {
  QuestLog log;
  for (const auto& s : states) log.quests[s.quest] = s;
  log.novas = novas;
  return log;
}

// Done entries for every quest of the armor line up to and including `last`.
QuestLog done_through(uint16_t last) {
  QuestLog log;
  for (const QuestDef& d : QUESTS) {
    // Quest 10 is left out whatever its line. The loop follows table order and stops at last; an
    // id it never meets marks the rest of the line Done too.
    if (d.line != LineId{2} || d.id == QuestId{10}) continue;
    log.quests[d.id] = entry(d.id.value, Status::Done);
    if (d.id.value == last) break;
  }
  return log;
}

const QuestFacts BULWARK{1, Class::Bulwark};

}  // namespace

// A prerequisite counts only when Done, since a Ready quest hasn't been turned in yet. Levels 4
// and 5 pin the edge of quest 2's requirement. A stored entry is taken as it is, without computing
// anything.
TEST(QuestStatus, ComputedFromPrerequisitesAndRequirement) {
  struct Case {
    const char* what;
    uint16_t quest;
    QuestLog log;
    QuestFacts facts;
    Status want;
  } cases[] = {
      {"no class yet", 3, {}, {1, Class::Wayfarer}, Status::Locked},
      {"class chosen", 3, {}, BULWARK, Status::Offered},
      {"prerequisite missing", 11, {}, BULWARK, Status::Locked},
      {"prerequisite only Ready", 11, log_of({entry(3, Status::Ready)}), BULWARK, Status::Locked},
      {"prerequisite Done", 11, log_of({entry(3, Status::Done)}), BULWARK, Status::Offered},
      {"level too low", 2, log_of({entry(1, Status::Done)}), {4, Class::Bulwark}, Status::Locked},
      {"level reached", 2, log_of({entry(1, Status::Done)}), {5, Class::Bulwark}, Status::Offered},
      {"before the first Nova", 30, {}, BULWARK, Status::Locked},
      {"after a Nova", 30, log_of({}, 1), BULWARK, Status::Offered},
      {"stored status wins", 31, log_of({entry(31, Status::Active)}), BULWARK, Status::Active},
  };
  for (const auto& c : cases) EXPECT_EQ(status(q(c.quest), c.log, c.facts), c.want) << c.what;
}

// Lists follow the table, not the ids. at_giver joins Offered quests with Ready ones, so quest 4
// keeps its first place when it becomes Ready. Quest 33 is offered too, but not by the givers
// asked here.
TEST(QuestStatus, OfferedAndAtGiverInTableOrder) {
  QuestLog log = log_of({entry(3, Status::Done), entry(11, Status::Done), entry(31, Status::Ready)}, 1);
  // 4 comes before 1 in the table, 10 and 30 after 1.
  EXPECT_EQ(offered(log, BULWARK),
            (std::vector<QuestId>{QuestId{4}, QuestId{1}, QuestId{10}, QuestId{30}, QuestId{33}}));
  EXPECT_EQ(at_giver(NpcId{4}, log, BULWARK), (std::vector<QuestId>{QuestId{31}}));
  log.quests[QuestId{4}] = entry(4, Status::Ready);
  EXPECT_EQ(at_giver(NpcId{1}, log, BULWARK),
            (std::vector<QuestId>{QuestId{4}, QuestId{1}, QuestId{10}, QuestId{30}}));
  EXPECT_TRUE(at_giver(NpcId{2}, log, BULWARK).empty());
}

// accept settles the quest at once and a talk step counts as met, so quest 3 is Ready with
// progress 1 straight away. 77 becomes its stamp, and with nothing tracked yet it becomes the
// tracked quest.
TEST(QuestAccept, TalkStepFinishesAtOnce) {
  QuestLog log;
  auto r = accept(log, q(3), BULWARK, 77, NOTHING);
  ASSERT_TRUE(r.ok());
  const QuestState want{QuestId{3}, Status::Ready, 0, 1, 77, std::nullopt};
  EXPECT_EQ(*r, want);
  EXPECT_EQ(log.quests.at(QuestId{3}), want);
  EXPECT_EQ(log.tracked, QuestId{3});
}

TEST(QuestAccept, SailThenTalk) {
  QuestLog log = done_through(9);
  log.tracked = QuestId{9};
  auto r = accept(log, q(12), {20, Class::Bulwark}, 5, NOTHING);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->status, Status::Active);
  EXPECT_EQ(r->step, 0);
  EXPECT_EQ(log.tracked, QuestId{9});  // an existing choice stays

  EXPECT_TRUE(on_event(log, QuestEvent{QuestEvent::Sailed{AreaId{5}}}, 1, NOTHING).empty());
  auto changed = on_event(log, QuestEvent{QuestEvent::Sailed{AreaId{6}}}, 1, NOTHING);
  ASSERT_EQ(changed.size(), 1u);
  // The sail ends step 0 and step 1 is a talk, met at once, so one event takes the quest to Ready.
  // The stamp 5 is still the one from accept.
  EXPECT_EQ(changed[0], (QuestState{QuestId{12}, Status::Ready, 1, 1, 5, std::nullopt}));
}

TEST(QuestAccept, FirstStepStartsFromWhatIsHeld) {
  QuestLog log = done_through(13);
  const Probe cuts = [](const StepDef& s) { return s.kind == StepDef::Bring ? 12u : 0u; };
  auto r = accept(log, q(14), BULWARK, 0, cuts);
  ASSERT_TRUE(r.ok());
  // The probe offers 12 but the step needs 10, so progress is capped there.
  EXPECT_EQ(r->progress, 10u);
  EXPECT_EQ(r->status, Status::Ready);
}

// Accepting again would lose the step and progress of a quest under way. A refusal must leave the
// log as it was, including its tracked quest.
TEST(QuestAccept, RefusedUnlessOffered) {
  QuestLog log = log_of({entry(31, Status::Active, 1, 2)}, 1);
  const QuestLog before = log;
  auto again = accept(log, q(31), BULWARK, 0, NOTHING);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(text(again.error()), "That isn't offered to you.");
  QuestLog fresh;
  EXPECT_FALSE(accept(fresh, q(33), BULWARK, 0, NOTHING).ok());  // no Nova yet
  EXPECT_EQ(log, before);
  EXPECT_EQ(fresh, QuestLog{});
}

TEST(QuestAccept, QuestWithoutStepsIsReadyAtOnce) {
  const QuestDef bare{.id = QuestId{40}, .title = "Bare"};
  QuestLog log;
  auto r = accept(log, bare, BULWARK, 0, NOTHING);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->status, Status::Ready);
  // This Active entry has no step to look at, so settle must make it Ready instead of reading
  // steps[0].
  QuestState stuck = entry(40, Status::Active);
  settle(bare, stuck, NOTHING);
  EXPECT_EQ(stuck.status, Status::Ready);
}

// The twentieth kill makes the quest Ready. From then on it no longer listens, so another kill
// reports no change and leaves 20 in place.
TEST(QuestKills, HuntCountsUpToTheCount) {
  QuestLog log = log_of({entry(4, Status::Active, 0, 19)});
  auto changed = on_kill(log, CreatureId{1}, false, false, NOTHING);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].status, Status::Ready);
  EXPECT_EQ(changed[0].progress, 20u);
  EXPECT_TRUE(on_kill(log, CreatureId{1}, false, false, NOTHING).empty());
  EXPECT_EQ(log.quests.at(QuestId{4}).progress, 20u);
}

// wants_kill only asks and on_kill counts, so they must agree on each row. A slay step needs slay
// credit, while a hunt step takes kills with or without it. Quest 2's hunt takes any creature, but
// only inside a rift. A step index past the end must count nothing.
TEST(QuestKills, WhichKillsCount) {
  struct Case {
    const char* what;
    QuestState state;
    uint16_t creature;
    bool slay, in_rift;
    bool counts;
  } cases[] = {
      {"rift kill, any creature", entry(2, Status::Active, 2, 3), 99, false, true, true},
      {"same creature outside a rift", entry(2, Status::Active, 2, 3), 99, false, false, false},
      {"slay step without slay credit", entry(6, Status::Active), 7, false, false, false},
      {"slay step with slay credit", entry(6, Status::Active), 7, true, false, true},
      {"hunt step with slay credit", entry(4, Status::Active), 1, true, false, true},
      {"another creature", entry(4, Status::Active), 2, false, false, false},
      {"Ready quests are left alone", entry(4, Status::Ready, 0, 20), 1, false, false, false},
      {"event step", entry(2, Status::Active, 1), 1, false, true, false},
      {"step past the end", entry(4, Status::Active, 3), 1, false, false, false},
  };
  for (const auto& c : cases) {
    QuestLog log = log_of({c.state});
    EXPECT_EQ(wants_kill(log, CreatureId{c.creature}, c.slay, c.in_rift), c.counts) << c.what;
    auto changed = on_kill(log, CreatureId{c.creature}, c.slay, c.in_rift, NOTHING);
    EXPECT_EQ(changed.size(), c.counts ? 1u : 0u) << c.what;
    if (c.counts && !changed.empty()) {
      EXPECT_EQ(changed[0].progress, c.state.progress + 1) << c.what;
    }
  }
  EXPECT_FALSE(wants_kill(log_of({entry(4, Status::Active, 0, 20)}), CreatureId{1}, false, false));
}

TEST(QuestKills, CountersSaturate) {
  // A stored progress at the top must not wrap round to zero.
  QuestLog log = log_of({entry(4, Status::Active, 0, U32_MAX)});
  auto changed = on_kill(log, CreatureId{1}, false, false, NOTHING);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].progress, 20u);
  EXPECT_EQ(changed[0].status, Status::Ready);

  // 1 + U32_MAX would wrap to 0 and leave the quest tilling; held at the top, the sum finishes the
  // step.
  QuestLog tilled = log_of({entry(31, Status::Active, 0, 1)});
  on_event(tilled, QuestEvent{QuestEvent::Tilled{}}, U32_MAX, NOTHING);
  EXPECT_EQ(tilled.quests.at(QuestId{31}).step, 1);
}

TEST(QuestEvents, CountingUpAndHighestSoFar) {
  const Probe two = [](const StepDef&) { return 2u; };
  QuestLog log = log_of({entry(31, Status::Active, 0, 2)});
  // 2 + 3 = 5 fills the tilling step, and nothing is carried over: the sowing step starts from the
  // probe's 2.
  auto changed = on_event(log, QuestEvent{QuestEvent::Tilled{}}, 3, two);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].step, 1);       // on to sowing
  EXPECT_EQ(changed[0].progress, 2u);  // what the probe says is already there
  EXPECT_EQ(changed[0].status, Status::Active);

  QuestLog drift = log_of({entry(1, Status::Active)});
  ASSERT_EQ(on_event(drift, QuestEvent{QuestEvent::DriftOn{}}, 1, NOTHING).size(), 1u);
  EXPECT_EQ(drift.quests.at(QuestId{1}).status, Status::Ready);
  EXPECT_TRUE(on_event(drift, QuestEvent{QuestEvent::DriftOn{}}, 1, NOTHING).empty());

  // Highest-so-far events never lower progress; counting ones add up.
  QuestLog rift = log_of({entry(2, Status::Active, 1, 0)});
  // An amount of 0 doesn't raise the highest value, so no entry is reported; an amount of 1
  // finishes the step.
  EXPECT_TRUE(on_event(rift, QuestEvent{QuestEvent::EnteredRift{}}, 0, NOTHING).empty());
  EXPECT_EQ(on_event(rift, QuestEvent{QuestEvent::EnteredRift{}}, 1, NOTHING).size(), 1u);
  EXPECT_EQ(rift.quests.at(QuestId{2}).step, 2);

  QuestLog wear = log_of({entry(11, Status::Active, 0, 0)});
  EXPECT_TRUE(
      on_event(wear, QuestEvent{QuestEvent::FirstStep{FirstStep::SailToMossreach}}, 1, NOTHING).empty());
  EXPECT_EQ(on_event(wear, QuestEvent{QuestEvent::FirstStep{FirstStep::WearNew}}, 5, NOTHING).size(), 1u);
  EXPECT_EQ(wear.quests.at(QuestId{11}).step, 1);
  EXPECT_EQ(wear.quests.at(QuestId{11}).progress, 0u);
}

TEST(QuestRecount, ReadyFallsBackWhenTheStockDrops) {
  Stock stock;
  stock.add(MaterialId{6}, 10);
  // Captures the stock by reference, so the later take shows up in the next recount.
  const Probe held = [&](const StepDef& s) { return material_probe(s, stock).value_or(0); };
  QuestLog log = log_of({entry(14, Status::Active, 0, 3), entry(4, Status::Active, 0, 5)});
  // The 10 held replace the stored 3 and make quest 14 Ready; after 4 are taken, 6 is too few and
  // it is Active again. The probe gives 0 for quest 4, a hunt, yet its 5 kills stay, because a
  // recount must not touch progress that isn't held goods.
  auto changed = recount_collect(log, held);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].status, Status::Ready);

  stock.take(MaterialId{6}, 4);
  changed = recount_collect(log, held);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0], (QuestState{QuestId{14}, Status::Active, 0, 6, 0, std::nullopt}));
  EXPECT_EQ(log.quests.at(QuestId{4}).progress, 5u);
}

// An empty optional means the step isn't about materials, which differs from 0, a material the
// stock lacks.
TEST(QuestRecount, MaterialProbe) {
  Stock stock;
  stock.add(MaterialId{1}, 3);
  EXPECT_EQ(material_probe(q(30).steps[0], stock), 3u);
  EXPECT_EQ(material_probe(q(14).steps[0], stock), 0u);
  EXPECT_EQ(material_probe(q(4).steps[0], stock), std::nullopt);
}

// Quests 5 and 6 are both Ready with stamp 10, so the lower id wins. Quest 4 has an earlier stamp
// but is only Active, and Done quest 7 is passed over. Compared unsigned, -1 would be huge and
// quest 6 would lose.
TEST(QuestTracking, ReadyBeforeActiveThenStampThenId) {
  QuestLog log = log_of({entry(4, Status::Active, 0, 0, -5), entry(6, Status::Ready, 0, 1, 10),
                         entry(5, Status::Ready, 0, 10, 10), entry(7, Status::Done, 0, 0, -100)});
  EXPECT_EQ(next_tracked(log), QuestId{5});
  log.quests.at(QuestId{6}).accepted_at = -1;  // stamps compare signed
  EXPECT_EQ(next_tracked(log), QuestId{6});
  log.quests.erase(QuestId{5});
  log.quests.erase(QuestId{6});
  EXPECT_EQ(next_tracked(log), QuestId{4});
  log.quests.erase(QuestId{4});
  EXPECT_EQ(next_tracked(log), std::nullopt);
}

// Stored Offered entries and ids the table lacks are dropped. A step past the end returns to 0,
// and progress is cut to the step's count, 900 to 20 and 50 to 10. Quest 4 stays Active at 20 of
// 20, since the repair doesn't settle it.
TEST(QuestSanitize, RepairsAStoredLog) {
  QuestLog log = log_of({entry(4, Status::Active, 5, 900), entry(11, Status::Offered), entry(3, Status::Done),
                         entry(31, Status::Ready, 1, 2, 3)});
  log.quests[QuestId{25}] = entry(25, Status::Active);  // no such quest
  // The entry says 9 but is filed under 2; the key wins.
  log.quests[QuestId{2}] = entry(9, Status::Active, 2, 50);
  log.tracked = QuestId{3};
  sanitize(log);

  std::vector<QuestId> kept;
  for (const auto& [id, s] : log.quests) kept.push_back(id);
  EXPECT_EQ(kept, (std::vector<QuestId>{QuestId{2}, QuestId{3}, QuestId{4}, QuestId{31}}));
  EXPECT_EQ(log.quests.at(QuestId{4}), entry(4, Status::Active, 0, 20));
  EXPECT_EQ(log.quests.at(QuestId{2}), entry(2, Status::Active, 2, 10));
  EXPECT_EQ(log.tracked, QuestId{31});  // the Done quest gave way to the Ready one

  QuestLog untracked = log_of({entry(4, Status::Active)});
  sanitize(untracked);
  EXPECT_EQ(untracked.tracked, std::nullopt);
}

// Being Done isn't enough: quest 4 goes while 1 and 30 stay. Grants can be kept because each
// carries its nova number, so one from nova 3 doesn't bar the item in nova 4. The count stops at
// its maximum, as wrapping to 0 would look like no nova at all.
TEST(QuestNova, KeepsOnlyDoneQuestsKeptThroughANova) {
  QuestLog log = log_of({entry(1, Status::Done), entry(4, Status::Done), entry(2, Status::Active),
                         entry(12, Status::Ready), entry(30, Status::Done)},
                        3);
  log.granted.insert({"item:40", 3});
  log.tracked = QuestId{2};
  new_nova(log);
  std::vector<QuestId> kept;
  for (const auto& [id, s] : log.quests) kept.push_back(id);
  EXPECT_EQ(kept, (std::vector<QuestId>{QuestId{1}, QuestId{30}}));
  EXPECT_EQ(log.tracked, std::nullopt);
  EXPECT_EQ(log.novas, 4u);
  EXPECT_EQ(log.granted.size(), 1u);

  QuestLog top = log_of({}, U32_MAX);
  new_nova(top);
  EXPECT_EQ(top.novas, U32_MAX);
}

// Item 46 identifies the quest that gives it; that quest and those leading to it become Done,
// started or not. Quest 11 keeps both its stamps, quest 4 keeps its progress of 7 and accepted
// stamp of 0, and quest 9, new to the log, gets 100 for both. Tracking passes from quest 4 to
// quest 13, which is still Active.
TEST(QuestSeed, MarksTheChainThroughTheRewardingQuest) {
  QuestLog log =
      log_of({entry(11, Status::Done, 2, 1, 4), entry(4, Status::Active, 0, 7), entry(13, Status::Active)});
  log.quests.at(QuestId{11}).completed_at = 8;
  log.tracked = QuestId{4};
  ASSERT_TRUE(seed_completed_through(log, ItemBaseId{46}, 100));

  for (uint16_t id : {3, 11, 4, 5, 6, 7, 8, 9}) {
    ASSERT_TRUE(log.quests.contains(QuestId{id})) << id;
    EXPECT_EQ(log.quests.at(QuestId{id}).status, Status::Done) << id;
  }
  EXPECT_FALSE(log.quests.contains(QuestId{1}));
  EXPECT_FALSE(log.quests.contains(QuestId{2}));
  EXPECT_EQ(log.quests.at(QuestId{11}), (QuestState{QuestId{11}, Status::Done, 5, 1, 4, 8}));
  EXPECT_EQ(log.quests.at(QuestId{4}), (QuestState{QuestId{4}, Status::Done, 0, 7, 0, 100}));
  EXPECT_EQ(log.quests.at(QuestId{9}), (QuestState{QuestId{9}, Status::Done, 0, 0, 100, 100}));
  EXPECT_EQ(log.tracked, QuestId{13});

  const QuestLog before = log;
  EXPECT_FALSE(seed_completed_through(log, ItemBaseId{33}, 100));  // handed in, never rewarded
  EXPECT_EQ(log, before);
}

TEST(QuestSeed, DriftOpensWithQuestOneInAnyState) {
  EXPECT_FALSE(drift_open(QuestLog{}));
  EXPECT_TRUE(drift_open(log_of({entry(1, Status::Active)})));
  EXPECT_FALSE(drift_open(log_of({entry(2, Status::Done)})));
}

// ---- Carried things and turn-in ----

namespace {

using items::Item;

Item item(uint16_t base, bool locked = false) {
  return Item{ItemBaseId{base}, items::Tier::Plain, items::Mark::Unmarked, locked};
}

const quests::ClassItem KINDLING_PAIRS[] = {{Class::Bulwark, ItemBaseId{40}},
                                            {Class::Skirmisher, ItemBaseId{41}}};
// Names no item for a Wayfarer, which is how the tests below get a class that has none.
const ItemRef KINDLING{ItemRef::PerClass{KINDLING_PAIRS}};

StepDef collect(ItemRef ref, uint32_t count, bool take) {
  StepDef s;
  s.kind = StepDef::Collect;
  s.item = ref;
  s.count = count;
  s.take = take;
  return s;
}

StepDef bring(uint16_t material, uint32_t count) {
  StepDef s;
  s.kind = StepDef::Bring;
  s.material = MaterialId{material};
  s.count = count;
  s.take = true;
  return s;
}

// turn_in goes by the stored Ready, not by progress, which is 1 here even for a step that needs
// 10.
QuestLog ready(uint16_t id, uint32_t novas = 0) {
  QuestLog log = log_of({entry(id, Status::Ready, 0, 1, 3)}, novas);
  log.tracked = QuestId{id};
  return log;
}

QuestGoods goods_of(std::vector<Item> pack, uint32_t capacity = 20) {
  QuestGoods g;
  g.pack = std::move(pack);
  g.capacity = capacity;
  return g;
}

bool same(const QuestGoods& a, const QuestGoods& b) {
  return a.pack == b.pack && a.worn == b.worn && a.stock == b.stock;
}

}  // namespace

// Locked and higher-tier pieces count as carried, giving a Bulwark 3. turn_in is stricter and
// won't remove a locked one.
TEST(QuestCarried, CountsEveryTierAndLock) {
  std::vector<Item> pack{item(40), item(40, true), Item{ItemBaseId{40}, items::Tier::Sunforged}, item(41)};
  EXPECT_EQ(carried(KINDLING, Class::Bulwark, pack), 3u);
  EXPECT_EQ(carried(KINDLING, Class::Wayfarer, pack), 0u);
  EXPECT_EQ(collect_probe(collect(KINDLING, 5, false), Class::Skirmisher, pack), 1u);
  EXPECT_EQ(collect_probe(bring(6, 1), Class::Bulwark, pack), std::nullopt);
}

// The old armor goes, the rest keeps its order and the reward is added at the end. The grant is
// stored under nova 2, and tracking moves from the finished quest to quest 7.
TEST(QuestTurnIn, ArmorSwapInThePack) {
  QuestLog log = ready(6, 2);
  log.quests[QuestId{7}] = entry(7, Status::Active, 0, 0, 9);
  QuestGoods goods = goods_of({item(1), item(40), item(2)});
  auto r = turn_in(log, q(6), {30, Class::Bulwark}, goods, 500);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (TurnIn{{item(43)}, 600, xp_reward(30, 2), 0, false}));
  EXPECT_EQ(goods.pack, (std::vector<Item>{item(1), item(2), item(43)}));
  EXPECT_TRUE(log.granted.contains({"item:43", 2}));
  EXPECT_EQ(log.quests.at(QuestId{6}).status, Status::Done);
  EXPECT_EQ(log.quests.at(QuestId{6}).completed_at, 500);
  EXPECT_EQ(log.tracked, QuestId{7});
}

// With no matching piece to hand in, the quest is turned in just the same. The pack is searched
// before the worn slot, one piece goes at most, and a locked one is passed over in both places.
TEST(QuestTurnIn, HandInFromWhereverItIs) {
  struct Case {
    const char* what;
    std::vector<Item> pack;
    std::optional<Item> worn;
    std::vector<Item> pack_after;
    std::optional<Item> worn_after;
  } cases[] = {
      {"worn", {}, item(40), {item(43)}, std::nullopt},
      {"nowhere", {item(41)}, std::nullopt, {item(41), item(43)}, std::nullopt},
      {"locked in the pack, free when worn",
       {item(40, true)},
       item(40),
       {item(40, true), item(43)},
       std::nullopt},
      {"locked everywhere", {item(40, true)}, item(40, true), {item(40, true), item(43)}, item(40, true)},
      {"pack before the worn one", {item(40)}, item(40), {item(43)}, item(40)},
  };
  for (const auto& c : cases) {
    QuestLog log = ready(6);
    QuestGoods goods = goods_of(c.pack);
    goods.worn[items::Slot::Armor] = c.worn;
    ASSERT_TRUE(turn_in(log, q(6), {30, Class::Bulwark}, goods, 0).ok()) << c.what;
    EXPECT_EQ(goods.pack, c.pack_after) << c.what;
    EXPECT_EQ(goods.worn[items::Slot::Armor], c.worn_after) << c.what;
  }
}

// The second turn-in finds the item already granted in nova 1, so it is withheld and counted,
// while motes and XP are paid again. After new_nova the grant is looked up under nova 2, and the
// item is given once more.
TEST(QuestTurnIn, RewardItemsOncePerNova) {
  QuestLog log = ready(6, 1);
  QuestGoods goods = goods_of({});
  ASSERT_TRUE(turn_in(log, q(6), {30, Class::Bulwark}, goods, 0).ok());
  log.quests.at(QuestId{6}).status = Status::Ready;
  auto again = turn_in(log, q(6), {30, Class::Bulwark}, goods, 0);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, (TurnIn{{}, 600, xp_reward(30, 2), 1, false}));
  EXPECT_EQ(goods.pack, std::vector<Item>{item(43)});

  new_nova(log);
  log.quests[QuestId{6}] = entry(6, Status::Ready);
  auto after_nova = turn_in(log, q(6), {30, Class::Bulwark}, goods, 0);
  ASSERT_TRUE(after_nova.ok());
  EXPECT_EQ(after_nova->items, std::vector<Item>{item(43)});
  EXPECT_EQ(after_nova->withheld, 0u);
}

// The step needs 10. Holding exactly 10 leaves no entry in the stock rather than one of zero, and
// a refused turn-in takes nothing.
TEST(QuestTurnIn, TakesMaterials) {
  struct Case {
    uint32_t held;
    bool ok;
    uint32_t left;
  } cases[] = {{12, true, 2}, {10, true, 0}, {9, false, 9}};
  for (const auto& c : cases) {
    QuestLog log = ready(14);
    QuestGoods goods = goods_of({});
    goods.stock.add(MaterialId{6}, c.held);
    auto r = turn_in(log, q(14), {30, Class::Bulwark}, goods, 0);
    EXPECT_EQ(r.ok(), c.ok) << c.held;
    if (!c.ok) {
      EXPECT_EQ(r.error(), TurnInError::Missing);
    }
    EXPECT_EQ(goods.stock.count(MaterialId{6}), c.left) << c.held;
    EXPECT_EQ(goods.stock.counts.contains(MaterialId{6}), c.left > 0) << c.held;
  }
}

// Each bring step alone would pass with 10 held, but together they need 12. Demand has to be
// summed before anything is taken, or the first step would remove 6 and the second would fail
// halfway. In the last case two pieces are carried, but one is locked and can't be taken.
TEST(QuestTurnIn, DemandIsSummedOverSteps) {
  const StepDef steps[] = {bring(6, 6), bring(6, 6), collect(KINDLING, 1, true), collect(KINDLING, 1, true)};
  const QuestDef twice{.id = QuestId{40}, .steps = steps};
  QuestLog log = ready(40);
  QuestGoods goods = goods_of({item(40), item(40)});
  goods.stock.add(MaterialId{6}, 10);
  const QuestGoods before = goods;
  const QuestLog log_before = log;
  auto r = turn_in(log, twice, {1, Class::Bulwark}, goods, 0);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), TurnInError::Missing);
  EXPECT_TRUE(same(goods, before));
  EXPECT_EQ(log, log_before);

  goods.stock.add(MaterialId{6}, 2);
  ASSERT_TRUE(turn_in(log, twice, {1, Class::Bulwark}, goods, 0).ok());
  EXPECT_TRUE(goods.pack.empty());
  EXPECT_TRUE(goods.stock.counts.empty());

  QuestLog one_short = ready(40);
  QuestGoods one_item = goods_of({item(40), item(40, true)});
  one_item.stock.add(MaterialId{6}, 12);
  EXPECT_EQ(turn_in(one_short, twice, {1, Class::Bulwark}, one_item, 0).error(), TurnInError::Missing);
}

TEST(QuestTurnIn, TakeComesBeforeTheHandIn) {
  // One Kindling Mail in the pack and one worn: the take must get the carried one.
  const StepDef steps[] = {collect(KINDLING, 1, true)};
  const ItemRef hand_in[] = {KINDLING};
  const QuestDef swap{.id = QuestId{40}, .steps = steps, .hand_in = hand_in};
  QuestLog log = ready(40);
  QuestGoods goods = goods_of({item(40)});
  goods.worn[items::Slot::Armor] = item(40);
  ASSERT_TRUE(turn_in(log, swap, {1, Class::Bulwark}, goods, 0).ok());
  EXPECT_TRUE(goods.pack.empty());
  // With the pack's piece gone to the take, the hand-in falls through to the worn one.
  EXPECT_EQ(goods.worn[items::Slot::Armor], std::nullopt);
}

// Room is judged after removals: 3 - 1 + 1 fits in 3, while keeping the item would need 4. The
// refusal leaves log and pack unchanged, so both serve for the second try.
TEST(QuestTurnIn, RoomInThePack) {
  const StepDef take_one[] = {collect(KINDLING, 1, true)};
  const StepDef keep_one[] = {collect(KINDLING, 1, false)};
  const quests::Reward gift[] = {{ItemRef{ItemRef::Fixed{ItemBaseId{7}}}, 1}};
  const QuestDef taking{.id = QuestId{40}, .steps = take_one, .rewards = gift};
  const QuestDef keeping{.id = QuestId{40}, .steps = keep_one, .rewards = gift};

  QuestLog log = ready(40);
  QuestGoods full = goods_of({item(40), item(1), item(2)}, 3);
  EXPECT_EQ(turn_in(log, keeping, {1, Class::Bulwark}, full, 0).error(), TurnInError::NoRoom);
  ASSERT_TRUE(turn_in(log, taking, {1, Class::Bulwark}, full, 0).ok());
  EXPECT_EQ(full.pack, (std::vector<Item>{item(1), item(2), item(7)}));

  // Nothing given, nothing to fit: an overfull pack is no reason to refuse.
  QuestLog cuts = ready(14);
  QuestGoods overfull = goods_of({item(1), item(2), item(3)}, 2);
  overfull.stock.add(MaterialId{6}, 10);
  EXPECT_TRUE(turn_in(cuts, q(14), {1, Class::Bulwark}, overfull, 0).ok());
}

TEST(QuestTurnIn, OnlyReadyQuests) {
  for (Status s : {Status::Active, Status::Done}) {
    QuestLog log = log_of({entry(4, s)});
    QuestGoods goods = goods_of({});
    EXPECT_EQ(turn_in(log, q(4), BULWARK, goods, 0).error(), TurnInError::NotReady);
  }
  QuestLog empty;
  QuestGoods goods = goods_of({});
  EXPECT_EQ(turn_in(empty, q(4), BULWARK, goods, 0).error(), TurnInError::NotReady);
}

// Having no reward item for the class isn't the same as withholding one, so the count stays 0 and
// no grant is stored. A hand-in that names nothing for the class is skipped, but a take is a
// demand and fails.
TEST(QuestTurnIn, WayfarerGetsOnlyMotesAndXp) {
  QuestLog log = ready(6);
  QuestGoods goods = goods_of({item(40), item(41)});
  auto r = turn_in(log, q(6), {3, Class::Wayfarer}, goods, 0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, (TurnIn{{}, 600, xp_reward(3, 2), 0, false}));
  EXPECT_EQ(goods.pack, (std::vector<Item>{item(40), item(41)}));
  EXPECT_TRUE(log.granted.empty());

  // A take that names nothing for the class can't be met.
  const StepDef steps[] = {collect(KINDLING, 1, true)};
  const QuestDef takes{.id = QuestId{40}, .steps = steps};
  QuestLog other = ready(40);
  EXPECT_EQ(turn_in(other, takes, {3, Class::Wayfarer}, goods, 0).error(), TurnInError::Missing);
}

// The entry is removed instead of becoming Done, and with no other quest in the log tracking ends.
TEST(QuestTurnIn, DroppedFromTheLogWhenTheQuestSaysSo) {
  const QuestDef dropped{.id = QuestId{40}, .motes = 5, .ember_charm = true, .drop_on_turn_in = true};
  QuestLog log = ready(40);
  QuestGoods goods = goods_of({});
  auto r = turn_in(log, dropped, BULWARK, goods, 0);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->ember_charm);
  EXPECT_EQ(r->motes, 5u);
  EXPECT_FALSE(log.quests.contains(QuestId{40}));
  EXPECT_EQ(log.tracked, std::nullopt);
}

// These keys are stored in the log's grants. Another form would no longer match earlier grants,
// and an item could be given twice in one nova.
TEST(QuestTurnIn, GrantKeys) {
  EXPECT_EQ(grant_key(ItemBaseId{54}), "item:54");
  EXPECT_EQ(grant_key(ItemBaseId{7}), "item:7");
}
