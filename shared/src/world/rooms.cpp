/*
 * Answers questions about a single room (what can be walked on, seen across, or stands on a tile)
 * and turns hand-drawn ASCII maps into rooms. The parser makes one pass over the glyphs to fill
 * terrain, markers and NPCs, then fits each cave mouth's known shape around its M and faults on a
 * mismatch. The room methods read the exits, NPCs and mouths stored that way, and their list
 * searches return the first match. Terrain alone does not decide walking: mouth and NPC tiles have
 * walkable ground, so walkable() must also consult those lists.
 */
#include "world/rooms.hpp"

#include <fmt/format.h>

#include <cstdlib>

#include "world/caves.hpp"
#include "base/fault.hpp"

namespace tarvoln {

namespace {

int64_t manhattan(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  return std::llabs(ax - bx) + std::llabs(ay - by);
}

bool at(Pos p, int64_t x, int64_t y) { return p.x == x && p.y == y; }

}  // namespace

// ---- Questions put to one room ----

bool Room::walkable(int64_t x, int64_t y) const {
  if (!inside(x, y) || !rooms::is_walkable(terrain(x, y))) return false;
  for (const auto& [npc, pos] : npcs)
    if (at(pos, x, y)) return false;
  // Mouth pictures lie on grass, so the terrain test alone would let walkers through the picture;
  // only its door stays open.
  return !under_prop(x, y);
}

// True when no tile strictly between the two ends blocks sight. Neither end is tested, and tiles
// outside the room never block, so a line that misses the room is clear.
bool Room::sight(int64_t from_x, int64_t from_y, int64_t to_x, int64_t to_y) const {
  // Scripts and servers hand in 32-bit tiles; a tile beyond that cannot be in a room anyway.
  auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  if (!fits(from_x) || !fits(from_y) || !fits(to_x) || !fits(to_y) || width <= 0 || height <= 0) return true;
  LineWalk walk({static_cast<int32_t>(from_x), static_cast<int32_t>(from_y)},
                {static_cast<int32_t>(to_x), static_cast<int32_t>(to_y)});
  const uint64_t length = walk.length();
  const bool x_major = walk.dx() >= walk.dy();
  // On a diagonal both distances are equal and x counts as the major axis; the minor formula below
  // then gives the same step for y.
  const uint64_t minor = x_major ? walk.dy() : walk.dx();

  // The line is walked, never built, and only over the room: both coordinates move one way, so
  // the first step at which each has come into the room's range can be worked out directly.
  auto entry = [&](int64_t c0, int32_t s, int64_t size, bool major) -> std::optional<uint64_t> {
    if (c0 >= 0 && c0 < size) return 0;
    // Outside the range and standing still or moving away: this coordinate never enters, so the
    // line misses the room.
    if (s == 0 || (c0 < 0 && s < 0) || (c0 >= size && s > 0)) return std::nullopt;
    const uint64_t moves = static_cast<uint64_t>(c0 < 0 ? -c0 : c0 - (size - 1));
    if (major) return moves;
    using u128 = unsigned __int128;
    // The 128-bit type is needed because 2 × length × moves can exceed 64 bits for far-apart
    // tiles. With length 10, minor 3 and 2 moves wanted, need is 30 and the rounded-up division by
    // 6 gives step 5.
    const u128 need = 2 * u128{length} * moves - length;  // minor_moves(k) ≥ moves
    return static_cast<uint64_t>((need + 2 * u128{minor} - 1) / (2 * u128{minor}));
  };
  const auto ex = entry(from_x, walk.sx(), width, x_major);
  const auto ey = entry(from_y, walk.sy(), height, !x_major);
  if (!ex || !ey) return true;
  // The line is in the room only once both coordinates are in range, hence the later of the two
  // entries.
  const uint64_t first = std::max(*ex, *ey);
  if (first >= length) return true;  // only the target is left, and it never blocks
  // Skipping one step fewer than first makes step first the next tile handed out.
  walk.skip(first == 0 ? 0 : first - 1);

  // Past an edge and not heading back. Each coordinate moves one way only, so the rest of the line
  // cannot touch the room and the walk can stop early.
  auto gone = [](int64_t v, int32_t s, int64_t size) { return (v < 0 && s <= 0) || (v >= size && s >= 0); };
  while (!walk.done()) {
    const Pos p = walk.next();
    // The step just taken was the target, which must not block: one can see a tree although not
    // past it.
    if (walk.done()) break;
    if (inside(p.x, p.y)) {
      if (rooms::blocks_sight(terrain(p.x, p.y))) return false;
    } else if (gone(p.x, walk.sx(), width) || gone(p.y, walk.sy(), height)) {
      break;
    }
  }
  return true;
}

// Walkable tiles at Manhattan distance 4 or more from each exit, the safe spot and the waystone.
// With an exit at (3, 4), tile (5, 5) is 3 away and dropped, while (5, 6) is 4 away and kept.
std::vector<Pos> Room::spawn_tiles() const {
  std::vector<Pos> keep_away;
  for (const auto& e : exits) keep_away.push_back(e.pos);
  if (safe) keep_away.push_back(*safe);
  if (waystone) keep_away.push_back(*waystone);
  std::vector<Pos> out;
  for (Pos p : positions()) {
    if (!walkable(p.x, p.y) || exit_at(p.x, p.y)) continue;
    bool far = true;
    for (Pos k : keep_away)
      if (manhattan(p.x, p.y, k.x, k.y) < 4) {
        far = false;
        break;
      }
    if (far) out.push_back(p);
  }
  return out;
}

// The waystone wins; without one, a docked room counts only if it also has a safe spot, and then
// the arrival tile is used, not the dock tile.
std::optional<Pos> Room::windgate_spot() const {
  if (waystone) return waystone;
  if (dock && safe) return dock->second;
  return std::nullopt;
}

std::string Room::ascii() const {
  std::string out;
  const int64_t w = width > 0 ? width : 0;
  const int64_t h = height > 0 ? height : 0;
  out.reserve(static_cast<size_t>((w + 1) * h));
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      // The order of the tests decides what shows when things share a tile: the door must come
      // before the outer rectangle that contains it, and terrain comes last. The result is not a
      // map to parse again, since it prints M on every door tile and N for any NPC.
      auto glyph = [&]() -> char {
        if (safe && at(*safe, x, y)) return '@';
        if (dock && at(dock->first, x, y)) return 'D';
        if (waystone && at(*waystone, x, y)) return 'W';
        if (mouth_at(x, y)) return 'M';
        for (const auto& m : mouths)
          if (at(m.stone, x, y)) return 'S';
        for (const auto& m : mouths)
          if (m.outer.holds(x, y)) return 'm';
        if (npc_at(x, y)) return 'N';
        if (exit_at(x, y)) return '+';
        const auto t = static_cast<size_t>(terrain(x, y));
        return t < rooms::GLYPHS.size() ? rooms::GLYPHS[t] : '?';
      };
      out.push_back(glyph());
    }
    out.push_back('\n');
  }
  return out;
}

// Matches on a door tile or directly below one: with a door's bottom row at y = 7, a tile at y = 8
// in the door's columns still counts.
std::optional<CaveId> Room::mouth_near(int64_t x, int64_t y) const {
  for (const auto& m : mouths)
    if (m.door.holds(x, y) || m.door.holds(x, y - 1)) return m.cave;
  return std::nullopt;
}

// Distance 1 covers the stone's tile and its four orthogonal neighbours, not the diagonals.
std::optional<CaveId> Room::stone_near(int64_t x, int64_t y) const {
  for (const auto& m : mouths)
    if (manhattan(m.stone.x, m.stone.y, x, y) <= 1) return m.cave;
  return std::nullopt;
}

bool Room::under_prop(int64_t x, int64_t y) const {
  for (const auto& m : mouths)
    if (m.outer.holds(x, y) && !m.door.holds(x, y)) return true;
  return false;
}

std::optional<NpcId> Room::npc_at(int64_t x, int64_t y) const {
  for (const auto& [npc, pos] : npcs)
    if (at(pos, x, y)) return npc;
  return std::nullopt;
}

std::optional<Pos> Room::npc_pos(NpcId npc) const {
  for (const auto& [id, pos] : npcs)
    if (id == npc) return pos;
  return std::nullopt;
}

// The pointer refers into this room's own list, so it is valid only while the room lives and its
// exits are not changed. The mouth lookups below return pointers of the same kind.
const Exit* Room::exit_at(int64_t x, int64_t y) const {
  for (const auto& e : exits)
    if (at(e.pos, x, y)) return &e;
  return nullptr;
}

const Mouth* Room::mouth_at(int64_t x, int64_t y) const {
  for (const auto& m : mouths)
    if (m.door.holds(x, y)) return &m;
  return nullptr;
}

const Mouth* Room::mouth_of(CaveId cave) const {
  for (const auto& m : mouths)
    if (m.cave == cave) return &m;
  return nullptr;
}

// ---- Hand-drawn maps ----

namespace rooms {
namespace {

struct Glyph {
  char c;
  Terrain terrain;
};

// Marker glyphs also need a row here, giving the ground beneath them; without it the tile would
// stay Void and could not be walked on.
constexpr Glyph GLYPH_TABLE[] = {
    {'#', Terrain::Cliff}, {'T', Terrain::Tree},    {'O', Terrain::Boulder}, {'U', Terrain::Boulder},
    {'~', Terrain::Water}, {'.', Terrain::Grass},   {'Q', Terrain::Grass},   {',', Terrain::Flowers},
    {':', Terrain::Path},  {'@', Terrain::Path},    {'W', Terrain::Path},    {'=', Terrain::Bridge},
    {'-', Terrain::Plank}, {'&', Terrain::Plank},   {'D', Terrain::Plank},   {'H', Terrain::Hut},
    {'m', Terrain::Grass}, {'M', Terrain::Grass},   {'S', Terrain::Grass},   {'N', Terrain::Plank},
    {'B', Terrain::Path},  {'K', Terrain::Path},    {'G', Terrain::Grass},   {'C', Terrain::Grass},
    {'E', Terrain::Path},
};

// Terrain by ASCII character; -1 for characters the table does not hold (void).
constexpr std::array<int8_t, 128> TERRAIN_OF = [] {
  std::array<int8_t, 128> t{};
  t.fill(-1);
  for (const auto& g : GLYPH_TABLE) t[static_cast<unsigned char>(g.c)] = static_cast<int8_t>(g.terrain);
  return t;
}();

// Each glyph here also has its ground in GLYPH_TABLE, so a new NPC needs an entry in both tables.
constexpr std::pair<char, uint16_t> NPC_GLYPHS[] = {{'N', 1}, {'B', 2}, {'K', 3}, {'G', 4}, {'C', 5}, {'E', 6}};

// One Unicode character per element: 0 for anything outside ASCII, which the table never holds.
std::string characters(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (unsigned char b : line) {
    // Keeping one element per character keeps columns aligned: a two-byte letter between # and .
    // yields three elements, not four.
    if ((b & 0xC0) == 0x80) continue;  // continuation byte of the character before
    out.push_back(b < 0x80 ? static_cast<char>(b) : '\0');
  }
  return out;
}

template <class A, class B>
void must_equal(std::string_view room, std::string_view what, A a, B b) {
  // Both sides are widened to int64_t so that signed and unsigned counts compare by value.
  if (static_cast<int64_t>(a) != static_cast<int64_t>(b)) content_fault(fmt::format("{}: {} ({} != {})", room, what, a, b));
}

}  // namespace

Room parse_hand_drawn(const HandDrawn& row, std::span<const HandMouth> hand_mouths, const MouthShapes& shapes) {
  std::vector<std::string> lines;
  size_t width = 0;
  for (auto line : row.lines) {
    lines.push_back(characters(line));
    width = std::max(width, lines.back().size());
  }
  const size_t height = lines.size();
  if (width > INT32_MAX || height > INT32_MAX || uint64_t{width} * height > INT32_MAX)
    content_fault(fmt::format("{}: the map is too large", row.name));

  Room room;
  room.name = std::string(row.name);
  room.area_name = std::string(row.area_name);
  room.id = row.id;
  room.area = row.area;
  room.width = static_cast<int32_t>(width);
  room.height = static_cast<int32_t>(height);
  // Lines shorter than the widest one keep this Void on their right.
  room.tiles.assign(width * height, Terrain::Void);

  std::vector<uint8_t> mouth_tile(width * height, 0);
  size_t mouth_tiles = 0;
  std::vector<Pos> anchors, stones;
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < lines[y].size(); ++x) {
      const char c = lines[y][x];
      const Pos p{static_cast<int32_t>(x), static_cast<int32_t>(y)};
      const size_t i = y * width + x;
      if (const int8_t t = TERRAIN_OF[static_cast<unsigned char>(c) & 0x7F]; t >= 0)
        room.tiles[i] = static_cast<Terrain>(t);
      switch (c) {
        // Single markers are overwritten, so the last one in reading order wins.
        case '@': case '&': room.safe = p; break;
        // The arrival tile starts out as the dock tile itself.
        case 'D': room.dock = std::pair{p, p}; break;
        case 'W': room.waystone = p; break;
        case 'U': room.well = p; break;
        case 'Q': room.gate = p; break;
        // An M is part of the picture too, so it falls through to be counted with the m tiles.
        case 'M': anchors.push_back(p); [[fallthrough]];
        case 'm': mouth_tile[i] = 1; ++mouth_tiles; break;
        case 'S': stones.push_back(p); break;
        default:
          for (auto [glyph, npc] : NPC_GLYPHS)
            if (glyph == c) room.npcs.emplace_back(NpcId{npc}, p);
      }
    }
  }

  std::vector<CaveId> caves;
  for (const auto& hm : hand_mouths)
    if (hm.room == row.id) caves.push_back(hm.cave);
  // This must hold before the loop below, which indexes caves by anchor.
  must_equal(row.name, "one HAND_MOUTHS entry per M", caves.size(), anchors.size());

  int64_t outer_area = 0;
  for (size_t k = 0; k < anchors.size(); ++k) {
    const auto shape = shapes(caves[k]);
    if (!shape) content_fault("HAND_MOUTHS names real or reserved caves");
    const auto [ow, oh, dc, dw, dh] = *shape;
    const auto mid = static_cast<uint8_t>(dc + static_cast<uint8_t>(dw - 1) / 2);
    const Pos a = anchors[k];
    // The anchor sits on the picture's bottom row in the door's middle column. For shape {5, 4, 1,
    // 3, 2} and M at (10, 8), mid is 2, outer covers x 8 to 12 and y 5 to 8, and the door covers x
    // 9 to 11 and y 7 to 8.
    const Rect outer{a.x - mid, a.y - oh + 1, ow, oh};
    auto bad_picture = [&] {
      content_fault(fmt::format("{}: cave {}'s mouth is {}x{} with its door at column {}", row.name,
                                caves[k].value, ow, oh, mid));
    };
    // A door of no tiles leaves the anchor outside every door: the picture cannot be right.
    if (dw == 0 || dh == 0) bad_picture();
    for (int64_t y = outer.y; y < int64_t{outer.y} + oh; ++y)
      for (int64_t x = outer.x; x < int64_t{outer.x} + ow; ++x)
        if (!room.inside(x, y) || !mouth_tile[static_cast<size_t>(y * room.width + x)]) bad_picture();
    const Rect door{outer.x + dc, a.y + 1 - dh, dw, dh};

    if (stones.empty()) content_fault(fmt::format("{}: every mouth has a stone", row.name));
    Pos stone = stones.front();
    // The strict comparison leaves a tie with the stone that comes first in reading order.
    for (Pos s : stones)
      if (manhattan(s.x, s.y, a.x, a.y) < manhattan(stone.x, stone.y, a.x, a.y)) stone = s;

    room.mouths.push_back(Mouth{door, outer, a, {a.x, a.y + 1}, stone, {stone.x, stone.y + 1}, caves[k]});
    outer_area += int64_t{ow} * oh;
  }
  // A stray m outside the pictures raises the first count; overlapping pictures raise the second,
  // because their shared tiles are added twice.
  must_equal(row.name, "every m belongs to a mouth", mouth_tiles, outer_area);
  must_equal(row.name, "one stone per mouth", stones.size(), room.mouths.size());
  // Equal counts are not enough when two mouths settle on the same stone.
  size_t distinct = 0;
  // Counts each stone at its first use: three mouths settling on stones A, A and B give 2, which
  // faults against 3.
  for (size_t k = 0; k < room.mouths.size(); ++k) {
    bool seen = false;
    for (size_t j = 0; j < k; ++j) seen = seen || room.mouths[j].stone == room.mouths[k].stone;
    distinct += seen ? 0 : 1;
  }
  must_equal(row.name, "one stone per mouth", distinct, room.mouths.size());
  return room;
}

Room parse_hand_drawn(const HandDrawn& row) {
  // A cave without mouth art yields no shape, which the full overload turns into a content fault.
  return parse_hand_drawn(row, HAND_MOUTHS, [](CaveId cave) -> std::optional<MouthShape> {
    if (auto art = caves::mouth_art(cave)) return art->second;
    return std::nullopt;
  });
}

}  // namespace rooms
}  // namespace tarvoln
