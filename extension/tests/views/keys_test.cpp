// The key contract with the scripts: every builder's keys, in order, with each value's type.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "view_check.hpp"
#include "views/layout.hpp"
#include "views/lookups.hpp"
#include "views/map.hpp"
#include "views/occupants.hpp"
#include "views/records.hpp"
#include "world/caves.hpp"
#include "world/rooms.hpp"

namespace tarvoln::views {
namespace {

using values::Type;

// One expected entry of a dictionary. When `element` is absent, the contents of an array go
// unchecked: that makes no claim that the array is empty. When it is set, the array must hold at
// least one value, so that its type is really seen.
struct Key {
  const char* name;
  Type type;
  std::optional<Type> element = std::nullopt;  // of an Array key, when it has elements
};
using Contract = std::vector<Key>;

// One built dictionary and the keys it must have; `what` names the case in a failure's trace. An
// empty contract is a real claim too: the builder must then return no keys.
struct Case {
  std::string what;
  Dictionary value;
  Contract contract;
};

// Shared by the character stats, an item's bonus and req, and a class's stats and growth, so a key
// added to one of them has to be added to the others or given its own contract.
const Contract STATS = {{"force", Type::Int}, {"insight", Type::Int}, {"finesse", Type::Int}, {"health", Type::Int},
                        {"mana", Type::Int}};

// Holds for a known base (71) and an unknown one (9999) alike, so a script can read each key
// without first asking whether the item exists. The dictionaries under "bonus" and "req" have
// cases of their own.
const Contract ITEM = {{"base", Type::Int},        {"name", Type::String},     {"slot", Type::String},
                       {"slot_index", Type::Int},  {"tier", Type::String},     {"rank", Type::Int},
                       {"gate", Type::String},     {"mark", Type::Int},        {"rarity", Type::String},
                       {"bonus", Type::Dictionary}, {"swing", Type::String},   {"armor", Type::Int},
                       {"hit", Type::Int},         {"dam", Type::Int},         {"healing", Type::Int},
                       {"req", Type::Dictionary},  {"sell", Type::Int},        {"wear", Type::Int},
                       {"path", Type::String},     {"sellable", Type::Bool},   {"questline", Type::Bool},
                       {"locked", Type::Bool},     {"proc", Type::String}};

// The flags say which arrays the case's room must fill, since an empty array has no element type
// to check. `exits` governs five arrays at once, because they run in parallel, one entry per exit.
// A false flag only skips the element check; the array key itself must still be there with type
// Array.
Contract layout(bool exits, bool npcs, bool mouths) {
  auto maybe = [](bool has, Type t) { return has ? std::optional<Type>(t) : std::nullopt; };
  return {{"id", Type::Vector2i},
          {"name", Type::String},
          {"area", Type::String},
          {"area_id", Type::Int},
          {"island", Type::String},
          {"look", Type::String},
          {"width", Type::Int},
          {"height", Type::Int},
          {"tiles", Type::PackedInt32Array},
          {"exits", Type::Array, maybe(exits, Type::Vector2i)},
          {"exit_to", Type::Array, maybe(exits, Type::Vector2i)},
          {"exit_names", Type::Array, maybe(exits, Type::String)},
          {"npcs", Type::Array, maybe(npcs, Type::Dictionary)},
          {"safe", Type::Bool},
          {"dock", Type::Vector2i},
          {"waystone", Type::Vector2i},
          {"well", Type::Vector2i},
          {"gate", Type::Vector2i},
          {"mouths", Type::Array, maybe(mouths, Type::Dictionary)},
          {"exit_sealable", Type::Array, maybe(exits, Type::Bool)},
          {"exit_inner", Type::Array, maybe(exits, Type::Bool)},
          {"cave", Type::Dictionary}};
}

// The filled form of a layout's "cave" value. The layout contract only asks for a dictionary
// there, as a room outside the caves gives an empty one, so these ten keys are checked on a cave
// room in a case of their own.
const Contract CAVE_PLACE = {{"id", Type::Int},     {"name", Type::String},      {"order", Type::Int},
                             {"rooms", Type::Int},  {"floor", Type::Int},        {"floors", Type::Int},
                             {"step", Type::Int},   {"per_floor", Type::Int},    {"bosses", Type::String},
                             {"boss_names", Type::String}};

// The tile keys are Vector2i and the areas Rect2i: "door" is a single tile while "doors" is a
// rectangle. Swapping the two would keep the key names right and still fail on type.
const Contract MOUTH = {{"cave", Type::Int},       {"name", Type::String},  {"built", Type::Bool},
                        {"gate", Type::Int},       {"levels", Type::String}, {"door", Type::Vector2i},
                        {"doors", Type::Rect2i},   {"front", Type::Vector2i}, {"rect", Type::Rect2i},
                        {"sprite", Type::String},  {"stone", Type::Vector2i}, {"stone_front", Type::Vector2i}};

const Contract NPC_ROW = {{"id", Type::Int}, {"name", Type::String}, {"pos", Type::Vector2i}};

const Contract WAYSTONE = {{"room", Type::Vector2i}, {"name", Type::String}, {"area", Type::String},
                           {"island", Type::String}};

// "caves" is a packed array, a variant type of its own and not an Array, so its element type
// follows from the type and needs no `element` here.
const Contract SKY_ROW = {{"area_id", Type::Int},  {"name", Type::String},  {"island", Type::Int},
                          {"island_name", Type::String}, {"here", Type::Bool}, {"crossing", Type::Bool},
                          {"lit", Type::Bool},     {"level", Type::Int},    {"lo", Type::Int},
                          {"hi", Type::Int},       {"caves", Type::PackedStringArray}, {"built", Type::Bool},
                          {"look", Type::String},  {"landing", Type::Vector2i}};

const Contract CROSSING = {{"area_id", Type::Int}, {"name", Type::String}, {"room", Type::Vector2i}};

// Rows with cave number 0. The order matters, so a new key has to go in at the same place in the
// builder and here.
const Contract TRAVEL_PLACE = {{"room", Type::Vector2i}, {"name", Type::String}, {"area", Type::String},
                               {"island", Type::String}, {"cave", Type::Int},   {"levels", Type::String},
                               {"at", Type::Vector2i},   {"open", Type::Bool},  {"needs", Type::String},
                               {"level", Type::Int}};

// The same keys as TRAVEL_PLACE with "mouth" put in after "at". As it sits in the middle, `joined`
// cannot make this list from the other, and a change to the shared keys has to be made in both.
const Contract TRAVEL_CAVE = {{"room", Type::Vector2i}, {"name", Type::String},  {"area", Type::String},
                              {"island", Type::String}, {"cave", Type::Int},     {"levels", Type::String},
                              {"at", Type::Vector2i},   {"mouth", Type::Vector2i}, {"open", Type::Bool},
                              {"needs", Type::String},  {"level", Type::Int}};

const Contract STILL = {{"key", Type::String}, {"at", Type::Vector2i}, {"reach", Type::Int},
                        {"npc", Type::Int},    {"who", Type::String},  {"lines", Type::PackedStringArray}};

const Contract TOPIC = {{"index", Type::Int}, {"ask", Type::String}, {"pages", Type::Int}, {"story", Type::Bool}};

const Contract CLASS_ROW = {{"name", Type::String},        {"role", Type::String},      {"primary", Type::String},
                            {"range", Type::Int},          {"attack_secs", Type::Float}, {"stats", Type::Dictionary},
                            {"growth", Type::Dictionary},  {"abilities", Type::Array, Type::Dictionary}};

const Contract CLASS_ABILITY = {{"name", Type::String}, {"kind", Type::String}, {"key", Type::String},
                                {"blurb", Type::String}};

const Contract RULE = {{"code", Type::Int}, {"name", Type::String}, {"describe", Type::String}};

// "choices" must hold at least one Int; an empty list fails, although its own type would be right.
const Contract ADVANCE = {{"choices", Type::Array, Type::Int}, {"default", Type::Int}};
const Contract FRENZY = {{"secs", Type::Float}, {"cooldown_secs", Type::Float}, {"speed", Type::Int}};
const Contract MOTEBELLY = {{"habit", Type::String}, {"first", Type::String}, {"motes", Type::Int}};

// Checks one level of a dictionary: first the key names in order, then each value's type, then the
// element type where one is given. Dictionaries nested inside are not followed, which is why the
// case tables list them separately.
void expect_contract(const Case& k) {
  SCOPED_TRACE(k.what);
  std::vector<std::string> want;
  for (const Key& key : k.contract) want.push_back(key.name);
  // A fatal check, so that the loop below only looks up keys known to be present. Comparing
  // vectors makes order count: {"name", "id"} fails against {"id", "name"}. It leaves this
  // function alone, and the caller goes on to the next case.
  ASSERT_EQ(check::keys(k.value), want);
  for (const Key& key : k.contract) {
    const Variant& v = check::at(k.value, key.name);
    EXPECT_EQ(v.type(), key.type) << key.name << " is " << v;
    // Reached after the plain type check, so scalar keys and arrays without a promised element
    // type are done here.
    if (!key.element) continue;
    const Array* a = v.get_if<Array>();
    // The pointer is null when the value is no Array; stopping here keeps the lines below from
    // following it.
    ASSERT_NE(a, nullptr) << key.name;
    EXPECT_FALSE(a->empty()) << key.name << ": the case should show the elements' type";
    for (const Variant& e : a->items()) EXPECT_EQ(e.type(), *key.element) << key.name << " holds " << e;
  }
}

// An empty array gives an empty dictionary instead of an index out of range. Compared with a
// contract that has keys, it then fails on the key list and names the case.
Dictionary first_of(const Array& a) { return a.empty() ? Dictionary() : a[0].get<Dictionary>(); }

// The function returns a value, and gtest's fatal assertions work only in functions returning
// void, so a missing room is recorded with EXPECT and an empty room is handed back. That room is
// static because the caller gets a reference.
const Room& room_at(RoomId id) {
  const Room* r = rooms::room(id);
  EXPECT_NE(r, nullptr);
  static const Room none;
  return r ? *r : none;
}

// A cave room in its cave's last room: the place with both boss texts.
const Room& last_cave_room() {
  // The first match is enough. Both conditions count: the flag picks the kind of room and the cave
  // number picks one cave, so the result does not depend on which cave comes first in the table.
  for (const Room& r : rooms::rooms())
    if (r.boss_flag == 2 && r.cave == CaveId{4}) return r;
  // Records the failure and still returns a valid room, so the remaining cases can be built and
  // reported.
  ADD_FAILURE() << "no last room";
  return room_at(RoomId{0, 0});
}

// Cases for builders that need no live room state. All the dictionaries are built before the first
// one is checked, so the rooms and rows they start from must exist for any case to run.
std::vector<Case> static_cases() {
  const Room& landing = room_at(RoomId{0, 0});
  const Room& dock = room_at(RoomId{0, 1});
  const Room& last = last_cave_room();
  Array travel = travel_places(1, {}, {});
  Dictionary travel_place, travel_cave;
  // Sorts the rows into the two shapes by cave number. Each row overwrites the one before, so the
  // last row of each shape is checked. If a shape never turns up, its dictionary stays empty and
  // its case fails on the missing keys.
  for (const auto& v : travel.items()) {
    const Dictionary& d = v.get<Dictionary>();
    (check::num(d, "cave") == 0 ? travel_place : travel_cave) = d;
  }
  // An empty quest map: the topic row must have its full set of keys even when no quest is
  // recorded.
  const std::map<QuestId, quests::QuestView> quests;
  // The layout cases turn on one flag each: the landing fills "mouths", the dock "npcs" and the
  // cave room the exit arrays, while the rift room promises none. Unknown input takes two forms:
  // an unknown item keeps its full key set, but an unknown room gives an empty dictionary, to be
  // told apart by its lack of keys.
  return {
      {"stats_dict", stats_dict(Stats{1, 2, 3, 4, 5}), STATS},
      {"item_dict known", item_dict(items::Item{ItemBaseId{71}, items::Tier::Flarelit, items::Mark::Single, true}), ITEM},
      {"item_dict unknown", item_dict(items::Item{ItemBaseId{9999}}), ITEM},
      {"item_dict bonus", item_dict(items::Item{ItemBaseId{71}}).get(String("bonus"))->get<Dictionary>(), STATS},
      {"item_dict req", item_dict(items::Item{ItemBaseId{71}}).get(String("req"))->get<Dictionary>(), STATS},
      {"layout_dict landing", layout_dict(landing), layout(false, false, true)},
      {"layout_dict dock", layout_dict(dock), layout(false, true, false)},
      {"layout_dict cave room", layout_dict(last), layout(true, false, false)},
      {"layout_dict rift", layout_dict(room_at(RoomId{200, 0})), layout(false, false, false)},
      {"room_layout unknown", room_layout({70000, 300}), {}},
      {"cave_place_dict", layout_dict(last).get(String("cave"))->get<Dictionary>(), CAVE_PLACE},
      {"mouth_dict", mouth_dict(landing.mouths.at(0)), MOUTH},
      {"npc row", first_of(layout_dict(dock).get(String("npcs"))->get<Array>()), NPC_ROW},
      {"waystone_dict stone", waystone_dict(dock), WAYSTONE},
      {"waystone_dict dock", waystone_dict(landing), WAYSTONE},
      {"sky_map row", first_of(sky_map({0, 0}, 1)), SKY_ROW},
      {"crossings row", first_of(crossings({0, 0})), CROSSING},
      {"travel_places windgate", travel_place, TRAVEL_PLACE},
      {"travel_places cave stone", travel_cave, TRAVEL_CAVE},
      {"stills row", first_of(stills({0, 1})), STILL},
      {"topics row", first_of(topics(1, quests)), TOPIC},
      {"class_info row", first_of(class_info()), CLASS_ROW},
      {"class_info stats", first_of(class_info()).get(String("stats"))->get<Dictionary>(), STATS},
      {"class_info growth", first_of(class_info()).get(String("growth"))->get<Dictionary>(), STATS},
      {"class_info ability", first_of(first_of(class_info()).get(String("abilities"))->get<Array>()), CLASS_ABILITY},
      {"target_rules row", first_of(target_rules()), RULE},
      {"advance_info", advance_info(), ADVANCE},
      {"frenzy_info", frenzy_info(), FRENZY},
      {"motebelly_info", motebelly_info(), MOTEBELLY},
  };
}

// The hand types are parameters because an empty hand is Nil and a filled one a dictionary. The
// keys stay in both cases, so a script tests the value and not whether the key is there.
Contract player(Type main_hand, Type off_hand) {
  return {{"id", Type::Int},        {"name", Type::String},   {"class", Type::String},  {"level", Type::Int},
          {"pos", Type::Vector2i},  {"facing", Type::Int},    {"health", Type::Int},    {"max_health", Type::Int},
          {"flying", Type::Bool},   {"main_hand", main_hand}, {"off_hand", off_hand}};
}

// Used for a known kind (18) and an unknown one (9999), so the name and the other looked-up values
// need a fallback of the same type.
const Contract CREATURE = {{"id", Type::Int},       {"kind", Type::Int},    {"name", Type::String},
                           {"level", Type::Int},    {"boss", Type::Bool},   {"warden", Type::Bool},
                           {"roamer", Type::Bool},  {"pos", Type::Vector2i}, {"facing", Type::Int},
                           {"health", Type::Int},   {"max_health", Type::Int}};

// "husk_of" stays an Int for an ally that is no husk; it does not turn into Nil as an empty hand
// does.
const Contract ALLY = {{"id", Type::Int},      {"owner", Type::Int},   {"name", Type::String}, {"husk_of", Type::Int},
                       {"shadow", Type::Bool}, {"pos", Type::Vector2i}, {"facing", Type::Int}};

const Contract BURIED = {{"kind", Type::Int}, {"pos", Type::Vector2i}};

// Every list must have an entry in the rooms tested here, so a room view used with this contract
// needs at least one player, creature, ally and buried thing.
const Contract OCCUPANTS = {{"players", Type::Array, Type::Dictionary},
                            {"creatures", Type::Array, Type::Dictionary},
                            {"allies", Type::Array, Type::Dictionary},
                            {"buried", Type::Array, Type::Dictionary}};

// The same for a known cave (2) and an unknown one (222). Having no run at all is different: that
// gives a dictionary without keys.
const Contract CAVE_RUN = {{"cave", Type::Int}, {"name", Type::String}, {"depth", Type::Int}, {"depth_name", Type::String}};

// The first list is taken by value, so the append changes a copy. The order of the arguments is
// the order demanded: 22 layout keys and then 4 occupant keys make 26 for a known room.
Contract joined(Contract a, const Contract& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Cases for builders fed by protocol records. The records are plain structs filled in by hand,
// with just the fields that change a value's type or lead to a fallback.
std::vector<Case> record_cases() {
  using protocol::CombatEvent;
  const items::Item saber{ItemBaseId{71}, items::Tier::Tempered};
  protocol::PlayerView bare;
  bare.name = "Wren";
  protocol::PlayerView armed = bare;
  armed.main_hand = saber;
  armed.off_hand = items::Item{ItemBaseId{3}};
  // Filling the off hand alone shows that each hand is judged by itself: "main_hand" must be Nil
  // while "off_hand" is a dictionary.
  protocol::PlayerView off_only = bare;
  off_only.off_hand = saber;
  protocol::CreatureView known;
  known.kind = CreatureId{18};
  protocol::CreatureView unknown;
  unknown.kind = CreatureId{9999};
  protocol::AllyView husk;
  husk.husk_of = CreatureId{4};
  protocol::AllyView plain_ally;

  protocol::RoomView view;
  view.room = RoomId{0, 1};
  // The armed player has to come first: the "room_dict player" case takes the first row and
  // expects dictionaries in both hands.
  view.players = {armed, bare};
  view.creatures = {known, unknown};
  view.allies = {husk};
  view.buried = {{2, {1, 1}}};
  // Same occupants, but a room that is not in the world. The builder must then leave out the
  // layout keys entirely and give the four occupant lists alone.
  protocol::RoomView nowhere = view;
  nowhere.room = RoomId{6000, 3};
  protocol::RoomView cave_view = view;
  cave_view.room = last_cave_room().id;

  // Each combat event has its own key list, with "kind" first in all of them, so a script can
  // branch on that before reading more. An optional part keeps its type: a tithe for nothing still
  // has a dictionary under "for_item". Items inside an event follow the ITEM contract, as the loot
  // case shows.
  return {
      {"player_dict empty hands", player_dict(bare), player(Type::Nil, Type::Nil)},
      {"player_dict both hands", player_dict(armed), player(Type::Dictionary, Type::Dictionary)},
      {"player_dict off hand only", player_dict(off_only), player(Type::Nil, Type::Dictionary)},
      {"player_dict hand item", player_dict(armed).get(String("main_hand"))->get<Dictionary>(), ITEM},
      {"creature_dict known", creature_dict(known), CREATURE},
      {"creature_dict unknown", creature_dict(unknown), CREATURE},
      {"ally_dict husk", ally_dict(husk), ALLY},
      {"ally_dict no husk", ally_dict(plain_ally), ALLY},
      {"buried_array element", first_of(buried_array(view.buried)), BURIED},
      {"room_dict known room", room_dict(view), joined(layout(false, true, false), OCCUPANTS)},
      {"room_dict cave room", room_dict(cave_view), joined(layout(true, false, false), OCCUPANTS)},
      {"room_dict unknown room", room_dict(nowhere), OCCUPANTS},
      {"room_dict player", first_of(room_dict(view).get(String("players"))->get<Array>()),
       player(Type::Dictionary, Type::Dictionary)},
      {"room_dict creature", first_of(room_dict(view).get(String("creatures"))->get<Array>()), CREATURE},
      {"room_dict ally", first_of(room_dict(view).get(String("allies"))->get<Array>()), ALLY},
      {"combat_dict victory", combat_dict(CombatEvent::Victory{CreatureId{1}, 1, 2, 3, 4}),
       {{"kind", Type::String}, {"creature", Type::Int}, {"xp", Type::Int}, {"motes", Type::Int},
        {"levels_gained", Type::Int}, {"charm", Type::Int}}},
      {"combat_dict defeated", combat_dict(CombatEvent::Defeated{5}), {{"kind", Type::String}, {"respawn_in_secs", Type::Int}}},
      {"combat_dict recovered", combat_dict(CombatEvent::Recovered{}), {{"kind", Type::String}}},
      {"combat_dict loot", combat_dict(CombatEvent::Loot{saber, true}),
       {{"kind", Type::String}, {"item", Type::Dictionary}, {"kept", Type::Bool}}},
      {"combat_dict loot item", combat_dict(CombatEvent::Loot{saber, true}).get(String("item"))->get<Dictionary>(), ITEM},
      {"combat_dict gathered", combat_dict(CombatEvent::Gathered{MaterialId{1}, false}),
       {{"kind", Type::String}, {"material", Type::Int}, {"name", Type::String}, {"kept", Type::Bool}}},
      {"combat_dict filed", combat_dict(CombatEvent::Filed{saber}), {{"kind", Type::String}, {"item", Type::Dictionary}}},
      {"combat_dict tithe", combat_dict(CombatEvent::Tithe{saber, 9, saber}),
       {{"kind", Type::String}, {"sold", Type::Dictionary}, {"motes", Type::Int}, {"for_item", Type::Dictionary}}},
      {"combat_dict tithe for nothing", combat_dict(CombatEvent::Tithe{saber, 9, std::nullopt}),
       {{"kind", Type::String}, {"sold", Type::Dictionary}, {"motes", Type::Int}, {"for_item", Type::Dictionary}}},
      {"cave run", cave_run_dict(protocol::CaveRun{CaveId{2}, Depth::I}, true), CAVE_RUN},
      {"cave run unknown cave", cave_run_dict(protocol::CaveRun{CaveId{222}, Depth::II}, false), CAVE_RUN},
      {"no cave run", cave_run_dict(std::nullopt, true), {}},
  };
}

// The cases come from a function and not from a global table, so the builders run inside the test,
// where a failure while building is reported against it.
TEST(KeyContract, RecordBuilders) {
  for (const Case& k : record_cases()) expect_contract(k);
}

// Kept apart from the record cases, so a failure shows at once which group of builders changed.
TEST(KeyContract, StaticBuilders) {
  for (const Case& k : static_cases()) expect_contract(k);
}

}  // namespace
}  // namespace tarvoln::views
