// The bestiary, Warden Rift and kitchen views: the heaviest answers a script asks for often.
#include <benchmark/benchmark.h>

#include "craft/farm_views.hpp"
#include "views/caves.hpp"
#include "views/journal.hpp"
#include "world/caves.hpp"
#include "world/rooms.hpp"

using namespace tarvoln;

namespace {

// Every bestiary creature known, and killed in every cave at both depths.
struct FullJournal {
  // Declared ahead of kills and initialised before the constructor body runs, which loops over it.
  views::KnownSet known = views::journal_kinds();
  views::KillMap kills;
  FullJournal() {
    // Each triple of creature, cave and depth is its own key, so the map grows to known creatures
    // times caves times two entries.
    for (CreatureId c : known)
      for (const CaveDef& cave : caves::all())
        for (Depth d : {Depth::I, Depth::II}) kills[{c, cave.id, d}] = 1234;
  }
  // The benchmarks call this inside their timed loops, so assembling the state counts towards the
  // reported time.
  views::JournalState state(bool depths_open) const { return {known, kills, {50, {}, 1}, depths_open}; }
};

}  // namespace

static void BM_JournalInfoEmpty(benchmark::State& s) {
  // With nothing known, nothing killed and the depths closed, this gives the base cost to hold
  // against the full journal below.
  const views::KnownSet known;
  const views::KillMap kills;
  for (auto _ : s) benchmark::DoNotOptimize(views::journal_info({known, kills, {}, false}));
}
BENCHMARK(BM_JournalInfoEmpty)->Unit(benchmark::kMicrosecond);

static void BM_JournalInfoFull(benchmark::State& s) {
  const FullJournal j;
  for (auto _ : s) benchmark::DoNotOptimize(views::journal_info(j.state(true)));
}
BENCHMARK(BM_JournalInfoFull)->Unit(benchmark::kMicrosecond);

static void BM_JournalBookFull(benchmark::State& s) {
  const FullJournal j;
  for (auto _ : s) benchmark::DoNotOptimize(views::journal_book(j.state(true)));
}
BENCHMARK(BM_JournalBookFull)->Unit(benchmark::kMicrosecond);

// What every journal message costs the dispatch besides storing it.
static void BM_JournalKinds(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(views::journal_kinds());
}
BENCHMARK(BM_JournalKinds)->Unit(benchmark::kMicrosecond);

static void BM_HoldPeek(benchmark::State& s) {
  // Asking for the room list first keeps its first-use build out of the timed loop.
  rooms::rooms();
  for (auto _ : s) benchmark::DoNotOptimize(views::hold_peek({1, 0}));
}
BENCHMARK(BM_HoldPeek)->Unit(benchmark::kMicrosecond);

static void BM_RecipesInfo(benchmark::State& s) {
  std::vector<MaterialCount> pack;
  // Both ends are included, so the pack has 29 entries, ids 1 to 29, with 50 of each.
  for (uint16_t id = 1; id <= 29; ++id) pack.push_back({MaterialId{id}, 50});
  for (auto _ : s) benchmark::DoNotOptimize(craft::recipes_info({900, 900, 900}, pack));
}
BENCHMARK(BM_RecipesInfo)->Unit(benchmark::kMicrosecond);

static void BM_FieldInfoSixBeds(benchmark::State& s) {
  protocol::FieldView f{};
  f.beds.resize(6);
  // Six beds of 16 cells make 96 cells, all left at their default values.
  for (auto& b : f.beds) b.cells.resize(16);
  for (auto _ : s) benchmark::DoNotOptimize(craft::field_info(f));
}
BENCHMARK(BM_FieldInfoSixBeds)->Unit(benchmark::kMicrosecond);
