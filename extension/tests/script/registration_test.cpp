// The built libtarvoln.so loaded through its configuration file: what it registers, in which
// order, and how the engine reaches the class.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "host.hpp"
#include "script/registration.hpp"

namespace tarvoln {
namespace {

using host::Host;
using host::ObjectId;
using host::RegistrationEvent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using values::Type;
using Kind = RegistrationEvent::Kind;

constexpr const char* CONFIG = TARVOLN_EXTENSION_CONFIG;

// The host is a member, so it is built before the constructor body loads the extension. A
// constructor cannot use ASSERT_TRUE, which returns from the function, so a failed load is only
// recorded and the test goes on with that host.
struct Loaded {
  Loaded() { EXPECT_TRUE(host.load(CONFIG)) << ::testing::PrintToString(host.errors()); }
  Host host;
};

TEST(Registration, FollowsTheOneOrderOverTheRowsThatExist) {
  Loaded l;
  const auto& log = l.host.registrations();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), (RegistrationEvent{Kind::Class, "TarvolnClient", ""}));

  // Expected: methods 1 to 114, the signals, methods 115 to 137; a missing method is skipped.
  std::vector<std::string> seen, expected, missing;
  std::set<std::string> registered;
  // Entry 0 is the class event checked above, so the walk starts at 1.
  for (size_t i = 1; i < log.size(); ++i) {
    if (log[i].kind == Kind::Unregister) continue;
    EXPECT_EQ(log[i].class_name, "TarvolnClient");
    // The prefix lets methods and signals share one list without a signal passing for a method of
    // the same name. One comparison of that list then checks both the names and how the two kinds
    // interleave.
    seen.push_back((log[i].kind == Kind::Signal ? "signal " : "") + log[i].name);
    if (log[i].kind == Kind::Method) registered.insert(log[i].name);
  }
  // Takes a half-open range of zero-based places, while the report counts from 1: a gap at index
  // 114 is listed as 115. Only names found in the log are expected, so a class that is still
  // incomplete can pass, but not one in the wrong order.
  auto want_methods = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      std::string name(script::METHOD_ORDER[i]);
      if (registered.count(name)) {
        expected.push_back(name);
      } else {
        missing.push_back(std::to_string(i + 1) + " " + name);
      }
    }
  };
  want_methods(0, script::MAIN_METHODS);
  for (const auto& s : script::signal_rows()) expected.push_back(std::string("signal ") + s.name);
  want_methods(script::MAIN_METHODS, script::METHOD_ORDER.size());
  EXPECT_EQ(seen, expected);
  // Each place in the order adds one to either side of the sum, so 130 registered and 7 missing
  // make 137. A registered name outside the order is counted without a place and lifts the sum to
  // 138.
  EXPECT_EQ(registered.size() + missing.size(), 137u) << "a registered method has no place in the order";
  // The totals per kind hold only for the complete class (67 + 33 + 37 = 137), so with gaps the
  // test lists the missing names and records their number instead of failing.
  if (missing.empty()) {
    // The whole class: 67 mutating, 33 const and 37 static methods.
    std::map<uint32_t, int> kinds;
    // Counts by the whole flags value, not by single bits: 5 is 1 with the bit 4 added, and 33 is
    // 1 with the bit 32 added. A method with any other combination adds a key and fails the
    // comparison.
    for (const auto& m : l.host.class_info("TarvolnClient")->methods) ++kinds[m.flags];
    EXPECT_EQ(kinds, (std::map<uint32_t, int>{{1, 67}, {5, 33}, {33, 37}}));
  } else {
    std::string list;
    for (const auto& m : missing) list += "\n  " + m;
    std::cout << missing.size() << " of 137 methods are not registered yet:" << list << "\n";
    ::testing::Test::RecordProperty("missing_methods", static_cast<int>(missing.size()));
  }
  EXPECT_THAT(l.host.errors(), IsEmpty());
}

TEST(Registration, TheSignalsHaveTheirArgumentsNamedAndTyped) {
  Loaded l;
  const host::ClassInfo* c = l.host.class_info("TarvolnClient");
  ASSERT_NE(c, nullptr);
  // This has to be an ASSERT: the cases below index the list up to place 62, which would read past
  // the end of a shorter one.
  ASSERT_EQ(c->signals.size(), 63u);
  struct Case {
    // Zero-based place among the signals, so a signal that moved fails even when its name and
    // arguments are right.
    size_t place;
    const char* name;
    std::vector<host::ArgInfo> args;
  };
  const Case cases[] = {
      {0, "connected", {}},
      {1, "disconnected", {{"reason", Type::String}}},
      {5, "tokens_checked", {{"world", Type::String}, {"answers", Type::Array}}},
      {7, "nova_scene", {{"number", Type::Int}, {"stardust", Type::Int}, {"first", Type::Bool}}},
      {15, "welcomed", {{"you", Type::Dictionary}, {"room", Type::Dictionary}}},
      {19, "player_moved", {{"id", Type::Int}, {"pos", Type::Vector2i}, {"facing", Type::Int}}},
      {44, "speech", {{"npc", Type::Int}, {"name", Type::String}, {"lines", Type::PackedStringArray}}},
      {45, "quests_changed", {{"quests", Type::Array}, {"tracked", Type::Int}, {"offered", Type::Array}}},
      {50, "frenzy_changed", {{"left", Type::Float}, {"ready_in", Type::Float}}},
      {58, "rift_changed", {{"pos", Type::Vector2i}, {"left_secs", Type::Float}}},
      {62, "hold_changed", {{"name", Type::String}, {"left_secs", Type::Float}}},
  };
  for (const Case& k : cases) {
    const host::SignalInfo& s = c->signals[k.place];
    EXPECT_EQ(s.name, k.name);
    EXPECT_EQ(s.args, k.args) << k.name;
  }
  // The set drops repeats, so 63 names left from 63 signals means that no two share a name.
  std::set<std::string> names;
  for (const auto& s : c->signals) names.insert(s.name);
  EXPECT_EQ(names.size(), 63u);
}

TEST(Registration, TheConnectionAndLoginMethodsHaveTheirRows) {
  Loaded l;
  const host::ClassInfo* c = l.host.class_info("TarvolnClient");
  ASSERT_NE(c, nullptr);
  using A = host::ArgInfo;
  const A any_int("", Type::Int, iface::ArgMeta::Int64);
  auto s = [](const char* n) { return A(n, Type::String); };
  struct Case {
    const char* name;
    uint32_t flags;
    std::vector<A> args;
    // Empty for a method that returns nothing, which is different from one that returns a value of
    // some type.
    std::optional<Type> result;
  };
  const Case cases[] = {
      {"restart", 1, {}, {}},
      {"mark_seen", 1, {s("key")}, {}},
      {"quest_ui", 1, {s("what")}, {}},
      {"inspect", 1, {A("player", Type::Int, iface::ArgMeta::Int64)}, {}},
      {"connect_to_server", 1, {s("url")}, {}},
      {"disconnect_from_server", 1, {}, {}},
      {"is_online", 5, {}, Type::Bool},
      {"register", 1, {s("name"), s("password"), s("class_name"), A("remember", Type::Bool)}, {}},
      {"choose_class", 1, {s("class_name")}, {}},
      {"can_choose_class", 5, {}, Type::Bool},
      {"buy_pool", 1, {s("stat")}, {}},
      {"login", 1, {s("name"), s("password"), A("remember", Type::Bool)}, {}},
      {"resume", 1, {s("token")}, {}},
      {"check_tokens", 1, {A("tokens", Type::PackedStringArray)}, {}},
      {"forget_token", 1, {s("token")}, {}},
      {"chat", 1, {s("channel"), s("text")}, {}},
      {"capture_level", 1, {A("level", Type::Int, iface::ArgMeta::Int64)}, {}},
      {"capture_attune", 1, {A("rooms", Type::Array), A("caves", Type::Array)}, {}},
  };
  for (const Case& k : cases) {
    const host::MethodInfo* m = c->method(k.name);
    ASSERT_NE(m, nullptr) << k.name;
    EXPECT_EQ(m->flags, k.flags) << k.name;
    EXPECT_EQ(m->args, k.args) << k.name;
    EXPECT_EQ(m->default_count, 0u) << k.name;
    // Whether there is a result is compared first, and the types only when both sides have one. A
    // missing result is thus reported as a failure and an empty optional is never read.
    EXPECT_EQ(m->result.has_value(), k.result.has_value()) << k.name;
    if (m->result && k.result) {
      EXPECT_EQ(m->result->type, *k.result) << k.name;
    }
  }
}

TEST(Registration, TheClassIsAnExposedRuntimeNodeThatAnswersTwoVirtuals) {
  Loaded l;
  const host::ClassInfo* c = l.host.class_info("TarvolnClient");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->parent, "Node");
  EXPECT_TRUE(c->is_exposed);
  EXPECT_TRUE(c->is_runtime);
  EXPECT_FALSE(c->is_abstract);
  EXPECT_FALSE(c->is_virtual);
  struct Case {
    const char* name;
    uint32_t hash;
    bool answered;
  };
  // A virtual is matched by name and hash together. The third and fourth rows swap the hashes of
  // the two answered methods, so a lookup that went by name alone would fail here.
  const Case cases[] = {
      {"_process", 0x1647d661, true},  {"_ready", 0xbfdd6d64, true},     {"_process", 0xbfdd6d64, false},
      {"_ready", 0x1647d661, false},   {"_physics_process", 0x1647d661, false}, {"_input", 0, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(l.host.answers_virtual("TarvolnClient", k.name, k.hash), k.answered) << k.name << " " << k.hash;
  }
}

TEST(Registration, EveryLevelRunsAndUnloadingUnregistersTheClass) {
  Host host;
  ASSERT_TRUE(host.load(CONFIG));
  ObjectId node = host.create("TarvolnClient");
  EXPECT_NE(node, 0u);
  // The node is still alive at this point: the test never frees it, and the unload must still end
  // without an error.
  host.unload();
  using L = iface::InitLevel;
  using Call = Host::LevelCall;
  // The levels go down in the reverse of the order they came up, so each one ends while those
  // below it are still up.
  EXPECT_EQ(host.level_calls(), (std::vector<Call>{{true, L::Core},
                                                   {true, L::Servers},
                                                   {true, L::Scene},
                                                   {true, L::Editor},
                                                   {false, L::Editor},
                                                   {false, L::Scene},
                                                   {false, L::Servers},
                                                   {false, L::Core}}));
  EXPECT_EQ(host.registrations().back(), (RegistrationEvent{Kind::Unregister, "TarvolnClient", ""}));
  EXPECT_EQ(host.class_info("TarvolnClient"), nullptr);
  EXPECT_THAT(host.errors(), IsEmpty());
}

TEST(Registration, ALateLoadRegistersTheSameWay) {
  // Filled by copy inside the inner scope, before that host goes away. The two hosts therefore
  // never have the library loaded side by side, and the list outlives the first one.
  std::vector<RegistrationEvent> expected;
  {
    Host normal;
    ASSERT_TRUE(normal.load(CONFIG));
    expected = normal.registrations();
  }
  Host late;
  ASSERT_TRUE(late.load(CONFIG, host::LoadMode::Late));
  EXPECT_EQ(late.registrations(), expected);
  EXPECT_NE(late.create("TarvolnClient"), 0u);
  late.unload();
  EXPECT_THAT(late.errors(), IsEmpty());
}

TEST(Registration, NodesStartEmptyEachTimeAndAFaultyCallLeavesThemUsable) {
  Loaded l;
  l.host.start();
  // The second round makes a new node after the first was freed, so state kept outside the node
  // would show up as a different answer.
  for (int round = 0; round < 2; ++round) {
    ObjectId node = l.host.create("TarvolnClient");
    ASSERT_NE(node, 0u);
    EXPECT_EQ(l.host.call(node, "is_online", {}).value, values::Variant(false));
    EXPECT_EQ(l.host.call(node, "can_choose_class", {}).value, values::Variant(false));
    // A wrong argument type and a missing argument must each fail the call alone. The calls that
    // follow on the same node show that it still works; there the float 3.0 is accepted for an Int
    // parameter.
    EXPECT_FALSE(l.host.call(node, "inspect", {"x"}).ok());
    EXPECT_FALSE(l.host.call(node, "inspect", {}).ok());
    EXPECT_TRUE(l.host.call(node, "inspect", {3.0}).ok());  // offline: the warning, nothing else
    EXPECT_TRUE(l.host.recreate(node));
    EXPECT_TRUE(l.host.free(node));
  }
}

}  // namespace
}  // namespace tarvoln
