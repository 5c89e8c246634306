// Decoding the server messages a busy session brings: room entries with many players and
// creatures, the journal and reliquary lists, combat events and moves. Each benchmark decodes one
// message per iteration, so its time is the time per message; bytes_per_second is the decode rate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "protocol/messages.hpp"

using namespace tarvoln;
using namespace tarvoln::protocol;

namespace {

// One generator with a fixed seed serves every builder and the shuffle. Values therefore depend on
// the order of draws: adding a draw, or running only some of the benchmarks, changes the messages
// built afterwards.
std::mt19937_64& rng() {
  static std::mt19937_64 r(11);
  return r;
}
// Gives 0 to n - 1. n must not be zero, since it is the divisor.
uint32_t below(uint32_t n) { return static_cast<uint32_t>(rng()() % n); }

// Draws base ids 1 to 400, six tiers and three marks, and locks about one item in four. The bounds
// passed to below have to stay within the enumerators the casts produce.
items::Item some_item() {
  items::Item i;
  i.base = ItemBaseId{static_cast<uint16_t>(1 + below(400))};
  i.tier = static_cast<items::Tier>(below(6));
  i.mark = static_cast<items::Mark>(below(3));
  i.locked = below(4) == 0;
  return i;
}

// Only the id is given; the name follows from it, so id 104 becomes "Wanderer_104", and the rest
// is drawn.
PlayerView some_player(uint64_t id) {
  PlayerView p;
  p.id = id;
  p.name = "Wanderer_" + std::to_string(id % 1000);
  p.class_ = static_cast<Class>(below(4));
  p.level = 1 + below(99);
  p.pos = {static_cast<int32_t>(below(60)), static_cast<int32_t>(below(40))};
  p.facing = static_cast<Dir>(below(4));
  p.max_health = 200 + below(4000);
  // The maximum must be drawn first, as it bounds this draw. It is at least 200, so the divisor is
  // never zero, and health ends up below the maximum, possibly at 0.
  p.health = below(p.max_health);
  p.flying = below(10) == 0;
  // Each hand is filled about half the time, so players differ in encoded content.
  if (below(2)) p.main_hand = some_item();
  if (below(2)) p.off_hand = some_item();
  return p;
}

CreatureView some_creature(uint32_t id) {
  CreatureView c;
  c.id = id;
  c.kind = CreatureId{static_cast<uint16_t>(1 + below(300))};
  c.pos = {static_cast<int32_t>(below(60)), static_cast<int32_t>(below(40))};
  c.facing = static_cast<Dir>(below(4));
  c.max_health = 50 + below(20000);
  // The same order as for players: the maximum, at least 50, comes before the health it bounds.
  c.health = below(c.max_health);
  c.level = 1 + below(120);
  c.warden = below(50) == 0;
  return c;
}

// Apart from the player part, which is drawn, every value here is constant.
CharacterView own_character() {
  CharacterView you;
  you.player = some_player(1);
  you.room = RoomId{12, 3};
  you.xp = 123'456'789;
  you.xp_to_next = 200'000'000;
  you.xp_cap = 1'000'000'000;
  you.walk_ms = 180;
  you.stardust = 4'200;
  you.motes = 9'876'543;
  you.bought = {10, 20, 30, 400, 50};
  you.mana = 300;
  you.max_mana = 420;
  you.wick = 3;
  you.hunt.targets = {hunt::TargetRule::BossFirst, hunt::TargetRule::Weakest};
  you.hunt.invoke_below = 40;
  you.seen = {"intro", "vault", "kitchen", "drift", "rift"};
  you.lifetime = {45'000, 12, 300, 80, 9, 4};
  you.novas = 2;
  you.born = 1'700'000'000;
  you.craft.points = {1'200, 800, 300};
  return you;
}

// Ids come from separate ranges: players from 100, creatures from 5000 and allies from 9000, while
// the receiving character has id 1.
ServerMsg room_entry(size_t players, size_t creatures) {
  ServerMsg::EnteredRoom m;
  m.you = own_character();
  m.room.room = RoomId{12, 4};
  for (size_t i = 0; i < players; ++i) m.room.players.push_back(some_player(100 + i));
  for (size_t i = 0; i < creatures; ++i) m.room.creatures.push_back(some_creature(static_cast<uint32_t>(5000 + i)));
  // One ally for every four players, rounded down: 4 players bring 1 ally, 12 bring 3 and 40 bring
  // 10.
  for (size_t i = 0; i < players / 4; ++i) {
    AllyView a;
    a.id = static_cast<uint32_t>(9000 + i);
    // There are fewer allies than players, so each owner is a player in the list above.
    a.owner = 100 + i;
    a.name = "Husk";
    a.husk_of = CreatureId{static_cast<uint16_t>(1 + below(300))};
    a.pos = {static_cast<int32_t>(below(60)), static_cast<int32_t>(below(40))};
    m.room.allies.push_back(a);
  }
  for (size_t i = 0; i < 6; ++i) m.room.buried.push_back({static_cast<uint16_t>(below(20)), {3, 4}});
  return m;
}

// Known creatures are numbered from 1 without gaps. The benchmarks ask for twice as many kills as
// known creatures, so that the kill entries cover exactly those creatures.
ServerMsg journal(size_t known, size_t kills) {
  ServerMsg::Journal m;
  for (size_t i = 0; i < known; ++i) m.known.push_back(CreatureId{static_cast<uint16_t>(1 + i)});
  for (size_t i = 0; i < kills; ++i) {
    // Two entries in a row share a creature and differ in depth: i = 4 and i = 5 both give
    // creature 3, with depth values 0 and 1.
    m.kills.push_back({CreatureId{static_cast<uint16_t>(1 + i / 2)}, CaveId{static_cast<uint8_t>(below(40))},
                       static_cast<Depth>(i % 2), 1 + below(100'000)});
  }
  return m;
}

ServerMsg reliquary_list(size_t entries) {
  ServerMsg::Reliquary m;
  for (size_t i = 0; i < entries; ++i) {
    // Base ids run from 1 without gaps; the first drawn byte is a six-bit mask, 0 to 63.
    m.entries.push_back({ItemBaseId{static_cast<uint16_t>(1 + i)},
                         {static_cast<uint8_t>(below(64)), static_cast<uint8_t>(below(3))}});
  }
  return m;
}

// Sets both optional parts, the ability and the breakdown with its three steps, so the decoder has
// to read the longer form of a hit.
ServerMsg hit() {
  ServerMsg::Hit m;
  m.attacker = Actor::Player{1};
  m.target = Actor::Creature{5012};
  m.damage = 1'234;
  m.health_left = 8'000;
  m.ability = AbilityId{7};
  formulas::HitBreakdown b;
  b.steps = {{formulas::Source::Attack, formulas::Op::Add, 310.0f},
             {formulas::Source::Roll, formulas::Op::Multiply, 1.12f},
             {formulas::Source::Defense, formulas::Op::Multiply, 0.85f}};
  b.damage = 1'234;
  b.hit_chance = 92.5f;
  b.crit_chance = 11.0f;
  m.breakdown = b;
  return m;
}

ServerMsg victory() {
  return ServerMsg::Combat{CombatEvent::Victory{CreatureId{88}, 12'000, 3'400, 0, 250}};
}

ServerMsg creature_move() { return ServerMsg::CreatureMoved{5012, {31, 17}, Dir::Left}; }

// Encodes once before the loop, then decodes the same bytes every time. The result is created and
// destroyed within the iteration, so freeing its vectors and strings is timed as well.
void decode_one(benchmark::State& s, const ServerMsg& m) {
  const auto bytes = encode(m);
  for (auto _ : s) {
    auto r = decode<ServerMsg>(bytes);
    benchmark::DoNotOptimize(r);
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * bytes.size()));
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()));
  s.counters["bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

static void BM_DecodeRoomEntry(benchmark::State& s) {
  decode_one(s, room_entry(static_cast<size_t>(s.range(0)), static_cast<size_t>(s.range(1))));
}
// The small room has 4 players and 12 creatures, the large one ten times as many of both.
BENCHMARK(BM_DecodeRoomEntry)->Args({4, 12})->Args({40, 120});

// 600 kill entries over 300 creatures are two per creature, one for each depth.
static void BM_DecodeJournal(benchmark::State& s) { decode_one(s, journal(300, 600)); }
BENCHMARK(BM_DecodeJournal);

static void BM_DecodeReliquary(benchmark::State& s) { decode_one(s, reliquary_list(500)); }
BENCHMARK(BM_DecodeReliquary);

static void BM_DecodeHit(benchmark::State& s) { decode_one(s, hit()); }
BENCHMARK(BM_DecodeHit);

static void BM_DecodeVictory(benchmark::State& s) { decode_one(s, victory()); }
BENCHMARK(BM_DecodeVictory);

static void BM_DecodeCreatureMove(benchmark::State& s) { decode_one(s, creature_move()); }
BENCHMARK(BM_DecodeCreatureMove);

// A session's mix: mostly moves and hits, now and then a room entry or a list.
static void BM_DecodeMix(benchmark::State& s) {
  std::vector<std::vector<uint8_t>> msgs;
  // The counts add up to 94 messages: 60 moves, 20 hits, 10 victories, 2 room entries and one of
  // each list.
  for (int i = 0; i < 60; ++i) msgs.push_back(encode(creature_move()));
  for (int i = 0; i < 20; ++i) msgs.push_back(encode(hit()));
  for (int i = 0; i < 10; ++i) msgs.push_back(encode(victory()));
  for (int i = 0; i < 2; ++i) msgs.push_back(encode(room_entry(12, 40)));
  msgs.push_back(encode(journal(300, 600)));
  msgs.push_back(encode(reliquary_list(500)));
  // Mixes the kinds so that they do not arrive in long runs of one type. The order is then the
  // same for every iteration.
  std::shuffle(msgs.begin(), msgs.end(), rng());
  size_t bytes = 0;
  for (const auto& m : msgs) bytes += m.size();
  for (auto _ : s) {
    for (const auto& m : msgs) {
      auto r = decode<ServerMsg>(m);
      benchmark::DoNotOptimize(r);
    }
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * bytes));
  // One iteration decodes all 94 messages, so the time shown is for the whole mix and
  // items_per_second gives the rate per message.
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations() * msgs.size()));
}
BENCHMARK(BM_DecodeMix);

static void BM_EncodeRoomEntry(benchmark::State& s) {
  // Built outside the loop, so only encoding is timed.
  const auto m = room_entry(40, 120);
  size_t bytes = 0;
  for (auto _ : s) {
    auto b = encode(m);
    // The same message is encoded every time, so the last size holds for all iterations.
    bytes = b.size();
    benchmark::DoNotOptimize(b);
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * bytes));
}
BENCHMARK(BM_EncodeRoomEntry);
