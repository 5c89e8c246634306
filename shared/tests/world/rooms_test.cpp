/*
 * Checks terrain properties, the parsing of hand-drawn maps and the lookups a Room answers,
 * without building the whole world. Maps come from rooms::HAND_DRAWN or from small text fixtures
 * written inside the tests. parse_hand_drawn turns a HandDrawn row, its table of cave mouths and a
 * shape function into a Room, or throws ContentFault, which fault_of turns into text to compare.
 * drawn goes round that parser and fills tiles straight from glyphs, so its rooms start without
 * spots, NPCs or mouths and a test adds what it needs. The random sight cases take Pos::line_to as
 * their reference, so they rely on the line tests before them.
 */
#include "world/rooms.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "world/caves.hpp"
#include "base/fault.hpp"

using namespace tarvoln;

namespace {

// A room drawn with the picture glyphs (" #TO~.,:=-H"), lines padded with void.
Room drawn(std::vector<std::string> lines) {
  // A tile's value is its glyph's position in GLYPHS, so "#" at position 1 becomes Cliff. Lines
  // may hold only those glyphs: for another character find gives npos, and the cast would make a
  // value that is no Terrain.
  Room r;
  r.height = static_cast<int32_t>(lines.size());
  // The longest line sets the width, so lines of 3 and 1 characters give a 3 × 2 room whose last
  // two tiles stay void.
  for (const auto& l : lines) r.width = std::max(r.width, static_cast<int32_t>(l.size()));
  r.tiles.assign(static_cast<size_t>(r.width * r.height), Terrain::Void);
  for (size_t y = 0; y < lines.size(); ++y)
    for (size_t x = 0; x < lines[y].size(); ++x)
      r.tiles[y * static_cast<size_t>(r.width) + x] = static_cast<Terrain>(rooms::GLYPHS.find(lines[y][x]));
  return r;
}

// The reference points at the row inside HAND_DRAWN. An unknown name throws, so a renamed map
// fails its test at the lookup and not in some later comparison.
const HandDrawn& hand(std::string_view name) {
  for (const auto& row : rooms::HAND_DRAWN)
    if (row.name == name) return row;
  throw std::runtime_error("no such map");
}

// The mouth shapes of the real caves.
std::optional<MouthShape> real_shape(CaveId cave) {
  // The second half of the pair is the shape. A cave without art gives nullopt, which the parser
  // reports as a fault.
  if (auto art = caves::mouth_art(cave)) return art->second;
  return std::nullopt;
}

// Returns the fault's message, or an empty string when the map parses. Only ContentFault is
// caught, so another exception still fails the running test.
std::string fault_of(const HandDrawn& row, std::span<const rooms::HandMouth> mouths, const rooms::MouthShapes& shapes) {
  try {
    (void)rooms::parse_hand_drawn(row, mouths, shapes);
  } catch (const ContentFault& f) {
    return f.what();
  }
  return "";
}

}  // namespace

TEST(Terrain, Table) {
  struct Case {
    Terrain t;
    std::string_view name;
    char glyph;
    bool walkable, blocks;
  };
  // The two flags are independent: Void and Water cannot be walked on but let sight through, while
  // Cliff, Tree, Boulder and Hut stop both.
  const Case cases[] = {
      {Terrain::Void, "void", ' ', false, false},      {Terrain::Cliff, "cliff", '#', false, true},
      {Terrain::Tree, "tree", 'T', false, true},       {Terrain::Boulder, "boulder", 'O', false, true},
      {Terrain::Water, "water", '~', false, false},    {Terrain::Grass, "grass", '.', true, false},
      {Terrain::Flowers, "flowers", ',', true, false}, {Terrain::Path, "path", ':', true, false},
      {Terrain::Bridge, "bridge", '=', true, false},   {Terrain::Plank, "plank", '-', true, false},
      {Terrain::Hut, "hut", 'H', false, true},
  };
  for (const auto& c : cases) {
    // The enum value doubles as the index into GLYPHS, so a new Terrain needs its glyph at the
    // same position.
    const auto v = static_cast<size_t>(c.t);
    EXPECT_EQ(rooms::terrain_name(c.t), c.name);
    EXPECT_EQ(rooms::GLYPHS[v], c.glyph) << c.name;
    EXPECT_EQ(rooms::is_walkable(c.t), c.walkable) << c.name;
    EXPECT_EQ(rooms::blocks_sight(c.t), c.blocks) << c.name;
  }
}

TEST(HandDrawn, SpotsAndNpcsOfTheSixMaps) {
  using Npcs = std::vector<std::pair<NpcId, Pos>>;
  struct Case {
    std::string_view name, area_name;
    RoomId id;
    uint16_t area;
    int32_t width, height;
    std::optional<Pos> safe, dock, waystone, well, gate;
    // Expected in reading order, row before column, and not by id: in Wickhaven Dock, NpcId 2 on
    // row 5 comes before NpcId 1 on row 9.
    Npcs npcs;
  };
  const std::optional<Pos> none;
  const Case cases[] = {
      {"Mossreach Landing", "Mossreach", {0, 0}, 1, 53, 17, Pos{27, 7}, Pos{4, 4}, none, none, none, {}},
      {"Wickhaven Dock", "Wickhaven", {0, 1}, 5, 45, 18, Pos{30, 9}, Pos{39, 7}, Pos{12, 4}, none, Pos{18, 1},
       {{NpcId{2}, {17, 5}}, {NpcId{1}, {32, 9}}, {NpcId{3}, {11, 14}}}},
      {"Spindle Landing", "Orchard Spindle", {0, 2}, 2, 66, 27, Pos{21, 18}, Pos{4, 15}, none, none, none, {}},
      {"Glasswake Landing", "Glasswake", {0, 3}, 6, 55, 18, Pos{26, 7}, Pos{4, 4}, none, none, none,
       {{NpcId{6}, {10, 5}}}},
      {"Emberfall Landing", "Emberfall", {0, 4}, 3, 47, 17, Pos{20, 7}, Pos{4, 4}, none, none, none, {}},
      {"The Keepfield", "Wickhaven", {900, 0}, 5, 26, 15, Pos{12, 7}, none, none, Pos{20, 4}, Pos{12, 1},
       {{NpcId{4}, {8, 1}}, {NpcId{5}, {20, 10}}}},
  };
  // The loop indexes both tables up to 6, so a wrong size has to stop the test here.
  ASSERT_EQ(rooms::HAND_DRAWN.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(rooms::HAND_DRAWN[i].name, c.name);
    const Room r = rooms::parse_hand_drawn(rooms::HAND_DRAWN[i]);
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.area_name, c.area_name);
    EXPECT_EQ(r.id, c.id);
    EXPECT_EQ(r.area, AreaId{c.area});
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    EXPECT_EQ(r.tiles.size(), static_cast<size_t>(c.width * c.height));
    EXPECT_EQ(r.safe, c.safe);
    // Until the world settles it, a dock's arrival is the dock tile itself.
    EXPECT_EQ(r.dock, c.dock ? std::optional(std::pair{*c.dock, *c.dock}) : std::nullopt);
    EXPECT_EQ(r.waystone, c.waystone);
    EXPECT_EQ(r.well, c.well);
    EXPECT_EQ(r.gate, c.gate);
    EXPECT_EQ(r.npcs, c.npcs);
    EXPECT_TRUE(r.exits.empty());
    EXPECT_TRUE(r.spawns.empty());
    EXPECT_FALSE(r.rift_of);
    // 255 stands for a room outside the caves; a cave room without a boss carries 0 instead.
    EXPECT_EQ(r.boss_flag, 255);
    EXPECT_FALSE(r.is_cave_room());
    EXPECT_EQ(r.stage, 0);
  }
}

TEST(HandDrawn, SpotCharactersCarryTheirTerrain) {
  // A spot character yields two things: the Room field checked in the test above, and a terrain
  // for the tile it stands on. That terrain belongs to the character, which is why NPC letters
  // differ: "G" gives grass, "N" plank and "B" path.
  const Room keep = rooms::parse_hand_drawn(hand("The Keepfield"));
  EXPECT_EQ(keep.terrain(20, 4), Terrain::Boulder);  // "U", the well
  EXPECT_EQ(keep.terrain(12, 1), Terrain::Grass);    // "Q", the gate
  EXPECT_EQ(keep.terrain(12, 7), Terrain::Path);     // "@"
  EXPECT_EQ(keep.terrain(8, 1), Terrain::Grass);     // "G", an NPC
  const Room dock = rooms::parse_hand_drawn(hand("Wickhaven Dock"));
  EXPECT_EQ(dock.terrain(30, 9), Terrain::Plank);  // "&"
  EXPECT_EQ(dock.terrain(39, 7), Terrain::Plank);  // "D"
  EXPECT_EQ(dock.terrain(12, 4), Terrain::Path);   // "W"
  EXPECT_EQ(dock.terrain(32, 9), Terrain::Plank);  // "N"
  EXPECT_EQ(dock.terrain(17, 5), Terrain::Path);   // "B"
  EXPECT_EQ(dock.terrain(38, 7), Terrain::Void);   // a blank inside a line
  EXPECT_EQ(dock.terrain(44, 0), Terrain::Void);   // right of a short line
  EXPECT_EQ(dock.terrain(44, 9), Terrain::Plank);

  // Characters outside the table, ASCII or not, are void and record nothing; widths count characters.
  const std::string_view lines[] = {"A.é:", "x×Y"};
  const HandDrawn odd{"Odd", "Nowhere", lines, RoomId{77, 0}, AreaId{9}};
  const Room r = rooms::parse_hand_drawn(odd);
  // In UTF-8 "A.é:" takes 5 bytes but has 4 characters, so a width counted in bytes would be 5 and
  // would shift the path tile one column right.
  EXPECT_EQ(r.width, 4);
  EXPECT_EQ(r.height, 2);
  const std::vector<Terrain> want{Terrain::Void, Terrain::Grass, Terrain::Void, Terrain::Path,
                                  Terrain::Void, Terrain::Void,  Terrain::Void, Terrain::Void};
  EXPECT_EQ(r.tiles, want);
  EXPECT_TRUE(r.npcs.empty() && r.mouths.empty() && !r.safe && !r.dock && !r.gate && !r.well && !r.waystone);
}

TEST(HandDrawn, MouthsOfTheMaps) {
  struct Case {
    std::string_view room;
    uint8_t cave;
    // The door ends on the bottom row of outer: for cave 5, outer starts on row 1 and is 3 high,
    // so it ends on row 3, where the door is. front and stone_front are the tiles right below
    // anchor and stone.
    Rect door, outer;
    Pos anchor, front, stone, stone_front;
  };
  // In reading order of the "M" tiles: Mossreach's first is on row 3, though others lie further left.
  const Case cases[] = {
      {"Mossreach Landing", 5, {42, 3, 2, 1}, {40, 1, 6, 3}, {42, 3}, {42, 4}, {39, 3}, {39, 4}},
      {"Mossreach Landing", 1, {14, 4, 2, 1}, {12, 2, 6, 3}, {14, 4}, {14, 5}, {18, 4}, {18, 5}},
      {"Mossreach Landing", 2, {43, 12, 2, 1}, {41, 10, 6, 3}, {43, 12}, {43, 13}, {47, 12}, {47, 13}},
      // Cairnfall: 17 × 15 with a 5 × 3 door at column 6, so the anchor sits at column 6 + 2.
      {"Spindle Landing", 4, {32, 14, 5, 3}, {26, 2, 17, 15}, {34, 16}, {34, 17}, {43, 16}, {43, 17}},
      {"Spindle Landing", 6, {13, 17, 2, 1}, {11, 15, 6, 3}, {13, 17}, {13, 18}, {17, 17}, {17, 18}},
      {"Spindle Landing", 3, {52, 17, 2, 1}, {50, 14, 6, 4}, {52, 17}, {52, 18}, {49, 17}, {49, 18}},
      {"Glasswake Landing", 7, {18, 6, 2, 1}, {15, 1, 8, 6}, {18, 6}, {18, 7}, {23, 6}, {23, 7}},
      {"Glasswake Landing", 8, {42, 6, 2, 1}, {40, 3, 6, 4}, {42, 6}, {42, 7}, {46, 6}, {46, 7}},
      {"Emberfall Landing", 9, {33, 6, 2, 1}, {30, 1, 8, 6}, {33, 6}, {33, 7}, {29, 6}, {29, 7}},
  };
  std::vector<Mouth> want_all, got_all;
  for (const auto& row : rooms::HAND_DRAWN) {
    const Room r = rooms::parse_hand_drawn(row);
    // A map without a case, such as The Keepfield, must parse to no mouths at all. The comparison
    // also fixes the order, since mouths follow the reading order of their "M" tiles.
    std::vector<Mouth> want;
    for (const auto& c : cases)
      if (c.room == row.name) want.push_back({c.door, c.outer, c.anchor, c.front, c.stone, c.stone_front, CaveId{c.cave}});
    EXPECT_EQ(r.mouths, want) << row.name;
  }
}

TEST(HandDrawn, FaultsOfAMapAgainstItsTables) {
  // Caves 1 and 2 with pictures of one tile, cave 3 with a 2 × 1 picture whose door is its left tile.
  const rooms::MouthShapes small = [](CaveId c) -> std::optional<MouthShape> {
    switch (c.value) {
      case 1: case 2: return MouthShape{1, 1, 0, 1, 1};
      case 3: return MouthShape{2, 1, 0, 1, 1};
      case 4: return MouthShape{1, 1, 0, 0, 1};  // a door of no width
      case 5: return MouthShape{1, 1, 0, 1, 0};  // a door of no height
      default: return std::nullopt;
    }
  };
  const RoomId id{50, 0};
  const rooms::HandMouth one[] = {{id, CaveId{1}}};
  // Entries are picked by room id and then matched to the "M" tiles in order. The middle entry
  // belongs to room {50, 1}, so this table counts as two mouths for the fixture, not three.
  const rooms::HandMouth two[] = {{id, CaveId{1}}, {{50, 1}, CaveId{2}}, {id, CaveId{2}}};
  const rooms::HandMouth wide[] = {{id, CaveId{3}}};
  const rooms::HandMouth unknown[] = {{id, CaveId{42}}};
  // Both shapes put the door at column 0, yet the texts expected below say column 127 for the door
  // of no width and 0 for the door of no height: the printed column depends on the width too.
  const rooms::HandMouth flat[] = {{id, CaveId{4}}};
  const rooms::HandMouth low[] = {{id, CaveId{5}}};
  struct Case {
    std::vector<std::string_view> lines;
    std::span<const rooms::HandMouth> mouths;
    std::string message;
  };
  // The numbers in brackets show what was counted, for instance table entries against "M" tiles.
  // Checks run in a fixed order: the second case also has two mouths for one stone, but the entry
  // count is reported. In the last case the mouths at columns 1 and 3 are 1 and 3 tiles from the
  // stone at column 0, but 6 and 4 from the one at column 7, so both choose the left stone and the
  // right one is left over.
  const Case cases[] = {
      {{"M.S"}, one, ""},
      {{"M.S", "..M"}, one, "Fixture: one HAND_MOUTHS entry per M (1 != 2)"},
      {{"M.S"}, two, "Fixture: one HAND_MOUTHS entry per M (2 != 1)"},
      {{"M.S"}, unknown, "HAND_MOUTHS names real or reserved caves"},
      {{".MS"}, wide, "Fixture: cave 3's mouth is 2x1 with its door at column 0"},  // (2, 0) is no mouth tile
      {{"SM"}, wide, "Fixture: cave 3's mouth is 2x1 with its door at column 0"},  // off the map's edge
      {{"MmS"}, wide, ""},
      {{"M.S"}, flat, "Fixture: cave 4's mouth is 1x1 with its door at column 127"},
      {{"M.S"}, low, "Fixture: cave 5's mouth is 1x1 with its door at column 0"},
      {{"M.."}, one, "Fixture: every mouth has a stone"},
      {{"Mm.S"}, one, "Fixture: every m belongs to a mouth (2 != 1)"},
      {{"M.S", "m.."}, one, "Fixture: every m belongs to a mouth (2 != 1)"},
      {{"MSS"}, one, "Fixture: one stone per mouth (2 != 1)"},
      // Equal counts, but both mouths are nearest the left stone.
      {{"SM.M...S"}, two, "Fixture: one stone per mouth (1 != 2)"},
  };
  for (const auto& c : cases) {
    const HandDrawn row{"Fixture", "Nowhere", c.lines, id, AreaId{1}};
    // An empty message means that the map and its tables fit together.
    EXPECT_EQ(fault_of(row, c.mouths, small), c.message) << c.lines[0];
  }
  // The real shapes know no cave 10.
  const std::string_view lines[] = {"M.S"};
  const rooms::HandMouth ten[] = {{id, CaveId{10}}};
  EXPECT_EQ(fault_of({"Fixture", "Nowhere", lines, id, AreaId{1}}, ten, real_shape),
            "HAND_MOUTHS names real or reserved caves");
}

TEST(HandDrawn, StoneIsTheNearestToTheAnchorEarlierOnATie) {
  // With pictures of one tile, the anchor, the door and the outer rectangle are all the "M" tile
  // itself, so distances can be read off the drawing.
  const rooms::MouthShapes unit = [](CaveId) -> std::optional<MouthShape> { return MouthShape{1, 1, 0, 1, 1}; };
  const RoomId id{50, 0};
  const rooms::HandMouth two[] = {{id, CaveId{1}}, {id, CaveId{2}}};
  // The first mouth has both stones at distance 2; the second has the right one nearer.
  const std::string_view lines[] = {"S.M.S.M"};
  const Room r = rooms::parse_hand_drawn({"Tie", "Nowhere", lines, id, AreaId{1}}, two, unit);
  ASSERT_EQ(r.mouths.size(), 2u);
  EXPECT_EQ(r.mouths[0].stone, (Pos{0, 0}));
  // The front is still the row below the stone, even though row 1 lies off this map of one row.
  EXPECT_EQ(r.mouths[0].stone_front, (Pos{0, 1}));
  EXPECT_EQ(r.mouths[1].stone, (Pos{4, 0}));
  // Across rows too: the first mouth's two stones both lie at distance 2, and (0, 0) reads first.
  const std::string_view rows[] = {"S...", ".M.M", "..S."};
  const Room rr = rooms::parse_hand_drawn({"Tie", "Nowhere", rows, id, AreaId{1}}, two, unit);
  ASSERT_EQ(rr.mouths.size(), 2u);
  EXPECT_EQ(rr.mouths[0].stone, (Pos{0, 0}));
  // Distance is the sum of both axes: the mouth at (3, 1) is 3 + 1 = 4 from (0, 0) but 1 + 1 = 2
  // from (2, 2).
  EXPECT_EQ(rr.mouths[1].stone, (Pos{2, 2}));
}

TEST(Line, BresenhamTiles) {
  using L = std::vector<Pos>;
  // The start is left out and the target included, so a line has as many tiles as its longer axis
  // has steps. From (0, 0) to (3, 1) the exact y is 1/3 at x = 1 and 2/3 at x = 2, which round to
  // 0 and 1.
  EXPECT_EQ(Pos::line_to({0, 0}, {3, 1}), (L{{1, 0}, {2, 1}, {3, 1}}));
  EXPECT_EQ(Pos::line_to({0, 0}, {2, 2}), (L{{1, 1}, {2, 2}}));
  EXPECT_EQ(Pos::line_to({3, 1}, {0, 0}), (L{{2, 1}, {1, 0}, {0, 0}}));
  EXPECT_EQ(Pos::line_to({0, 0}, {0, -3}), (L{{0, -1}, {0, -2}, {0, -3}}));
  EXPECT_EQ(Pos::line_to({5, 5}, {5, 5}), L{});
  // Near the ends of the 32-bit range nothing overflows.
  EXPECT_EQ(Pos::line_to({INT32_MAX - 1, INT32_MIN}, {INT32_MAX, INT32_MIN + 2}),
            (L{{INT32_MAX, INT32_MIN + 1}, {INT32_MAX, INT32_MIN + 2}}));
  // A tie: at y = 1 the exact x is 0.5, and the line takes 1. The case near the 32-bit limits
  // above is this same line, moved.
  EXPECT_EQ(Pos::line_to({0, 0}, {1, 2}), (L{{1, 1}, {1, 2}}));
  LineWalk across({INT32_MIN, 0}, {INT32_MAX, 1});
  // The distance from INT32_MIN to INT32_MAX is 2^32 - 1, which no signed 32-bit count can hold.
  EXPECT_EQ(across.remaining(), 0xFFFFFFFFull);
  // Skipping all but one step must leave exactly the target for next.
  across.skip(across.remaining() - 1);
  EXPECT_EQ(across.next(), (Pos{INT32_MAX, 1}));
  EXPECT_TRUE(across.done());
}

TEST(Line, SkippingLandsWhereSteppingDoes) {
  // The fixed seed repeats the same cases on each run, so a failure can be reproduced.
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> coord(-12, 12);
  for (int n = 0; n < 3000; ++n) {
    const Pos a{coord(gen), coord(gen)}, b{coord(gen), coord(gen)};
    const auto line = Pos::line_to(a, b);
    for (size_t k = 0; k < line.size(); ++k) {
      // skip and next both move the walk on, so each k needs a fresh one. At k = 0 the skip must
      // change nothing; at the last k the next tile is the target and remaining drops to 0.
      LineWalk walk(a, b);
      walk.skip(k);
      ASSERT_EQ(walk.next(), line[k]) << a.x << "," << a.y << " → " << b.x << "," << b.y << " skip " << k;
      ASSERT_EQ(walk.remaining(), line.size() - k - 1);
    }
  }
}

TEST(Room, Sight) {
  const Room r = drawn({
      "..~~ ..",
      "...T...",
      "O......",
  });
  EXPECT_TRUE(r.sight(0, 0, 6, 0));   // across water and void
  EXPECT_FALSE(r.sight(0, 1, 6, 1));  // the tree is in between
  EXPECT_TRUE(r.sight(0, 1, 3, 1));   // the tree is the target
  EXPECT_TRUE(r.sight(3, 1, 6, 1));   // the start never blocks
  EXPECT_TRUE(r.sight(2, 2, 2, 2));   // an empty line
  EXPECT_FALSE(r.sight(-3, 2, 3, 2));  // from outside, through the boulder at (0, 2)
  // The whole line runs outside the room, where nothing can block.
  EXPECT_TRUE(r.sight(-5, -5, -1, -1));
  // Enters from the right over the grass at columns 6 to 4; the tree at (3, 1) is the target and
  // so does not count.
  EXPECT_TRUE(r.sight(10, 1, 3, 1));
  // Only 7 of the 2^32 tiles on this row lie in the room, so a sight that visited them one by one
  // would make this test very slow.
  EXPECT_FALSE(r.sight(INT32_MIN, 1, INT32_MAX, 1));  // the whole 32-bit row, through the tree
  EXPECT_TRUE(r.sight(INT32_MIN, 0, INT32_MAX, 0));
  EXPECT_FALSE(r.sight(INT32_MIN, 2, 6, 2));
  EXPECT_TRUE(r.sight(int64_t{INT32_MAX} + 1, 1, 0, 1));  // no 32-bit tile: nothing in the room is passed
  // A default Room has no tiles, so a tile lookup without a bounds check would read from an empty
  // vector.
  EXPECT_TRUE(Room{}.sight(0, 0, 5, 5));
}

TEST(Room, SightMatchesTheLineOverRandomCases) {
  const Room r = drawn({
      ".T..~.#",
      "...O...",
      "H..... ",
      "..T,,:.",
  });
  // States the rule in its plainest form: a blocking tile strictly between the two ends hides the
  // target. line_to already leaves out the start, and i + 1 < size leaves out the target without
  // wrapping on an empty line. inside must come before terrain, because the ends reach far beyond
  // the 7 × 4 room.
  auto by_line = [&](Pos a, Pos b) {
    const auto line = Pos::line_to(a, b);
    for (size_t i = 0; i + 1 < line.size(); ++i)
      if (r.inside(line[i].x, line[i].y) && rooms::blocks_sight(r.terrain(line[i].x, line[i].y))) return false;
    return true;
  };
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> coord(-30, 30);
  for (int n = 0; n < 20000; ++n) {
    const Pos a{coord(gen), coord(gen)}, b{coord(gen), coord(gen)};
    ASSERT_EQ(r.sight(a.x, a.y, b.x, b.y), by_line(a, b)) << a.x << "," << a.y << " → " << b.x << "," << b.y;
  }
}

TEST(Room, Walkable) {
  const Room dock = rooms::parse_hand_drawn(hand("Wickhaven Dock"));
  EXPECT_TRUE(dock.walkable(31, 9));
  EXPECT_FALSE(dock.walkable(32, 9));  // plank with Nell on it
  EXPECT_FALSE(dock.walkable(3, 1));   // hut
  EXPECT_FALSE(dock.walkable(0, 0));   // void
  // The map is 45 × 18, so x = 45 and y = 18 are the first tiles past its edges. The 64-bit
  // extremes would land on real tiles, or overflow, if they were cut to 32 bits or multiplied
  // before the bounds check.
  for (auto [x, y] : std::initializer_list<std::pair<int64_t, int64_t>>{
           {-1, 9}, {45, 9}, {5, 18}, {5, -1}, {INT64_MIN, 0}, {INT64_MAX, INT64_MAX}})
    EXPECT_FALSE(dock.walkable(x, y)) << x << "," << y;

  const Room spindle = rooms::parse_hand_drawn(hand("Spindle Landing"));
  // mouth_of gives null for a cave without a mouth here; cave 4's mouth is in this map, as the
  // table of mouths above shows.
  const Mouth& cairn = *spindle.mouth_of(CaveId{4});
  int doors = 0;
  for (Pos p : spindle.positions()) {
    if (!cairn.outer.holds(p.x, p.y)) continue;
    const bool door = cairn.door.holds(p.x, p.y);
    EXPECT_EQ(spindle.walkable(p.x, p.y), door) << p.x << "," << p.y;
    EXPECT_EQ(spindle.under_prop(p.x, p.y), !door) << p.x << "," << p.y;
    doors += door;
  }
  // The door is 5 × 3, so 15. Without this count the loop would also pass if no tile of the outer
  // rectangle were visited.
  EXPECT_EQ(doors, 15);
}

TEST(Room, Positions) {
  const Room r = drawn({"...", "..."});
  std::vector<Pos> got;
  for (Pos p : r.positions()) got.push_back(p);
  // x runs fastest, the same order in which tiles are stored at y * width + x.
  EXPECT_EQ(got, (std::vector<Pos>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
  EXPECT_TRUE(Room{}.positions().empty());
}

TEST(Room, SpawnTilesKeepAwayFromExitsSafeSpotAndWaystone) {
  Room r = drawn(std::vector<std::string>(9, std::string(12, '.')));
  // Index 5 * 12 + 6 is the tile (6, 5), the one tile of the 12 × 9 room that cannot be walked on:
  // 108 - 1 = 107.
  r.tiles[5 * 12 + 6] = Terrain::Tree;
  const auto all = r.spawn_tiles();
  EXPECT_EQ(all.size(), 12u * 9 - 1);  // nothing to keep away from: every walkable tile

  r.exits = {{{0, 0}, {1, 1}, {1, 0}}, {{11, 8}, {1, 1}, {1, 0}}};
  r.safe = Pos{6, 4};
  r.waystone = Pos{11, 0};
  const auto tiles = r.spawn_tiles();
  EXPECT_FALSE(tiles.empty());
  std::set<Pos> got(tiles.begin(), tiles.end());
  for (Pos p : r.positions()) {
    int near = 99;
    // The nearest of the four kept places decides, counted as steps along both axes. (3, 0) is 3
    // from the exit at (0, 0) and is left out; (4, 0) is 4 from it and farther from the others, so
    // it stays. 99 is above the largest distance in this room, 11 + 8 = 19.
    for (Pos k : {Pos{0, 0}, Pos{11, 8}, Pos{6, 4}, Pos{11, 0}}) near = std::min(near, std::abs(p.x - k.x) + std::abs(p.y - k.y));
    EXPECT_EQ(got.count(p) == 1, near >= 4 && r.walkable(p.x, p.y)) << p.x << "," << p.y;
  }
  // Reading order matters beside the set comparison above, which cannot see order.
  EXPECT_TRUE(std::is_sorted(tiles.begin(), tiles.end(), [](Pos a, Pos b) { return std::pair{a.y, a.x} < std::pair{b.y, b.x}; }));
}

TEST(Room, MouthStoneNpcAndExitLookups) {
  const Room moss = rooms::parse_hand_drawn(hand("Mossreach Landing"));
  // mouth_near: a door tile or the tile right below one; nothing else.
  for (Pos p : moss.positions()) {
    // The first mouth in the list wins, and p.y - 1 asks whether the tile above is a door.
    std::optional<CaveId> want;
    for (const auto& m : moss.mouths)
      if (!want && (m.door.holds(p.x, p.y) || m.door.holds(p.x, p.y - 1))) want = m.cave;
    EXPECT_EQ(moss.mouth_near(p.x, p.y), want) << p.x << "," << p.y;
  }
  EXPECT_EQ(moss.mouth_near(14, 5), CaveId{1});
  EXPECT_EQ(moss.mouth_near(14, 6), std::nullopt);
  EXPECT_EQ(moss.mouth_near(43, 4), CaveId{5});
  EXPECT_EQ(moss.mouth_at(43, 3)->cave, CaveId{5});
  // Unlike mouth_near, mouth_at takes only the door tiles, so the tile below gives null.
  EXPECT_EQ(moss.mouth_at(43, 4), nullptr);
  EXPECT_EQ(moss.mouth_of(CaveId{2})->anchor, (Pos{43, 12}));
  EXPECT_EQ(moss.mouth_of(CaveId{3}), nullptr);
  EXPECT_EQ(moss.stone_near(18, 4), CaveId{1});
  EXPECT_EQ(moss.stone_near(18, 5), CaveId{1});
  EXPECT_EQ(moss.stone_near(17, 5), std::nullopt);  // diagonal: distance 2
  EXPECT_EQ(moss.stone_near(39, 2), CaveId{5});
  EXPECT_FALSE(moss.under_prop(14, 4));
  // (12, 2) is the top left corner of cave 1's outer rectangle and (11, 2) is the tile beside it,
  // while the door at (14, 4) stays open.
  EXPECT_TRUE(moss.under_prop(12, 2));
  EXPECT_FALSE(moss.under_prop(11, 2));

  const Room dock = rooms::parse_hand_drawn(hand("Wickhaven Dock"));
  EXPECT_EQ(dock.npc_at(11, 14), NpcId{3});
  EXPECT_EQ(dock.npc_at(12, 14), std::nullopt);
  EXPECT_EQ(dock.npc_pos(NpcId{1}), (Pos{32, 9}));
  EXPECT_EQ(dock.npc_pos(NpcId{4}), std::nullopt);

  Room r = drawn({"....", "...."});
  // Duplicates are placed here on purpose: two exits on one tile, two NPCs on one tile and one
  // NpcId at two places. Each lookup must give the first entry.
  r.exits = {{{3, 1}, {5, 5}, {7, 0}}, {{3, 1}, {6, 6}, {8, 0}}, {{0, 0}, {1, 1}, {9, 0}}};
  r.npcs = {{NpcId{7}, {1, 1}}, {NpcId{8}, {1, 1}}, {NpcId{7}, {2, 1}}};
  EXPECT_EQ(r.exit_at(3, 1)->to, (RoomId{7, 0}));  // the first of two on one tile
  EXPECT_EQ(r.exit_at(1, 0), nullptr);
  EXPECT_EQ(r.npc_at(1, 1), NpcId{7});
  EXPECT_EQ(r.npc_pos(NpcId{7}), (Pos{1, 1}));
}

TEST(Room, Picture) {
  // The map with its spot, mouth and NPC characters drawn as the picture draws them.
  for (const auto& row : rooms::HAND_DRAWN) {
    const Room r = rooms::parse_hand_drawn(row);
    std::string want;
    for (int32_t y = 0; y < r.height; ++y) {
      const std::string_view line = row.lines[static_cast<size_t>(y)];
      for (int32_t x = 0; x < r.width; ++x) {
        char c = x < static_cast<int32_t>(line.size()) ? line[static_cast<size_t>(x)] : ' ';
        bool door = false;
        for (const auto& m : r.mouths) door = door || m.door.holds(x, y);
        // The map has one "M" per mouth, on its anchor, but the picture shows "M" on each door
        // tile, so Cairnfall's door becomes 15 of them.
        if (door) c = 'M';
        else if (c == 'M') c = 'm';
        else if (std::string_view("NBKGCE").find(c) != std::string_view::npos) c = 'N';
        else if (c == '&') c = '@';
        else if (c == 'U') c = 'O';
        else if (c == 'Q') c = '.';
        want.push_back(c);
      }
      want.push_back('\n');
    }
    EXPECT_EQ(r.ascii(), want) << row.name;
  }
  Room cave = drawn({"...", "..."});
  // An exit is drawn as "+" over its terrain.
  cave.exits = {{{0, 1}, {0, 0}, {1, 0}}};
  EXPECT_EQ(cave.ascii(), "...\n+..\n");
  Room narrow;
  // Rows still end in a newline when they have no tiles, so a height of 3 gives three; with no
  // rows, whatever the width, the picture is empty.
  narrow.height = 3;
  EXPECT_EQ(narrow.ascii(), "\n\n\n");
  Room flat;
  flat.width = 4;
  EXPECT_EQ(flat.ascii(), "");
}
