/*
 * Measures how fast the wire format turns a vector of records into bytes and back. Both benchmarks
 * take their input from the same seeded generator, so a given row count yields the same data on
 * every run. Throughput is reported against the encoded size.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "world/grid.hpp"
#include "protocol/protocol.hpp"
#include "world/world.hpp"

using namespace tarvoln;

namespace {
struct Row {
  RoomId room;
  Pos pos;
  Stats stats;
  std::vector<uint32_t> values;
  TARVOLN_WIRE(room, pos, stats, values)
};

std::vector<Row> rows(size_t n) {
  std::mt19937_64 rng(7);
  std::vector<Row> out(n);
  for (auto& r : out) {
    r.room = {static_cast<uint16_t>(rng() % 1000), static_cast<uint8_t>(rng())};
    r.pos = {static_cast<int32_t>(rng() % 200) - 100, static_cast<int32_t>(rng() % 50)};
    r.stats = {static_cast<uint32_t>(rng() % 5000), static_cast<uint32_t>(rng() % 300), 12, 40000, 9};
    r.values.resize(8);
    // The random shift varies the magnitude: a shift of 60 leaves a value below 16, while shifts
    // up to 32 can still fill all 32 bits.
    for (auto& v : r.values) v = static_cast<uint32_t>(rng() >> (rng() % 64));
  }
  return out;
}
}  // namespace

static void BM_EncodeRows(benchmark::State& s) {
  auto in = rows(static_cast<size_t>(s.range(0)));
  size_t bytes = 0;
  for (auto _ : s) {
    auto b = wire::to_bytes(in);
    bytes = b.size();
    benchmark::DoNotOptimize(b);
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * bytes));
}
BENCHMARK(BM_EncodeRows)->Arg(64)->Arg(1024);

static void BM_DecodeRows(benchmark::State& s) {
  // Encoded once, outside the loop, so only decoding is timed.
  auto b = wire::to_bytes(rows(static_cast<size_t>(s.range(0))));
  for (auto _ : s) {
    auto r = wire::from_bytes<std::vector<Row>>(b);
    benchmark::DoNotOptimize(r);
  }
  s.SetBytesProcessed(static_cast<int64_t>(s.iterations() * b.size()));
}
BENCHMARK(BM_DecodeRows)->Arg(64)->Arg(1024);
