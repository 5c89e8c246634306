// One minimal message per variant of the connection, own-character, occupant and combat
// handlers: the exact signals in order, their argument types, their payloads' keys, and what a
// script handler that calls back into the node during each emission sees.
#include <gmock/gmock.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../client/node_fixture.hpp"

namespace tarvoln::testing {
namespace {

using ::testing::ElementsAre;
using values::Array;
using values::Dictionary;
using values::String;
using values::Type;
using values::Vector2i;
using Keys = std::vector<std::string>;

// Walks the entries in the order the dictionary yields them, so two key lists compare equal only
// when the order matches as well. Each key is read as a String, so a dictionary with keys of
// another type does not belong here.
Keys keys_of(const Dictionary& d) {
  Keys out;
  for (const auto& [k, v] : d.entries()) out.push_back(k.get<String>().utf8());
  return out;
}
// The keys of a dictionary argument, or of the first element of an array argument.
Keys shape(const Variant& v) {
  // A dictionary answers for itself. An array answers with its first element, so later rows of a
  // list are not looked at.
  if (const auto* d = v.get_if<Dictionary>()) return keys_of(*d);
  // The emptiness test has to come before items()[0], since an empty array has no first element to
  // inspect.
  if (const auto* a = v.get_if<Array>(); a && !a->empty() && a->items()[0].is<Dictionary>())
    return keys_of(a->items()[0].get<Dictionary>());
  // Scalars, empty arrays and arrays of something other than dictionaries end here. If a case
  // wanted keys, the empty list then fails its comparison.
  return {};
}
// Looks the name up as a String variant and throws when it is missing, so a misspelt or dropped
// key is reported by name and no null is dereferenced. The result refers to the entry itself, so
// callers that pass a temporary dictionary use it within the same expression.
const Variant& key(const Dictionary& d, std::string_view k) {
  const Variant* v = d.get(Variant(String(k)));
  if (!v) throw std::runtime_error("no key " + std::string(k));
  return *v;
}

// Takes the first list by value, so appending to it leaves the caller's constant as it was.
Keys cat(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The order of names in these lists is part of the expectation, because they are compared as whole
// vectors. A key that is added, removed or moved in a payload needs the same edit here.
const Keys PLAYER{"id", "name", "class", "level", "pos", "facing", "health", "max_health", "flying", "main_hand",
                  "off_hand"};
// Starts with all of PLAYER and appends the character's own keys. PLAYER must stay defined above
// this line: both are built at start-up in the order they appear, and the reverse order would read
// a list that does not exist yet.
const Keys CHARACTER = cat(PLAYER, {"xp", "xp_to_next", "xp_cap", "walk_secs", "cycle_xp", "stardust",
                                    "pending_stardust", "next_stardust_xp", "charm_xp_left", "nova_ready", "motes",
                                    "room", "bought", "at_cap", "can_choose_class", "mana", "max_mana", "wick",
                                    "hunt", "seen", "lifetime", "novas", "born"});
const Keys CREATURE{"id", "kind", "name", "level", "boss", "warden", "roamer", "pos", "facing", "health",
                    "max_health"};
const Keys ALLY{"id", "owner", "name", "husk_of", "shadow", "pos", "facing"};
const Keys KIT_ROW{"id", "name", "kind", "key", "slot", "blurb", "cooldown_secs", "ready_in_secs", "cost",
                   "skill", "auto_rank", "auto", "gap_secs", "auto_on", "rank", "reach", "auto_cost",
                   "can_buy_auto", "ultimate"};
// The target has a player flag but no ally flag, so creature and ally targets both read false in
// target_is_player. The attacker has a flag for each.
const Keys HIT{"attacker_is_player", "attacker_is_ally", "attacker", "target_is_player", "target", "damage",
               "crit", "health_left", "ranged", "ability", "effect", "breakdown"};
const Keys MISS{"attacker_is_player", "attacker_is_ally", "attacker", "target_is_player", "target", "ranged"};

// One expected emission: the signal's name, the exact type of each argument and, where wanted, the
// key list of each container argument.
struct Signal {
  std::string name;
  std::vector<Type> types;
  // May be shorter than types. With {{}, {"status"}} the first argument's keys are skipped and the
  // second's are compared.
  std::vector<Keys> keys = {};  // per argument; empty: not a container of dictionaries
};

// The checks in cases() are free lambdas that get the fixture as a parameter, not members of it,
// so they need these two names to be public.
class CharacterDispatch : public NodeTest {
 public:
  using NodeTest::call;
  using NodeTest::client;
};
using Fixture = CharacterDispatch;

// One row of the table: the message to deliver, the emissions it must cause in that order, an
// optional check to run inside one of them, and how many messages the node must send back.
struct Case {
  std::string name;
  // A factory, called after the handlers are connected and the emission log is cleared.
  std::function<ServerMsg()> message;
  std::vector<Signal> signals;
  // Runs inside the handler of the named signal, with its arguments.
  std::string during = {};
  // Left empty when nothing is looked at during the emission. When it is set, the signal named in
  // during must really be emitted, or the case fails.
  std::function<void(Fixture&, const std::vector<Variant>&)> check = {};
  // Messages the node sends on its own.
  size_t sends = 0;
};

// Builds a view with a few fields set and the rest at their defaults. The level is the parameter
// because some checks read it back through skills_info to prove that the new character is already
// held.
protocol::CharacterView bulwark(uint32_t level) {
  protocol::CharacterView v;
  v.player.id = 7;
  v.player.name = "Ann";
  v.player.class_ = Class::Bulwark;
  v.player.level = level;
  v.max_mana = 300;
  v.room = RoomId{0, 1};
  return v;
}

std::vector<Case> cases() {
  using protocol::Actor;
  using protocol::CombatEvent;
  // The lambdas that use this capture it by copy, because they run after this function has
  // returned.
  const Vector2i pos{3, -4};
  std::vector<Case> c;

  // The node must already count as offline when the handler runs, so a script that asks is_online
  // there gets false.
  c.push_back({"VersionMismatch", [] { return ServerMsg{ServerMsg::VersionMismatch{54}}; },
               {{"disconnected", {Type::String}}}, "disconnected",
               [](Fixture& f, const std::vector<Variant>& args) {
                 // The text holds both versions, the server's 54 from the message and the client's
                 // own 53, so a change of the client's protocol version has to be made here too.
                 EXPECT_EQ(args[0], Variant(String("server speaks protocol v54, this client v53 — update the game")));
                 EXPECT_FALSE(f.call("is_online").get<bool>());
               }});
  c.push_back({"AuthFailed", [] { return ServerMsg{ServerMsg::AuthFailed{"no"}}; }, {{"auth_failed", {Type::String}}}});
  c.push_back({"LoginToken", [] { return ServerMsg{ServerMsg::LoginToken{"Ann", "t"}}; },
               {{"login_token", {Type::String, Type::String}}}});
  c.push_back({"TokenRejected", [] { return ServerMsg{ServerMsg::TokenRejected{}}; }, {{"token_rejected", {}}}});
  // A Gone check carries nothing but its status, so its row has that single key. The leading empty
  // list skips the string argument.
  c.push_back({"TokensChecked", [] { return ServerMsg{ServerMsg::TokensChecked{"w", {protocol::TokenCheck{protocol::TokenCheck::Gone{}}}}}; },
               {{"tokens_checked", {Type::String, Type::Array}, {{}, {"status"}}}}});
  // The second dictionary's keys are left unchecked by the empty list. The check asks for the
  // sheet inside the handler, which has an answer only if the character is stored before the
  // signal goes out.
  c.push_back({"Welcome", [] { return ServerMsg{ServerMsg::Welcome{bulwark(12), {}}}; },
               {{"welcomed", {Type::Dictionary, Type::Dictionary}, {CHARACTER, {}}}}, "welcomed",
               [](Fixture& f, const std::vector<Variant>&) {
                 const Dictionary sheet = f.call("character_sheet").get<Dictionary>();
                 EXPECT_FALSE(sheet.empty());
               }});
  c.push_back({"EnteredRoom", [] { return ServerMsg{ServerMsg::EnteredRoom{bulwark(33), {RoomId{0, 1}, {}, {}, {}, {}}}}; },
               {{"room_entered", {Type::Dictionary, Type::Dictionary}, {CHARACTER, {}}}}, "room_entered",
               [](Fixture& f, const std::vector<Variant>& args) {
                 const Keys room = keys_of(args[1].get<Dictionary>());
                 // Guards the iterator arithmetic below: with fewer than four keys, end() - 4
                 // would point before the start.
                 ASSERT_GE(room.size(), 4u);
                 // Pins the last four keys and their order, and leaves the keys before them open.
                 EXPECT_THAT(Keys(room.end() - 4, room.end()), ElementsAre("players", "creatures", "allies", "buried"));
                 // Level 33 comes from this very message, so the query proves that the node
                 // updated its character before it emitted.
                 EXPECT_EQ(key(f.call("skills_info").get<Dictionary>(), "level"), Variant(int64_t{33}));
               }});
  c.push_back({"PlayerJoined", [] { return ServerMsg{ServerMsg::PlayerJoined{bulwark(5).player}}; },
               {{"player_joined", {Type::Dictionary}, {PLAYER}}}});
  // Ids are unsigned 64-bit on the wire side but reach scripts as signed integers with the same
  // bits. An id of 2^63 therefore arrives as the lowest int64 value instead of being clamped or
  // refused.
  c.push_back({"PlayerLeft", [] { return ServerMsg{ServerMsg::PlayerLeft{uint64_t{1} << 63}}; },
               {{"player_left", {Type::Int}}}, "player_left",
               [](Fixture&, const std::vector<Variant>& args) {
                 EXPECT_EQ(args[0], Variant(std::numeric_limits<int64_t>::min()));
               }});
  // The position becomes a Vector2i with its negative part kept, and the direction becomes a plain
  // integer, 2 for Left.
  c.push_back({"PlayerMoved", [pos] { return ServerMsg{ServerMsg::PlayerMoved{9, Pos{pos.x, pos.y}, Dir::Left}}; },
               {{"player_moved", {Type::Int, Type::Vector2i, Type::Int}}}, "player_moved",
               [pos](Fixture&, const std::vector<Variant>& args) {
                 EXPECT_THAT(args, ElementsAre(Variant(int64_t{9}), Variant(pos), Variant(int64_t{2})));
               }});
  c.push_back({"PlayerChanged", [] { return ServerMsg{ServerMsg::PlayerChanged{bulwark(5).player}}; },
               {{"player_changed", {Type::Dictionary}, {PLAYER}}}});
  c.push_back({"CreatureSpawned", [] { return ServerMsg{ServerMsg::CreatureSpawned{{4, CreatureId{18}, Pos{2, 2}, Dir::Up, 50, 60, 9, false}}}; },
               {{"creature_spawned", {Type::Dictionary}, {CREATURE}}}});
  c.push_back({"CreatureMoved", [] { return ServerMsg{ServerMsg::CreatureMoved{4, Pos{1, 2}, Dir::Right}}; },
               {{"creature_moved", {Type::Int, Type::Vector2i, Type::Int}}}});
  c.push_back({"CreatureDied", [] { return ServerMsg{ServerMsg::CreatureDied{4}}; }, {{"creature_died", {Type::Int}}}});
  c.push_back({"Buried", [] { return ServerMsg{ServerMsg::Buried{{protocol::BuriedView{2, Pos{1, 1}}}}}; },
               {{"buried", {Type::Array}, {{"kind", "pos"}}}}});
  // The fourth field is absent here, yet husk_of must still be among the keys: an absent value
  // does not shorten the payload.
  c.push_back({"AllySpawned", [] { return ServerMsg{ServerMsg::AllySpawned{{5, 7, "Husk", std::nullopt, false, Pos{1, 1}, Dir::Up}}}; },
               {{"ally_spawned", {Type::Dictionary}, {ALLY}}}});
  c.push_back({"AllyMoved", [] { return ServerMsg{ServerMsg::AllyMoved{5, Pos{0, 0}, Dir::Down}}; },
               {{"ally_moved", {Type::Int, Type::Vector2i, Type::Int}}}});
  c.push_back({"AllyGone", [] { return ServerMsg{ServerMsg::AllyGone{5}}; }, {{"ally_gone", {Type::Int}}}});
  // A creature hits a player with a known ability: the id 42 is turned into the name Rend and a
  // non-empty effect. The absent last field comes out as an empty breakdown string, with its key
  // still present.
  c.push_back({"Hit",
               [] {
                 ServerMsg::Hit h{Actor{Actor::Creature{4}}, Actor{Actor::Player{7}}, 12, true, 30, false, AbilityId{42}, {}};
                 return ServerMsg{h};
               },
               {{"hit", {Type::Dictionary}, {HIT}}}, "hit",
               [](Fixture&, const std::vector<Variant>& args) {
                 const Dictionary& e = args[0].get<Dictionary>();
                 EXPECT_EQ(key(e, "attacker_is_player"), Variant(false));
                 EXPECT_EQ(key(e, "attacker_is_ally"), Variant(false));
                 EXPECT_EQ(key(e, "attacker"), Variant(int64_t{4}));
                 EXPECT_EQ(key(e, "target_is_player"), Variant(true));
                 EXPECT_EQ(key(e, "ability"), Variant(String("Rend")));
                 EXPECT_NE(key(e, "effect"), Variant(String("")));
                 EXPECT_EQ(key(e, "breakdown"), Variant(String("")));
               }});
  c.push_back({"Miss", [] { return ServerMsg{ServerMsg::Miss{Actor{Actor::Ally{3}}, Actor{Actor::Creature{4}}, true}}; },
               {{"miss", {Type::Dictionary}, {MISS}}}, "miss",
               [](Fixture&, const std::vector<Variant>& args) {
                 const Dictionary& e = args[0].get<Dictionary>();
                 EXPECT_EQ(key(e, "attacker_is_ally"), Variant(true));
                 EXPECT_EQ(key(e, "target_is_player"), Variant(false));
                 EXPECT_EQ(key(e, "ranged"), Variant(true));
               }});
  // Ability 250 is unknown to the client. A cast then still carries every key, with a question
  // mark for name and kind and an empty effect.
  c.push_back({"Cast", [] { return ServerMsg{ServerMsg::Cast{7, AbilityId{250}}}; },
               {{"ability_cast", {Type::Dictionary}, {{"caster", "ability", "name", "kind", "effect"}}}}, "ability_cast",
               [](Fixture&, const std::vector<Variant>& args) {
                 const Dictionary& e = args[0].get<Dictionary>();
                 EXPECT_EQ(key(e, "name"), Variant(String("?")));
                 EXPECT_EQ(key(e, "kind"), Variant(String("?")));
                 EXPECT_EQ(key(e, "effect"), Variant(String("")));
               }});
  c.push_back({"Healed", [] { return ServerMsg{ServerMsg::Healed{7, 10, 90}}; },
               {{"healed", {Type::Int, Type::Int, Type::Int}}}});
  // The check reads the client's state and then asks for the kit again from inside the handler.
  // Both must show the new kit, and the second answer must equal the emitted array, so a script
  // may use either.
  c.push_back({"Kit",
               [] {
                 protocol::AbilityState s;
                 s.ability = AbilityId{2};
                 s.slot = 0;
                 s.ready_in = 40;
                 return ServerMsg{ServerMsg::Kit{{s}}};
               },
               {{"kit_changed", {Type::Array}, {KIT_ROW}}}, "kit_changed",
               [](Fixture& f, const std::vector<Variant>& args) {
                 EXPECT_EQ(f.client().ability_states.size(), 1u);
                 EXPECT_EQ(f.call("kit"), args[0]);
               }});
  // One message causes two emissions, and skills_changed must come before kit_changed. By the
  // first of them the new ranks are already stored.
  c.push_back({"Skills", [] { return ServerMsg{ServerMsg::Skills{{{SkillId{43}, {1, 0}}, {SkillId{43}, {3, 0}}}}}; },
               {{"skills_changed", {}}, {"kit_changed", {Type::Array}, {KIT_ROW}}}, "skills_changed",
               [](Fixture& f, const std::vector<Variant>&) {
                 // The later entry of a repeated skill holds.
                 EXPECT_EQ(f.client().skills.at(SkillId{43}).rank, 3);
               }});
  // The array holds vectors, not dictionaries, so no keys are listed and the check compares the
  // whole value, order and negative coordinate included.
  c.push_back({"Traps", [] { return ServerMsg{ServerMsg::Traps{{Pos{1, 2}, Pos{-1, 0}}}}; },
               {{"traps_changed", {Type::Array}}}, "traps_changed",
               [](Fixture&, const std::vector<Variant>& args) {
                 EXPECT_EQ(args[0], Variant(Array{Variant(Vector2i{1, 2}), Variant(Vector2i{-1, 0})}));
               }});
  c.push_back({"Character", [] { return ServerMsg{ServerMsg::Character{bulwark(40)}}; },
               {{"character_changed", {Type::Dictionary}, {CHARACTER}}}, "character_changed",
               [](Fixture& f, const std::vector<Variant>&) {
                 EXPECT_EQ(key(f.call("skills_info").get<Dictionary>(), "level"), Variant(int64_t{40}));
               }});
  c.push_back({"Combat", [] { return ServerMsg{ServerMsg::Combat{CombatEvent{CombatEvent::Loot{items::Item{ItemBaseId{1}}, true}}}}; },
               {{"combat", {Type::Dictionary}, {{"kind", "item", "kept"}}}}, "combat",
               [](Fixture&, const std::vector<Variant>& args) {
                 const Keys item = keys_of(key(args[0].get<Dictionary>(), "item").get<Dictionary>());
                 // A fatal assertion, so that back() below is not reached with an empty list.
                 ASSERT_EQ(item.size(), 24u);
                 EXPECT_EQ(item.back(), "gate_met");
                 // A Plain item meets its gate.
                 EXPECT_EQ(key(key(args[0].get<Dictionary>(), "item").get<Dictionary>(), "gate_met"), Variant(true));
               }});
  c.push_back({"Chat", [] { return ServerMsg{ServerMsg::Chat{protocol::ChatChannel::Global, "Bo", "hi"}}; },
               {{"chat_received", {Type::String, Type::String, Type::String}}}, "chat_received",
               [](Fixture&, const std::vector<Variant>& args) {
                 EXPECT_THAT(args, ElementsAre(Variant(String("global")), Variant(String("Bo")), Variant(String("hi"))));
               }});
  c.push_back({"Notice", [] { return ServerMsg{ServerMsg::Notice{"n"}}; }, {{"notice", {Type::String}}}});
  c.push_back({"RestartSoon", [] { return ServerMsg{ServerMsg::RestartSoon{30}}; }, {{"restart_soon", {Type::Int}}}});
  c.push_back({"XpFull", [] { return ServerMsg{ServerMsg::XpFull{}}; }, {{"xp_full_chime", {}}}});
  // The second argument is an unsigned 64-bit value that keeps its bits as a signed integer, as
  // the id in PlayerLeft does.
  c.push_back({"NovaScene", [] { return ServerMsg{ServerMsg::NovaScene{2, uint64_t{1} << 63, true}}; },
               {{"nova_scene", {Type::Int, Type::Int, Type::Bool}}}, "nova_scene",
               [](Fixture&, const std::vector<Variant>& args) {
                 EXPECT_EQ(args[1], Variant(std::numeric_limits<int64_t>::min()));
               }});
  c.push_back({"RoomCleared", [] { return ServerMsg{ServerMsg::RoomCleared{}}; }, {{"room_cleared", {}}}});
  // Both times are sent in tenths and reach the script in seconds as floats: 35 becomes 3.5 and
  // 600 becomes 60.0.
  c.push_back({"Buffs", [] { return ServerMsg{ServerMsg::Buffs{{{AbilityId{45}, 35, 600}}}}; },
               {{"buffs_changed", {Type::Array}, {{"id", "name", "effect", "left", "total"}}}}, "buffs_changed",
               [](Fixture&, const std::vector<Variant>& args) {
                 const Dictionary& row = args[0].get<Array>()[0].get<Dictionary>();
                 EXPECT_EQ(key(row, "left"), Variant(3.5));
                 EXPECT_EQ(key(row, "total"), Variant(60.0));
                 EXPECT_EQ(key(row, "name"), Variant(String("Might")));
               }});
  // No signals are listed, so the loop connects no handler. With nobody listening for knocked_out,
  // the node emits nothing and sends one message itself, which the test requires to be a Restart.
  c.push_back({"KnockedOutUnheard", [] { return ServerMsg{ServerMsg::KnockedOut{{"Glade", {}, "Boar", 3, 1}}}; },
               {}, "", {}, 1});
  // Listing the signal also connects a handler to it, and that changes what the node does: it
  // emits and leaves the answer to the script, so sends stays 0.
  c.push_back({"KnockedOutHeard", [] { return ServerMsg{ServerMsg::KnockedOut{{"Glade", Depth::I, "Boar", 3, 1}}}; },
               {{"knocked_out", {Type::Dictionary}, {{"room_name", "depth", "by", "level", "kills"}}}}, "knocked_out",
               [](Fixture&, const std::vector<Variant>& args) {
                 EXPECT_EQ(key(args[0].get<Dictionary>(), "depth"), Variant(String("Depth I")));
               }});
  // Node 3 appears twice and the later rank, 2, is the one kept. The signal has no arguments, so
  // the state must be in place before a handler goes looking for it.
  c.push_back({"Ossuary", [] { return ServerMsg{ServerMsg::Ossuary{{{{NodeId{3}, 1}, {NodeId{3}, 2}}, 77}}}; },
               {{"ossuary_changed", {}}}, "ossuary_changed",
               [](Fixture& f, const std::vector<Variant>&) {
                 EXPECT_EQ(f.client().ossuary_nodes.at(NodeId{3}), 2);
                 EXPECT_EQ(f.client().ossuary_reserve, 77u);
               }});
  // With the last flag set, the proc is named Wildflare. The fallback test below shows the same
  // name for a base that has no proc of its own.
  c.push_back({"Proc", [] { return ServerMsg{ServerMsg::Proc{7, ItemBaseId{71}, {4, 5}, 1, 2, 0, false, true}}; },
               {{"item_proc", {Type::Dictionary},
                 {{"player", "base", "name", "item", "effect", "targets", "healed", "mana", "finished", "lucky", "wild",
                   "line"}}}},
               "item_proc",
               [](Fixture&, const std::vector<Variant>& args) {
                 const Dictionary& e = args[0].get<Dictionary>();
                 EXPECT_EQ(key(e, "name"), Variant(String("Wildflare")));
                 EXPECT_EQ(key(e, "targets"), Variant(Array{int64_t{4}, int64_t{5}}));
               }});
  return c;
}

// Each case links a server, connects a handler to every expected signal, delivers its message and
// runs one frame. The recorded emissions are then compared one by one, and the handlers are
// removed before the next case.
TEST_F(CharacterDispatch, EveryVariantSignalsInOrderWithItsTypesAndKeys) {
  for (const Case& k : cases()) {
    SCOPED_TRACE(k.name);
    FakeServer server = link();
    Fixture& f = *this;
    // The handlers hold references to this flag and to the current case, so they must be
    // disconnected before the iteration ends.
    bool checked = false;
    std::vector<std::pair<std::string, int>> connections;
    for (const Signal& s : k.signals) {
      const int id = host.connect(node, s.name, "probe", [&, name = s.name](Host&, const std::vector<Variant>& args) {
        // Every expected signal has a handler, but only the one named in during runs the check.
        // Testing k.check first matters, since calling an empty std::function throws.
        if (name == k.during && k.check) {
          k.check(f, args);
          checked = true;
        }
      });
      // An id of 0 means that no connection was made, for instance because the signal name is
      // unknown to the class.
      ASSERT_NE(id, 0) << s.name;
      connections.emplace_back(s.name, id);
    }
    // Drops whatever linking and connecting emitted, so the counts below belong to this message
    // alone.
    host.clear_emissions();
    server.message(k.message());
    // The message is handled when a frame runs, and this single frame must bring out all of its
    // signals.
    host.frame(0.016);

    const auto& got = host.emissions();
    // Fatal because the loop below uses the same index for both lists. It also catches extra
    // emissions, not just missing ones.
    ASSERT_EQ(got.size(), k.signals.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const Signal& want = k.signals[i];
      EXPECT_EQ(got[i].signal, want.name);
      // Fatal for the same reason: the argument loop runs over the wanted types and indexes the
      // emitted arguments with them.
      ASSERT_EQ(got[i].args.size(), want.types.size()) << want.name;
      for (size_t a = 0; a < want.types.size(); ++a) {
        EXPECT_EQ(got[i].args[a].type(), want.types[a]) << want.name << " argument " << a;
        // The size test comes first, because a case may list fewer key lists than arguments, or
        // none.
        if (a < want.keys.size() && !want.keys[a].empty()) {
          EXPECT_EQ(shape(got[i].args[a]), want.keys[a]) << want.name << " argument " << a;
        }
      }
    }
    // Fails when a check exists but never ran, for example because during names a signal that was
    // not emitted.
    EXPECT_EQ(checked, static_cast<bool>(k.check));
    const auto sent = server.sent();
    ASSERT_EQ(sent.size(), k.sends);
    for (const auto& m : sent) EXPECT_TRUE(std::holds_alternative<ClientMsg::Restart>(m));
    for (const auto& [name, id] : connections) host.disconnect(node, name, id);
  }
}

// What the payloads hold when an id is missing or unknown: the keys stay present and carry neutral
// values, so a script need not test for them.
TEST_F(CharacterDispatch, PayloadFallbacksForUnknownAndAbsentThings) {
  using protocol::Actor;
  FakeServer server = link();
  // Delivers one message, runs a frame and returns the first argument of the latest emission of
  // that signal. It fits signals whose first argument is a dictionary.
  const auto payload = [&](ServerMsg m, std::string_view signal) {
    host.clear_emissions();
    server.message(std::move(m));
    host.frame(0.016);
    return last(signal).args[0].get<Dictionary>();
  };
  struct Case {
    std::string name;
    ServerMsg message;
    std::string signal;
    // Just the keys listed here are compared; other keys in the payload may hold anything.
    std::vector<std::pair<std::string, Variant>> values;
  };
  // The fallback differs by signal: ability 250 gives an empty string in a hit but a question mark
  // in a buff. Base 1 has no proc, so name, effect and line are empty while the item is still
  // named; base 60000 is unknown, so the item name is empty too.
  const Case cases[] = {
      {"hit without ability",
       ServerMsg{ServerMsg::Hit{Actor{Actor::Player{uint64_t{1} << 63}}, Actor{Actor::Ally{9}}, 1, false, 0, true,
                                std::nullopt, std::nullopt}},
       "hit",
       {{"attacker_is_player", Variant(true)},
        {"attacker", Variant(std::numeric_limits<int64_t>::min())},
        {"target_is_player", Variant(false)},
        {"target", Variant(int64_t{9})},
        {"ability", Variant(String(""))},
        {"effect", Variant(String(""))}}},
      {"hit of an unknown ability",
       ServerMsg{ServerMsg::Hit{Actor{Actor::Creature{1}}, Actor{Actor::Player{2}}, 1, false, 0, false, AbilityId{250},
                                std::nullopt}},
       "hit",
       {{"ability", Variant(String(""))}, {"effect", Variant(String(""))}}},
      {"buff of an unknown ability", ServerMsg{ServerMsg::Buffs{{{AbilityId{250}, 1, 2}}}}, "buffs_changed", {}},
      {"proc of a base without one", ServerMsg{ServerMsg::Proc{1, ItemBaseId{1}, {}, 0, 0, 0, false, false}}, "item_proc",
       {{"name", Variant(String(""))},
        {"effect", Variant(String(""))},
        {"item", Variant(String("Driftwood Staff"))},
        {"line", Variant(String(""))},
        {"targets", Variant(Array{})}}},
      {"proc of an unknown base", ServerMsg{ServerMsg::Proc{1, ItemBaseId{60000}, {}, 0, 0, 0, false, false}}, "item_proc",
       {{"name", Variant(String(""))}, {"item", Variant(String(""))}}},
      {"wild proc", ServerMsg{ServerMsg::Proc{1, ItemBaseId{1}, {}, 0, 0, 0, true, true}}, "item_proc",
       {{"name", Variant(String("Wildflare"))}, {"lucky", Variant(true)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The argument of buffs_changed is an array of rows, which payload() cannot read, so this case
    // is handled here with its expectations written out and its values list empty.
    if (c.signal == "buffs_changed") {
      host.clear_emissions();
      server.message(c.message);
      host.frame(0.016);
      const Dictionary row = last("buffs_changed").args[0].get<Array>()[0].get<Dictionary>();
      EXPECT_EQ(key(row, "name"), Variant(String("?")));
      EXPECT_EQ(key(row, "effect"), Variant(String("")));
      continue;
    }
    const Dictionary d = payload(c.message, c.signal);
    for (const auto& [k, v] : c.values) EXPECT_EQ(key(d, k), v) << k;
  }
}

TEST_F(CharacterDispatch, VictoriesCountOnlyInsideACaveAndSaturate) {
  using protocol::CombatEvent;
  FakeServer server = link();
  const CreatureId boar{3};
  // Runs a frame after each message, so the count is up to date by the time the lambda returns.
  const auto victory = [&] {
    server.message(ServerMsg{ServerMsg::Combat{CombatEvent{CombatEvent::Victory{boar, 1, 1, 0, 0}}}});
    host.frame(0.016);
  };
  victory();
  // No cave has been entered yet, and a victory outside one leaves no entry at all, not even a
  // zero.
  EXPECT_TRUE(client().kills.empty());

  // The cave is set straight on the client's state, which spares the test the messages that would
  // lead there.
  client().current_cave = std::pair{CaveId{2}, Depth::II};
  victory();
  victory();
  EXPECT_EQ(client().kills.at({boar, CaveId{2}, Depth::II}), 2u);
  // Creature, cave and depth together form the key, so both victories land in one entry.
  EXPECT_EQ(client().kills.size(), 1u);

  client().kills[{boar, CaveId{2}, Depth::II}] = std::numeric_limits<uint64_t>::max();
  // One more on top of the largest uint64 would wrap to 0; the count must stay where it is.
  victory();
  EXPECT_EQ(client().kills.at({boar, CaveId{2}, Depth::II}), std::numeric_limits<uint64_t>::max());
}

TEST_F(CharacterDispatch, AKitRestartsCooldownsFromItsArrival) {
  FakeServer server = link();
  // The kit query answers with an empty array while there is no character, so one has to arrive
  // before the Kit message. Both are handled in order in the same frame.
  server.message(ServerMsg{ServerMsg::Character{bulwark(20)}});
  protocol::AbilityState mend;
  mend.ability = AbilityId{2};
  mend.slot = 0;
  mend.ready_in = 50;
  // Set before the frame that handles the kit, so 10,000 ms is the moment from which the cooldown
  // runs.
  host.set_ticks_msec(10'000);
  server.message(ServerMsg{ServerMsg::Kit{{mend}}});
  host.frame(0.016);
  // Asks for the kit anew on each call, because the remaining time is worked out from the clock at
  // the time of the query.
  const auto ready = [&] {
    return key(call("kit").get<Array>()[0].get<Dictionary>(), "ready_in_secs").get<double>();
  };
  // 50 tenths are 5 seconds, and no time has passed since arrival.
  EXPECT_DOUBLE_EQ(ready(), 5.0);
  host.advance_ticks_msec(2'000);
  // 2,000 ms later, 5.0 - 2.0 leaves 3.0 without any new message.
  EXPECT_DOUBLE_EQ(ready(), 3.0);
  host.advance_ticks_msec(10'000);
  // 12 seconds have now passed, more than the cooldown, and the answer stops at 0 instead of going
  // to -7.
  EXPECT_DOUBLE_EQ(ready(), 0.0);

  server.message(ServerMsg{ServerMsg::Kit{{mend}}});
  host.frame(0.016);
  // The same kit again at 22,000 ms counts from its own arrival, so the full 5 seconds are back.
  EXPECT_DOUBLE_EQ(ready(), 5.0);
}

TEST_F(CharacterDispatch, AKnockOutHeardLaterIsNotAnsweredTwice) {
  FakeServer server = link();
  server.message(ServerMsg{ServerMsg::KnockedOut{{"Glade", Depth::II, "Boar", 3, 1}}});
  host.frame(0.016);
  // Nobody listens yet, so the node answers the first knock-out itself. Reading sent() here also
  // takes that message out, which the emptiness check below relies on.
  ASSERT_EQ(server.sent().size(), 1u);
  // A listener connected afterwards gets the next one and the node sends nothing for it.
  const int id = host.connect(node, "knocked_out", "late", [](Host&, const std::vector<Variant>&) {});
  server.message(ServerMsg{ServerMsg::KnockedOut{{"Glade", Depth::II, "Boar", 3, 1}}});
  host.frame(0.016);
  EXPECT_TRUE(server.sent().empty());
  EXPECT_EQ(key(last("knocked_out").args[0].get<Dictionary>(), "depth"), Variant(String("Depth II")));
  host.disconnect(node, "knocked_out", id);
}

}  // namespace
}  // namespace tarvoln::testing
