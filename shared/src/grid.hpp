#pragma once
// Tile positions and the four grid directions.
#include <array>
#include <compare>
#include <cstdint>
#include <functional>

#include "wire.hpp"

namespace tarvoln {

struct Pos {
  int32_t x = 0;
  int32_t y = 0;

  friend auto operator<=>(const Pos&, const Pos&) = default;
  TARVOLN_WIRE(x, y)
};

enum class Dir : uint8_t { Up, Down, Left, Right };
constexpr uint32_t wire_variants(Dir) { return 4; }

// Every scan over the four directions visits them in this order.
inline constexpr std::array<Dir, 4> ALL_DIRS{Dir::Up, Dir::Down, Dir::Left, Dir::Right};

struct Step {
  int32_t dx;
  int32_t dy;
};

constexpr Step step_of(Dir d) {
  switch (d) {
    case Dir::Up: return {0, -1};
    case Dir::Down: return {0, 1};
    case Dir::Left: return {-1, 0};
    case Dir::Right: return {1, 0};
  }
  return {0, 0};
}

}  // namespace tarvoln

template <>
struct std::hash<tarvoln::Pos> {
  size_t operator()(const tarvoln::Pos& p) const noexcept {
    return std::hash<uint64_t>{}((static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32) |
                                 static_cast<uint32_t>(p.y));
  }
};
