// One frame of a busy room: 1,000 occupant messages waiting on the link (moves, hits, creature
// updates) drained by the node's frame step through the dispatch and signal emission to one
// connected script handler in the stand-in host.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "allocations.hpp"
#include "binding.hpp"
#include "client/client.hpp"
#include "host.hpp"
#include "net/net.hpp"
#include "protocol/messages.hpp"

// The entry point is linked into this program, so the host is handed its address directly.
extern "C" tarvoln::iface::Bool tarvoln_library_init(tarvoln::iface::GetProcAddress get_proc_address,
                                                     tarvoln::iface::LibraryPtr library,
                                                     tarvoln::iface::Initialization* initialization);

namespace {

using namespace tarvoln;
using protocol::Actor;
using protocol::ServerMsg;

// Goes from the object id to the host's object, from there to the binding stored under this
// library's token, and then to the C++ record inside it. The casts are unchecked, so the id must
// name a TarvolnClient.
client::TarvolnClient& record_of(host::ObjectId id) {
  const auto& api = binding::detail::api();
  iface::ObjectPtr object = api.object_get_instance_from_id(id);
  auto* storage = static_cast<binding::InstanceBase*>(
      api.object_get_instance_binding(object, binding::detail::instance_token(), nullptr));
  return static_cast<binding::Instance<client::TarvolnClient>*>(storage)->record;
}

// Builds the same messages for the same n. Each run of 20 holds 8 creature moves, 4 player moves,
// 4 hits and 4 spawns, so 1,000 messages are 400, 200, 200 and 200.
std::vector<ServerMsg> busy_room(size_t n) {
  std::vector<ServerMsg> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t id = static_cast<uint32_t>(i % 50);
    // 31 and 17 share no factor, so a position comes back only after 527 messages.
    const Pos p{static_cast<int32_t>(i % 31), static_cast<int32_t>(i % 17)};
    switch (i % 20) {
      case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
        out.push_back(ServerMsg{ServerMsg::CreatureMoved{id, p, Dir::Left}});
        break;
      case 8: case 9: case 10: case 11:
        // Player ids stay within 1000 to 1019, apart from the creature ids 0 to 49.
        out.push_back(ServerMsg{ServerMsg::PlayerMoved{uint64_t{1000} + id % 20, p, Dir::Down}});
        break;
      case 12: case 13: case 14: case 15: {
        ServerMsg::Hit h{Actor{Actor::Player{1000}}, Actor{Actor::Creature{id}}, 120, i % 7 == 0, 900, false,
                         i % 3 == 0 ? std::optional<AbilityId>(AbilityId{42}) : std::nullopt, std::nullopt};
        out.push_back(ServerMsg{std::move(h)});
        break;
      }
      // Reached for remainders 16 to 19.
      default: {
        protocol::CreatureView c{id, CreatureId{static_cast<uint16_t>(1 + i % 12)}, p, Dir::Up, 900, 1000, 14, false};
        out.push_back(ServerMsg{ServerMsg::CreatureSpawned{c}});
        break;
      }
    }
  }
  return out;
}

void BM_DrainBusyRoomFrame(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  host::Host h;
  if (!h.load_entry(&tarvoln_library_init, "libtarvoln (linked)")) {
    state.SkipWithError("the extension did not load");
    return;
  }
  h.start();
  const host::ObjectId node = h.create("TarvolnClient");
  h.add_to_tree(node);
  auto pair = net::queue_pair();
  // The client takes over the near end of the queue pair; the far end stays here to play the
  // server.
  record_of(node).attach(std::move(pair.net));
  int64_t seen = 0;
  // The handler only adds up argument counts, which keeps the script side's share of the frame
  // small.
  const auto count = [&seen](host::Host&, const std::vector<values::Variant>& args) { seen += static_cast<int64_t>(args.size()); };
  for (const char* signal : {"creature_moved", "player_moved", "hit", "creature_spawned"})
    h.connect(node, signal, "handler", count);

  const std::vector<ServerMsg> frame = busy_room(n);
  uint64_t allocated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The queue is refilled while the timer is paused, because the frame step empties it.
    for (const auto& m : frame) pair.far.events.send(net::NetEvent{net::NetEvent::Message{m}});
    h.clear_emissions();
    // The counter covers the whole process. Reading it after the queue is filled keeps the
    // allocations of queueing out of the result.
    const uint64_t before = bench::allocated();
    state.ResumeTiming();
    h.frame(1.0 / 60.0);
    state.PauseTiming();
    allocated += bench::allocated() - before;
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(seen);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  // Averaged over all iterations: 3,000 allocations in 2 iterations of 1,000 messages give 1.5.
  state.counters["allocs_per_message"] =
      static_cast<double>(allocated) / (static_cast<double>(state.iterations()) * static_cast<double>(n));
}
BENCHMARK(BM_DrainBusyRoomFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
