// The display builders: every room's layout, and the room dictionary a room entry hands the scripts.
#include <benchmark/benchmark.h>

#include "allocations.hpp"
#include "views/layout.hpp"
#include "views/map.hpp"
#include "views/occupants.hpp"
#include "world/rooms.hpp"

using namespace tarvoln;

namespace {

// Runs the body once per iteration and reports its allocations per call.
template <class Body>
void measured(benchmark::State& s, int64_t calls_per_iteration, Body body) {
  const uint64_t before = bench::allocated();
  for (auto _ : s) body();
  const uint64_t after = bench::allocated();
  const double calls = static_cast<double>(s.iterations()) * static_cast<double>(calls_per_iteration);
  s.counters["allocs_per_call"] = static_cast<double>(after - before) / calls;
  // items_per_second counts calls: a call takes 1e6 / items_per_second microseconds.
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * calls_per_iteration);
}

}  // namespace

static void BM_RoomLayoutEveryRoom(benchmark::State& s) {
  const auto& all = rooms::rooms();
  measured(s, static_cast<int64_t>(all.size()), [&] {
    for (const Room& r : all) benchmark::DoNotOptimize(views::room_layout(views::room_id(r.id)));
  });
}
BENCHMARK(BM_RoomLayoutEveryRoom)->Unit(benchmark::kMicrosecond);

static void BM_TravelPlaces(benchmark::State& s) {
  rooms::rooms();
  measured(s, 1, [] { benchmark::DoNotOptimize(views::travel_places(20, {}, {})); });
}
BENCHMARK(BM_TravelPlaces)->Unit(benchmark::kMicrosecond);

static void BM_SkyMap(benchmark::State& s) {
  rooms::rooms();
  measured(s, 1, [] { benchmark::DoNotOptimize(views::sky_map({0, 0}, 20)); });
}
BENCHMARK(BM_SkyMap)->Unit(benchmark::kMicrosecond);

// A busy room entry: 50 creatures and 20 players, each player with both hands full.
static void BM_RoomDictBusyRoom(benchmark::State& s) {
  protocol::RoomView view;
  view.room = RoomId{0, 1};
  for (uint32_t i = 0; i < 20; ++i) {
    protocol::PlayerView p;
    p.id = i + 1;
    p.name = "Player " + std::to_string(i);
    p.class_ = Class::Bulwark;
    p.level = 40 + i;
    p.pos = {static_cast<int32_t>(i), 4};
    p.main_hand = items::Item{ItemBaseId{71}, items::Tier::Tempered, items::Mark::Single};
    p.off_hand = items::Item{ItemBaseId{3}};
    view.players.push_back(std::move(p));
  }
  for (uint32_t i = 0; i < 50; ++i) {
    protocol::CreatureView c;
    c.id = 1000 + i;
    c.kind = CreatureId{static_cast<uint16_t>(1 + i % 10)};
    c.pos = {static_cast<int32_t>(i % 20), static_cast<int32_t>(i / 20)};
    c.health = c.max_health = 500;
    c.level = 30;
    view.creatures.push_back(c);
  }
  view.buried = {{1, {2, 2}}, {2, {3, 3}}};
  benchmark::DoNotOptimize(views::room_dict(view));
  measured(s, 1, [&] { benchmark::DoNotOptimize(views::room_dict(view)); });
}
BENCHMARK(BM_RoomDictBusyRoom)->Unit(benchmark::kMicrosecond);

// The same room, empty: the layout's share.
static void BM_RoomDictEmptyRoom(benchmark::State& s) {
  protocol::RoomView view;
  view.room = RoomId{0, 1};
  benchmark::DoNotOptimize(views::room_dict(view));
  measured(s, 1, [&] { benchmark::DoNotOptimize(views::room_dict(view)); });
}
BENCHMARK(BM_RoomDictEmptyRoom)->Unit(benchmark::kMicrosecond);
