#include "views/journal.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/numeric.hpp"
#include "character/hold.hpp"
#include "character/items.hpp"
#include "character/journal.hpp"
#include "character/motebelly.hpp"
#include "views/records.hpp"
#include "world/caves.hpp"
#include "world/content.hpp"

namespace tarvoln::views {

namespace {

// Compared with the kills of one kind summed over caves and depths; exactly 1000 is enough.
constexpr uint64_t MASTERY = 1000;
// The share of creatures to name for each rung, indexed by the rungs already passed: with none
// passed the goal is 0.2.
constexpr float SHARES[5] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
constexpr int64_t LEVEL_CAP = 99;
// Added to creature levels at Depth II only, so a cave of levels 10–12 becomes 14–16.
constexpr uint32_t LEVELS_PER_DEPTH = 4;

uint32_t index_of(Depth depth) { return depth == Depth::I ? 0 : 1; }

// Changes A to Z only; other bytes, such as those of accented UTF-8 letters, pass through as they
// are.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Bestiary order of the areas: the two of the first island, then 6 and 3; any other after them.
uint16_t area_rank(AreaId area) {
  switch (area.value) {
    case 1: return 0;
    case 2: return 1;
    case 6: return 2;
    case 3: return 3;
    // The added 10 puts other areas behind ranks 0 to 3: area 4 gets 14, and even area 0 gets 10.
    default: return static_cast<uint16_t>(area.value + 10);
  }
}

std::string_view slot_of(const items::ItemBase& base) { return items::slot_name(base.slot); }

Dictionary drop_item(const items::ItemBase& base) {
  return item_dict(items::Item{base.id, items::Tier::Plain, items::Mark::Unmarked, false});
}

// For Depth II the cave must have a deeper gate, because front() on an empty list is undefined.
// cave_page meets this by taking its depths from shown_depths.
const Gate& gate_of(const CaveDef& cave, Depth depth) {
  return depth == Depth::I ? cave.gate : cave.deeper_gates.front();
}

bool gate_open(const CaveDef& cave, Depth depth, const GateInputs& in) {
  return static_cast<bool>(caves::check_gate(cave, depth, in.level, in.bought, in.novas));
}

// Counts one kind in one cave at one depth. A combination with no entry reads as 0, and the lookup
// adds nothing to the map.
uint64_t kills_at(const KillMap& kills, CreatureId creature, CaveId cave, Depth depth) {
  auto it = kills.find(KillKey{creature, cave, depth});
  return it == kills.end() ? 0 : it->second;
}

}  // namespace

GateInputs gate_inputs(const std::optional<protocol::CharacterView>& you) {
  // Before the character has arrived, gates are judged on default inputs.
  if (!you) return {};
  return GateInputs{you->player.level, you->bought, you->novas};
}

std::vector<Depth> shown_depths(const CaveDef& cave, bool depths_open) {
  std::vector<Depth> out{Depth::I};
  if (depths_open && !cave.deeper_gates.empty()) out.push_back(Depth::II);
  return out;
}

std::string_view depth_name(Depth depth) { return depth == Depth::I ? "Depth I" : "Depth II"; }

// Collects the creatures of the caves, the Motebelly and the creatures of the holds. Being a set,
// it holds a kind that lives in several caves only once.
KnownSet journal_kinds() {
  KnownSet out;
  for (const CaveDef& cave : caves::all())
    for (CreatureId id : cave.journal()) out.insert(id);
  out.insert(motebelly::CREATURE);
  for (const HoldDef& h : hold::holds()) out.insert(h.creature);
  return out;
}

std::string depth_needs(const CaveDef& cave, Depth depth) {
  // lo and hi are copies, so raising them for the depth leaves the cave's own levels alone.
  auto [lo, hi] = cave.levels();
  const uint32_t extra = LEVELS_PER_DEPTH * index_of(depth);
  lo += extra;
  hi += extra;
  const Gate& gate = gate_of(cave, depth);
  if (depth == Depth::I) {
    if (const auto* level = std::get_if<Gate::Level>(&gate); level && level->level == 1)
      return fmt::format("Open from level 1. Creatures level {}–{}. Plain gear.", lo, hi);
  }
  // The gate's text is lowered because it lands in the middle of a sentence.
  return fmt::format("Needs {}. Creatures level {}–{}. Plain gear, {}× as often.", lower(gate.text()), lo, hi,
                     depth == Depth::I ? "1" : "1.5");
}

// Sums a kind over its caves and depths, where kills_at reads a single place. The sum saturates,
// so a huge count stays at the maximum instead of wrapping to a small one.
uint64_t kills_of(const KillMap& kills, CreatureId creature) {
  uint64_t total = 0;
  // The map is ordered by creature first, so one kind's counts are adjacent.
  for (auto it = kills.lower_bound(KillKey{creature, CaveId{0}, Depth::I});
       it != kills.end() && std::get<0>(it->first) == creature; ++it)
    total = num::sat_add(total, it->second);
  return total;
}

Dictionary journal_entry(CreatureId creature, std::optional<CaveId> cave, bool known) {
  const CreatureDef* def = content::creature(creature);
  Dictionary d = dict({{"kind", id(creature)},
                       {"known", known},
                       {"boss", content::is_boss(creature)},
                       {"level", static_cast<int64_t>(def ? def->level : 0)}});
  // An unknown kind leaves here with only its id, flags, level and a placeholder name; lore,
  // habits and drops are added after this point.
  if (!known) {
    set(d, "name", "???");
    return d;
  }
  set(d, "name", def ? def->name : UNKNOWN);
  set(d, "lore", def ? def->description : std::string_view{});
  if (creature == motebelly::CREATURE) {
    set(d, "habit", motebelly::habit());
    set(d, "motes", bits(motebelly::motes()));
  }
  if (auto note = registry::registry().habit(creature)) set(d, "note", *note);

  const std::vector<journal::DropRow> plain = journal::drops(creature, cave, false);
  // Without plain drops, the chance and drops keys are absent altogether, so readers cannot count
  // on them.
  if (plain.empty()) return d;
  const std::vector<journal::DropRow> deep = journal::drops(creature, cave, true);
  set(d, "chance_i", journal::any_drop(creature, cave, false));
  set(d, "chance_ii", journal::any_drop(creature, cave, true));
  Array drops;
  for (const journal::DropRow& row : plain) {
    const items::ItemBase* base = items::item_base(row.base);
    if (!base) continue;
    // Starts from the plain rate, which stands when the deep list lacks the base. Only bases in
    // the plain list get a row; the deep list just supplies the second rate.
    double rate_ii = row.rate;
    for (const journal::DropRow& d2 : deep)
      if (d2.base == row.base) {
        rate_ii = d2.rate;
        break;
      }
    drops.push_back(dict({{"name", base->name},
                          {"slot", slot_of(*base)},
                          {"item", drop_item(*base)},
                          {"rate_i", row.rate},
                          {"rate_ii", rate_ii}}));
  }
  set(d, "drops", std::move(drops));
  return d;
}

// The figures of one kind at one depth. Without a depth it adds no levels, reads the plain drop
// list and reports depth as NONE.
Dictionary journal_card(CreatureId creature, std::optional<CaveId> cave, std::optional<uint32_t> level,
                        std::optional<Depth> depth) {
  const bool deep = depth == Depth::II;
  const uint32_t extra = depth ? LEVELS_PER_DEPTH * index_of(*depth) : 0;
  // When no card can be made, a default one takes its place, so the dictionary has the same keys
  // either way.
  const journal::Card card = journal::card(creature, cave, level, extra).value_or(journal::Card{});
  Array drops;
  for (const journal::DropRow& row : journal::drops(creature, cave, deep)) {
    const items::ItemBase* base = items::item_base(row.base);
    if (!base) continue;
    drops.push_back(
        dict({{"name", base->name}, {"slot", slot_of(*base)}, {"item", drop_item(*base)}, {"rate", row.rate}}));
  }
  return dict({{"depth", depth ? static_cast<int64_t>(index_of(*depth)) : NONE},
               {"level", static_cast<int64_t>(card.level)},
               {"health", static_cast<int64_t>(card.health)},
               {"attack", static_cast<int64_t>(card.damage)},
               {"defense", static_cast<int64_t>(card.armor)},
               {"xp", bits(card.xp)},
               {"chance", journal::any_drop(creature, cave, deep)},
               {"drops", std::move(drops)}});
}

// Besides returning the rows, this appends to the caller's search text. A known kind adds its name
// and its drops in lower case, each after a bar, as in "|cinder wolf|" followed by an item name.
Array journal_page(const JournalState& state, const CaveDef& cave, const std::vector<CreatureId>& creatures,
                   const std::vector<Depth>& depths, std::string& search) {
  Array rows;
  for (CreatureId creature : creatures) {
    const bool known = state.known.contains(creature);
    if (known) {
      if (const CreatureDef* def = content::creature(creature)) {
        search += '|';
        search += lower(def->name);
      }
      // Only the plain drop list feeds the search, and bases without a definition are left out.
      for (const journal::DropRow& row : journal::drops(creature, cave.id, false))
        if (const items::ItemBase* base = items::item_base(row.base)) {
          search += '|';
          search += lower(base->name);
        }
    }
    Dictionary entry = journal_entry(creature, cave.id, known);
    // The level in this cave replaces the general one that journal_entry set; the creature's own
    // level is used when the cave gives none, and 0 when it has no definition.
    const std::optional<uint32_t> cave_level = cave.level_of(creature);
    const CreatureDef* def = content::creature(creature);
    set(entry, "level", static_cast<int64_t>(cave_level ? *cave_level : def ? def->level : 0));
    if (known)
      set(entry, "cards",
          array_of(depths, [&](Depth depth) { return journal_card(creature, cave.id, cave_level, depth); }));
    set(entry, "kills_at",
        array_of(depths, [&](Depth depth) { return bits(kills_at(state.kills, creature, cave.id, depth)); }));
    // This total and mastery cover the kind everywhere, while kills_at above holds this cave's
    // kills by depth. Both are given for unknown kinds too.
    const uint64_t kills = kills_of(state.kills, creature);
    set(entry, "kills", bits(kills));
    set(entry, "mastered", kills >= MASTERY);
    rows.push_back(std::move(entry));
  }
  return rows;
}

Dictionary cave_page(const JournalState& state, const CaveDef& cave) {
  // The list must be complete before anything is counted, since its size is the total on the page
  // and in the named texts. The creature of a hold in this cave's area joins it here.
  std::vector<CreatureId> creatures = cave.journal();
  if (const HoldDef* h = hold::hold_for_area(cave.area_id)) creatures.push_back(h->creature);
  // The Motebelly is listed only for caves with layout 0 whose area lies on island 1.
  if (cave.layout == 0) {
    const AreaDef* area = content::area_def(cave.area);
    if (area && area->island == IslandId{1}) creatures.push_back(motebelly::CREATURE);
  }
  const std::vector<Depth> depths = shown_depths(cave, state.depths_open);
  const auto [lo, hi] = cave.levels();

  Array depth_rows;
  for (Depth depth : depths) {
    // Counts the kinds killed at least once in this cave at this depth. The page's own known count
    // further down reads the known set instead, so the two can differ.
    int64_t named = 0;
    for (CreatureId c : creatures)
      if (kills_at(state.kills, c, cave.id, depth) != 0) ++named;
    const uint32_t extra = LEVELS_PER_DEPTH * index_of(depth);
    // The order decides past_cap below: 99 is not past the cap, 100 is.
    const uint32_t order = journal::depth_order(cave, depth);
    // The depth is named only once depths are open: "3/8 named at Depth I" against plain "3/8
    // named".
    const std::string named_text =
        state.depths_open ? fmt::format("{}/{} named at {}", named, creatures.size(), depth_name(depth))
                          : fmt::format("{}/{} named", named, creatures.size());
    depth_rows.push_back(dict({{"index", static_cast<int64_t>(index_of(depth))},
                               {"name", depth == Depth::I ? "I" : "II"},
                               {"open", gate_open(cave, depth, state.gate)},
                               {"needs", depth_needs(cave, depth)},
                               {"named", named_text},
                               {"known", named},
                               {"levels", level_text(lo + extra, hi + extra)},
                               {"order", static_cast<int64_t>(order)},
                               {"past_cap", order >= 100},
                               {"cap", LEVEL_CAP}}));
  }

  int64_t known = 0;
  for (CreatureId c : creatures)
    if (state.known.contains(c)) ++known;
  // journal_page extends this text through a reference, so the entries must be built before the
  // text is copied into the page.
  std::string search = lower(cave.name);
  Array entries = journal_page(state, cave, creatures, depths, search);

  const AreaDef* area = content::area_def(cave.area);
  // Stays 0 unless the last of the deeper gates asks for a bought amount.
  int64_t req_pool = 0;
  if (!cave.deeper_gates.empty())
    if (const auto* bought = std::get_if<Gate::Bought>(&cave.deeper_gates.back())) req_pool = bought->amount;

  Dictionary page = dict({{"name", cave.name},
                          {"kind", "Cave"},
                          {"depths", std::move(depth_rows)},
                          {"area_id", id(cave.area)},
                          {"area_name", area ? area->name : UNKNOWN},
                          {"levels", fmt::format("{}–{}", lo, hi)},
                          {"level_lo", static_cast<int64_t>(lo)},
                          {"known", known},
                          {"total", static_cast<int64_t>(creatures.size())},
                          {"search", search},
                          {"entries", std::move(entries)}});
  set(page, "cave", id(cave.id));
  set(page, "req_pool", req_pool);
  return page;
}

Array journal_info(const JournalState& state) {
  // Keeps the sort keys beside the finished page, so ordering does not have to read them back from
  // the dictionary.
  struct Page {
    uint16_t rank;
    CaveId cave;
    Dictionary page;
  };
  std::vector<Page> pages;
  for (const CaveDef& cave : caves::all()) pages.push_back(Page{area_rank(cave.area), cave.id, cave_page(state, cave)});
  // Orders by area rank, then by cave id, so caves of one area stay together: area 6 has rank 2
  // and comes before area 3 with rank 3.
  std::stable_sort(pages.begin(), pages.end(),
                   [](const Page& a, const Page& b) { return std::pair(a.rank, a.cave) < std::pair(b.rank, b.cave); });
  Array out;
  for (Page& p : pages) out.push_back(std::move(p.page));
  return out;
}

// Sums up progress over the list of journal creatures, in which named means being in the known set
// and mastered means enough kills across all places.
Dictionary journal_book(const JournalState& state) {
  const std::vector<CreatureId> list = caves::journal_creatures();
  uint64_t named = 0;
  uint64_t mastered = 0;
  for (CreatureId c : list) {
    if (state.known.contains(c)) ++named;
    if (kills_of(state.kills, c) >= MASTERY) ++mastered;
  }
  const uint64_t total = list.size();
  const uint64_t rungs = caves::rungs_passed(named, total);
  int64_t next = 0;
  // The number of names needed for the next rung, rounded up: with 42 creatures and one rung
  // passed, 42 × 0.4 = 16.8 gives 17. With five rungs passed it stays 0, and the test keeps the
  // index inside SHARES.
  if (rungs <= 4) next = num::sat_cast<int64_t>(std::ceil(static_cast<float>(total) * SHARES[rungs]));
  Array shares;
  for (float s : SHARES) shares.push_back(s);
  return dict({{"named", bits(named)},
               {"total", bits(total)},
               {"rungs", bits(rungs)},
               {"next", next},
               {"shares", std::move(shares)},
               {"mastered", bits(mastered)},
               {"mastery", static_cast<int64_t>(MASTERY)}});
}

}  // namespace tarvoln::views
