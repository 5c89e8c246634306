#pragma once
// The random stream of the world's generation. Every copy of the rules must draw the same numbers
// in the same order, so this is SplitMix64 exactly and nothing else.
#include <cstdint>

namespace tarvoln {

struct Rng {
  uint64_t state = 0;

  uint64_t next() {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // [0, 1) from the top 53 bits of one draw.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  friend bool operator==(const Rng&, const Rng&) = default;
};

}  // namespace tarvoln
