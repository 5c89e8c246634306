#pragma once
// Tile positions and the four grid directions.
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <vector>

#include "wire/wire.hpp"

namespace tarvoln {

struct Pos {
  int32_t x = 0;
  int32_t y = 0;

  // Bresenham's line: every tile after `from` up to and including `to`; empty from a tile to itself.
  // It holds as many tiles as the longer of the two distances, billions for tiles far apart, so
  // code handed tiles by a script or a server walks a LineWalk over the part it needs instead.
  static std::vector<Pos> line_to(Pos from, Pos to);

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

// Bresenham's line walked one tile at a time, so that a caller can stop early instead of building
// the whole line. Works in 64-bit: any two 32-bit tiles give a valid walk.
class LineWalk {
 public:
  LineWalk(Pos from, Pos to)
      : x0_(from.x), y0_(from.y), x_(from.x), y_(from.y), x1_(to.x), y1_(to.y),
        dx_(x1_ > x_ ? x1_ - x_ : x_ - x1_), dy_(y1_ > y_ ? y1_ - y_ : y_ - y1_),
        sx_(x1_ > x_ ? 1 : x1_ < x_ ? -1 : 0), sy_(y1_ > y_ ? 1 : y1_ < y_ ? -1 : 0), err_(dx_ - dy_) {}

  bool done() const { return x_ == x1_ && y_ == y1_; }
  int64_t x() const { return x_; }
  int64_t y() const { return y_; }
  int32_t sx() const { return static_cast<int32_t>(sx_); }
  int32_t sy() const { return static_cast<int32_t>(sy_); }
  // Every step moves along the longer axis; the shorter one has moved this often after `steps`.
  uint64_t dx() const { return static_cast<uint64_t>(dx_); }
  uint64_t dy() const { return static_cast<uint64_t>(dy_); }
  uint64_t length() const { return static_cast<uint64_t>(dx_ > dy_ ? dx_ : dy_); }
  static uint64_t minor_moves(uint64_t steps, uint64_t major, uint64_t minor) {
    if (major == 0) return 0;
    using u128 = unsigned __int128;
    return static_cast<uint64_t>((u128{major} + 2 * u128{steps} * minor) / (2 * u128{major}));
  }
  // Tiles still to come.
  uint64_t remaining() const { return length() - steps_; }

  // Moves `k` tiles on at once (at most remaining()), landing where k calls of next() would.
  void skip(uint64_t k) {
    if (k == 0) return;
    using i128 = __int128;
    const uint64_t t = steps_ + k;
    const bool x_major = dx_ >= dy_;
    const i128 minor = minor_moves(t, length(), static_cast<uint64_t>(x_major ? dy_ : dx_));
    const i128 along_x = x_major ? i128{t} : minor;
    const i128 along_y = x_major ? minor : i128{t};
    x_ = static_cast<int64_t>(x0_ + sx_ * along_x);
    y_ = static_cast<int64_t>(y0_ + sy_ * along_y);
    err_ = static_cast<int64_t>(i128{dx_} - dy_ - along_x * dy_ + along_y * dx_);
    steps_ = t;
  }

  // Moves to the next tile of the line and returns it; only while !done().
  Pos next() {
    const int64_t e2 = 2 * err_;
    if (e2 >= -dy_) {
      err_ -= dy_;
      x_ += sx_;
    }
    if (e2 <= dx_) {
      err_ += dx_;
      y_ += sy_;
    }
    ++steps_;
    return {static_cast<int32_t>(x_), static_cast<int32_t>(y_)};
  }

 private:
  int64_t x0_, y0_, x_, y_, x1_, y1_, dx_, dy_, sx_, sy_, err_;
  uint64_t steps_ = 0;
};

inline std::vector<Pos> Pos::line_to(Pos from, Pos to) {
  LineWalk walk(from, to);
  std::vector<Pos> line;
  line.reserve(walk.remaining());
  while (!walk.done()) line.push_back(walk.next());
  return line;
}

}  // namespace tarvoln

template <>
struct std::hash<tarvoln::Pos> {
  size_t operator()(const tarvoln::Pos& p) const noexcept {
    return std::hash<uint64_t>{}((static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32) |
                                 static_cast<uint32_t>(p.y));
  }
};
