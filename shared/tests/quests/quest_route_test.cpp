/*
 * Checks the way from a quest step to directions on screen: where_for turns a step into a kind of
 * place, targets turns that place into rooms for a start and a level, route finds the cheapest
 * legs to one of them, and leg_text and marker turn legs into words and a tile. An exit or a cave
 * mouth costs 1, a windgate 2 and a crossing 4. Expected rooms, tiles and names come from the
 * game's own tables, so a change to the world can fail these tests while the planner is untouched.
 * The last test compares route with a second, simpler search from every room.
 */
#include "quests/quest_route.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "world/rooms.hpp"

using namespace tarvoln;
using namespace tarvoln::quest_route;

namespace {

constexpr RoomId MOSSREACH{0, 0};
constexpr RoomId WICKHAVEN{0, 1};
constexpr RoomId GLASSWAKE{0, 3};
constexpr RoomId KEEPFIELD{900, 0};

// The quest pointer is dereferenced unchecked and the index isn't tested, so ask only for quests
// and steps the table has.
const StepDef& step_of(uint16_t quest, size_t i) { return quests::quest(QuestId{quest})->steps[i]; }

Where at(std::vector<RoomId> ids) { return Where{Where::Rooms{std::move(ids)}}; }
const Where ANY_CAVE{Where::AnyCave{}};
const Where OPTIONS{Where::Options{}};
const Where ANYWHERE{Where::Anywhere{}};

std::vector<RoomId> zone(uint16_t z, uint8_t count) {
  std::vector<RoomId> out;
  for (uint8_t i = 0; i < count; ++i) out.push_back({z, i});
  return out;
}

StepDef kind(StepDef::Kind k) {
  StepDef s;
  s.kind = k;
  s.count = 1;
  return s;
}

std::vector<Leg> legs(std::initializer_list<Leg> l) { return l; }

// Gates are rooms and stones are caves that a windgate can reach. Both are empty by default, which
// leaves exits, mouths and crossings.
std::optional<std::vector<Leg>> walk(RoomId from, std::vector<RoomId> to, std::vector<RoomId> gates = {},
                                     std::vector<CaveId> stones = {}) {
  return route(from, to, Unlocks{gates, stones});
}

}  // namespace

// Handmade steps reach ids that no lookup can resolve. An unknown NPC or area gives Anywhere, but
// an unknown material still gives the Keepfield.
TEST(Where, ForTheQuestSteps) {
  StepDef talk_9 = kind(StepDef::Talk);
  talk_9.npc = NpcId{9};
  StepDef rift_only = kind(StepDef::Hunt);  // spawns only inside its Warden Rift
  rift_only.target = quests::KillTarget{quests::KillTarget::Creature{CreatureId{13}}};
  StepDef sail_9 = kind(StepDef::Event);
  sail_9.event = QuestEvent{QuestEvent::Sailed{AreaId{9}}};
  StepDef see_nell = kind(StepDef::Event);
  see_nell.event = QuestEvent{QuestEvent::FirstStep{quests::FirstStep::SeeNell}};
  StepDef bring_unknown = kind(StepDef::Bring);
  bring_unknown.material = MaterialId{999};

  struct Case {
    const char* what;
    StepDef step;
    Where want;
  } cases[] = {
      {"talk to Nell", step_of(3, 0), at({WICKHAVEN})},
      {"talk to nobody's NPC", talk_9, ANYWHERE},
      {"hunt in a rift", step_of(2, 2), ANY_CAVE},
      {"hunt Reedfins", step_of(4, 0),
       at({{101, 0}, {101, 1}, {101, 2}, {101, 3}, {101, 4}, {101, 5}, {1, 0}, {1, 1}})},
      {"hunt what lives only in a rift", rift_only, ANYWHERE},
      {"slay the Reedmother", step_of(6, 0), at({{101, 4}, {101, 5}})},
      {"collect", kind(StepDef::Collect), ANYWHERE},
      {"bring wild cuts", step_of(14, 0), ANY_CAVE},
      {"bring wheat", step_of(30, 0), at({KEEPFIELD})},
      {"bring an unknown material", bring_unknown, at({KEEPFIELD})},
      {"sail to Glasswake", step_of(12, 0), at({GLASSWAKE})},
      {"sail nowhere", sail_9, ANYWHERE},
      {"till", step_of(31, 0), at({KEEPFIELD})},
      {"cook", step_of(33, 0), at({KEEPFIELD})},
      {"drift on", step_of(1, 0), OPTIONS},
      {"drift waits", step_of(2, 0), OPTIONS},
      {"enter a rift", step_of(2, 1), ANY_CAVE},
      {"pick a depth", step_of(10, 0), ANY_CAVE},
      {"wear something", step_of(11, 0), ANYWHERE},
      {"sail to Mossreach", step_of(11, 1), at({MOSSREACH})},
      {"strike", step_of(11, 2), ANY_CAVE},
      {"see Nell", see_nell, at({WICKHAVEN})},
  };
  for (const auto& c : cases) EXPECT_EQ(where_for(c.step), c.want) << c.what;
}

// Level 0 counts like level 1. The cave number doesn't rise steadily with the level: 9 gives cave
// 5 and 17 gives cave 4. The last level lies above the signed 32-bit range and would turn negative
// in an int.
TEST(Where, SuggestedCaveByLevel) {
  struct Case {
    uint32_t level;
    uint8_t cave;
  } cases[] = {{0, 1},  {1, 1},  {5, 1},  {6, 2},  {9, 5},          {17, 4},
               {25, 8}, {31, 8}, {32, 9}, {99, 9}, {4000000000u, 9}};
  for (const auto& c : cases) EXPECT_EQ(suggested_cave(c.level), CaveId{c.cave}) << c.level;
}

TEST(Where, PickCaveKeys) {
  EXPECT_EQ(pick_cave({}, 10), CaveId{1});
  const CaveCandidate covers_rank_3{CaveId{2}, AreaId{3}, {10, 20}};
  const CaveCandidate passed_rank_0{CaveId{3}, AreaId{1}, {10, 12}};
  const CaveCandidate easier{CaveId{4}, AreaId{1}, {5, 30}};
  const CaveCandidate far_area{CaveId{5}, AreaId{9}, {10, 20}};
  const CaveCandidate set[] = {easier, passed_rank_0, covers_rank_3, far_area};
  // Level 15 also lies in the 5 to 30 range of cave 4, whose area ranks ahead. The cave starting
  // at 10 wins all the same, so rank can't be the first key; it only separates caves 2 and 5,
  // whose ranges are equal.
  EXPECT_EQ(pick_cave(set, 15), CaveId{2});  // still covers the level, though ranked lower
  EXPECT_EQ(pick_cave(set, 11), CaveId{3});  // both cover: rank decides
  EXPECT_EQ(pick_cave(set, 7), CaveId{4});
  // Below every cave: the easiest, then rank, then id.
  const CaveCandidate high_a{CaveId{7}, AreaId{6}, {40, 50}};
  const CaveCandidate high_b{CaveId{6}, AreaId{6}, {40, 45}};
  const CaveCandidate high_c{CaveId{8}, AreaId{2}, {40, 41}};
  const CaveCandidate highs[] = {high_a, high_b, high_c};
  // All three ranges start at 40, so area 2 wins over area 6; within area 6 the lower id wins.
  EXPECT_EQ(pick_cave(highs, 3), CaveId{8});
  const CaveCandidate same_rank[] = {high_a, high_b};
  EXPECT_EQ(pick_cave(same_rank, 3), CaveId{6});
}

// For Any cave, a start inside a cave or rift is its own target, even at level 40. Elsewhere the
// level picks the cave: level 1 gives cave 1, the six rooms of zone 101. Options and Anywhere give
// no rooms, and route answers an empty list with no route.
TEST(Where, Targets) {
  EXPECT_EQ(targets(ANY_CAVE, {101, 3}, 40), (std::vector<RoomId>{{101, 3}}));  // already in a cave
  EXPECT_EQ(targets(ANY_CAVE, {202, 0}, 40), (std::vector<RoomId>{{202, 0}}));  // in a Warden Rift
  EXPECT_EQ(targets(ANY_CAVE, WICKHAVEN, 1), zone(101, 6));
  EXPECT_EQ(targets(ANY_CAVE, {7, 7}, 9), zone(1, 10));
  EXPECT_EQ(targets(at({KEEPFIELD, {3, 3}}), WICKHAVEN, 1), (std::vector<RoomId>{KEEPFIELD, {3, 3}}));
  EXPECT_TRUE(targets(OPTIONS, WICKHAVEN, 1).empty());
  EXPECT_TRUE(targets(ANYWHERE, WICKHAVEN, 1).empty());
}

// Rooms of one cave share its name and a name is written once, so the row of five rooms shrinks to
// three names. Rooms the world doesn't have are skipped without a question mark.
TEST(Where, PlaceTexts) {
  struct Case {
    Where where;
    uint32_t level;
    const char* want;
  } cases[] = {
      {ANY_CAVE, 1, "Any cave (try Rootdeep)"},
      {ANY_CAVE, 9, "Any cave (try Mossreach Hollows)"},
      {OPTIONS, 1, "Options (Esc)"},
      {ANYWHERE, 1, "Anywhere"},
      {at({WICKHAVEN}), 1, "Wickhaven Dock"},
      {where_for(step_of(13, 0)), 1, "Sunward, Cinderwell"},
      {at({{108, 1}, {107, 2}, {108, 2}}), 1, "Sunward, Cinderwell"},  // by creature level, not list order
      {at({{101, 0}, WICKHAVEN, {202, 0}, WICKHAVEN, {101, 3}}), 1,
       "Wickhaven Dock, Rootdeep Warden Rift, Rootdeep"},
      {at({{77, 7}, {101, 9}}), 1, ""},
      {at({}), 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(where_text(c.where, c.level), c.want);
}

TEST(Route, NoTargetsOrNoWay) {
  EXPECT_EQ(walk(WICKHAVEN, {}), std::nullopt);
  EXPECT_EQ(walk(WICKHAVEN, {{202, 0}}), std::nullopt);  // a Warden Rift has no way in on foot
  EXPECT_EQ(walk({77, 7}, {WICKHAVEN}), std::nullopt);   // a start outside the world leads nowhere
}

// A start among the targets gives a single Here leg wherever it stands in the list. {77, 7} isn't
// in the world, so this answer must not depend on finding the room.
TEST(Route, AlreadyThere) {
  for (RoomId start : {WICKHAVEN, RoomId{77, 7}}) {
    auto r = walk(start, {KEEPFIELD, start});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, legs({Leg{Leg::Here{}}}));
    EXPECT_EQ(leg_text(r->front()), "You're here.");
    EXPECT_EQ(marker(start, *r), std::nullopt);
  }
}

TEST(Route, EqualCostsGoToTheSmallerRoomId) {
  // Three mouths on Mossreach Landing, each one step: the Hollows (zone 1) beat Rootdeep (101).
  auto r = walk(MOSSREACH, {{102, 0}, {101, 0}, {1, 0}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, legs({Leg{Leg::Mouth{CaveId{5}, MOSSREACH, {42, 3}}}}));
  EXPECT_EQ(leg_text(r->front()), "Step into Mossreach Hollows' mouth");
  EXPECT_EQ(marker(MOSSREACH, *r), (Pos{42, 3}));

  auto rootdeep = walk(MOSSREACH, {{101, 0}, {102, 0}});
  ASSERT_TRUE(rootdeep.has_value());
  EXPECT_EQ(leg_text(rootdeep->front()), "Step into Rootdeep's mouth");
}

TEST(Route, WalksInsideACaveMerge) {
  auto two_back = walk({101, 2}, {{101, 0}});
  ASSERT_TRUE(two_back.has_value());
  // Exits within one cave become one leg that keeps the first room and first door tile and counts
  // the steps: {101, 2} to {101, 1} to {101, 0} is count 2.
  EXPECT_EQ(*two_back, legs({Leg{Leg::Back{{101, 2}, 2, {0, 6}}}}));
  EXPECT_EQ(leg_text(two_back->front()), "Go back 2 rooms (the west door first)");
  EXPECT_EQ(marker({101, 2}, *two_back), std::nullopt);  // a lone walk back is not marked

  auto one_back = walk({101, 1}, {{101, 0}});
  ASSERT_TRUE(one_back.has_value());
  EXPECT_EQ(leg_text(one_back->front()), "Go back through the west door");

  auto out = walk({101, 2}, {MOSSREACH});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, legs({Leg{Leg::Back{{101, 2}, 2, {0, 6}}}, Leg{Leg::Exit{{101, 0}, MOSSREACH, {0, 6}}}}));
  EXPECT_EQ(leg_text((*out)[1]), "Take the west door out to Mossreach Landing");
  EXPECT_EQ(marker({101, 2}, *out), (Pos{0, 6}));
  // marker looks at the first leg only, and that one starts in {101, 2}, although the second leg
  // does start here.
  EXPECT_EQ(marker({101, 0}, *out), std::nullopt);

  // Mouth, then four rooms deeper: one leg for the walk.
  auto deep = walk(MOSSREACH, {{101, 4}});
  ASSERT_TRUE(deep.has_value());
  EXPECT_EQ(*deep,
            legs({Leg{Leg::Mouth{CaveId{1}, MOSSREACH, {14, 4}}}, Leg{Leg::Deeper{{101, 0}, 4, {23, 6}}}}));
  EXPECT_EQ(leg_text((*deep)[1]), "Go 4 rooms deeper (the east door first)");
}

TEST(Route, SailingAndWindgates) {
  auto sail = walk(WICKHAVEN, {GLASSWAKE});
  ASSERT_TRUE(sail.has_value());
  EXPECT_EQ(*sail, legs({Leg{Leg::Sail{AreaId{6}, WICKHAVEN, {39, 7}}}}));
  EXPECT_EQ(leg_text(sail->front()), "Sail to Glasswake from the end of the pier");
  EXPECT_EQ(marker(WICKHAVEN, *sail), (Pos{39, 7}));

  // A windgate (2) beats the crossing (4) to the same room.
  auto gate = walk(WICKHAVEN, {GLASSWAKE}, {GLASSWAKE});
  ASSERT_TRUE(gate.has_value());
  EXPECT_EQ(*gate, legs({Leg{Leg::Windgate{protocol::WindgateTo{GLASSWAKE}}}}));
  EXPECT_EQ(leg_text(gate->front()), "Windgate to Glasswake (Z)");
  EXPECT_EQ(marker(WICKHAVEN, *gate), std::nullopt);

  // Two rooms on foot cost as much as the windgate, which was found first.
  auto tie = walk({101, 0}, {{101, 2}}, {{101, 2}});
  ASSERT_TRUE(tie.has_value());
  // The gate reaches {101, 2} at cost 2 from the start. The walk gets there later at 1 + 1 = 2,
  // and only a strictly lower cost replaces a way already found.
  EXPECT_EQ(*tie, legs({Leg{Leg::Windgate{protocol::WindgateTo{RoomId{101, 2}}}}}));
  EXPECT_EQ(leg_text(tie->front()), "Windgate to Rootdeep (Z)");

  // A windgate into a room the world lacks still ends there when it is the target.
  auto stray = walk(WICKHAVEN, {{77, 7}}, {{77, 7}});
  ASSERT_TRUE(stray.has_value());
  EXPECT_EQ(leg_text(stray->front()), "Windgate to ? (Z)");
}

// A cave's stone stands in the room its mouth opens from, not inside the cave. Going by stone into
// cave 1 costs 2 + 1 = 3, against 4 + 1 = 5 by sea. From Mossreach stone 1 leads nowhere new, so
// stone 4 is used, at 2 instead of the crossing's 4.
TEST(Route, CaveStones) {
  auto r = walk(WICKHAVEN, {{101, 0}}, {}, {CaveId{1}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, legs({Leg{Leg::Windgate{protocol::WindgateTo{CaveId{1}}}},
                      Leg{Leg::Mouth{CaveId{1}, MOSSREACH, {14, 4}}}}));
  EXPECT_EQ(leg_text((*r)[0]), "Windgate to Rootdeep's stone (Z)");
  EXPECT_EQ(marker(WICKHAVEN, *r), std::nullopt);

  // The stone stands in the room itself: no use from there.
  EXPECT_EQ(walk(MOSSREACH, {{0, 2}}, {}, {CaveId{1}, CaveId{4}}),
            (std::optional{legs({Leg{Leg::Windgate{protocol::WindgateTo{CaveId{4}}}}})}));
  // A cave no mouth opens onto gives no stone.
  EXPECT_EQ(walk(MOSSREACH, {{0, 2}}, {}, {CaveId{200}}),
            (std::optional{legs({Leg{Leg::Sail{AreaId{2}, MOSSREACH, {4, 4}}}})}));
}

TEST(Route, RepeatedUnlocksChangeNothing) {
  std::vector<RoomId> gates;
  std::vector<CaveId> stones;
  for (int i = 0; i < 500; ++i) {
    gates.push_back({static_cast<uint16_t>(300 + i % 7), 0});  // rooms the world lacks
    gates.push_back(GLASSWAKE);
    stones.push_back(CaveId{static_cast<uint8_t>(1 + i % 9)});
  }
  for (RoomId to : {RoomId{101, 3}, RoomId{109, 8}, KEEPFIELD, GLASSWAKE}) {
    // {300, 0} is enough for all seven absent rooms: ways into them lead no further, so leaving
    // out 301 to 306 can't change a route to these targets.
    const std::vector<RoomId> once_gates{{300, 0}, GLASSWAKE};
    std::vector<CaveId> once_stones;
    for (uint8_t c = 1; c <= 9; ++c) once_stones.push_back(CaveId{c});
    EXPECT_EQ(walk(WICKHAVEN, {to}, gates, stones), walk(WICKHAVEN, {to}, once_gates, once_stones));
  }
}

TEST(Route, TheOrchardGateLeadsToTheKeepfield) {
  auto in = walk(WICKHAVEN, targets(where_for(step_of(31, 0)), WICKHAVEN, 1));
  ASSERT_TRUE(in.has_value());
  EXPECT_EQ(*in, legs({Leg{Leg::Exit{WICKHAVEN, KEEPFIELD, {18, 1}}}}));
  EXPECT_EQ(leg_text(in->front()), "Take the north exit to The Keepfield");
  EXPECT_EQ(marker(WICKHAVEN, *in), (Pos{18, 1}));

  auto from_mossreach = walk(MOSSREACH, {KEEPFIELD});
  ASSERT_TRUE(from_mossreach.has_value());
  EXPECT_EQ(*from_mossreach, legs({Leg{Leg::Sail{AreaId{5}, MOSSREACH, {4, 4}}},
                                   Leg{Leg::Exit{WICKHAVEN, KEEPFIELD, {18, 1}}}}));

  auto out = walk(KEEPFIELD, {WICKHAVEN});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, legs({Leg{Leg::Exit{KEEPFIELD, WICKHAVEN, {12, 1}}}}));
  EXPECT_EQ(leg_text(out->front()), "Take the north exit to Wickhaven Dock");
}

// Several of these handmade legs can't occur in the world; an absent room, cave or area is written
// as a question mark. The side comes from where the tile lies against the edges of the room being
// left, even when it is outside them: {-4, 30} reads west and {40, -2} east. An absent room has no
// edges, hence "the next". Leaving a cave or rift for a place that is neither is a "door out". A
// count of 1 has its own wording, while 0 takes the plural.
TEST(Route, LegTexts) {
  struct Case {
    Leg leg;
    const char* want;
  } cases[] = {
      {Leg{Leg::Exit{{77, 7}, {78, 8}, {0, 0}}}, "Take the next exit to ?"},
      {Leg{Leg::Exit{{202, 0}, WICKHAVEN, {5, 0}}}, "Take the north door out to Wickhaven Dock"},
      {Leg{Leg::Exit{{101, 5}, {77, 7}, {23, 6}}}, "Take the east door out to ?"},
      {Leg{Leg::Exit{{101, 1}, {101, 2}, {12, 12}}}, "Take the south exit to Hairroot Hall"},
      {Leg{Leg::Exit{{101, 1}, {202, 0}, {-4, 30}}}, "Take the west exit to Rootdeep Warden Rift"},
      {Leg{Leg::Exit{{101, 1}, {101, 2}, {40, -2}}}, "Take the east exit to Hairroot Hall"},
      {Leg{Leg::Deeper{{101, 1}, 1, {12, 0}}}, "Go on through the north door"},
      {Leg{Leg::Deeper{{101, 1}, 0, {12, 0}}}, "Go 0 rooms deeper (the north door first)"},
      {Leg{Leg::Back{{77, 7}, 3, {1, 1}}}, "Go back 3 rooms (the next door first)"},
      {Leg{Leg::Sail{AreaId{9}, WICKHAVEN, {39, 7}}}, "Sail to ? from the end of the pier"},
      {Leg{Leg::Windgate{protocol::WindgateTo{KEEPFIELD}}}, "Windgate to Wickhaven (Z)"},
      {Leg{Leg::Windgate{protocol::WindgateTo{CaveId{5}}}}, "Windgate to Mossreach Hollows' stone (Z)"},
      {Leg{Leg::Windgate{protocol::WindgateTo{CaveId{200}}}}, "Windgate to ?'s stone (Z)"},
      {Leg{Leg::Mouth{CaveId{9}, {0, 4}, {33, 6}}}, "Step into Kilnheart's mouth"},
  };
  for (const auto& c : cases) EXPECT_EQ(leg_text(c.leg), c.want);
}

// Only the first leg matters, and it must start in the room given. An empty route, a windgate
// first, or a walk back with nothing after it gives no tile; once an exit follows, the walk back
// is marked.
TEST(Route, Marker) {
  const Leg back{Leg::Back{{101, 2}, 2, {0, 6}}};
  const Leg exit{Leg::Exit{{101, 0}, MOSSREACH, {0, 6}}};
  const Leg sail{Leg::Sail{AreaId{6}, WICKHAVEN, {39, 7}}};
  EXPECT_EQ(marker(WICKHAVEN, {}), std::nullopt);
  EXPECT_EQ(marker({101, 2}, std::vector{back}), std::nullopt);
  EXPECT_EQ(marker({101, 2}, std::vector{back, exit}), (Pos{0, 6}));
  EXPECT_EQ(marker(WICKHAVEN, std::vector{sail, exit}), (Pos{39, 7}));
  EXPECT_EQ(marker(MOSSREACH, std::vector{sail}), std::nullopt);  // starts elsewhere
  EXPECT_EQ(marker(WICKHAVEN, std::vector{Leg{Leg::Windgate{protocol::WindgateTo{CaveId{1}}}}, exit}),
            std::nullopt);
}

namespace {

// The planner as plainly as it can be put: every way out of every room, found by scans of the
// room list, in maps ordered by RoomId. The real one must give the very same legs.
std::optional<std::vector<Leg>> plain_route(RoomId start, std::span<const RoomId> to,
                                            const Unlocks& unlocks) {
  if (to.empty()) return std::nullopt;
  auto is_target = [&](RoomId r) { return std::ranges::find(to, r) != to.end(); };
  if (is_target(start)) return legs({Leg{Leg::Here{}}});
  std::map<RoomId, uint32_t> cost{{start, 0}};
  std::map<RoomId, std::pair<RoomId, Leg>> pred;
  // The set sorts by cost and then by RoomId, so its first element is the cheapest room and, among
  // equals, the smallest id. route has to share this tie rule.
  std::set<std::pair<uint32_t, RoomId>> queue{{0, start}};
  while (!queue.empty()) {
    auto [c, r] = *queue.begin();
    queue.erase(queue.begin());
    // A room found again more cheaply keeps its older entry in the queue. Glasswake may be queued
    // at 4 by sea and then at 2 by windgate; when the 4 comes up, cost holds 2 and the entry is
    // skipped.
    if (cost.at(r) < c) continue;
    // Tested when the room leaves the queue, not when it is first found, because only then is its
    // cost final.
    if (is_target(r)) {
      std::vector<Leg> path;
      for (RoomId at = r; at != start; at = pred.at(at).first) path.push_back(pred.at(at).second);
      std::reverse(path.begin(), path.end());
      std::vector<Leg> out;
      for (const Leg& leg : path) {
        const auto* e = std::get_if<Leg::Exit>(&leg.value);
        const Room* a = e ? rooms::room(e->from) : nullptr;
        const Room* b = e ? rooms::room(e->to) : nullptr;
        // Only an exit between two known rooms of the same cave can join a run. Any other leg is
        // copied and also ends the run, since the branches below look at the last leg written.
        if (!a || !b || !a->is_cave_room() || !b->is_cave_room() || a->cave != b->cave) {
          out.push_back(leg);
        } else if (b->order > a->order) {
          // A longer run only raises the count, so the leg keeps the room and tile of its first
          // step. After a turn the last leg is of the other kind, and a new one starts.
          auto* last = out.empty() ? nullptr : std::get_if<Leg::Deeper>(&out.back().value);
          if (last)
            ++last->count;
          else
            out.push_back(Leg{Leg::Deeper{e->from, 1, e->tile}});
        } else {
          auto* last = out.empty() ? nullptr : std::get_if<Leg::Back>(&out.back().value);
          if (last)
            ++last->count;
          else
            out.push_back(Leg{Leg::Back{e->from, 1, e->tile}});
        }
      }
      return out;
    }
    const Room* room = rooms::room(r);
    if (!room) continue;
    auto way = [&](RoomId d, uint32_t step, Leg leg) {
      // Equal cost is refused, so the way tried first stays, and the order of the blocks below is
      // part of the result. A cheaper way replaces the leg and queues the room again.
      auto it = cost.find(d);
      if (it != cost.end() && c + step >= it->second) return;
      cost[d] = c + step;
      pred.insert_or_assign(d, std::pair{r, leg});
      queue.insert({c + step, d});
    };
    for (const auto& e : room->exits) way(e.to, 1, Leg{Leg::Exit{r, e.to, e.pos}});
    if (auto g = rooms::through_gate(r); g && room->gate)
      way(g->first, 1, Leg{Leg::Exit{r, g->first, *room->gate}});
    for (const auto& m : room->mouths)
      if (auto in = rooms::cave_entrance(m.cave)) way(in->first, 1, Leg{Leg::Mouth{m.cave, r, m.anchor}});
    if (room->dock)
      for (const auto& x : rooms::crossings(r)) way(x.room, 4, Leg{Leg::Sail{x.area, r, room->dock->first}});
    for (CaveId cave : unlocks.caves)
      if (auto m = rooms::mouth(cave); m && m->room->id != r)
        way(m->room->id, 2, Leg{Leg::Windgate{protocol::WindgateTo{cave}}});
    for (RoomId g : unlocks.rooms)
      if (g != r) way(g, 2, Leg{Leg::Windgate{protocol::WindgateTo{g}}});
  }
  return std::nullopt;
}

}  // namespace

TEST(Route, SameLegsAsThePlainSearchEverywhere) {
  const std::vector<RoomId> gates{{0, 0}, {0, 2}, {0, 3}, {77, 7}};
  const std::vector<CaveId> stones{CaveId{2}, CaveId{8}, CaveId{2}};
  const Unlocks none{}, some{gates, stones};
  std::vector<std::vector<RoomId>> target_sets;
  for (const QuestDef& q : quests::QUESTS)
    for (const StepDef& s : q.steps)
      for (uint32_t level : {1u, 40u}) target_sets.push_back(targets(where_for(s), WICKHAVEN, level));
  // The rift has no way in on foot and {77, 7} is reached only through a gate, so this set gives
  // both outcomes.
  target_sets.push_back({{77, 7}, {202, 0}});
  size_t found = 0;
  for (const Room& from : rooms::rooms())
    for (const auto& to : target_sets)
      for (const Unlocks* u : {&none, &some}) {
        auto want = plain_route(from.id, to, *u);
        ASSERT_EQ(route(from.id, to, *u), want) << from.name;
        found += want.has_value();
      }
  // If both searches found nothing anywhere, they would agree as well, so this demands more real
  // routes than there are rooms.
  EXPECT_GT(found, rooms::rooms().size());
}
