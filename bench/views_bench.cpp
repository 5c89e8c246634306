// The display builders: every room's layout, and the room dictionary a room entry hands the scripts.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "views/layout.hpp"
#include "views/map.hpp"
#include "world/rooms.hpp"

using namespace tarvoln;

// Every heap allocation of the program is counted, so a benchmark can report allocations per call.
// The replacement pair is malloc and free; GCC cannot see that once the calls are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<uint64_t> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Runs the body once per iteration and reports its allocations per call.
template <class Body>
void measured(benchmark::State& s, int64_t calls_per_iteration, Body body) {
  const uint64_t before = allocations.load(std::memory_order_relaxed);
  for (auto _ : s) body();
  const uint64_t after = allocations.load(std::memory_order_relaxed);
  const double calls = static_cast<double>(s.iterations()) * static_cast<double>(calls_per_iteration);
  s.counters["allocs_per_call"] = static_cast<double>(after - before) / calls;
  s.counters["us_per_call"] = benchmark::Counter(calls_per_iteration * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                                 benchmark::Counter::kInvert);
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
