/*
 * Turns a quest step into a place and then into directions there. where_for maps the step to a
 * Where, targets narrows that to room ids for the player's room and level, and route searches the
 * world's rooms, cheapest first, for the nearest of them. The legs it returns go to leg_text for
 * wording and to marker for the tile to point at. Nothing is kept between calls: route builds a
 * fresh Search whose arrays are indexed by position in the shared room list, so that list must not
 * change while a search runs.
 */
#include "quests/quest_route.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bitset>
#include <limits>
#include <map>
#include <queue>
#include <tuple>

#include "world/caves.hpp"
#include "world/content.hpp"
#include "craft/materials.hpp"
#include "world/rooms.hpp"

namespace tarvoln::quest_route {

namespace {

constexpr RoomId KEEPFIELD{900, 0};
constexpr RoomId MOSSREACH_LANDING{0, 0};
// Serves both as the index of a room that isn't in the list and as the cost of a node not reached
// yet.
constexpr uint32_t NONE = std::numeric_limits<uint32_t>::max();

// The planner keeps its state by position in the room list.
uint32_t position(const Room* r) {
  // The subtraction is only defined for a pointer into the vector that rooms::rooms() returns, so
  // don't pass a copy of a Room.
  return r ? static_cast<uint32_t>(r - rooms::rooms().data()) : NONE;
}

const Room* find_room(RoomId id) { return rooms::room(id); }

bool in_cave_or_rift(const Room& r) { return r.is_cave_room() || r.rift_of.has_value(); }

std::string cave_name(CaveId id) {
  const CaveDef* c = caves::cave(id);
  return c ? std::string(c->name) : "?";
}

std::string possessive(CaveId id) {
  std::string name = cave_name(id);
  // A name ending in s takes the apostrophe alone; an unknown cave comes out as "?'s".
  if (!name.empty() && name.back() == 's') return name + "'";
  return name + "'s";
}

// Tie-break order for pick_cave, where the lower rank wins. Areas 1, 2, 6 and 3 rank 0 to 3, and
// the rest follow by id: area 4 ranks 14, behind area 3.
int area_rank(AreaId area) {
  switch (area.value) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 6:
      return 2;
    case 3:
      return 3;
  }
  return area.value + 10;
}

uint32_t lowest_creature_level(const CaveDef& c) {
  // Without this a cave with no creatures would return the uint32_t maximum and sort last in
  // where_text instead of first.
  if (c.creatures.empty()) return 0;
  uint32_t low = std::numeric_limits<uint32_t>::max();
  for (const auto& [creature, level] : c.creatures) low = std::min(low, level);
  return low;
}

// An empty Rooms would give where_text nothing to print, so a lookup that found no room becomes
// Anywhere.
Where rooms_or_anywhere(std::vector<RoomId> ids) {
  if (ids.empty()) return Where{Where::Anywhere{}};
  return Where{Where::Rooms{std::move(ids)}};
}

Where only(RoomId id) { return Where{Where::Rooms{{id}}}; }

}  // namespace

// ---- Destinations ----

std::vector<RoomId> rooms_with(NpcId npc) {
  std::vector<RoomId> out;
  for (const Room& r : rooms::rooms())
    if (std::ranges::any_of(r.npcs, [&](const auto& n) { return n.first == npc; })) out.push_back(r.id);
  return out;
}

std::vector<RoomId> rooms_of(CreatureId creature) {
  std::vector<RoomId> out;
  // any_of adds a room once, however many of its spawns match.
  for (const Room& r : rooms::rooms())
    if (!r.rift_of && std::ranges::any_of(r.spawns, [&](const Spawn& s) { return s.creature == creature; }))
      out.push_back(r.id);
  return out;
}

Where first_step_where(quests::FirstStep step) {
  using quests::FirstStep;
  switch (step) {
    case FirstStep::SailToMossreach:
      return only(MOSSREACH_LANDING);
    case FirstStep::StrikeCreature:
    case FirstStep::LearnSkill:
    case FirstStep::UseUltimate:
    case FirstStep::PickUpLoot:
      return Where{Where::AnyCave{}};
    case FirstStep::WearNew:
    case FirstStep::ChooseClass:
      return Where{Where::Anywhere{}};
    case FirstStep::SeeNell:
      return Where{Where::Rooms{rooms_with(NpcId{1})}};
  }
  return Where{Where::Anywhere{}};
}

Where where_for(const StepDef& step) {
  switch (step.kind) {
    case StepDef::Talk:
      return rooms_or_anywhere(rooms_with(step.npc));
    case StepDef::Hunt:
    case StepDef::Slay:
      // A target that names no creature, such as a kill inside a rift, falls through to AnyCave.
      if (const auto* c = std::get_if<quests::KillTarget::Creature>(&step.target.value))
        return rooms_or_anywhere(rooms_of(c->id));
      return Where{Where::AnyCave{}};
    case StepDef::Collect:
      return Where{Where::Anywhere{}};
    case StepDef::Event:
      // The branches are chosen by event type at compile time. A type not named here, including
      // one added later, lands in the last branch and points at the Keepfield.
      return std::visit(
          []<class E>(const E& e) -> Where {
            if constexpr (std::is_same_v<E, QuestEvent::OpenedOptions> ||
                          std::is_same_v<E, QuestEvent::DriftOn> ||
                          std::is_same_v<E, QuestEvent::DriftWaitsByRift>) {
              return Where{Where::Options{}};
            } else if constexpr (std::is_same_v<E, QuestEvent::EnteredRift> ||
                                 std::is_same_v<E, QuestEvent::PickedDepth>) {
              return Where{Where::AnyCave{}};
            } else if constexpr (std::is_same_v<E, QuestEvent::FirstStep>) {
              return first_step_where(e.step);
            } else if constexpr (std::is_same_v<E, QuestEvent::Sailed>) {
              const Room* dock = rooms::dock_room(e.area);
              return dock ? only(dock->id) : Where{Where::Anywhere{}};
            } else {
              return only(KEEPFIELD);  // the farm and the kitchen
            }
          },
          step.event.value);
    case StepDef::Bring: {
      // Meat is what creatures drop; everything else grows in the Keepfield.
      const MaterialDef* m = materials::material(step.material);
      // A material that isn't found is handled like one that isn't meat and leads to the
      // Keepfield.
      if (m && m->kind == MaterialKind::Meat) return Where{Where::AnyCave{}};
      return only(KEEPFIELD);
    }
  }
  return Where{Where::Anywhere{}};
}

// Works in two passes: the best cave whose lowest level the player has reached, or else the
// easiest one. Lowest level is compared first, so covering the level only breaks ties. At level 12
// a cave of 10 to 11 beats one of 5 to 15, but loses to one of 10 to 14.
CaveId pick_cave(std::span<const CaveCandidate> candidates, uint32_t level) {
  // Larger is better.
  auto reached_key = [&](const CaveCandidate& c) {
    // Area rank and cave id are negated because this key is maximised while the lower rank and id
    // should win.
    return std::tuple{c.levels.first, level <= c.levels.second, -area_rank(c.area), -int{c.cave.value}};
  };
  const CaveCandidate* best = nullptr;
  for (const CaveCandidate& c : candidates)
    if (c.levels.first <= level && (!best || reached_key(c) > reached_key(*best))) best = &c;
  if (best) return best->cave;

  // Smaller is better.
  auto fallback_key = [](const CaveCandidate& c) {
    // Used only when each candidate starts above the player's level; it takes the one that starts
    // lowest.
    return std::tuple{c.levels.first, area_rank(c.area), c.cave};
  };
  for (const CaveCandidate& c : candidates)
    if (!best || fallback_key(c) < fallback_key(*best)) best = &c;
  // With no candidates at all the answer is cave 1.
  return best ? best->cave : CaveId{1};
}

CaveId suggested_cave(uint32_t level) {
  std::vector<CaveCandidate> candidates;
  for (const CaveDef& c : caves::all()) candidates.push_back({c.id, c.area, c.levels()});
  return pick_cave(candidates, level);
}

// Options and Anywhere give an empty list, which route answers with no route. A Rooms list is
// passed on as it stands, even when the player is already in one of its rooms.
std::vector<RoomId> targets(const Where& where, RoomId room, uint32_t level) {
  if (const auto* rooms = std::get_if<Where::Rooms>(&where.value)) return rooms->ids;
  if (!std::holds_alternative<Where::AnyCave>(where.value)) return {};
  const Room* here = find_room(room);
  // Somebody already in a cave or rift is where the step can be done, so their own room is the
  // target and route answers Here.
  if (here && in_cave_or_rift(*here)) return {room};
  const CaveId cave = suggested_cave(level);
  std::vector<RoomId> out;
  // The whole cave is a target, so the search stops at whichever of its rooms is cheapest to
  // reach.
  for (const Room& r : rooms::rooms())
    if (r.is_cave_room() && r.cave == cave) out.push_back(r.id);
  return out;
}

std::string where_text(const Where& where, uint32_t level) {
  if (std::holds_alternative<Where::AnyCave>(where.value))
    return fmt::format("Any cave (try {})", cave_name(suggested_cave(level)));
  if (std::holds_alternative<Where::Options>(where.value)) return "Options (Esc)";
  if (std::holds_alternative<Where::Anywhere>(where.value)) return "Anywhere";

  // These views point into the room list's own names, so they hold only as long as that list does.
  std::vector<std::string_view> names;
  std::vector<const CaveDef*> found;
  // std::get can't throw here, since the other three alternatives have returned above.
  for (RoomId id : std::get<Where::Rooms>(where.value).ids) {
    const Room* r = find_room(id);
    if (!r) continue;
    // A cave's rooms collapse into one entry for the cave. If the cave has no definition, the
    // room's own name is used instead.
    const CaveDef* cave = r->is_cave_room() ? caves::cave(r->cave) : nullptr;
    if (cave) {
      if (std::ranges::find(found, cave) == found.end()) found.push_back(cave);
    } else if (std::ranges::find(names, std::string_view(r->name)) == names.end()) {
      names.push_back(r->name);
    }
  }
  // Caves are listed from easiest to hardest, after the plain room names. The stable sort keeps
  // caves with equal lowest levels in the order their rooms were met.
  std::ranges::stable_sort(found, {}, [](const CaveDef* c) { return lowest_creature_level(*c); });
  std::string out;
  auto add = [&](std::string_view s) {
    if (!out.empty()) out += ", ";
    out += s;
  };
  for (std::string_view n : names) add(n);
  for (const CaveDef* c : found) add(c->name);
  return out;
}

// ---- Route ----

namespace {

// The search's state over the rooms it can reach: every room of the list, and any target that
// the list lacks (reached only by a windgate or a stray exit, and a dead end once there).
class Search {
 public:
  // Listed rooms take nodes 0 to n - 1, and targets outside the list are appended after them. With
  // 300 rooms the first such target becomes node 300 and the next 301. The contains check stops a
  // repeated target from getting a second node.
  Search(std::span<const RoomId> targets) : all_(rooms::rooms()) {
    const size_t n = all_.size();
    cost_.assign(n, NONE);
    pred_.resize(n);
    is_target_.assign(n, false);
    for (RoomId t : targets) {
      const uint32_t at = position(rooms::room(t));
      if (at != NONE) {
        is_target_[at] = true;
      } else if (!stray_.contains(t)) {
        stray_.emplace(t, static_cast<uint32_t>(cost_.size()));
        cost_.push_back(NONE);
        pred_.emplace_back();
        is_target_.push_back(true);
      }
    }
  }

  // Dijkstra's algorithm from the start until a target is popped. Costs, links and queue aren't
  // cleared, so a Search is good for one run.
  std::optional<std::vector<Leg>> run(RoomId start, const Unlocks& unlocks) {
    const uint32_t from = node(start);
    if (from == NONE) return std::nullopt;  // neither a room nor a target: no way out
    cost_[from] = 0;
    queue_.push({0, start, from});
    while (!queue_.empty()) {
      const Entry e = queue_.top();
      queue_.pop();
      // relax pushes a new entry instead of changing the old one, so a room first queued at cost 4
      // and later at 3 is popped twice. The dearer entry is dropped here.
      if (cost_[e.node] < e.cost) continue;
      // Tested when a node is popped, not when it is first reached, because only then is its cost
      // final.
      if (is_target_[e.node]) return path(from, e.node);
      // Nodes past the list have no Room to expand; going on would index all_ out of range.
      if (e.node >= all_.size()) continue;
      expand(e.node, e.cost, e.node == from ? &unlocks : nullptr);
    }
    return std::nullopt;
  }

 private:
  struct Entry {
    uint32_t cost;
    RoomId id;
    uint32_t node;
    // The queue yields the least (cost, id) first.
    friend bool operator>(const Entry& a, const Entry& b) {
      // Equal costs fall to the lower room id, so the same input gives the same route.
      return std::tie(a.cost, a.id) > std::tie(b.cost, b.id);
    }
  };
  struct Pred {
    uint32_t node = NONE;
    Leg leg;
  };

  // Rooms outside the list that are no target can't lead anywhere or end the search, so they are
  // left out.
  uint32_t node(RoomId id) const {
    const uint32_t at = position(rooms::room(id));
    if (at != NONE) return at;
    auto it = stray_.find(id);
    return it == stray_.end() ? NONE : it->second;
  }

  // Records a cheaper way to a room and queues it. An equal cost doesn't replace the recorded leg,
  // so the first way found stays: a room two exits away that a windgate also reaches keeps the
  // windgate leg, which was recorded while the start was expanded.
  void relax(uint32_t from, uint32_t cost, RoomId to, Leg leg) {
    const uint32_t n = node(to);
    if (n == NONE || (cost_[n] != NONE && cost >= cost_[n])) return;
    cost_[n] = cost;
    pred_[n] = Pred{from, std::move(leg)};
    queue_.push({cost, to, n});
  }

  // `unlocks` is given only for the start. A windgate costs the same from everywhere, so every
  // room it reaches is recorded at cost 2 or less while the start (cost 0) is expanded, and no
  // later room can improve on that: leaving them out elsewhere gives the same result, and keeps
  // a long unlock list from being walked once per room.
  void expand(uint32_t self, uint32_t c, const Unlocks* unlocks) {
    // An exit, gate or mouth costs 1, a windgate 2 and a sea crossing 4, so a windgate is
    // preferred to walking through three rooms.
    const Room& r = all_[self];
    for (const Exit& e : r.exits) relax(self, c + 1, e.to, Leg{Leg::Exit{r.id, e.to, e.pos}});
    // The orchard gate is a way out that the room's exits leave out.
    if (r.gate)
      if (auto through = rooms::through_gate(r.id))
        relax(self, c + 1, through->first, Leg{Leg::Exit{r.id, through->first, *r.gate}});
    for (const Mouth& m : r.mouths) {
      if (auto in = rooms::cave_entrance(m.cave)) relax(self, c + 1, in->first, Leg{Leg::Mouth{m.cave, r.id, m.anchor}});
    }
    if (r.dock)
      for (const rooms::Crossing& x : rooms::crossings(r.id))
        relax(self, c + 4, x.room, Leg{Leg::Sail{x.area, r.id, r.dock->first}});
    if (!unlocks) return;
    // Skips repeated caves before their stone is looked up. The bitset's test throws for 256 or
    // more, so cave ids must stay below that.
    std::bitset<256> seen;
    for (CaveId cave : unlocks->caves) {
      if (seen.test(cave.value)) continue;
      seen.set(cave.value);
      const auto stone = rooms::mouth(cave);
      if (!stone || stone->room->id == r.id) continue;
      relax(self, c + 2, stone->room->id, Leg{Leg::Windgate{protocol::WindgateTo{cave}}});
    }
    // An unlocked room that is neither listed nor a target has no node, and relax ignores it.
    for (RoomId to : unlocks->rooms)
      if (to != r.id) relax(self, c + 2, to, Leg{Leg::Windgate{protocol::WindgateTo{to}}});
  }

  std::optional<std::vector<Leg>> path(uint32_t start, uint32_t target) const {
    std::vector<Leg> legs;
    // Follows the links back from the target, so the legs come out last first and are reversed
    // before merging.
    for (uint32_t at = target; at != start;) {
      const Pred& p = pred_[at];
      // A proper chain passes through a node once at most, so more legs than nodes means the links
      // run in a circle.
      if (p.node == NONE || legs.size() > cost_.size()) return std::nullopt;  // a broken chain
      legs.push_back(p.leg);
      at = p.node;
    }
    std::reverse(legs.begin(), legs.end());
    return merge(legs);
  }

  const Room* room_of(RoomId id) const { return rooms::room(id); }

  // Runs of exits through one cave in one direction read as one leg.
  std::vector<Leg> merge(const std::vector<Leg>& legs) const {
    std::vector<Leg> out;
    for (const Leg& leg : legs) {
      const auto* exit = std::get_if<Leg::Exit>(&leg.value);
      const Room* a = exit ? room_of(exit->from) : nullptr;
      const Room* b = exit ? room_of(exit->to) : nullptr;
      // Only an exit between two rooms of the same cave can be merged. Everything else is copied
      // unchanged and so ends the current run.
      if (!a || !b || !a->is_cave_room() || !b->is_cave_room() || a->cave != b->cave) {
        out.push_back(leg);
        continue;
      }
      // Rooms of equal order count as going back.
      const bool deeper = b->order > a->order;
      // These pointers reach into out's last element, so they must be used before a push_back,
      // which may move it. Caves needn't be compared: legs follow on from one another, and a
      // change of cave puts another leg in between.
      Leg::Deeper* last_deeper = out.empty() ? nullptr : std::get_if<Leg::Deeper>(&out.back().value);
      Leg::Back* last_back = out.empty() ? nullptr : std::get_if<Leg::Back>(&out.back().value);
      if (deeper && last_deeper) {
        last_deeper->count = num::sat_add(last_deeper->count, 1u);
      } else if (!deeper && last_back) {
        last_back->count = num::sat_add(last_back->count, 1u);
      } else if (deeper) {
        // The run keeps its first room and tile, as that is the door the player meets first. Going
        // through orders 1, 2, 3 and 4 gives one Deeper from the first room with a count of 3.
        out.push_back(Leg{Leg::Deeper{exit->from, 1, exit->tile}});
      } else {
        out.push_back(Leg{Leg::Back{exit->from, 1, exit->tile}});
      }
    }
    return out;
  }

  const std::vector<Room>& all_;
  // cost_, pred_ and is_target_ are parallel and must grow together, as the constructor does for
  // targets outside the list.
  std::vector<uint32_t> cost_;
  std::vector<Pred> pred_;
  std::vector<bool> is_target_;
  std::map<RoomId, uint32_t> stray_;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue_;
};

}  // namespace

std::optional<std::vector<Leg>> route(RoomId start, std::span<const RoomId> targets, const Unlocks& unlocks) {
  if (targets.empty()) return std::nullopt;
  // Answered before searching, because for a start that is itself a target the search would return
  // an empty list of legs and not Here.
  if (std::ranges::find(targets, start) != targets.end()) return std::vector<Leg>{Leg{Leg::Here{}}};
  return Search(targets).run(start, unlocks);
}

namespace {

// Names the wall a tile lies on. West and east are tested first, so the corner (0, 0) is "west".
std::string side(RoomId from, Pos tile) {
  const Room* r = find_room(from);
  if (!r) return "next";
  const int64_t x = tile.x, y = tile.y;
  // Signed 64-bit arithmetic keeps the subtraction from wrapping when a dimension is 0.
  const int64_t right = int64_t{r->width} - 1, bottom = int64_t{r->height} - 1;
  if (x <= 0) return "west";
  if (x >= right) return "east";
  if (y <= 0) return "north";
  if (y >= bottom) return "south";
  // A way that is no edge tile (the orchard gate stands one row in from the top) is named by the
  // edge it is nearest, in the order above on ties.
  const int64_t gaps[4] = {x, right - x, y, bottom - y};
  static constexpr const char* words[4] = {"west", "east", "north", "south"};
  size_t best = 0;
  for (size_t i = 1; i < 4; ++i)
    if (gaps[i] < gaps[best]) best = i;
  return words[best];
}

std::string room_name(RoomId id) {
  const Room* r = find_room(id);
  return r ? r->name : "?";
}

std::string area_name(AreaId area) {
  const AreaDef* a = content::area_def(area);
  return a ? std::string(a->name) : "?";
}

}  // namespace

// The last branch is the one for Mouth; a new kind of Leg needs a branch of its own before it.
std::string leg_text(const Leg& leg) {
  return std::visit(
      []<class L>(const L& l) -> std::string {
        if constexpr (std::is_same_v<L, Leg::Here>) {
          return "You're here.";
        } else if constexpr (std::is_same_v<L, Leg::Exit>) {
          const Room* from = find_room(l.from);
          const Room* to = find_room(l.to);
          // A destination that can't be found counts as outside, giving "door out to ?".
          const bool out_of_cave = from && in_cave_or_rift(*from) && !(to && in_cave_or_rift(*to));
          if (out_of_cave)
            return fmt::format("Take the {} door out to {}", side(l.from, l.tile), room_name(l.to));
          return fmt::format("Take the {} exit to {}", side(l.from, l.tile), room_name(l.to));
        } else if constexpr (std::is_same_v<L, Leg::Deeper>) {
          if (l.count == 1) return fmt::format("Go on through the {} door", side(l.from, l.tile));
          return fmt::format("Go {} rooms deeper (the {} door first)", l.count, side(l.from, l.tile));
        } else if constexpr (std::is_same_v<L, Leg::Back>) {
          if (l.count == 1) return fmt::format("Go back through the {} door", side(l.from, l.tile));
          return fmt::format("Go back {} rooms (the {} door first)", l.count, side(l.from, l.tile));
        } else if constexpr (std::is_same_v<L, Leg::Sail>) {
          return fmt::format("Sail to {} from the end of the pier", area_name(l.area));
        } else if constexpr (std::is_same_v<L, Leg::Windgate>) {
          // A windgate room is announced by the name of its area, not by its own name.
          if (const auto* room = std::get_if<RoomId>(&l.to)) {
            const Room* r = find_room(*room);
            return fmt::format("Windgate to {} (Z)",
                               r ? std::string_view(r->area_name) : std::string_view("?"));
          }
          return fmt::format("Windgate to {} stone (Z)", possessive(std::get<CaveId>(l.to)));
        } else {
          return fmt::format("Step into {} mouth", possessive(l.cave));
        }
      },
      leg.value);
}

std::optional<Pos> marker(RoomId room, std::span<const Leg> legs) {
  if (legs.empty()) return std::nullopt;
  // A route that is nothing but going back gets no marker, while one that starts with Back and has
  // further legs does.
  if (legs.size() == 1 && std::holds_alternative<Leg::Back>(legs[0].value)) return std::nullopt;
  return std::visit(
      [&]<class L>(const L& l) -> std::optional<Pos> {
        if constexpr (std::is_same_v<L, Leg::Here> || std::is_same_v<L, Leg::Windgate>) {
          return std::nullopt;
        } else {
          // The legs may have been planned from another room; a tile from there would mean nothing
          // in this one.
          if (l.from != room) return std::nullopt;
          return l.tile;
        }
      },
      legs[0].value);
}

}  // namespace tarvoln::quest_route
