// The item, reliquary, quest and Nova views at their largest: a full pack, the whole collection,
// every quest and the way to every quest step.
#include <benchmark/benchmark.h>

#include <vector>

#include "character/reliquary.hpp"
#include "client/client.hpp"
#include "quests/quests.hpp"
#include "world/rooms.hpp"

using namespace tarvoln;
using client::TarvolnClient;

namespace {

// A client holding a level-99 character, every pool base found at every tier, a full pack of
// 110 items and a full vault.
TarvolnClient& loaded() {
  // Built on the first call and shared by every benchmark here, so a change one of them makes to
  // the client is still there for the next. It is never deleted.
  static TarvolnClient* c = [] {
    auto* k = new TarvolnClient(binding::ObjectHandle{});
    protocol::CharacterView ch;
    ch.player.class_ = Class::Bulwark;
    ch.player.level = 99;
    ch.novas = 3;
    ch.stardust = 500;
    ch.motes = 1'000'000'000;
    k->character = ch;
    const std::vector<ItemBaseId> pool = reliquary::pool();
    // The mask has six set bits, one for each of the six tiers.
    for (ItemBaseId id : pool) k->reliquary[id] = reliquary::Found{0b111111, 2};
    for (size_t i = 0; i < 110; ++i)
      k->pack.push_back(items::Item{pool[i % pool.size()], items::ALL_TIERS[i % 6], items::Mark::Single});
    // Copies the pack, so it has to follow the loop that fills it.
    k->vault = k->pack;
    // Needs a pool of at least six bases.
    k->auto_deposit = {pool[0], pool[5]};
    return k;
  }();
  return *c;
}

}  // namespace

static void BM_InventoryFullPack(benchmark::State& s) {
  TarvolnClient& k = loaded();
  for (auto _ : s) benchmark::DoNotOptimize(k.inventory(k.pack, k.equipped));
  // Counts items, not calls: each iteration adds the 110 items of the pack.
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * static_cast<int64_t>(k.pack.size()));
}
BENCHMARK(BM_InventoryFullPack)->Unit(benchmark::kMicrosecond);

static void BM_ReliquaryInfoEverythingFound(benchmark::State& s) {
  TarvolnClient& k = loaded();
  // This stays set on the shared client after the benchmark ends.
  k.depths_open = true;
  for (auto _ : s) benchmark::DoNotOptimize(k.reliquary_info());
}
BENCHMARK(BM_ReliquaryInfoEverythingFound)->Unit(benchmark::kMicrosecond);

static void BM_QuestDictEveryQuest(benchmark::State& s) {
  TarvolnClient& k = loaded();
  for (auto _ : s)
    for (const QuestDef& q : quests::QUESTS) benchmark::DoNotOptimize(k.quest_dict(q.id));
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * static_cast<int64_t>(quests::QUESTS.size()));
}
BENCHMARK(BM_QuestDictEveryQuest)->Unit(benchmark::kMicrosecond);

static void BM_QuestRouteEveryStepFromTheDock(benchmark::State& s) {
  TarvolnClient& k = loaded();
  // Has the room list built before timing starts, so the first route does not pay for it.
  rooms::rooms();
  int64_t routes = 0;
  for (auto _ : s)
    for (const QuestDef& q : quests::QUESTS)
      for (size_t i = 0; i < q.steps.size(); ++i) {
        // Replaces the whole quest map, leaving one active quest at step i for the route to aim
        // at. The assignment sits inside the timed loop and is part of the measured time.
        k.quests = {{q.id, QuestView{q.id, Status::Active, static_cast<uint8_t>(i), 0}}};
        benchmark::DoNotOptimize(k.quest_route(values::Vector2i{0, 1}, q.id.value));
        ++routes;
      }
  // The counter already runs across all iterations, so it is not multiplied by them.
  s.SetItemsProcessed(routes);
}
BENCHMARK(BM_QuestRouteEveryStepFromTheDock)->Unit(benchmark::kMillisecond);

static void BM_OssuaryInfo(benchmark::State& s) {
  TarvolnClient& k = loaded();
  for (auto _ : s) benchmark::DoNotOptimize(k.ossuary_info());
}
BENCHMARK(BM_OssuaryInfo)->Unit(benchmark::kMicrosecond);
