// The first-use build of the world: the content registry and the room list, and the heap each holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <tuple>

#include "world/cindral.hpp"
#include "world/registry.hpp"
#include "world/rooms.hpp"

using namespace tarvoln;

namespace {

Registry build_registry() { return Registry::build(cindral::filled()); }

// Heap bytes in use, as the allocator counts them.
int64_t heap_in_use() { return static_cast<int64_t>(mallinfo2().uordblks); }

// The heap a freshly built value keeps, with its own record's size.
template <class Build>
int64_t held(Build build) {
  const int64_t before = heap_in_use();
  auto value = build();
  const int64_t after = heap_in_use();
  benchmark::DoNotOptimize(value);
  return after - before + static_cast<int64_t>(sizeof(value));
}

}  // namespace

static void BM_RegistryBuild(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(build_registry());
  s.counters["held_bytes"] = static_cast<double>(held(build_registry));
}
BENCHMARK(BM_RegistryBuild)->Unit(benchmark::kMicrosecond);

static void BM_RoomListBuild(benchmark::State& s) {
  const Registry& reg = registry::registry();
  for (auto _ : s) benchmark::DoNotOptimize(rooms::build_all(reg));
  s.counters["held_bytes"] = static_cast<double>(held([&] { return rooms::build_all(reg); }));
  s.counters["rooms"] = static_cast<double>(rooms::build_all(reg).size());
}
BENCHMARK(BM_RoomListBuild)->Unit(benchmark::kMicrosecond);

// Registry, room list and the room list's index from nothing, as the first lookup of a process does.
static void BM_WorldBuild(benchmark::State& s) {
  (void)registry::registry();  // the maps read mouth shapes through the process-wide registry
  for (auto _ : s) {
    Registry reg = build_registry();
    auto world = rooms::build_all(reg);
    rooms::RoomIndex index(world);
    benchmark::DoNotOptimize(world);
    benchmark::DoNotOptimize(index);
  }
  s.counters["held_bytes"] = static_cast<double>(held([] {
    Registry reg = build_registry();
    auto world = rooms::build_all(reg);
    rooms::RoomIndex index(world);
    return std::tuple{std::move(reg), std::move(world), std::move(index)};
  }));
}
BENCHMARK(BM_WorldBuild)->Unit(benchmark::kMicrosecond);

// One cave room's tiles, the bulk of the room list's build.
static void BM_CaveRoomTiles(benchmark::State& s) {
  const Pos exits[] = {{0, 6}, {23, 6}};
  Rng rng{0x726F6F746431};
  for (auto _ : s) benchmark::DoNotOptimize(rooms::generate_tiles(rng, exits));
}
BENCHMARK(BM_CaveRoomTiles)->Unit(benchmark::kMicrosecond);
