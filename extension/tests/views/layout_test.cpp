/*
 * Checks the room layouts, cave mouths and walking steps handed to the scripts against the world's
 * own tables. Most tests fetch a room, pass it to a builder and read the dictionary back with the
 * check helpers, comparing it with fields of that same room. Fallbacks for unknown ids are reached
 * by altering a copy of a real room, so the shared tables stay unchanged and the tests do not
 * depend on their order. The step tests search the dock room for suitable tiles instead of fixing
 * coordinates, so they survive small edits to the map.
 */
#include "views/layout.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "view_check.hpp"
#include "world/caves.hpp"
#include "world/content.hpp"

namespace tarvoln::views {
namespace {

namespace c = check;

const Room& room_at(uint16_t zone, uint8_t index) {
  const Room* r = rooms::room(RoomId{zone, index});
  // The index is a uint8_t, which a stream would print as a character; int{index} makes it a
  // number.
  EXPECT_NE(r, nullptr) << zone << "," << int{index};
  static const Room none;
  return r ? *r : none;
}

TEST(RoomLayout, KnownAndUnknownRooms) {
  const Room& landing = room_at(0, 0);
  Dictionary d = room_layout(Vector2i{0, 0});
  ASSERT_EQ(d.size(), 22u);
  const auto& tiles = c::at(d, "tiles").get<values::PackedInt32Array>();
  EXPECT_EQ(tiles.size(), static_cast<size_t>(landing.width * landing.height));
  // Fatal, so one shifted tile array stops at its first wrong tile instead of reporting nearly
  // every tile after it.
  for (size_t i = 0; i < tiles.size(); ++i) ASSERT_EQ(tiles[i], static_cast<int32_t>(landing.tiles[i])) << i;
  EXPECT_EQ(c::sub(d, "cave").size(), 0u);
  EXPECT_EQ(c::list(d, "mouths").size(), landing.mouths.size());

  // (70000, 300) asks for (65535, 255), which no room has.
  EXPECT_TRUE(room_layout(Vector2i{70000, 300}).empty());
  // Coordinates are clamped to the id's range and not wrapped: -1 becomes 0, so this is the
  // landing. Wrapping would have asked for (65535, 255).
  EXPECT_EQ(room_layout(Vector2i{-1, -1}), room_layout(Vector2i{0, 0}));
}

TEST(RoomLayout, SpotsAndLooks) {
  struct Case {
    uint16_t zone;
    uint8_t index;
    const char* look;
  } cases[] = {{0, 0, "grass"}, {0, 1, "grass"}, {0, 3, "desert"}, {0, 4, "volcano"}, {900, 0, "grass"},
               {109, 0, "volcano"}, {107, 0, "desert"}};
  for (const auto& k : cases) {
    const Room& r = room_at(k.zone, k.index);
    Dictionary d = layout_dict(r);
    EXPECT_EQ(c::text(d, "look"), k.look) << r.name;
    EXPECT_EQ(c::flag(d, "safe"), r.safe.has_value()) << r.name;
    // A missing spot is (-1, -1), which is no tile of any room, so the key keeps its Vector2i
    // type. For a dock, the first of its two stored values is the one shown.
    EXPECT_EQ(c::at(d, "dock"), Variant(r.dock ? Vector2i{r.dock->first.x, r.dock->first.y} : Vector2i{-1, -1}));
    EXPECT_EQ(c::at(d, "waystone"), Variant(or_no_tile(r.waystone)));
  }
  // The Keepfield has a safe spot and a well but no dock.
  Dictionary keep = layout_dict(room_at(900, 0));
  EXPECT_TRUE(c::flag(keep, "safe"));
  EXPECT_EQ(c::at(keep, "dock"), Variant(Vector2i{-1, -1}));
  EXPECT_NE(c::at(keep, "well"), Variant(Vector2i{-1, -1}));
  // A Warden Rift room has nothing of the sort, and no cave part.
  Dictionary rift = layout_dict(room_at(200, 0));
  EXPECT_FALSE(c::flag(rift, "safe"));
  EXPECT_EQ(c::at(rift, "gate"), Variant(Vector2i{-1, -1}));
  EXPECT_TRUE(c::sub(rift, "cave").empty());

  // A copy, as the room table is shared. Area 42 leads to no island, so the text falls back to
  // "?"; the unaltered room below shows that the lookup works otherwise.
  Room lost = room_at(0, 1);
  lost.area = AreaId{42};
  EXPECT_EQ(c::text(layout_dict(lost), "island"), "?");
  EXPECT_EQ(c::text(layout_dict(room_at(0, 1)), "island"), content::island_def(content::area_def(AreaId{5})->island)->name);
}

TEST(RoomLayout, NpcRows) {
  const Room& dock = room_at(0, 1);
  ASSERT_FALSE(dock.npcs.empty());
  Array npcs = c::list(layout_dict(dock), "npcs");
  ASSERT_EQ(npcs.size(), dock.npcs.size());
  for (size_t i = 0; i < npcs.size(); ++i) {
    const Dictionary& row = npcs[i].get<Dictionary>();
    EXPECT_EQ(c::keys(row), (std::vector<std::string>{"id", "name", "pos"}));
    EXPECT_EQ(c::num(row, "id"), dock.npcs[i].first.value);
    EXPECT_NE(c::text(row, "name"), "?");
  }
  // An NPC id without a definition keeps its row and gets "?" as its name, so the list still has
  // one row per NPC.
  Room odd = dock;
  odd.npcs = {{NpcId{999}, Pos{1, 1}}};
  EXPECT_EQ(c::text(c::list(layout_dict(odd), "npcs")[0].get<Dictionary>(), "name"), "?");
}

// Every cave room, cave by cave: exits line up, place numbers count from 1, boss rooms name bosses.
TEST(RoomLayout, CaveRoomsThroughEveryCave) {
  for (const CaveDef& cave : caves::all()) {
    const int64_t total = caves::room_count(cave);
    std::vector<const Room*> in_cave;
    for (const Room& r : rooms::rooms())
      if (r.is_cave_room() && r.cave == cave.id) in_cave.push_back(&r);
    ASSERT_EQ(static_cast<int64_t>(in_cave.size()), total) << cave.name;
    // One mark per place number. There are exactly `total` rooms and each number lies in 1 to
    // `total`, so if every mark is set at the end, no number was used twice.
    std::vector<bool> seen(static_cast<size_t>(total), false);
    for (const Room* r : in_cave) {
      Dictionary d = layout_dict(*r);
      Dictionary place = c::sub(d, "cave");
      ASSERT_EQ(place.size(), 10u) << r->name;
      EXPECT_EQ(c::num(place, "id"), cave.id.value);
      EXPECT_EQ(c::text(place, "name"), cave.name);
      const int64_t order = c::num(place, "order");
      ASSERT_GE(order, 1);
      ASSERT_LE(order, total);
      seen[static_cast<size_t>(order - 1)] = true;
      EXPECT_EQ(c::num(place, "rooms"), total);
      EXPECT_EQ(c::num(place, "floors") * c::num(place, "per_floor"), total);
      // Layout 0 is a single floor, so step and order are the same. Otherwise the order runs on
      // across floors: with 5 rooms per floor, step 3 on floor 2 is (2 - 1) * 5 + 3 = 8.
      if (cave.layout == 0) {
        EXPECT_EQ(c::num(place, "floor"), 1);
        EXPECT_EQ(c::num(place, "floors"), 1);
        EXPECT_EQ(c::num(place, "step"), order);
      } else {
        EXPECT_EQ((c::num(place, "floor") - 1) * c::num(place, "per_floor") + c::num(place, "step"), order);
      }
      ASSERT_NE(content::creature(cave.boss), nullptr);
      std::string boss(content::creature(cave.boss)->name);
      std::string both = cave.second_boss ? boss + " and " + std::string(content::creature(*cave.second_boss)->name) : boss;
      // The last two places hold bosses. In a cave of 10 rooms, place 9 has "boss" and names the
      // first boss; place 10 has "last" and names both, or the one again if there is no second.
      if (order == total - 1) {
        EXPECT_EQ(c::text(place, "bosses"), "boss") << r->name;
        EXPECT_EQ(c::text(place, "boss_names"), boss);
      } else if (order == total) {
        EXPECT_EQ(c::text(place, "bosses"), "last") << r->name;
        EXPECT_EQ(c::text(place, "boss_names"), both);
      } else {
        EXPECT_EQ(c::text(place, "bosses"), "");
        EXPECT_EQ(c::text(place, "boss_names"), "");
      }

      // The five exit arrays describe the same exits.
      const size_t n = r->exits.size();
      // Checked before the loop below, which uses one index for all the arrays.
      for (const char* key : {"exits", "exit_to", "exit_names", "exit_sealable", "exit_inner"})
        ASSERT_EQ(c::list(d, key).size(), n) << key;
      for (size_t i = 0; i < n; ++i) {
        const Exit& e = r->exits[i];
        EXPECT_EQ(c::list(d, "exit_to")[i], Variant(Vector2i{e.to.zone, e.to.index}));
        EXPECT_EQ(c::list(d, "exit_sealable")[i], Variant(false));
        // An exit is inner when it lies off the room's outermost ring. In a room 10 wide, x = 0
        // and x = 9 are border columns.
        const bool border = e.pos.x == 0 || e.pos.y == 0 || e.pos.x == r->width - 1 || e.pos.y == r->height - 1;
        EXPECT_EQ(c::list(d, "exit_inner")[i], Variant(!border));
        const Room* target = rooms::room(e.to);
        ASSERT_NE(target, nullptr);
        const std::string name = c::list(d, "exit_names")[i].get<String>().utf8();
        // The name is left empty when the exit stays within the same area name, so a label appears
        // only where the player would leave it.
        EXPECT_EQ(name, target->area_name == r->area_name ? "" : target->area_name) << r->name;
      }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), total) << cave.name;
  }
}

TEST(RoomLayout, ExitTexts) {
  // The cave's first room leads out to the landing of another area name; the next leads on inside.
  const Room& first = room_at(1, 0);
  Dictionary d = layout_dict(first);
  Array names = c::list(d, "exit_names");
  int outside = 0, inside = 0;
  // An empty name counts as leading on inside, any other as leading out.
  for (const auto& v : names.items()) (v.get<String>().empty() ? inside : outside)++;
  EXPECT_EQ(outside, 1);
  EXPECT_GE(inside, 1);

  Room odd = first;
  // The first exit goes to a room that does not exist and must get an empty name without failing.
  // The second lies on the left edge, x = 0, so it is a border exit whatever the room's size.
  odd.exits = {Exit{Pos{5, 5}, Pos{1, 1}, RoomId{6000, 9}}, Exit{Pos{0, 5}, Pos{1, 1}, RoomId{0, 0}}};
  Dictionary o = layout_dict(odd);
  EXPECT_EQ(c::list(o, "exit_names")[0], Variant(""));  // unknown target
  EXPECT_EQ(c::list(o, "exit_inner")[0], Variant(true));
  EXPECT_EQ(c::list(o, "exit_inner")[1], Variant(false));
}

TEST(MouthDict, KeysOfBuiltAndUnknownCaves) {
  const Room& landing = room_at(0, 0);
  ASSERT_FALSE(landing.mouths.empty());
  const Mouth& m = landing.mouths[0];
  const CaveDef* cave = caves::cave(m.cave);
  ASSERT_NE(cave, nullptr);
  Dictionary d = mouth_dict(m);
  EXPECT_EQ(c::keys(d), (std::vector<std::string>{"cave", "name", "built", "gate", "levels", "door", "doors", "front",
                                                  "rect", "sprite", "stone", "stone_front"}));
  EXPECT_TRUE(c::flag(d, "built"));
  EXPECT_EQ(c::text(d, "name"), cave->name);
  const auto [lo, hi] = cave->levels();
  // The text comes from the cave's own level range, so a change to the content tables needs no
  // edit here.
  EXPECT_EQ(c::text(d, "levels"), level_text(lo, hi));
  EXPECT_EQ(c::at(d, "doors"), Variant(values::Rect2i{{m.door.x, m.door.y}, {m.door.width, m.door.height}}));
  EXPECT_EQ(c::at(d, "rect"), Variant(values::Rect2i{{m.outer.x, m.outer.y}, {m.outer.width, m.outer.height}}));
  EXPECT_EQ(c::at(d, "door"), Variant(Vector2i{m.anchor.x, m.anchor.y}));
  EXPECT_EQ(c::at(d, "stone_front"), Variant(Vector2i{m.stone_front.x, m.stone_front.y}));
  EXPECT_NE(c::text(d, "sprite"), "");

  // A mouth whose cave is unknown keeps its dictionary, with gate 1, levels "1", name "?" and no
  // sprite; "built" is what tells it apart.
  Mouth nowhere = m;
  nowhere.cave = CaveId{200};
  Dictionary u = mouth_dict(nowhere);
  EXPECT_FALSE(c::flag(u, "built"));
  EXPECT_EQ(c::num(u, "gate"), 1);
  EXPECT_EQ(c::text(u, "levels"), "1");
  EXPECT_EQ(c::text(u, "name"), "?");
  EXPECT_EQ(c::text(u, "sprite"), "");
}

TEST(MouthDict, GateIsTheDepthOneLevel) {
  for (const Room& r : rooms::rooms()) {
    for (const Mouth& m : r.mouths) {
      const CaveDef* cave = caves::cave(m.cave);
      ASSERT_NE(cave, nullptr);
      // The gate is a variant. When it holds no level, the pointer is null and the expected number
      // is 99.
      const auto* level = std::get_if<Gate::Level>(&cave->gate);
      EXPECT_EQ(c::num(mouth_dict(m), "gate"), level ? level->level : 99) << cave->name;
    }
  }
}

// A walkable tile of the room whose neighbour in direction d is walkable too.
std::optional<Pos> open_pair(const Room& r, int dx, int dy) {
  for (Pos p : r.positions())
    if (r.walkable(p.x, p.y) && r.walkable(p.x + dx, p.y + dy)) return p;
  return std::nullopt;
}

// The numbers are 0 up, 1 down, 2 left and 3 right, the same order as dir_names. -1 stands for
// every refusal: already at the goal, unknown room, or a goal or start that cannot be used.
TEST(FirstStep, DirectionsAndRefusals) {
  const Room& dock = room_at(0, 1);
  const Vector2i room{0, 1};
  struct Move {
    int dx, dy;
    int64_t dir;
  } moves[] = {{0, -1, 0}, {0, 1, 1}, {-1, 0, 2}, {1, 0, 3}};
  for (const auto& m : moves) {
    auto p = open_pair(dock, m.dx, m.dy);
    ASSERT_TRUE(p);
    EXPECT_EQ(first_step(room, {p->x, p->y}, {p->x + m.dx, p->y + m.dy}), m.dir);
  }
  auto p = open_pair(dock, 0, -1);
  ASSERT_TRUE(p);
  EXPECT_EQ(first_step(room, {p->x, p->y}, {p->x, p->y}), -1);
  EXPECT_EQ(first_step({6000, 0}, {p->x, p->y}, {p->x, p->y - 1}), -1);

  // Goals that cannot be entered: trees, water, tiles under an NPC, tiles off the room.
  std::vector<Vector2i> blocked;
  for (Pos q : dock.positions()) {
    Terrain t = dock.terrain(q.x, q.y);
    // Four such tiles are enough, and the assertion after the loop makes sure there was at least
    // one.
    if ((t == Terrain::Tree || t == Terrain::Water) && blocked.size() < 4) blocked.push_back({q.x, q.y});
  }
  ASSERT_FALSE(blocked.empty());
  ASSERT_FALSE(dock.npcs.empty());
  blocked.push_back({dock.npcs[0].second.x, dock.npcs[0].second.y});
  // x = width is one past the last column. The next goal uses the integer limits, where careless
  // arithmetic on coordinates would overflow.
  blocked.push_back({dock.width, 0});
  blocked.push_back({std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()});
  for (Vector2i goal : blocked) EXPECT_EQ(first_step(room, {p->x, p->y}, goal), -1) << goal.x << "," << goal.y;

  // Extreme starts never reach into the room, and never crash.
  const int32_t top = std::numeric_limits<int32_t>::max(), bottom = std::numeric_limits<int32_t>::min();
  for (Vector2i from : {Vector2i{top, top}, Vector2i{bottom, bottom}, Vector2i{top, bottom}})
    EXPECT_EQ(first_step(room, from, {p->x, p->y}), -1);
}

TEST(FirstStep, ShortestWalkPrefersEarlierDirections) {
  // A 3 × 3 open square: from the middle to a corner both Up-then-Left and Left-then-Up are
  // shortest; Up comes first.
  const Room& dock = room_at(0, 1);
  for (Pos q : dock.positions()) {
    bool open = true;
    for (int dy = -1; dy <= 1 && open; ++dy)
      for (int dx = -1; dx <= 1 && open; ++dx) open = dock.walkable(q.x + dx, q.y + dy);
    // Needs all nine tiles walkable, so that both two-step ways to a corner are open and only the
    // tie rule decides.
    if (!open) continue;
    EXPECT_EQ(first_step({0, 1}, {q.x, q.y}, {q.x - 1, q.y - 1}), 0);
    // Down and right are equally short here, and down (1) wins over right (3). In the next check
    // down (1) wins over left (2).
    EXPECT_EQ(first_step({0, 1}, {q.x, q.y}, {q.x + 1, q.y + 1}), 1);
    EXPECT_EQ(first_step({0, 1}, {q.x, q.y}, {q.x - 1, q.y + 1}), 1);
    return;
  }
  // Reached when no square was found; without it the test would pass having checked nothing.
  FAIL() << "no open square";
}

TEST(StaticNames, TerrainAndDirections) {
  // Comparing whole arrays fixes the order as well as the words, and scripts that look names up by
  // number depend on that order.
  EXPECT_EQ(terrain_names(), (values::PackedStringArray{"void", "cliff", "tree", "boulder", "water", "grass", "flowers",
                                                        "path", "bridge", "plank", "hut"}));
  EXPECT_EQ(dir_names(), (values::PackedStringArray{"up", "down", "left", "right"}));
}

}  // namespace
}  // namespace tarvoln::views
