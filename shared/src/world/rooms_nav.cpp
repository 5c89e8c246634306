// Questions put to the world's room list: every lookup gives the first match in list order.
#include <algorithm>
#include <deque>

#include "world/caves.hpp"
#include "world/content.hpp"
#include "world/rooms.hpp"

namespace tarvoln {

// An exit to a cave room leads on when that room's order is higher than this one's. An exit to
// anywhere else leads on only from a room with boss_flag 2, so the way out of a cave's first room
// gives false unless the cave has a single room.
bool Room::leads_on(const Exit& exit) const {
  if (!is_cave_room()) return false;
  if (const Room* to = rooms::room(exit.to); to && to->is_cave_room()) return to->order > order;
  return boss_flag == 2;
}

// Breadth-first search that stores, for each tile reached, the direction of the opening step that
// led there, so no path has to be walked back. Gives nullopt both when the start is already a goal
// and when no goal can be reached. Among equally short ways the earlier direction in ALL_DIRS
// wins.
std::optional<Dir> Room::first_step(Pos start, const std::function<bool(Pos)>& may_enter,
                                    const std::function<bool(Pos)>& is_goal) const {
  if (is_goal(start)) return std::nullopt;
  // A negative size becomes 0, as the cast to size_t would otherwise ask for a huge array.
  const int64_t w = width > 0 ? width : 0;
  const int64_t h = height > 0 ? height : 0;
  std::vector<uint8_t> visited(static_cast<size_t>(w * h), 0);
  std::vector<Dir> first(static_cast<size_t>(w * h), Dir::Up);
  std::deque<Pos> queue;
  auto index = [&](int64_t x, int64_t y) { return static_cast<size_t>(y * w + x); };
  // Whatever the caller's test says, only tiles of this room can be entered.
  auto visit = [&](int64_t x, int64_t y, Dir d) {
    if (!inside(x, y)) return;
    const Pos p{static_cast<int32_t>(x), static_cast<int32_t>(y)};
    if (visited[index(x, y)] || !may_enter(p)) return;
    visited[index(x, y)] = 1;
    first[index(x, y)] = d;
    queue.push_back(p);
  };
  // The start may lie outside the room, where index() would run past the array. Marking it keeps
  // the search from stepping back onto it.
  if (inside(start.x, start.y)) visited[index(start.x, start.y)] = 1;
  for (Dir d : ALL_DIRS) {
    const auto [dx, dy] = step_of(d);
    visit(int64_t{start.x} + dx, int64_t{start.y} + dy, d);
  }
  while (!queue.empty()) {
    const Pos p = queue.front();
    queue.pop_front();
    const Dir d = first[index(p.x, p.y)];
    if (is_goal(p)) return d;
    for (Dir n : ALL_DIRS) {
      const auto [dx, dy] = step_of(n);
      // Hands on the opening direction d, not n, the direction of this step.
      visit(int64_t{p.x} + dx, int64_t{p.y} + dy, d);
    }
  }
  return std::nullopt;
}

namespace rooms {

const Room* dock_room(AreaId area) {
  for (const auto& r : rooms())
    if (r.area == area && r.dock) return &r;
  return nullptr;
}

// The arrival tile is the dock's second position, which settle_docks fills in while the world is
// built.
std::vector<Crossing> crossings(RoomId from) {
  const Room* here = room(from);
  if (!here || !here->dock) return {};
  std::vector<Crossing> out;
  for (const auto& r : rooms())
    if (r.area != here->area && r.dock) out.push_back({r.dock->second, r.id, r.area});
  std::stable_sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) { return a.area < b.area; });
  return out;
}

std::vector<RoomId> drift_rooms(uint16_t zone) {
  if (zone == 0) return {};
  std::vector<const Room*> found;
  for (const auto& r : rooms())
    if (r.id.zone == zone && !r.safe && !r.spawns.empty()) found.push_back(&r);
  // Cave rooms sort by their place in the cave, others by the index in their id.
  auto key = [](const Room* r) -> uint8_t { return r->is_cave_room() ? r->order : r->id.index; };
  std::stable_sort(found.begin(), found.end(), [&](const Room* a, const Room* b) { return key(a) < key(b); });
  std::vector<RoomId> out;
  for (const Room* r : found) out.push_back(r->id);
  return out;
}

// The drift rooms form a ring: after the last comes the first again.
std::optional<std::pair<RoomId, Pos>> next_room(RoomId current) {
  const auto drift = drift_rooms(current.zone);
  const auto at = std::find(drift.begin(), drift.end(), current);
  if (at == drift.end() || drift.size() == 1) return std::nullopt;
  const RoomId next = std::next(at) == drift.end() ? drift.front() : *std::next(at);
  if (const Room* here = room(current))
    for (const auto& e : here->exits)
      if (e.to == next) return std::pair{next, e.arrival};
  // With no direct exit, as when a longer cave wraps from its last room to its first, one arrives
  // just inside the left side.
  if (const Room* there = room(next); there && there->is_cave_room() && cave_entrance(there->cave))
    return std::pair{next, Pos{1, 6}};
  return std::nullopt;
}

std::optional<std::pair<RoomId, Pos>> through_gate(RoomId from) {
  constexpr RoomId DOCK{0, 1}, KEEPFIELD{900, 0};
  std::optional<RoomId> to;
  if (from == KEEPFIELD) to = DOCK;
  else if (from == DOCK) to = KEEPFIELD;
  if (!to) return std::nullopt;
  const Room* dest = room(*to);
  if (!dest || !dest->gate) return std::nullopt;
  const Pos g = *dest->gate;
  // Takes the first tile beside the gate that is walkable and neither an exit nor the dock, so the
  // arrival does not set off another passage.
  for (Dir d : ALL_DIRS) {
    const auto [dx, dy] = step_of(d);
    const int64_t x = int64_t{g.x} + dx, y = int64_t{g.y} + dy;
    if (!dest->walkable(x, y) || dest->exit_at(x, y)) continue;
    if (dest->dock && dest->dock->first.x == x && dest->dock->first.y == y) continue;
    return std::pair{*to, Pos{static_cast<int32_t>(x), static_cast<int32_t>(y)}};
  }
  return std::nullopt;
}

std::optional<std::pair<RoomId, Pos>> cave_outside(CaveId cave) {
  if (auto m = mouth(cave)) return std::pair{m->room->id, m->mouth->front};
  return std::nullopt;
}

std::optional<std::pair<RoomId, Pos>> cave_stone_arrival(CaveId cave) {
  if (auto m = mouth(cave)) return std::pair{m->room->id, m->mouth->stone_front};
  return std::nullopt;
}

// The first safe room of the same area. An unknown room, or an area with no safe room, falls back
// to room {0, 1}.
RoomId recovery_room(RoomId from) {
  if (const Room* here = room(from))
    for (const auto& r : rooms())
      if (r.area == here->area && r.safe) return r.id;
  return {0, 1};
}

uint32_t sail_level(AreaId area) {
  if (auto range = caves::area_levels(area)) return range->first;
  if (const AreaDef* def = content::area_def(area)) return def->island.value == 1 ? 1 : 20;
  return 1;
}

}  // namespace rooms
}  // namespace tarvoln
