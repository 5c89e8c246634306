// What the cave, journal, hunting, farm and kitchen messages store and signal.
#include <gmock/gmock.h>

#include <limits>

#include "../client/node_fixture.hpp"
#include "views/journal.hpp"
#include "world/content.hpp"

namespace tarvoln::testing {
namespace {

using ::testing::ElementsAre;
using values::Array;
using values::Dictionary;
using values::String;
using values::Vector2i;

// A missing key fails the test but lets it run on with an empty Variant, static because it is
// returned by reference.
const Variant& key(const Dictionary& d, const char* k) {
  static const Variant missing;
  const Variant* v = d.get(String(k));
  EXPECT_NE(v, nullptr) << k;
  return v ? *v : missing;
}
// The lookup is dereferenced unchecked, so pass only identifiers that have a creature; 999 would
// not do.
std::string name_of(uint16_t creature) { return std::string(content::creature(CreatureId{creature})->name); }

class Dispatch : public LinkedNodeTest {
 protected:
  const std::vector<Variant>& args_of(std::string_view signal) { return last(signal).args; }
};

// The depth is stored even while depths_open is false; only its name is withheld. The flag is read
// when the message is handled, so the same run delivered again after the change carries "Depth
// II".
TEST_F(Dispatch, ACaveRunIsStoredAndReported) {
  deliver(ServerMsg{ServerMsg::Cave{protocol::CaveRun{CaveId{5}, Depth::II}}});
  EXPECT_EQ(client().current_cave, (std::pair{CaveId{5}, Depth::II}));
  const Dictionary run = args_of("cave_changed").at(0).get<Dictionary>();
  EXPECT_EQ(key(run, "cave"), Variant(int64_t{5}));
  EXPECT_EQ(key(run, "depth_name"), Variant(String("")));

  client().depths_open = true;
  deliver(ServerMsg{ServerMsg::Cave{protocol::CaveRun{CaveId{5}, Depth::II}}});
  EXPECT_EQ(key(args_of("cave_changed").at(0).get<Dictionary>(), "depth_name"), Variant(String("Depth II")));

  // The end of a run is signalled too, with an empty dictionary as its argument.
  deliver(ServerMsg{ServerMsg::Cave{std::nullopt}});
  EXPECT_FALSE(client().current_cave.has_value());
  EXPECT_TRUE(args_of("cave_changed").at(0).get<Dictionary>().empty());
}

TEST_F(Dispatch, AClearedCaveNamesItsDepthOnlyOnceTheDepthsAreOpen) {
  deliver(ServerMsg{ServerMsg::CaveCleared{CaveId{1}, Depth::II}});
  Dictionary e = args_of("cave_cleared").at(0).get<Dictionary>();
  EXPECT_EQ(key(e, "name"), Variant(String("Rootdeep")));
  EXPECT_EQ(key(e, "depth_name"), Variant(String("")));
  client().depths_open = true;
  // No cave has the identifier 200, so its name falls back to "?", while the depth is still named.
  deliver(ServerMsg{ServerMsg::CaveCleared{CaveId{200}, Depth::II}});
  e = args_of("cave_cleared").at(0).get<Dictionary>();
  EXPECT_EQ(key(e, "name"), Variant(String("?")));
  EXPECT_EQ(key(e, "depth_name"), Variant(String("Depth II")));
}

// The identifiers keep the order given, so a test can deliver them unsorted.
ServerMsg journal(std::vector<uint16_t> known, std::vector<protocol::JournalKills> kills = {}) {
  ServerMsg::Journal j;
  for (uint16_t id : known) j.known.push_back(CreatureId{id});
  j.kills = std::move(kills);
  return ServerMsg{std::move(j)};
}

TEST_F(Dispatch, TheFirstJournalAnnouncesNothingLaterOnesNameTheNewKinds) {
  const int64_t total = static_cast<int64_t>(views::journal_kinds().size());
  // Ten kinds are known at once, yet the text of new names stays empty: the first journal only
  // primes the client, and later ones are compared with it.
  deliver(journal({1, 2, 4, 5, 6, 8, 9, 10, 11, 12}));
  EXPECT_THAT(args_of("journal_changed"), ElementsAre(Variant(int64_t{10}), Variant(total), Variant(String(""))));
  EXPECT_TRUE(client().journal_primed);

  // New: 7 and 3 (named in id order), 999 (no such creature, not in the bestiary); gone: 12.
  deliver(journal({1, 2, 4, 5, 6, 8, 9, 10, 11, 7, 3, 999}));
  // Twelve identifiers came in, but 999 does not count, which leaves 11. Creature 3 is named
  // before 7 although it was delivered after it, and the loss of 12 is not announced.
  EXPECT_THAT(args_of("journal_changed"),
              ElementsAre(Variant(int64_t{11}), Variant(total), Variant(String(name_of(3) + ", " + name_of(7)))));
  // The stored set does keep 999. It is replaced and not merged: a merge would still hold 12 and
  // have 13 members.
  EXPECT_EQ(client().journal_known.size(), 12u);
}

TEST_F(Dispatch, AJournalReplacesTheKillCounts) {
  // An old count under a key that the message lacks; it has to be gone afterwards.
  client().kills[{CreatureId{9}, CaveId{3}, Depth::I}] = 5;
  deliver(journal({}, {{CreatureId{1}, CaveId{1}, Depth::I, 7},
                       {CreatureId{1}, CaveId{5}, Depth::II, 9},
                       {CreatureId{1}, CaveId{1}, Depth::I, 8}}));
  EXPECT_EQ(client().kills, (std::map<client::KillKey, uint64_t>{{{CreatureId{1}, CaveId{1}, Depth::I}, 8},
                                                                  {{CreatureId{1}, CaveId{5}, Depth::II}, 9}}));
  // The sum runs over caves and depths: 8 + 9 = 17.
  EXPECT_EQ(client().kills_of(CreatureId{1}), 17u);
}

TEST_F(Dispatch, TimersInSeconds) {
  // Both numbers arrive in tenths of a second: 125 becomes 12.5 and 3000 becomes 300.0.
  deliver(ServerMsg{ServerMsg::Frenzy{125, 3000}});
  EXPECT_THAT(args_of("frenzy_changed"), ElementsAre(Variant(12.5), Variant(300.0)));

  const std::pair<std::optional<protocol::AdvanceHold>, const char*> holds[] = {
      {std::nullopt, ""},
      {protocol::AdvanceHold::Boss, "boss"},
      {protocol::AdvanceHold::Rift, "rift"},
      {protocol::AdvanceHold::Barred, "barred"},
  };
  // The number passes through unchanged, and the reason for holding becomes a lower-case word,
  // empty when nothing holds.
  for (const auto& [holding, name] : holds) {
    deliver(ServerMsg{ServerMsg::Advance{42, holding}});
    EXPECT_THAT(args_of("advance_changed"), ElementsAre(Variant(int64_t{42}), Variant(String(name))));
  }

  deliver(ServerMsg{ServerMsg::Rift{protocol::RiftView{Pos{3, 4}, 12.5f}}});
  EXPECT_THAT(args_of("rift_changed"), ElementsAre(Variant(Vector2i{3, 4}), Variant(12.5)));
  // Without a rift the signal keeps its two arguments and fills them with the absent tile and 0.0.
  deliver(ServerMsg{ServerMsg::Rift{std::nullopt}});
  EXPECT_THAT(args_of("rift_changed"), ElementsAre(Variant(Vector2i{-1, -1}), Variant(0.0)));

  // The float 0.1f widened to double differs from the double 0.1, so the expected value is widened
  // from the same float.
  deliver(ServerMsg{ServerMsg::Hold{protocol::HoldView{101, 0.1f}}});
  EXPECT_THAT(args_of("hold_changed"),
              ElementsAre(Variant(String("Rootdeep Warden Rift")), Variant(static_cast<double>(0.1f))));
  // Number 7 has no rift name of its own here and gets the general one.
  deliver(ServerMsg{ServerMsg::Hold{protocol::HoldView{7, 30.0f}}});
  EXPECT_THAT(args_of("hold_changed"), ElementsAre(Variant(String("the Warden Rift")), Variant(30.0)));
  // No hold reads as an empty name and -1.0, so it differs from a hold with 0 seconds left.
  deliver(ServerMsg{ServerMsg::Hold{std::nullopt}});
  EXPECT_THAT(args_of("hold_changed"), ElementsAre(Variant(String("")), Variant(-1.0)));
}

TEST_F(Dispatch, WicksTrialsMetersAndTheCaveReport) {
  constexpr uint64_t MAX = std::numeric_limits<uint64_t>::max();
  protocol::WickView w{4, "barred for now", {{"Give", 1234567, MAX, true}, {"Slay", 20, 20, false}}, 3, true};
  deliver(ServerMsg{ServerMsg::Wicks{w}});
  Dictionary view = args_of("wicks_changed").at(0).get<Dictionary>();
  EXPECT_EQ(key(view, "next_name"), Variant(String("")));
  EXPECT_EQ(key(view, "stone_name"), Variant(String("Sapglass")));
  const Array trials = key(view, "trials").get<Array>();
  const Dictionary give = trials[0].get<Dictionary>();
  // The need is capped at the largest engine int. Handed over bit for bit, 2^64 - 1 would read as
  // -1.
  EXPECT_EQ(key(give, "need"), Variant(std::numeric_limits<int64_t>::max()));
  EXPECT_EQ(key(give, "progress"), Variant(String("1,234,567")));
  // The first trial has 1,234,567 of a far larger need and is open; the second has 20 of 20 and is
  // done.
  EXPECT_EQ(key(give, "done"), Variant(false));
  EXPECT_EQ(key(trials[1].get<Dictionary>(), "done"), Variant(true));
  // Only the held count changes between the two deliveries, and with it the next name goes from
  // empty to "Second".
  w.held = 1;
  deliver(ServerMsg{ServerMsg::Wicks{w}});
  EXPECT_EQ(key(args_of("wicks_changed").at(0).get<Dictionary>(), "next_name"), Variant(String("Second")));

  deliver(ServerMsg{ServerMsg::Meters{hunt::MetersView{1.5f, 2.0f, 120.0f, 0.1f, 99.0f, 4000000000u}}});
  const Dictionary meters = args_of("meters_changed").at(0).get<Dictionary>();
  EXPECT_EQ(key(meters, "session_dps"), Variant(static_cast<double>(0.1f)));
  // 4,000,000,000 does not fit a signed 32-bit number, where it would turn negative, so it has to
  // be widened as unsigned.
  EXPECT_EQ(key(meters, "session_secs"), Variant(int64_t{4000000000}));

  deliver(ServerMsg{ServerMsg::CaveReport{{hunt::CaveReportRow{CaveId{2}, Depth::II, 1, 2, 3, 4},
                                           hunt::CaveReportRow{CaveId{77}, Depth::I, 0, 0, 0, 0}}}});
  const Array rows = args_of("cave_report_changed").at(0).get<Array>();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(key(rows[0].get<Dictionary>(), "depth"), Variant(String("Depth II")));  // depths closed, still named
  EXPECT_EQ(key(rows[0].get<Dictionary>(), "best_dps"), Variant(4.0));
  // An unknown cave keeps its row in the report and shows "?" as its name.
  EXPECT_EQ(key(rows[1].get<Dictionary>(), "cave_name"), Variant(String("?")));
}

TEST_F(Dispatch, FarmMessagesStoreThenSignal) {
  protocol::FieldView field{};
  field.has_scythe = true;
  deliver(ServerMsg{ServerMsg::Field{field}});
  EXPECT_TRUE(client().field->has_scythe);
  deliver(ServerMsg{ServerMsg::Materials{protocol::MaterialsView{{{MaterialId{4}, 2}}, {}}}});
  // The count is read back through the method scripts use, which shows that the message was stored
  // as well as signalled.
  EXPECT_EQ(call("material_count", {int64_t{4}}), Variant(int64_t{2}));
  deliver(ServerMsg{ServerMsg::FieldNote{4, 2}});
  EXPECT_THAT(args_of("field_note_changed"), ElementsAre(Variant(int64_t{4}), Variant(int64_t{2})));
  // The signal hands the note over as two numbers, the method as one Vector2i.
  EXPECT_EQ(call("field_note"), Variant(Vector2i{4, 2}));
  EXPECT_THAT(signals(), ElementsAre("field_changed", "materials_changed", "field_note_changed"));
  // The signal carries no arguments, so a listener has to fetch the field itself.
  EXPECT_TRUE(last("field_changed").args.empty());
}

// The refusal arrives before any field or cook state, and must not create either.
TEST_F(Dispatch, ATendingRefusalIsOnlyATextAndChangesNothing) {
  deliver(ServerMsg{ServerMsg::TendRefused{crafting::TendRefusal{crafting::TendRefusal::Cell{crafting::CellRefusal::Wet}}}});
  EXPECT_THAT(signals(), ElementsAre("craft_refused"));
  EXPECT_THAT(args_of("craft_refused"), ElementsAre(Variant(String("It's wet already."))));
  EXPECT_FALSE(client().field.has_value());
  EXPECT_FALSE(client().cook.has_value());
}

TEST_F(Dispatch, ARefusedCookIsReportedBeforeTheStateChanges) {
  protocol::CookView running{};
  running.recipe = 1;
  running.remaining = 5;
  deliver(ServerMsg{ServerMsg::Cook{running}});
  EXPECT_THAT(signals(), ElementsAre("cook_changed"));

  Variant seen;
  // The handler calls back into the node while the signal is being emitted, so `seen` holds the
  // state that a script would read at that moment.
  host.connect(node, "craft_refused", "on_refused",
               [&](Host& h, const std::vector<Variant>&) { seen = h.call(node, "cook_info", {}).value; });
  host.clear_emissions();
  // Zeroed, so no batch is done; together with the end set below this makes the message a refusal.
  // With done = 3, further down, an end is reported as a plain change of state.
  protocol::CookView refused{};
  refused.recipe = 7;
  refused.end = crafting::CookEnd{crafting::CookEnd::NotOpen{}};
  deliver(ServerMsg{ServerMsg::Cook{refused}});
  EXPECT_THAT(signals(), ElementsAre("craft_refused", "cook_changed"));
  EXPECT_THAT(args_of("craft_refused"), ElementsAre(Variant(String("Cooking opens at Journeyman Preparing."))));
  ASSERT_TRUE(seen.is<Dictionary>());
  EXPECT_EQ(key(seen.get<Dictionary>(), "recipe"), Variant(int64_t{1}));  // the state before
  // The refused view is stored all the same, after the refusal was signalled.
  EXPECT_EQ(client().cook->recipe, 7);

  // An end after some batches is no refusal.
  host.clear_emissions();
  refused.done = 3;
  refused.end = crafting::CookEnd{crafting::CookEnd::OutOf{MaterialId{13}}};
  deliver(ServerMsg{ServerMsg::Cook{refused}});
  EXPECT_THAT(signals(), ElementsAre("cook_changed"));
  EXPECT_EQ(key(call("cook_info").get<Dictionary>(), "ended"), Variant(String("Out of salt block.")));
}

TEST_F(Dispatch, AMealCountsDownFromItsArrivalAndNoneClearsIt) {
  // The clock stands at 10,000 ms, so the meal arrives at second 10.0. Its 600 are tenths of a
  // second, or 60 s; after 15.5 s more, 60 - 15.5 = 44.5 are left.
  host.set_ticks_msec(10'000);
  deliver(ServerMsg{ServerMsg::Meal{protocol::MealView{MaterialId{20}, 600}}});
  EXPECT_EQ(client().meal_received_at, 10.0);
  host.advance_ticks_msec(15'500);
  Dictionary m = call("meal_info").get<Dictionary>();
  EXPECT_DOUBLE_EQ(key(m, "secs_left").get<double>(), 44.5);
  // The total is not taken from the 600 in the message, which would give 60.
  EXPECT_EQ(key(m, "secs_total"), Variant(1800.0));
  host.advance_ticks_msec(100'000);
  // By now 115.5 s have passed since the arrival, more than the 60 s, and the rest stops at 0
  // instead of going negative.
  EXPECT_EQ(key(call("meal_info").get<Dictionary>(), "secs_left"), Variant(0.0));

  host.clear_emissions();
  deliver(ServerMsg{ServerMsg::Meal{std::nullopt}});
  EXPECT_THAT(signals(), ElementsAre("meal_changed"));
  EXPECT_FALSE(client().meal.has_value());
  // The arrival time is set by an empty message as well: 10 + 15.5 + 100 = 125.5.
  EXPECT_EQ(client().meal_received_at, 125.5);
  EXPECT_TRUE(call("meal_info").get<Dictionary>().empty());
}

}  // namespace
}  // namespace tarvoln::testing
