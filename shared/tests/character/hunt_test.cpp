/*
 * Checks the hunting helpers: target rules and their wire form, the choice of a target, the damage
 * and XP meters and the report of a cave visit. Rules travel as one-byte codes in a counted list
 * and are applied in order when candidates are ranked. Meters and visits count time in tenths of a
 * second. Rates are compared as exact floats, so the order of the arithmetic in the expected
 * values matters.
 */
#include "character/hunt.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

using namespace tarvoln;
using namespace tarvoln::hunt;
using Bytes = std::vector<uint8_t>;
using R = TargetRule;

namespace {

constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();

// Appends the bit pattern of the float with the lowest byte first, whatever the byte order of the
// machine: 1.5 is 0x3FC00000 and becomes 00 00 C0 3F.
void put_float(Bytes& b, float f) {
  uint32_t u = std::bit_cast<uint32_t>(f);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

}  // namespace

TEST(TargetRules, CodesAndNames) {
  const std::pair<R, const char*> rules[] = {{R::BossFirst, "Boss first"},
                                             {R::Weakest, "Weakest"},
                                             {R::Toughest, "Toughest"},
                                             {R::FinishMarked, "Finish marked"},
                                             {R::QuestTarget, "Quest target"}};
  // The codes are the positions in this list and also the bytes on the wire, so reordering the
  // rules would change the meaning of encoded data. Unknown codes give no rule instead of a
  // default.
  for (uint8_t i = 0; i < 5; ++i) {
    EXPECT_EQ(code(rules[i].first), i);
    EXPECT_EQ(from_code(i), rules[i].first);
    EXPECT_EQ(rule_name(rules[i].first), rules[i].second);
  }
  EXPECT_EQ(from_code(5), std::nullopt);
  EXPECT_EQ(from_code(255), std::nullopt);
}

// The cycle has six stops: the five rules and the empty list, which follows Quest target and leads
// back to Boss first.
TEST(TargetRules, CycleRunsThroughEveryRuleAndBack) {
  std::vector<R> rules;
  const std::vector<std::vector<R>> want = {
      {R::BossFirst}, {R::Weakest}, {R::Toughest}, {R::FinishMarked}, {R::QuestTarget}, {}, {R::BossFirst}};
  for (const auto& w : want) {
    rules = cycle(rules);
    EXPECT_EQ(rules, w);
  }
  // Only the first rule counts.
  EXPECT_EQ(cycle(std::vector<R>{R::Weakest, R::BossFirst}), (std::vector<R>{R::Toughest}));
  EXPECT_EQ(cycle(std::vector<R>{R::QuestTarget, R::Weakest}), (std::vector<R>{}));
}

// The line shows the list as it is, repeats included; removing them is left to sanitized().
TEST(TargetRules, RankingLine) {
  EXPECT_EQ(ranking_line({}), "Nearest");
  EXPECT_EQ(ranking_line(std::vector<R>{R::BossFirst, R::Weakest}), "Boss first > Weakest");
  EXPECT_EQ(ranking_line(std::vector<R>{R::FinishMarked}), "Finish marked");
  EXPECT_EQ(ranking_line(std::vector<R>{R::QuestTarget, R::Toughest, R::QuestTarget}),
            "Quest target > Toughest > Quest target");
}

// The first of each repeated rule stays, so the order of priority is kept. The two numbers are cut
// to 100 and 50, and the flags pass through.
TEST(HuntRulesSanitized, RemovesRepeatsAndCaps) {
  HuntRules in{{R::Weakest, R::BossFirst, R::Weakest, R::QuestTarget, R::BossFirst}, 250, 80, true, false, true};
  HuntRules want{{R::Weakest, R::BossFirst, R::QuestTarget}, 100, 50, true, false, true};
  HuntRules copy = in;
  EXPECT_EQ(in.sanitized(), want);
  // This must come before the next line, which moves from the copy.
  EXPECT_EQ(in, copy);  // the const form leaves its source alone
  EXPECT_EQ(std::move(copy).sanitized(), want);
  // Values exactly at the limits are left as they are.
  HuntRules fine{{R::Toughest}, 100, 50, false, true, false};
  EXPECT_EQ(fine.sanitized(), fine);
  HuntRules low{{}, 0, 0, false, false, false};
  EXPECT_EQ(low.sanitized(), low);
}

TEST(HuntWire, RecordsAndTheTargetList) {
  HuntRules rules{{R::Weakest, R::QuestTarget}, 30, 10, true, false, true};
  Bytes bytes = wire::to_bytes(rules);
  // The rule count, the two codes, one byte for each number and one for each flag.
  EXPECT_EQ(bytes, (Bytes{2, 1, 4, 30, 10, 1, 0, 1}));
  EXPECT_EQ(*wire::from_bytes<HuntRules>(bytes), rules);
  // 200 is above the limit of 100 and is still written: encoding does not sanitize. It also takes
  // a single byte, unlike the variable-length number further down.
  EXPECT_EQ(wire::to_bytes(HuntRules{{}, 200, 0, false, false, false}), (Bytes{0, 200, 0, 0, 0, 0}));

  wire::Writer w;
  write_target_rule_list(w, {R::BossFirst, R::FinishMarked, R::BossFirst});
  EXPECT_EQ(w.bytes, (Bytes{3, 0, 3, 0}));
  wire::Reader r(w.bytes);
  EXPECT_EQ(read_target_rule_list(r), (std::vector<R>{R::BossFirst, R::FinishMarked, R::BossFirst}));
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);

  // Code 4 is the last valid one, so the failure comes from the 5.
  Bytes bad{2, 4, 5};
  wire::Reader rb(bad);
  read_target_rule_list(rb);
  EXPECT_EQ(rb.error(), wire::WireError::OutOfRange);
  // The count promises three rules but only one byte follows.
  Bytes short_list{3, 1};
  wire::Reader rs(short_list);
  read_target_rule_list(rs);
  EXPECT_EQ(rs.error(), wire::WireError::EndOfData);

  Bytes meters;
  for (float f : {1.5f, 2.0f, 120.0f, 0.25f, 3600.0f}) put_float(meters, f);
  // 300 in groups of seven bits, lowest first: 300 = 2 × 128 + 44. The 44 carries the continuation
  // bit and becomes 0xAC, then 2 follows.
  meters.push_back(0xAC);
  meters.push_back(0x02);
  MetersView mv{1.5f, 2.0f, 120.0f, 0.25f, 3600.0f, 300};
  EXPECT_EQ(wire::to_bytes(mv), meters);
  EXPECT_EQ(*wire::from_bytes<MetersView>(meters), mv);

  // Depth::II is sent as 1, since the depths count from 0.
  Bytes row{7, 1};
  for (float f : {10.0f, 2.5f, 1000.0f, 12.0f}) put_float(row, f);
  CaveReportRow cr{CaveId{7}, Depth::II, 10.0f, 2.5f, 1000.0f, 12.0f};
  EXPECT_EQ(wire::to_bytes(cr), row);
  EXPECT_EQ(*wire::from_bytes<std::vector<CaveReportRow>>(Bytes{0}), std::vector<CaveReportRow>{});
  row[1] = 2;  // no third depth
  EXPECT_FALSE(wire::from_bytes<CaveReportRow>(row).ok());
}

// Each rule keeps the candidates that fit it, or all of them if none fit, and hands the rest to
// the next rule. So boss then weakest gives 3 with 900 health, although 5 has only 50. Among the
// marked ones, 2 beats 6 on both health and distance.
TEST(RankTargets, RulesNarrowThenTheKeyDecides) {
  // id, health, distance, boss, marked, quest, preferred
  const std::vector<Candidate> set = {
      {1, 500, 4, false, false, false, false}, {2, 100, 6, false, true, false, false},
      {3, 900, 2, true, false, false, false},  {4, 100, 3, false, false, true, false},
      {5, 50, 9, false, false, false, false},  {6, 300, 8, false, true, false, false},
  };
  struct Case {
    const char* what;
    std::vector<R> rules;
    uint32_t want;
  } cases[] = {
      {"nearest", {}, 3},
      {"boss first", {R::BossFirst}, 3},
      {"weakest", {R::Weakest}, 5},
      {"toughest", {R::Toughest}, 3},
      {"finish marked: the weaker marked one", {R::FinishMarked}, 2},
      {"quest target", {R::QuestTarget}, 4},
      // One boss left: later rules have nothing to narrow.
      {"boss then weakest", {R::BossFirst, R::Weakest}, 3},
      {"quest target then boss: one left, nothing to narrow", {R::QuestTarget, R::BossFirst}, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(rank_targets(set, c.rules), c.want) << c.what;

  // No boss: the rule keeps everyone and the key picks.
  std::vector<Candidate> no_boss(set.begin(), set.begin() + 2);
  EXPECT_EQ(rank_targets(no_boss, std::vector<R>{R::BossFirst}), 1u);
  // No marked one: Finish marked keeps everyone.
  EXPECT_EQ(rank_targets(std::vector<Candidate>{set[0], set[4]}, std::vector<R>{R::FinishMarked}), 1u);
  // Weakest keeps both of the equal lowest, and the nearer wins.
  EXPECT_EQ(rank_targets(std::vector<Candidate>{set[0], set[1], set[3]}, std::vector<R>{R::Weakest}), 4u);
  // One candidate, whatever the rules.
  EXPECT_EQ(rank_targets(std::vector<Candidate>{set[5]}, std::vector<R>{R::BossFirst, R::QuestTarget}), 6u);
  EXPECT_EQ(rank_targets({}, std::vector<R>{R::Weakest}), std::nullopt);
}

// The steps build on each other. The preferred 4 wins from distance 9; without that flag the
// nearest, 8, wins; once all three others stand at 5 the lowest id wins, although 9 comes first in
// the list.
TEST(RankTargets, KeyIsPreferredThenDistanceThenId) {
  std::vector<Candidate> set = {
      {9, 10, 5, false, false, false, false},
      {7, 10, 5, false, false, false, false},
      {8, 10, 1, false, false, false, false},
      {4, 10, 9, false, false, false, true},
  };
  EXPECT_EQ(rank_targets(set, {}), 4u);
  set[3].preferred = false;
  EXPECT_EQ(rank_targets(set, {}), 8u);
  set[2].distance = 5;
  EXPECT_EQ(rank_targets(set, {}), 7u);
}

TEST(MeterLog, KeepsFiveMinutes) {
  MeterLog log;
  log.add(0, 10, 1);
  log.add(1000, 20, 2);
  log.add(1000, 5, 0);  // same time: into the newest entry
  log.add(3000, 30, 3);
  // An entry goes once it is 3,000 tenths old: adding at 3000 drops the one from 0. The entry from
  // 1000 survives the add at 3999 and falls at 4000.
  EXPECT_EQ(log.entries, (std::deque<MeterLog::Entry>{{1000, 25, 2}, {3000, 30, 3}}));
  // The totals still include the dropped entry: 10 + 20 + 5 + 30 = 65.
  EXPECT_EQ(log.total_dealt, 65u);
  EXPECT_EQ(log.total_xp, 6u);
  log.dealt(3999, 4);
  log.xp(4000, 7);
  EXPECT_EQ(log.entries, (std::deque<MeterLog::Entry>{{3000, 30, 3}, {3999, 4, 0}, {4000, 0, 7}}));
}

TEST(MeterLog, SaturatesNearTheEndOfTime) {
  MeterLog log;
  log.start = U64_MAX - 1000;
  log.add(U64_MAX - 100, U64_MAX, U64_MAX);
  // Adding the window of 3,000 tenths to these times would wrap, and the first entry would then
  // look expired.
  log.add(U64_MAX - 50, 10, 10);  // 50 tenths later: the first entry stays
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.total_dealt, U64_MAX);
  EXPECT_EQ(log.total_xp, U64_MAX);
  log.add(U64_MAX - 50, U64_MAX, 0);
  EXPECT_EQ(log.entries.back().dealt, U64_MAX);
  MetersView v = log.view(U64_MAX - 40);
  EXPECT_EQ(v.dps, static_cast<float>(U64_MAX) / 10.0f);  // both entries are in the last ten seconds
  // From 1,000 to 40 tenths before the end of time is 960 tenths, or 96 seconds.
  EXPECT_EQ(v.session_secs, 96u);
}

TEST(MeterLog, View) {
  MeterLog fresh;
  fresh.start = 100;
  fresh.add(105, 50, 0);
  MetersView v = fresh.view(110);  // one second in: divided by one second, not ten
  EXPECT_EQ(v.dps, 50.0f);
  EXPECT_EQ(v.session_dps, 50.0f);
  EXPECT_EQ(v.session_secs, 1u);

  MeterLog at_start;
  at_start.add(0, 5, 0);
  v = at_start.view(0);
  EXPECT_EQ(v.dps, 50.0f);  // a tenth of a second at least
  EXPECT_EQ(v.session_dps, 50.0f);
  // Viewing does not change the log, so asking twice gives the same answer.
  EXPECT_EQ(at_start.view(0), at_start.view(0));

  MeterLog log;
  log.add(0, 100, 60);
  log.add(500, 30, 0);
  // Now 55 seconds in. The hit at 0 is outside the ten-second window but still counts for the
  // session, and the XP rates divide by 55 seconds because five minutes have not passed yet.
  v = log.view(550);
  EXPECT_EQ(v.dps, 3.0f);  // only the last ten seconds: 30 over 10 s
  EXPECT_EQ(v.xp_per_min, 60.0f / 55.0f * 60.0f);
  EXPECT_EQ(v.xp_per_hour, 60.0f / 55.0f * 3600.0f);
  EXPECT_EQ(v.session_dps, 130.0f / 55.0f);
  EXPECT_EQ(v.session_xp_per_hour, 60.0f / 55.0f * 3600.0f);
  EXPECT_EQ(v.session_secs, 55u);

  v = log.view(4000);  // the XP window is full: five minutes
  EXPECT_EQ(v.dps, 0.0f);
  EXPECT_EQ(v.xp_per_min, 0.0f);
  // 300 XP over the full 300 seconds is 1 a second. The session is 400 seconds old, but the window
  // sets the divisor.
  log.add(4000, 0, 300);
  v = log.view(4000);
  EXPECT_EQ(v.xp_per_min, 300.0f / 300.0f * 60.0f);

  MeterLog later;
  later.start = 500;
  // An unsigned 100 - 500 would wrap into a huge session length.
  v = later.view(100);  // a clock before the start counts as no time
  EXPECT_EQ(v.session_secs, 0u);
  EXPECT_EQ(v.session_dps, 0.0f);
}

TEST(Visit, Report) {
  // The first two amounts are divided by the 20 seconds of fighting: 3,000 gives 150 and 600 gives
  // 30. XP is divided by the whole stay: 7,200 / 360 × 3,600 = 72,000 an hour. Idle time therefore
  // lowers only the XP rate.
  Visit visit{1000, 3000, 600, 7200, 200, CaveId{4}, Depth::II};
  auto row = visit.report(4600, std::nullopt);  // 360 s in the cave, 20 s fighting
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(*row, (CaveReportRow{CaveId{4}, Depth::II, 150.0f, 30.0f, 72000.0f, 150.0f}));

  CaveReportRow previous{CaveId{4}, Depth::II, 1, 1, 1, 400.0f};
  EXPECT_EQ(visit.report(4600, previous)->best_dps, 400.0f);  // the higher best stays
  previous.best_dps = 100.0f;
  EXPECT_EQ(visit.report(4600, previous)->best_dps, 150.0f);

  // 149 tenths is just short of the 15 seconds a new best needs. The visit would reach about 201 a
  // second, yet the earlier 100 stays, or 0 where there is no earlier row.
  Visit short_fight{1000, 3000, 0, 10, 149, CaveId{4}, Depth::I};
  EXPECT_EQ(short_fight.report(2000, previous)->best_dps, 100.0f);  // under 15 s of fighting
  EXPECT_EQ(short_fight.report(2000, std::nullopt)->best_dps, 0.0f);

  // No XP and no fighting time means no row at all, even with the other two amounts set.
  EXPECT_EQ((Visit{1000, 500, 500, 0, 0, CaveId{4}, Depth::I}).report(2000, previous), std::nullopt);
  Visit xp_only{1000, 5, 0, 36, 0, CaveId{4}, Depth::I};
  row = xp_only.report(900, std::nullopt);  // a clock before the start counts as a tenth of a second
  ASSERT_TRUE(row.has_value());
  // Fighting time of 0 also counts as a tenth of a second, so 5 / 0.1 = 50 and nothing is divided
  // by zero.
  EXPECT_EQ(row->dps, 50.0f);
  EXPECT_EQ(row->xp_per_hour, 36.0f / 0.1f * 3600.0f);
}
