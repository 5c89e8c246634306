// Routes from every room of the world to the places of every quest step, as the quest route view
// asks for them, with unlock lists of growing length.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "quests/quest_route.hpp"
#include "world/rooms.hpp"

using namespace tarvoln;

namespace {

constexpr uint32_t LEVEL = 20;

struct Ask {
  RoomId from;
  std::vector<RoomId> to;
};

// Every start room against the targets of every quest step from there.
const std::vector<Ask>& asks() {
  static const std::vector<Ask> all = [] {
    std::vector<Ask> out;
    for (const Room& r : rooms::rooms())
      for (const QuestDef& q : quests::QUESTS)
        for (const StepDef& s : q.steps) {
          auto to = quest_route::targets(quest_route::where_for(s), r.id, LEVEL);
          if (!to.empty()) out.push_back({r.id, std::move(to)});
        }
    return out;
  }();
  return all;
}

struct Lists {
  std::vector<RoomId> rooms;
  std::vector<CaveId> caves;
};

// A fully attuned character: every windgate room and every cave stone.
Lists realistic() {
  Lists l;
  for (const Room& r : rooms::waystones()) l.rooms.push_back(r.id);
  for (uint8_t c = 1; c <= 9; ++c) l.caves.push_back(CaveId{c});
  return l;
}

// What a server could send at worst: half rooms, half caves; real places repeated among ids that
// name nothing.
Lists long_list(size_t n) {
  const Lists real = realistic();
  Lists l;
  for (size_t i = 0; i < n / 2; ++i) {
    if (i % 4 == 0) {
      l.rooms.push_back(real.rooms[i / 4 % real.rooms.size()]);
    } else {
      l.rooms.push_back({static_cast<uint16_t>(1000 + i / 256), static_cast<uint8_t>(i % 256)});
    }
    l.caves.push_back(CaveId{static_cast<uint8_t>(1 + i % 255)});
  }
  return l;
}

void run(benchmark::State& state, const Lists& lists) {
  const auto& all = asks();
  const quest_route::Unlocks unlocks{lists.rooms, lists.caves};
  std::vector<double> took;
  took.reserve(1 << 16);
  size_t i = 0;
  for (auto _ : state) {
    const Ask& a = all[i];
    i = i + 1 == all.size() ? 0 : i + 1;
    const auto t0 = std::chrono::steady_clock::now();
    auto legs = quest_route::route(a.from, a.to, unlocks);
    benchmark::DoNotOptimize(legs);
    const auto t1 = std::chrono::steady_clock::now();
    if (took.size() < took.capacity())
      took.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::ranges::sort(took);
  if (!took.empty()) {
    state.counters["median_us"] = took[took.size() / 2];
    state.counters["p99_us"] = took[took.size() * 99 / 100];
  }
  state.counters["entries"] = static_cast<double>(lists.rooms.size() + lists.caves.size());
  state.counters["pairs"] = static_cast<double>(all.size());
}

}  // namespace

static void BM_RouteNoUnlocks(benchmark::State& state) { run(state, Lists{}); }
BENCHMARK(BM_RouteNoUnlocks);

static void BM_RouteRealisticUnlocks(benchmark::State& state) { run(state, realistic()); }
BENCHMARK(BM_RouteRealisticUnlocks);

static void BM_RouteLongUnlocks(benchmark::State& state) {
  run(state, long_list(static_cast<size_t>(state.range(0))));
}
BENCHMARK(BM_RouteLongUnlocks)->Arg(500)->Arg(5000)->Arg(50000);
