// The tiles of one cave room, grown from the cave's random stream. Every draw, its order and its
// arithmetic are fixed: one draw more or less changes every later room of the cave.
#include <algorithm>
#include <bit>
#include <stdexcept>

#include "base/fault.hpp"
#include "world/rooms.hpp"

namespace tarvoln::rooms {
namespace {

constexpr int32_t W = CAVE_W;
constexpr int32_t H = CAVE_H;
constexpr Pos CENTRE{12, 6};

constexpr size_t idx(int32_t x, int32_t y) { return static_cast<size_t>(y * W + x); }
constexpr bool interior(int32_t x, int32_t y) { return x >= 1 && x <= 22 && y >= 1 && y <= 11; }

// One bit per tile, a row to a word: bit x of row y is the tile (x, y).
using Rows = std::array<uint32_t, H>;

Rows walkable_rows(const CaveGrid& tiles) {
  Rows m{};
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      m[y] |= static_cast<uint32_t>(is_walkable(tiles[idx(x, y)])) << x;
  return m;
}

// Spreads the bits of `r` along the runs of `m` that hold them, both ways.
uint32_t fill_row(uint32_t r, uint32_t m) {
  uint32_t up = r, pu = m, down = r, pd = m;
  for (int shift = 1; shift < 32; shift *= 2) {
    up |= pu & (up << shift);
    pu &= pu << shift;
    down |= pd & (down >> shift);
    pd &= pd >> shift;
  }
  return up | down;
}

// Every tile of `m` that a 4-neighbour flood from `reach` (a subset of `m`) gets to.
Rows flood(Rows reach, const Rows& m) {
  for (bool changed = true; changed;) {
    changed = false;
    auto visit = [&](int32_t y) {
      uint32_t r = reach[y];
      if (y > 0) r |= reach[y - 1] & m[y];
      if (y + 1 < H) r |= reach[y + 1] & m[y];
      r = fill_row(r, m[y]);
      changed = changed || r != reach[y];
      reach[y] = r;
    };
    for (int32_t y = 0; y < H; ++y) visit(y);
    for (int32_t y = H - 1; y >= 0; --y) visit(y);
  }
  return reach;
}

int count(const Rows& rows) {
  int n = 0;
  for (uint32_t r : rows) n += std::popcount(r);
  return n;
}

// Ring around a tile, clockwise from above; consecutive entries touch along an edge.
constexpr int32_t RING[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

// For each ring of walkable flags: whether the walkable edge neighbours (even entries) all lie on
// one walkable arc of the ring, so that every way through the middle tile can go round it.
constexpr std::array<bool, 256> RING_JOINS = [] {
  std::array<bool, 256> ok{};
  for (int mask = 0; mask < 256; ++mask) {
    auto set = [&](int i) { return (mask >> (i & 7)) & 1; };
    if (mask == 0xFF) {
      ok[mask] = true;
      continue;
    }
    int arcs_with_edge = 0;
    for (int start = 0; start < 8; ++start) {
      if (!set(start) || set(start + 7)) continue;  // not the first tile of an arc
      bool edge = false;
      for (int i = start; set(i) && i < start + 8; ++i) edge = edge || (i % 2 == 0);
      arcs_with_edge += edge ? 1 : 0;
    }
    ok[mask] = arcs_with_edge <= 1;
  }
  return ok;
}();

// The placement rule for grids whose walkable tiles are known to be one region, which holds for
// every grid the generator builds. Taking out a tile whose walkable neighbours join around it
// keeps that region whole; only the other cases need the full flood.
void place_in_region(CaveGrid& tiles, int32_t x, int32_t y, Terrain t) {
  if (!interior(x, y)) return;
  Terrain& tile = tiles[idx(x, y)];
  if (tile != Terrain::Grass && tile != Terrain::Flowers) return;
  const Terrain was = tile;
  tile = t;
  int mask = 0;
  for (int k = 0; k < 8; ++k)
    if (is_walkable(tiles[idx(x + RING[k][0], y + RING[k][1])])) mask |= 1 << k;
  if (RING_JOINS[mask]) return;
  if (!connected(tiles)) tile = was;
}

// One step of a path towards the centre: along the row first from the left and right edges,
// along the column first from anywhere else.
Pos towards_centre(Pos p, bool row_first) {
  if (p == CENTRE) throw std::logic_error("not at mid yet");
  auto along_x = [&] { return Pos{p.x + (p.x < CENTRE.x ? 1 : -1), p.y}; };
  auto along_y = [&] { return Pos{p.x, p.y + (p.y < CENTRE.y ? 1 : -1)}; };
  if (row_first) return p.x != CENTRE.x ? along_x() : along_y();
  return p.y != CENTRE.y ? along_y() : along_x();
}

// Void corners, a cliff border and grass inside: what every room starts from.
constexpr CaveGrid BASE = [] {
  CaveGrid tiles{};
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const int32_t d = std::min(x, 23 - x);
      Terrain t = Terrain::Grass;
      if (y == 0) t = d < 2 ? Terrain::Void : Terrain::Cliff;
      else if (y <= 5) t = d + y < 2 ? Terrain::Void : (d == 0 || d + y == 2) ? Terrain::Cliff : Terrain::Grass;
      else if (y <= 11) t = d == 0 ? Terrain::Cliff : Terrain::Grass;
      else t = Terrain::Cliff;
      tiles[idx(x, y)] = t;
    }
  return tiles;
}();

Pos moved(int32_t x, int32_t y, uint64_t draw) {
  const auto [dx, dy] = step_of(static_cast<Dir>(draw & 3));
  return {x + dx, y + dy};
}

}  // namespace

bool connected(const CaveGrid& tiles) {
  const Rows m = walkable_rows(tiles);
  Rows seed{};
  for (int32_t y = 0; y < H; ++y)
    if (m[y]) {
      seed[y] = m[y] & (~m[y] + 1);  // the first walkable tile by index
      break;
    }
  return count(flood(seed, m)) == count(m);
}

void place(CaveGrid& tiles, int32_t x, int32_t y, Terrain t) {
  if (!interior(x, y)) return;
  Terrain& tile = tiles[idx(x, y)];
  if (tile != Terrain::Grass && tile != Terrain::Flowers) return;
  const Terrain was = tile;
  tile = t;
  if (!connected(tiles)) tile = was;
}

void dry_thin_water(CaveGrid& tiles) {
  Rows wet{};
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      if (tiles[idx(x, y)] == Terrain::Water || tiles[idx(x, y)] == Terrain::Bridge) wet[y] |= 1u << x;
  // Bit x of block[y]: the 2 × 2 block with (x, y) at its top left is all wet.
  Rows block{};
  for (int32_t y = 0; y + 1 < H; ++y) {
    const uint32_t both = wet[y] & wet[y + 1];
    block[y] = both & (both >> 1);
  }
  Rows thin{};
  bool any = false;
  for (int32_t y = 0; y < H; ++y) {
    uint32_t covered = block[y] | (block[y] << 1);
    if (y > 0) covered |= block[y - 1] | (block[y - 1] << 1);
    thin[y] = wet[y] & ~covered;
    any = any || thin[y] != 0;
  }
  if (!any) return;

  Rows seed{};
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      Terrain& t = tiles[idx(x, y)];
      if (thin[y] >> x & 1) t = t == Terrain::Bridge ? Terrain::Path : Terrain::Grass;
      else if (t == Terrain::Path) seed[y] |= 1u << x;
    }
  const Rows reached = flood(seed, walkable_rows(tiles));
  for (int32_t y = 0; y < H; ++y)
    for (uint32_t left = thin[y] & ~reached[y]; left; left &= left - 1)
      tiles[idx(std::countr_zero(left), y)] = Terrain::Boulder;
}

std::vector<Terrain> generate_tiles(Rng& rng, std::span<const Pos> exits) {
  for (Pos e : exits)
    if (e.x < 0 || e.y < 0 || e.x >= W || e.y >= H) content_fault("every exit lies inside its room");

  CaveGrid tiles = BASE;

  for (Pos e : exits) {
    tiles[idx(e.x, e.y)] = Terrain::Path;
    const bool row_first = e.x == 0 || e.x == 23;
    for (Pos p = e; p != CENTRE;) {
      p = towards_centre(p, row_first);
      tiles[idx(p.x, p.y)] = Terrain::Path;
    }
  }

  auto ring_tile = [&](int32_t x, int32_t y) {
    if (rng.unit() <= 0.35) place_in_region(tiles, x, y, Terrain::Tree);
  };
  for (int32_t x = 1; x <= 22; ++x) ring_tile(x, 1);
  for (int32_t y = 2; y <= 10; ++y) {
    ring_tile(1, y);
    ring_tile(22, y);
  }
  for (int32_t x = 1; x <= 22; ++x) ring_tile(x, 11);

  if (rng.unit() <= 0.55) {
    const auto cx = static_cast<int32_t>(rng.next() % 14 + 5);
    const auto cy = static_cast<int32_t>(rng.next() % 7 + 3);
    const auto rx = static_cast<int32_t>(rng.next() % 3 + 2);
    const auto ry = static_cast<int32_t>((rng.next() & 1) + 1);
    const float fx = static_cast<float>(rx) + 0.5f;
    const float fy = static_cast<float>(ry) + 0.5f;
    for (int32_t y = cy - ry; y <= cy + ry; ++y)
      for (int32_t x = cx - rx; x <= cx + rx; ++x) {
        const float a = static_cast<float>(x - cx) / fx;
        const float b = static_cast<float>(y - cy) / fy;
        if (a * a + b * b > 1.0f) continue;
        Terrain& tile = tiles[idx(x, y)];
        if (tile == Terrain::Path) tile = Terrain::Bridge;
        else place_in_region(tiles, x, y, Terrain::Water);
      }
  }

  const uint64_t clusters = rng.next() % 3 + 1;
  for (uint64_t c = 0; c < clusters; ++c) {
    auto x = static_cast<int32_t>(rng.next() % 20 + 2);
    auto y = static_cast<int32_t>(rng.next() % 9 + 2);
    const uint64_t n = (rng.next() & 3) + 2;
    for (uint64_t k = 0; k < n; ++k) {
      place_in_region(tiles, x, y, Terrain::Tree);
      const Pos p = moved(x, y, rng.next());
      x = p.x;
      y = p.y;
    }
  }

  const uint64_t boulders = (rng.next() & 3) + 2;
  for (uint64_t b = 0; b < boulders; ++b) {
    const auto x = static_cast<int32_t>(rng.next() % 20 + 2);
    const auto y = static_cast<int32_t>(rng.next() % 9 + 2);
    place_in_region(tiles, x, y, Terrain::Boulder);
  }

  const uint64_t patches = (rng.next() & 3) + 2 + 1;
  for (uint64_t f = 0; f < patches; ++f) {
    auto x = static_cast<int32_t>(rng.next() % 22 + 1);
    auto y = static_cast<int32_t>(rng.next() % 11 + 1);
    const uint64_t k = rng.next() % 5;
    for (uint64_t s = 0; s < k + 2; ++s) {
      Terrain& tile = tiles[idx(x, y)];
      if (tile == Terrain::Grass) tile = Terrain::Flowers;
      const Pos p = moved(x, y, rng.next());
      x = std::clamp(p.x, 1, 22);
      y = std::clamp(p.y, 1, 11);
    }
  }

  dry_thin_water(tiles);
  return {tiles.begin(), tiles.end()};
}

}  // namespace tarvoln::rooms
