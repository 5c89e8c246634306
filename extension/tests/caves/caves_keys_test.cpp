// The key lists of every cave, journal and farm dictionary, in order, as the scripts see them.
#include <gtest/gtest.h>

#include <functional>

#include "caves_check.hpp"
#include "craft/farm_views.hpp"
#include "views/caves.hpp"
#include "views/journal.hpp"
#include "views/layout.hpp"
#include "world/caves.hpp"
#include "world/rooms.hpp"

namespace tarvoln::views {
namespace {

using namespace caves_test;

// These lists are joined in the order the builders add their keys, so their own order counts too.
// A journal entry starts with ENTRY, then has a name even for an unknown kind; lore comes only
// with a known one.
const Keys ENTRY{"kind", "known", "boss", "level"};
const Keys KNOWN = ENTRY + Keys{"name", "lore"};
const Keys DROPS{"chance_i", "chance_ii", "drops"};
// The end of a row on a cave page. An entry built alone by journal_entry has none of these keys.
const Keys ROW_TAIL{"kills_at", "kills", "mastered"};
// The next three lists nest: a cell lies in the "cells" of a bed, and a bed in the "beds" of the
// field.
const Keys CELL{"stage", "wet", "variant", "stage_in", "ripe_in"};
const Keys BED{"crop", "open", "at", "w", "h", "min_rank", "cells"};
const Keys FIELD{"open", "has_scythe", "cutting", "beds", "wheat_grow", "pumpkin_grow"};

struct Fixture {
  // Kinds 1, 7 and 18 are known, so the page rows for them expect lore and cards, while kind 2
  // stands for the unknown row.
  KnownSet known{CreatureId{1}, CreatureId{7}, CreatureId{18}};
  KillMap kills;
  JournalState state() const { return JournalState{known, kills, {}, false}; }

  std::vector<Gate> deeper{Gate::Level{40}};
  // Works on a copy, so the cave table keeps its own gates. The cases with depth rows read row 1
  // of this cave.
  CaveDef deep_cave() const {
    CaveDef c = *caves::cave(CaveId{1});
    c.deeper_gates = deeper;
    return c;
  }

  // One cell in each bed is enough for the cell case, which reads row 0. The number of beds is
  // free, so a seventh can be asked for.
  static protocol::FieldView field(size_t beds) {
    protocol::FieldView f{};
    f.beds.resize(beds);
    for (auto& b : f.beds) b.cells.resize(1);
    return f;
  }
};

// A kind that is not on the page fails the test and gives an empty dictionary, so the key
// comparison that follows fails for that case as well.
Dictionary entry_of(const Dictionary& page, int64_t kind) {
  for (const Variant& v : list(page, "entries").items())
    if (whole(v.get<Dictionary>(), "kind") == kind) return v.get<Dictionary>();
  ADD_FAILURE() << "no entry " << kind;
  return {};
}

// Compares the whole key list of each dictionary, so a key that a builder adds, drops, renames or
// moves has to be changed here too. Values are not looked at.
TEST(KeyContract, EveryDictionaryInOrder) {
  Fixture f;
  // Built once, because several cases take different rows from the same two pages. Cave 5 stands
  // for the walk caves and cave 1 for those of floors.
  const Dictionary walk_page = cave_page(f.state(), *caves::cave(CaveId{5}));
  const Dictionary floors_page = cave_page(f.state(), *caves::cave(CaveId{1}));
  // A copy with the depths open, used for the depth row alone; the pages above are built with them
  // closed.
  JournalState open = f.state();
  open.depths_open = true;
  const Dictionary deep_info = cave_dict(f.deep_cave(), {}, true);
  // The layout keys of this room open the expected list of the rift preview, so a key added to the
  // layout needs no change here.
  const Room* rift_room = rooms::room(RoomId{200, 0});
  // An ASSERT, since the table below dereferences the pointer and the test must stop before that.
  ASSERT_NE(rift_room, nullptr);

  protocol::WickView wicks{};
  // One default trial, so that the "trial" case has a row 0 to read; the numbers in it do not
  // matter for the keys.
  wicks.trials.resize(1);
  protocol::CookView cook{};
  protocol::MealView meal{MaterialId{10}, 5};
  // A single material serves both the recipe row and the material row.
  const std::vector<MaterialCount> pack{{MaterialId{1}, 1}};

  const struct {
    const char* what;
    // The builders run later, in the loop. Those that capture locals do so by reference, so these
    // locals must stay in scope until the loop is done.
    std::function<Dictionary()> build;
    Keys keys;
  } cases[] = {
      {"entry unknown", [] { return journal_entry(CreatureId{7}, CaveId{1}, false); }, ENTRY + Keys{"name"}},
      {"entry known without drops", [] { return journal_entry(CreatureId{1}, CaveId{1}, true); }, KNOWN},
      {"entry of creature 18", [] { return journal_entry(CreatureId{18}, std::nullopt, true); },
       KNOWN + Keys{"habit", "motes"}},
      {"entry with a note and drops", [] { return journal_entry(CreatureId{21}, CaveId{7}, true); },
       KNOWN + Keys{"note"} + DROPS},
      {"entry drop row", [] { return row(list(journal_entry(CreatureId{7}, CaveId{1}, true), "drops"), 0); },
       {"name", "slot", "item", "rate_i", "rate_ii"}},
      {"card", [] { return journal_card(CreatureId{7}, CaveId{1}, 6, Depth::I); },
       {"depth", "level", "health", "attack", "defense", "xp", "chance", "drops"}},
      {"card drop row", [] { return row(list(journal_card(CreatureId{7}, CaveId{1}, 6, Depth::II), "drops"), 0); },
       {"name", "slot", "item", "rate"}},
      {"page of a walk cave", [&] { return walk_page; },
       {"name", "kind", "depths", "area_id", "area_name", "levels", "level_lo", "known", "total", "search", "entries",
        "cave", "req_pool"}},
      {"page of a floors cave", [&] { return floors_page; },
       {"name", "kind", "depths", "area_id", "area_name", "levels", "level_lo", "known", "total", "search", "entries",
        "cave", "req_pool"}},
      {"page depth row", [&] { return row(list(cave_page(open, f.deep_cave()), "depths"), 1); },
       {"index", "name", "open", "needs", "named", "known", "levels", "order", "past_cap", "cap"}},
      {"page row of an unknown kind", [&] { return entry_of(walk_page, 2); }, ENTRY + Keys{"name"} + ROW_TAIL},
      {"page row of a known kind", [&] { return entry_of(floors_page, 1); }, KNOWN + Keys{"cards"} + ROW_TAIL},
      {"page row of the Motebelly", [&] { return entry_of(walk_page, 18); },
       KNOWN + Keys{"habit", "motes", "cards"} + ROW_TAIL},
      {"page row with drops", [&] { return entry_of(floors_page, 7); }, KNOWN + DROPS + Keys{"cards"} + ROW_TAIL},
      {"book", [&] { return journal_book(f.state()); },
       {"named", "total", "rungs", "next", "shares", "mastered", "mastery"}},
      {"cave of floors", [] { return cave_info(1, {}, false); },
       {"id", "name", "blurb", "levels", "rooms", "boss", "last_boss", "kinds", "boss_kinds", "depths", "depths_open"}},
      {"walk cave", [] { return cave_info(5, {}, false); },
       {"id", "name", "blurb", "levels", "rooms", "boss", "last_boss", "kinds", "boss_kinds", "depths", "depths_open"}},
      {"cave depth rows", [&] { return row(list(deep_info, "depths"), 1); },
       {"index", "name", "open", "why", "needs", "levels", "drops"}},
      {"rift", [] { return rift_info({1, 0}, false); },
       {"name", "minutes", "max", "warden_chance", "warden_drop", "depths", "entry"}},
      {"rift preview", [] { return hold_peek({1, 0}); },
       keys(layout_dict(*rift_room)) + Keys{"creatures", "players", "hold_name"}},
      {"cave cleared", [] { return cave_cleared_dict(CaveId{1}, Depth::II, true); }, {"cave", "name", "depth_name"}},
      {"wicks", [&] { return wick_dict(wicks); },
       {"held", "barred", "stones", "stone_name", "open", "next_name", "trials"}},
      {"trial", [&] { return row(list(wick_dict(wicks), "trials"), 0); },
       {"text", "paid", "need", "progress", "offering", "done"}},
      {"meters", [] { return meters_dict({}); },
       {"dps", "xp_per_min", "xp_per_hour", "session_dps", "session_xp_per_hour", "session_secs"}},
      {"cave report row", [] { return row(cave_report_rows({hunt::CaveReportRow{}}), 0); },
       {"cave", "cave_name", "depth", "depth_index", "dps", "taken", "xp_per_hour", "best_dps"}},
      {"field of no beds", [] { return craft::field_info(Fixture::field(0)); }, FIELD},
      {"field of six beds", [] { return craft::field_info(Fixture::field(6)); }, FIELD},
      {"bed of six", [] { return row(list(craft::field_info(Fixture::field(6)), "beds"), 5); }, BED},
      {"seventh bed", [] { return row(list(craft::field_info(Fixture::field(7)), "beds"), 6); }, BED},
      {"cell", [] { return row(list(row(list(craft::field_info(Fixture::field(7)), "beds"), 6), "cells"), 0); }, CELL},
      {"craft row", [] { return row(craft::craft_ranks({}), 2); },
       {"craft", "name", "rank", "title", "points", "from", "next", "open"}},
      {"recipe row", [&] { return row(craft::recipes_info({}, pack), 0); },
       {"id", "craft", "craft_name", "name", "output", "min_rank", "rank_title", "chance", "meal", "inputs", "can",
        "why"}},
      {"materials", [] { return craft::materials_info({}); }, {"pack", "vault"}},
      {"material row", [&] { return row(craft::material_rows(pack), 0); },
       {"id", "name", "kind", "count", "sell", "meal"}},
      {"prices", [] { return craft::keepfield_prices(); },
       {"scythe", "grain", "grain_count", "jug", "salt", "jug_id", "salt_id"}},
      {"cooking", [&] { return craft::cook_info(cook); },
       {"recipe", "name", "done", "remaining", "successes", "failures", "points", "running", "ended"}},
      {"meal", [&] { return craft::meal_info(meal, 0.0, 0.0); }, {"dish", "name", "text", "secs_left", "secs_total"}},
  };
  // EXPECT_EQ lets the loop go on, so one run reports all the lists that differ, each under its
  // `what`. A key that is no String shows up as "<not a String>" and fails the comparison too.
  for (const auto& k : cases) EXPECT_EQ(keys(k.build()), k.keys) << k.what;
}

}  // namespace
}  // namespace tarvoln::views
