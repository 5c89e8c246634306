#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "base/fault.hpp"
#include "world/rooms.hpp"

using namespace tarvoln;
using rooms::CaveGrid;

namespace {

constexpr uint64_t GAMMA = 0x9E3779B97F4A7C15ull;

// Draws taken between two states of one stream: each draw adds GAMMA, which is odd and so has an
// inverse modulo 2^64.
uint64_t draws_between(const Rng& before, const Rng& after) {
  uint64_t inv = GAMMA;  // Newton's iteration: each round doubles the correct low bits
  for (int i = 0; i < 5; ++i) inv *= 2 - GAMMA * inv;
  return (after.state - before.state) * inv;
}

// How many draws one room takes, from the stream's own numbers: 62 for the ring, 1 or 5 for the
// pond, 1 + Σ(3 + n) for the clusters, 1 + 2m for the boulders, 1 + Σ(3 + k + 2) for the flowers.
uint64_t draws_by_formula(Rng rng) {
  uint64_t n = 62;
  for (int i = 0; i < 62; ++i) rng.next();
  ++n;
  if (rng.unit() <= 0.55) {
    for (int i = 0; i < 4; ++i) rng.next();
    n += 4;
  }
  const uint64_t clusters = rng.next() % 3 + 1;
  ++n;
  for (uint64_t c = 0; c < clusters; ++c) {
    rng.next(), rng.next();
    const uint64_t trees = (rng.next() & 3) + 2;
    for (uint64_t t = 0; t < trees; ++t) rng.next();
    n += 3 + trees;
  }
  const uint64_t boulders = (rng.next() & 3) + 2;
  for (uint64_t b = 0; b < 2 * boulders; ++b) rng.next();
  n += 1 + 2 * boulders;
  const uint64_t patches = (rng.next() & 3) + 3;
  ++n;
  for (uint64_t p = 0; p < patches; ++p) {
    rng.next(), rng.next();
    const uint64_t k = rng.next() % 5;
    for (uint64_t s = 0; s < k + 2; ++s) rng.next();
    n += 3 + k + 2;
  }
  return n;
}

Terrain& at(CaveGrid& g, int x, int y) { return g[static_cast<size_t>(y * 24 + x)]; }
Terrain at(const std::vector<Terrain>& g, int x, int y) { return g[static_cast<size_t>(y * 24 + x)]; }

std::vector<std::string> picture(const std::vector<Terrain>& tiles) {
  std::vector<std::string> rows;
  for (int y = 0; y < 13; ++y) {
    std::string row;
    for (int x = 0; x < 24; ++x) row.push_back(rooms::GLYPHS[static_cast<size_t>(at(tiles, x, y))]);
    rows.push_back(row);
  }
  return rows;
}

CaveGrid filled(Terrain t) {
  CaveGrid g;
  g.fill(t);
  return g;
}

bool wet(Terrain t) { return t == Terrain::Water || t == Terrain::Bridge; }

// The tiles a path from each exit to the centre covers: along the row first from the side edges,
// along the column first otherwise.
std::set<std::pair<int, int>> path_tiles(std::span<const Pos> exits) {
  std::set<std::pair<int, int>> out;
  for (Pos e : exits) {
    int x = e.x, y = e.y;
    out.insert({x, y});
    const bool row_first = x == 0 || x == 23;
    for (int leg = 0; leg < 2; ++leg) {
      const bool along_row = (leg == 0) == row_first;
      if (along_row)
        while (x != 12) x += x < 12 ? 1 : -1, out.insert({x, y});
      else
        while (y != 6) y += y < 6 ? 1 : -1, out.insert({x, y});
    }
  }
  return out;
}

// What must hold of every generated room, whatever its stream.
void expect_room_invariants(const std::vector<Terrain>& tiles, std::span<const Pos> exits, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(tiles.size(), rooms::CAVE_TILES);
  CaveGrid g;
  std::copy(tiles.begin(), tiles.end(), g.begin());
  EXPECT_TRUE(rooms::connected(g));
  const auto paths = path_tiles(exits);
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 24; ++x) {
      const Terrain t = at(g, x, y);
      // Path and bridge lie exactly on the paths; the exit tiles themselves stay path.
      EXPECT_EQ(paths.count({x, y}) == 1, t == Terrain::Path || t == Terrain::Bridge) << x << "," << y;
      if (wet(t)) {
        bool in_block = false;
        for (int bx = x - 1; bx <= x; ++bx)
          for (int by = y - 1; by <= y; ++by)
            if (bx >= 0 && by >= 0 && bx < 23 && by < 12)
              in_block = in_block || (wet(at(g, bx, by)) && wet(at(g, bx + 1, by)) && wet(at(g, bx, by + 1)) &&
                                      wet(at(g, bx + 1, by + 1)));
        EXPECT_TRUE(in_block) << "thin water at " << x << "," << y;
      }
      // Nothing drawn reaches outside the interior, where only the base shape and paths stand.
      const bool interior = x >= 1 && x <= 22 && y >= 1 && y <= 11;
      if (!interior && !paths.count({x, y})) {
        const int d = std::min(x, 23 - x);
        const Terrain base = (y == 0 && d < 2) || (y == 1 && d == 0) ? Terrain::Void : Terrain::Cliff;
        EXPECT_EQ(t, base) << x << "," << y;
      }
    }
  for (Pos e : exits) EXPECT_EQ(at(g, e.x, e.y), Terrain::Path);
}

}  // namespace

TEST(Rng, PublishedSplitMix64Outputs) {
  Rng rng{0};
  EXPECT_EQ(rng.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(rng.next(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(rng.next(), 0x06C45D188009454Full);
  EXPECT_EQ(rng.next(), 0xF88BB8A8724C81ECull);
  EXPECT_EQ(rng.state, 4 * GAMMA);

  Rng unit{0};
  EXPECT_EQ(unit.unit(), static_cast<double>(0xE220A8397B1DCDAFull >> 11) / 9007199254740992.0);
  Rng top{0};
  top.state = ~uint64_t{0} - GAMMA;  // wraps round to the all-ones state
  EXPECT_LT(top.unit(), 1.0);
}

TEST(CaveTiles, PathsRunFromEachExitToTheCentre) {
  const std::vector<std::vector<Pos>> cases = {
      {{0, 6}, {23, 6}},  // row 6 end to end, through the two border cliffs
      {{12, 0}},          // column 12 from the top down to the centre, nothing else
      {{12, 12}, {0, 6}},
      {{23, 6}, {12, 12}, {12, 0}},
      {{0, 0}},           // a corner: along row 0 first, then down column 12
      {{5, 12}},          // off-centre on the bottom edge: up the column first
      {},
  };
  for (const auto& exits : cases)
    for (uint64_t seed : {1ull, 77ull, 0x726F6F746431ull}) {
      Rng rng{seed};
      expect_room_invariants(rooms::generate_tiles(rng, exits), exits, "seed " + std::to_string(seed));
    }
  Rng rng{5};
  const Pos sides[] = {{0, 6}, {23, 6}};
  const auto row = rooms::generate_tiles(rng, sides);
  for (int x = 0; x < 24; ++x) EXPECT_TRUE(at(row, x, 6) == Terrain::Path || at(row, x, 6) == Terrain::Bridge);
  EXPECT_EQ(at(row, 0, 6), Terrain::Path);
  EXPECT_EQ(at(row, 23, 6), Terrain::Path);
}

TEST(CaveTiles, ExitOutsideTheGridIsAContentFault) {
  for (Pos bad : {Pos{24, 6}, Pos{-1, 6}, Pos{12, 13}, Pos{12, -1}, Pos{INT32_MIN, INT32_MAX}}) {
    Rng rng{3};
    const Pos exits[] = {{0, 6}, bad};
    try {
      (void)rooms::generate_tiles(rng, exits);
      ADD_FAILURE() << bad.x << "," << bad.y;
    } catch (const ContentFault& f) {
      EXPECT_STREQ(f.what(), "every exit lies inside its room");
    }
    EXPECT_EQ(rng, Rng{3});  // refused before anything is drawn
  }
}

TEST(CaveTiles, InvariantsAndDrawCountsOverManyStreams) {
  const Pos sides[] = {{12, 0}, {12, 12}, {0, 6}, {23, 6}};
  for (uint64_t seed = 0; seed < 400; ++seed) {
    std::vector<Pos> exits;
    for (int s = 0; s < 4; ++s)
      if ((seed * 0x9E37u >> s) & 1) exits.push_back(sides[s]);
    Rng rng{seed * 0x2545F4914F6CDD1Dull};
    const Rng before = rng;
    const auto tiles = rooms::generate_tiles(rng, exits);
    expect_room_invariants(tiles, exits, "seed " + std::to_string(seed));
    EXPECT_EQ(draws_between(before, rng), draws_by_formula(before)) << seed;
  }
}

TEST(CaveTiles, PlaceKeepsTheWalkableTilesTogether) {
  // A corridor of grass along row 5 with a side tile of flowers, everything else cliff.
  CaveGrid g = filled(Terrain::Cliff);
  for (int x = 3; x <= 8; ++x) at(g, x, 5) = Terrain::Grass;
  at(g, 5, 6) = Terrain::Flowers;

  CaveGrid cut = g;
  rooms::place(cut, 4, 5, Terrain::Tree);  // the only link between (3, 5) and the rest
  EXPECT_EQ(cut, g);
  rooms::place(cut, 3, 5, Terrain::Boulder);  // the end of the corridor
  EXPECT_EQ(at(cut, 3, 5), Terrain::Boulder);
  rooms::place(cut, 5, 6, Terrain::Water);  // flowers take a placement too
  EXPECT_EQ(at(cut, 5, 6), Terrain::Water);

  // Only interior grass and flowers take a placement.
  for (Terrain t : {Terrain::Path, Terrain::Water, Terrain::Bridge, Terrain::Tree, Terrain::Boulder, Terrain::Cliff}) {
    CaveGrid other = filled(Terrain::Grass);
    at(other, 10, 5) = t;
    const CaveGrid before = other;
    rooms::place(other, 10, 5, Terrain::Tree);
    EXPECT_EQ(other, before) << static_cast<int>(t);
  }
  const CaveGrid grass = filled(Terrain::Grass);
  for (Pos border : {Pos{0, 5}, Pos{23, 5}, Pos{5, 0}, Pos{5, 12}, Pos{-1, 5}, Pos{5, 40}}) {
    CaveGrid g2 = grass;
    rooms::place(g2, border.x, border.y, Terrain::Tree);
    EXPECT_EQ(g2, grass) << border.x << "," << border.y;
  }
}

TEST(CaveTiles, Connected) {
  CaveGrid none = filled(Terrain::Cliff);
  EXPECT_TRUE(rooms::connected(none));
  CaveGrid one = none;
  at(one, 4, 4) = Terrain::Plank;
  EXPECT_TRUE(rooms::connected(one));
  CaveGrid diagonal = one;
  at(diagonal, 5, 5) = Terrain::Bridge;  // touching at a corner only
  EXPECT_FALSE(rooms::connected(diagonal));
  at(diagonal, 5, 4) = Terrain::Path;
  EXPECT_TRUE(rooms::connected(diagonal));
  CaveGrid across_void = filled(Terrain::Grass);
  for (int y = 0; y < 13; ++y) at(across_void, 11, y) = Terrain::Void;
  EXPECT_FALSE(rooms::connected(across_void));
}

TEST(CaveTiles, DryingThinWater) {
  CaveGrid g = filled(Terrain::Grass);
  for (int x = 0; x < 24; ++x) at(g, x, 6) = Terrain::Path;
  // A 2 × 2 pond whose lower row is bridge on the path: all of it stays.
  for (int x = 3; x <= 4; ++x) at(g, x, 5) = Terrain::Water, at(g, x, 6) = Terrain::Bridge;
  at(g, 3, 4) = Terrain::Water;                 // touches the pond but lies in no wet block: becomes grass
  at(g, 10, 2) = Terrain::Water;                // lone, next to grass: becomes grass
  at(g, 20, 6) = Terrain::Bridge;               // lone bridge on the path: becomes path
  at(g, 15, 2) = Terrain::Water;                // lone, walled in by trees: becomes a boulder
  for (Pos t : {Pos{14, 2}, Pos{16, 2}, Pos{15, 1}, Pos{15, 3}}) at(g, t.x, t.y) = Terrain::Tree;
  at(g, 15, 9) = Terrain::Bridge;               // a dried bridge is no source of the flood
  for (Pos t : {Pos{14, 9}, Pos{16, 9}, Pos{15, 8}, Pos{15, 10}}) at(g, t.x, t.y) = Terrain::Boulder;
  for (int x = 0; x < 2; ++x) at(g, x, 0) = Terrain::Water, at(g, x, 1) = Terrain::Water;  // a block in the corner
  // A pocket of grass walled off from the paths: its thin water dries, out of the paths' reach.
  for (int x = 18; x <= 21; ++x) at(g, x, 9) = Terrain::Tree, at(g, x, 11) = Terrain::Tree;
  at(g, 18, 10) = Terrain::Tree, at(g, 21, 10) = Terrain::Tree;
  at(g, 19, 10) = Terrain::Grass, at(g, 20, 10) = Terrain::Water;

  rooms::dry_thin_water(g);
  EXPECT_EQ(at(g, 3, 5), Terrain::Water);
  EXPECT_EQ(at(g, 4, 5), Terrain::Water);
  EXPECT_EQ(at(g, 3, 6), Terrain::Bridge);
  EXPECT_EQ(at(g, 4, 6), Terrain::Bridge);
  EXPECT_EQ(at(g, 3, 4), Terrain::Grass);
  EXPECT_EQ(at(g, 10, 2), Terrain::Grass);
  EXPECT_EQ(at(g, 20, 6), Terrain::Path);
  EXPECT_EQ(at(g, 15, 2), Terrain::Boulder);
  EXPECT_EQ(at(g, 15, 9), Terrain::Boulder);
  EXPECT_EQ(at(g, 0, 0), Terrain::Water);
  EXPECT_EQ(at(g, 1, 1), Terrain::Water);
  EXPECT_EQ(at(g, 19, 10), Terrain::Grass);
  EXPECT_EQ(at(g, 20, 10), Terrain::Boulder);
}

// Written from a second reading of the generator's rules and worked through by hand for the first
// room: ring draws 1-4, 6, 11, 13, 16, 18 and 21 fall at or below 0.35 (21 is the cliff at (22, 1));
// the pond draw is 0.5499978, just inside, giving a pond at (10, 5) with radii 2 and 2 whose row 6
// turns to bridge; one cluster starts on the path at (8, 6), where nothing can grow, and walks down;
// boulders at (2, 8) and (4, 5); three flower patches; no water is thin. 101 draws.
TEST(CaveTiles, ReviewedFloorRooms) {
  const std::vector<std::string> root_stair = {
      "  ####################  ",
      " #TTTT.T..,,T.T..T.T..# ",
      "#......................#",
      "#T.......~~~..........T#",
      "#T......~~~~~..,,.,,..T#",
      "#T..O...~~~~~....,,,...#",
      "::::::::=====:::::::::::",
      "#.......T~~~...........#",
      "#TO.....T..............#",
      "#T......T..............#",
      "#......................#",
      "#T..T...T....T.T..T...T#",
      "########################",
  };
  // The second room of its cave: water placed at (6, 1) and (8, 1), between ring trees, is thin,
  // dries, and is out of the paths' reach, so it turns to boulders.
  const std::vector<std::string> hollow_bloom = {
      "  ####################  ",
      " #TTTTOTOTT..T..T...T.# ",
      "#..~~~~~~~~.......O....#",
      "#T.~~~~~~~~...........T#",
      "#T.~~~~~~~~..........,T#",
      "#...~~~~~............,.#",
      "::::::::::::::::::::::::",
      "#......................#",
      "#T....................T#",
      "#.....O.........,.....T#",
      "#T...T.......,,,O.....T#",
      "#T.TTTTTTTTT.TT...TTT.T#",
      "########################",
  };
  // The seventh room: the pond's pointed ends on the path, (10, 6) and (18, 6), dry back to path.
  const std::vector<std::string> sleepers_walk = {
      "  ####################  ",
      " #TT...T..TT.....T.TT.# ",
      "#T......T.............T#",
      "#....O..TT.............#",
      "#T.......T,............#",
      "#T.......,.~~~~~~~...,,#",
      ":::::::::::=======::::::",
      "#.....O....~~~~~~~...TT#",
      "#..........,,........TT#",
      "#T........T,.O........T#",
      "#T........T...O........#",
      "#T..T..TT..T..T,T...T.T#",
      "########################",
  };
  const Pos sides[] = {{0, 6}, {23, 6}};
  {
    Rng rng{0x726F6F746431};
    const Rng before = rng;
    EXPECT_EQ(picture(rooms::generate_tiles(rng, sides)), root_stair);
    EXPECT_EQ(draws_between(before, rng), 101u);
  }
  {
    Rng rng{0x706574616C66};
    (void)rooms::generate_tiles(rng, sides);
    EXPECT_EQ(picture(rooms::generate_tiles(rng, sides)), hollow_bloom);
  }
  {
    Rng rng{0x77617264656E};
    for (int o = 0; o < 6; ++o) (void)rooms::generate_tiles(rng, sides);
    EXPECT_EQ(picture(rooms::generate_tiles(rng, sides)), sleepers_walk);
  }
}
