// The binding layer seen from the engine: the test extension loaded into the host through its
// configuration file, driven only through the host's calling paths.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "host.hpp"

using namespace tarvoln;
using namespace tarvoln::values;
using host::CallResult;
using host::Host;
using host::ObjectId;
using iface::CallErrorCode;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr const char* CONFIG = TEST_EXTENSION_CONFIG;

// Looks for part anywhere inside one of the texts; an empty list gives false, so the negative
// checks also pass when nothing was printed.
bool any_contains(const std::vector<std::string>& texts, std::string_view part) {
  for (const auto& t : texts) {
    if (t.find(part) != std::string::npos) return true;
  }
  return false;
}

// Fixture with a private host per test, its main loop started, its log cleared and one TestNode
// alive. That node accounts for the 1 in later live_records checks.
class Extension : public ::testing::Test {
 protected:
  // The order matters: start releases the warning held during loading, and clear_log then removes
  // it, so tests that expect an exact log see just their own output. The ASSERTs keep the test
  // body from running on a failed set-up.
  void SetUp() override {
    ASSERT_TRUE(host.load(CONFIG)) << ::testing::PrintToString(host.errors());
    host.start();
    host.clear_log();
    node = host.create("TestNode");
    ASSERT_NE(node, 0u);
  }

  // Calls the fixture's node and expects success. A failure is recorded with the method and
  // message but does not stop the test, so the returned value is still compared.
  Variant ok(std::string_view method, std::vector<Variant> args = {}) {
    CallResult r = host.call(node, method, args);
    EXPECT_TRUE(r.ok()) << method << ": " << r.message;
    return r.value;
  }

  Host host;
  ObjectId node = 0;
};

// Loading and registration

TEST(Loading, RunsEveryLevelUpAndDownAndRegistersInTableOrder) {
  Host host;
  ASSERT_TRUE(host.load(CONFIG));
  using L = iface::InitLevel;
  using Call = Host::LevelCall;
  // Start-up walks the levels from Core to Editor; unloading below must walk them in reverse.
  EXPECT_EQ(host.level_calls(),
            (std::vector<Call>{{true, L::Core}, {true, L::Servers}, {true, L::Scene}, {true, L::Editor}}));

  const auto& log = host.registrations();
  ASSERT_GE(log.size(), 4u);
  using K = host::RegistrationEvent::Kind;
  EXPECT_EQ(log.front(), (host::RegistrationEvent{K::Class, "TestNode", ""}));
  // The first file's methods, its signals, then the second file's methods, whatever the
  // order in which the two files were initialised.
  std::vector<std::string> order;
  // The prefix keeps a signal distinct from a method of the same name; entry 0 is the class
  // itself, which is why the first method is order[1].
  for (const auto& e : log) order.push_back((e.kind == K::Signal ? "signal " : "") + e.name);
  EXPECT_EQ(order[1], "add");
  // Gives the position of a name, or order.size() when it is missing. A missing name on the right
  // of EXPECT_LT would therefore pass, so the exact list of the last seven entries below is needed
  // too.
  auto at = [&](std::string_view n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
  EXPECT_LT(at("echo_ints"), at("signal pinged"));
  EXPECT_LT(at("signal labelled"), at("reset"));
  EXPECT_EQ(order.back(), "greeting");
  // Parentheses build a vector from the iterator range; braces would make a vector of two
  // iterators. The seven are the four signals and the second file's three methods.
  EXPECT_THAT(std::vector(order.end() - 7, order.end()),
              ElementsAre("signal pinged", "signal ticked", "signal shaped", "signal labelled", "reset", "doubled",
                          "greeting"));

  host.unload();
  // The first four entries are the initialising calls checked above; the offset leaves just the
  // calls made by unload.
  EXPECT_EQ(std::vector(host.level_calls().begin() + 4, host.level_calls().end()),
            (std::vector<Call>{{false, L::Editor}, {false, L::Scene}, {false, L::Servers}, {false, L::Core}}));
  EXPECT_EQ(host.registrations().back(), (host::RegistrationEvent{K::Unregister, "TestNode", ""}));
  EXPECT_EQ(host.class_info("TestNode"), nullptr);
  EXPECT_TRUE(host.errors().empty()) << ::testing::PrintToString(host.errors());
}

TEST(Loading, RecordsCarryKindsTypesAndMetadata) {
  Host host;
  ASSERT_TRUE(host.load(CONFIG));
  const host::ClassInfo* cls = host.class_info("TestNode");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->parent, "Node");
  EXPECT_TRUE(cls->is_exposed);
  EXPECT_TRUE(cls->is_runtime);
  EXPECT_FALSE(cls->is_abstract);
  EXPECT_FALSE(cls->is_virtual);

  using iface::ArgMeta;
  using host::ArgInfo;
  struct Case {
    const char* method;
    uint32_t flags;
    std::vector<ArgInfo> args;
    std::optional<ArgInfo> result;
  };
  // The expected flags follow the qualifier: 1 for a plain method, 5 for a const one, 33 for a
  // static one. int64_t and double carry a width in their metadata, the other types leave it at
  // its default, and a void method has no result at all.
  const Case cases[] = {
      {"add", 1, {{"amount", Type::Int, ArgMeta::Int64}}, ArgInfo{"", Type::Int, ArgMeta::Int64}},
      {"set_label", 1, {{"text", Type::String}}, std::nullopt},
      {"move_by", 1, {{"step", Type::Vector2i}}, ArgInfo{"", Type::Vector2i}},
      {"combine", 1, {{"count", Type::Int, ArgMeta::Int64}, {"extra", Type::Dictionary}}, ArgInfo{"", Type::String}},
      {"count", 5, {}, ArgInfo{"", Type::Int, ArgMeta::Int64}},
      {"has_listeners", 5, {{"signal", Type::String}}, ArgInfo{"", Type::Bool}},
      {"sum", 33, {{"a", Type::Int, ArgMeta::Int64}, {"b", Type::Int, ArgMeta::Int64}}, ArgInfo{"", Type::Int, ArgMeta::Int64}},
      {"echo_float", 33, {{"v", Type::Float, ArgMeta::Real64}}, ArgInfo{"", Type::Float, ArgMeta::Real64}},
      {"echo_names", 33, {{"v", Type::PackedStringArray}}, ArgInfo{"", Type::PackedStringArray}},
      {"doubled", 5, {}, ArgInfo{"", Type::Int, ArgMeta::Int64}},
  };
  for (const auto& c : cases) {
    const host::MethodInfo* m = cls->method(c.method);
    ASSERT_NE(m, nullptr) << c.method;
    EXPECT_EQ(m->flags, c.flags) << c.method;
    EXPECT_EQ(m->args, c.args) << c.method;
    EXPECT_EQ(m->result, c.result) << c.method;
    EXPECT_EQ(m->default_count, 0u) << c.method;
  }
  const host::SignalInfo* shaped = cls->signal("shaped");
  ASSERT_NE(shaped, nullptr);
  EXPECT_EQ(shaped->args, (std::vector<ArgInfo>{{"pos", Type::Vector2i},
                                                {"data", Type::Dictionary},
                                                {"items", Type::Array},
                                                {"flag", Type::Bool}}));
}

TEST(Loading, ALateLoadRegistersTheSameClasses) {
  // Copied out because the host that owns the log is destroyed at the end of the block, before the
  // second one loads the library.
  std::vector<host::RegistrationEvent> at_startup;
  {
    Host host;
    ASSERT_TRUE(host.load(CONFIG));
    at_startup = host.registrations();
  }
  Host host;
  ASSERT_TRUE(host.load(CONFIG, host::LoadMode::Late));
  using L = iface::InitLevel;
  // A late load is called for Scene and Editor alone, yet the registrations must equal those of a
  // start-up load, order included.
  EXPECT_EQ(host.level_calls(), (std::vector<Host::LevelCall>{{true, L::Scene}, {true, L::Editor}}));
  EXPECT_EQ(host.registrations(), at_startup);

  // The Core and Servers work happened at Scene: the node works, the clock and signals too.
  ObjectId node = host.create("TestNode");
  host.set_ticks_msec(1234);
  // The clock is moved after the node exists, so 1234 can only come from a read made during the
  // call.
  EXPECT_EQ(host.call(node, "peek_clock", {}).value, Variant(1234));
  // 3 is just the payload: the new node's counter goes from 0 to 1 after the emission.
  EXPECT_EQ(host.call(node, "ping", {3}).value, Variant(1));
  ASSERT_EQ(host.emissions().size(), 1u);
  host.unload();
  EXPECT_EQ(host.registrations().back().kind, host::RegistrationEvent::Kind::Unregister);
  EXPECT_TRUE(host.errors().empty()) << ::testing::PrintToString(host.errors());
}

TEST(Loading, TheLibraryRefusesAnOlderEngineOrAMissingFunction) {
  struct Case {
    host::Options options;
    std::vector<std::string> said;
  };
  auto version = [](uint32_t major, uint32_t minor, uint32_t patch) {
    host::Options o;
    o.version = {major, minor, patch};
    return o;
  };
  auto withholding = [](std::vector<std::string> names) {
    host::Options o;
    o.withheld = std::move(names);
    return o;
  };
  // 3.9.2 shows that the major number decides first: its minor 9 exceeds 7, yet the version is
  // older than 4.7. When two functions are withheld, both names must be reported, so the check may
  // not stop at the first gap.
  const Case cases[] = {
      {version(4, 6, 0), {"4.6.0 is older than 4.7"}},
      {version(3, 9, 2), {"3.9.2 is older than 4.7"}},
      {withholding({"object_set_instance"}), {"lacks the interface function object_set_instance"}},
      {withholding({"variant_can_convert_strict", "classdb_register_extension_class_signal"}),
       {"classdb_register_extension_class_signal", "variant_can_convert_strict"}},
      {withholding({"get_engine_version"}), {"get_engine_version"}},
  };
  for (const auto& c : cases) {
    Host host(c.options);
    EXPECT_FALSE(host.load(CONFIG));
    auto errors = host.errors();
    for (const auto& s : c.said) EXPECT_TRUE(any_contains(errors, s)) << s << " in " << ::testing::PrintToString(errors);
    EXPECT_TRUE(any_contains(errors, "refused to load"));
    // A refusal leaves nothing behind: no class, no loaded library and no level call.
    EXPECT_EQ(host.class_info("TestNode"), nullptr);
    EXPECT_EQ(host.loaded_libraries(), 0u);
    EXPECT_TRUE(host.level_calls().empty());
  }
  // A newer engine is fine.
  Host newer(version(4, 8, 1));
  EXPECT_TRUE(newer.load(CONFIG));
}

TEST(Loading, TheLibraryReadsWhetherTheEngineRunsAsTheEditor) {
  for (bool editor : {false, true}) {
    host::Options o;
    o.editor_hint = editor;
    Host host(o);
    ASSERT_TRUE(host.load(CONFIG));
    EXPECT_EQ(host.call_static("TestNode", "in_editor", {}).value, Variant(editor));
  }
}

TEST(Loading, MessagesWhileLoadingWaitForTheMainLoop) {
  Host host;
  ASSERT_TRUE(host.load(CONFIG));
  // Checked before start, since the warning was already issued inside load and must still be held.
  EXPECT_FALSE(any_contains(host.warnings(), "test extension loaded"));
  host.start();
  EXPECT_THAT(host.warnings(), ElementsAre("test extension loaded"));
  EXPECT_EQ(host.main_loop_calls()[0], 1);
  host.frame(0.1);
  EXPECT_EQ(host.main_loop_calls()[1], 1);
}

TEST(Loading, HeldMessagesReachTheEngineWhenItUnloadsBeforeItsMainLoop) {
  // start is never called here, so unload is the last chance to pass the held warning on, in
  // either mode.
  for (auto mode : {host::LoadMode::Startup, host::LoadMode::Late}) {
    Host host;
    ASSERT_TRUE(host.load(CONFIG, mode));
    host.unload();
    EXPECT_THAT(host.warnings(), ElementsAre("test extension loaded"));
  }
}

// Objects

TEST_F(Extension, CreateFreeAndCreateAgainStartsEmptyEachTime) {
  EXPECT_EQ(host.postinitialize_count(node), 1);
  EXPECT_EQ(host.class_of(node), "TestNode");
  ok("add", {5});
  ok("set_label", {"kept"});
  EXPECT_EQ(ok("live_records"), Variant(1));
  ASSERT_TRUE(host.free(node));
  EXPECT_FALSE(host.alive(node));
  // A call through a freed node's id must fail with an error of its own.
  EXPECT_EQ(host.call(node, "count", {}).error.error, CallErrorCode::InstanceIsNull);
  EXPECT_EQ(host.call_static("TestNode", "live_records", {}).value, Variant(0));

  ObjectId again = host.create("TestNode");
  ASSERT_NE(again, 0u);
  // The new node gets an id of its own, so the stale one cannot reach it.
  EXPECT_NE(again, node);
  EXPECT_EQ(host.call(again, "count", {}).value, Variant(0));
  EXPECT_EQ(host.call(again, "get_label", {}).value, Variant(""));
  EXPECT_EQ(host.call_static("TestNode", "live_records", {}).value, Variant(1));
}

TEST_F(Extension, RecreateReplacesTheRecordWithAnEmptyOne) {
  ok("add", {5});
  // Keeps the object and its id but swaps the record: counter falls from 5 to 0, while the live
  // count stays 1 because the old record is destroyed as well.
  ASSERT_TRUE(host.recreate(node));
  EXPECT_EQ(ok("count"), Variant(0));
  EXPECT_EQ(ok("live_records"), Variant(1));
  EXPECT_EQ(host.postinitialize_count(node), 1);  // no notification on re-create
}

TEST_F(Extension, ABaseFreedDuringConstructionFailsTheCreate) {
  // The record's constructor reads the clock; the hook frees the object being built.
  host.on_ticks([](Host& h) { h.free(h.objects().back()); });
  size_t before = host.objects().size();
  // objects().back() is the newest object, the one whose constructor is reading the clock, so
  // create finds its base gone and returns 0.
  EXPECT_EQ(host.create("TestNode"), 0u);
  // Left in place, the hook would free the newest object at any later clock read.
  host.on_ticks(nullptr);
  EXPECT_TRUE(any_contains(host.errors(), "Cannot construct Base; was object freed during initialization?"));
  EXPECT_EQ(host.objects().size(), before);
  EXPECT_EQ(ok("live_records"), Variant(1));  // the half-built record was dropped
}

TEST_F(Extension, AFaultInTheConstructorLeavesNoObjectBehind) {
  // Arms a flag shared by the whole class, so it hits the next node created, not this one.
  ok("fail_next_create");
  size_t before = host.objects().size();
  EXPECT_EQ(host.create("TestNode"), 0u);
  EXPECT_TRUE(any_contains(host.errors(), "TestNode create: refused as asked"));
  EXPECT_EQ(host.objects().size(), before);  // the base object went too
  EXPECT_EQ(ok("live_records"), Variant(1));
  // The flag was spent by the failed attempt, so creation works again.
  EXPECT_NE(host.create("TestNode"), 0u);
}

TEST_F(Extension, UnloadingFreesTheRemainingNodes) {
  ObjectId second = host.create("TestNode");
  host.unload();
  EXPECT_FALSE(host.alive(node));
  EXPECT_FALSE(host.alive(second));
  EXPECT_TRUE(host.errors().empty()) << ::testing::PrintToString(host.errors());
}

// Virtual methods and frames

TEST_F(Extension, ReadyRunsOnceAndProcessEveryFrame) {
  host.add_to_tree(node);
  host.remove_from_tree(node);
  host.add_to_tree(node);
  // Leaving and re-entering the tree must not run ready again.
  EXPECT_EQ(host.ready_count(node), 1);
  host.frames(3, 0.25);
  Dictionary state = ok("state").get<Dictionary>();
  EXPECT_EQ(*state.get("frames"), Variant(3));
  // 0.25 is exact in binary, so three additions give exactly 0.75 and plain equality is enough.
  EXPECT_EQ(*state.get("time"), Variant(0.75));
  ASSERT_EQ(host.emissions().size(), 3u);
  EXPECT_EQ(host.emissions()[2].signal, "ticked");
  // frames is raised before the emission, so the third signal carries 3, not 2.
  EXPECT_EQ(host.emissions()[2].args, (std::vector<Variant>{3, 0.25}));

  host.remove_from_tree(node);
  host.frame(0.25);
  EXPECT_EQ(host.emissions().size(), 3u);
}

TEST_F(Extension, TheClassAnswersOnlyProcessAndReadyByNameAndHash) {
  struct Case {
    const char* name;
    uint32_t hash;
    bool answered;
  };
  // Name and hash must both match. Swapping the two valid hashes gives the third and fourth rows,
  // which a test on the name or the hash alone would accept.
  const Case cases[] = {
      {"_process", iface::HASH_VIRTUAL_PROCESS, true},
      {"_ready", iface::HASH_VIRTUAL_READY, true},
      {"_process", iface::HASH_VIRTUAL_READY, false},
      {"_ready", iface::HASH_VIRTUAL_PROCESS, false},
      {"_physics_process", iface::HASH_VIRTUAL_PROCESS, false},
      {"_input", 0x12345678, false},
      {"_process", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host.answers_virtual("TestNode", c.name, c.hash), c.answered) << c.name << " " << c.hash;
  }
}

TEST_F(Extension, AFaultInProcessEndsOnlyThatFrame) {
  host.add_to_tree(node);
  host.frame(0.5);
  ok("arm_process_fault");
  host.frame(0.5);
  EXPECT_TRUE(any_contains(host.errors(), "TestNode._process: deliberate frame fault"));
  host.frame(0.5);
  // Three frames ran, but the middle one threw before counting itself: 1, fault, 2.
  EXPECT_EQ(*ok("state").get<Dictionary>().get("frames"), Variant(2));
  EXPECT_EQ(ok("add", {1}), Variant(1));
}

// The calling rules

TEST_F(Extension, AWrongArgumentCountFailsBeforeAnythingRuns) {
  struct Case {
    const char* method;
    std::vector<Variant> args;
    CallErrorCode code;
    int32_t expected;
  };
  // expected holds the declared number of parameters, whether the call has too many or too few.
  // The node itself is not counted, so count expects 0.
  const Case cases[] = {
      {"add", {}, CallErrorCode::TooFewArguments, 1},
      {"add", {1, 2}, CallErrorCode::TooManyArguments, 1},
      {"count", {1}, CallErrorCode::TooManyArguments, 0},
      {"combine", {1}, CallErrorCode::TooFewArguments, 2},
      {"sum", {1, 2, 3}, CallErrorCode::TooManyArguments, 2},
      {"fail_after", {}, CallErrorCode::TooFewArguments, 1},
  };
  for (const auto& c : cases) {
    CallResult r = host.call(node, c.method, c.args);
    EXPECT_EQ(r.error.error, c.code) << c.method;
    EXPECT_EQ(r.error.expected, c.expected) << c.method;
    EXPECT_TRUE(r.value.is_nil());
    EXPECT_THAT(r.message, HasSubstr("expected " + std::to_string(c.expected) + " arguments"));
  }
  // add and fail_after would have moved the counter had their bodies run.
  EXPECT_EQ(ok("count"), Variant(0));
  // The count is compared before the types, so no conversion was asked about.
  EXPECT_TRUE(host.strict_checks().empty());
}

TEST_F(Extension, ArgumentsConvertByTheStrictRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* method;
    Variant given;
    Variant expected;
  };
  // Floats are cut toward zero (3.9 gives 3, -2.5 gives -2), NaN becomes 0 and 1e300 stops at the
  // largest int64_t; a bare C++ cast leaves the last two undefined. Elements of an array convert
  // one by one: {1, 2.0, true} becomes {1, 2, 1}.
  const Case cases[] = {
      {"echo_int", 3.0, 3},
      {"echo_int", 3.9, 3},
      {"echo_int", -2.5, -2},
      {"echo_int", nan, 0},
      {"echo_int", 1e300, std::numeric_limits<int64_t>::max()},
      {"echo_int", true, 1},
      {"echo_float", 3, 3.0},
      {"echo_float", false, 0.0},
      {"echo_bool", 2, true},
      {"echo_bool", 0.0, false},
      {"echo_string", StringName("n"), String("n")},
      {"echo_name", "n", StringName("n")},
      {"echo_vector2i", Vector2{1.5f, -2.5f}, Vector2i{1, -2}},
      {"echo_vector2", Vector2i{3, 4}, Vector2{3, 4}},
      {"echo_names", Array{"a", StringName("b")}, PackedStringArray{"a", "b"}},
      {"echo_ints", Array{1, 2.0, true}, PackedInt32Array{1, 2, 1}},
      {"echo_array", PackedStringArray{"a"}, Array{"a"}},
      {"echo_array", PackedInt32Array{7}, Array{7}},
  };
  for (const auto& c : cases) {
    CallResult r = host.call(node, c.method, {c.given});
    EXPECT_TRUE(r.ok()) << c.method << "(" << c.given << "): " << r.message;
    EXPECT_EQ(r.value, c.expected) << c.method << "(" << c.given << ")";
  }
}

TEST_F(Extension, AnArgumentOfAnotherTypeIsRefusedNamingItsPosition) {
  struct Case {
    const char* method;
    std::vector<Variant> args;
    int32_t argument;
    Type expected;
    std::string message;
  };
  // Positions count from 0, so the bad second argument of combine is reported as 1. Nil does not
  // stand in for an empty Dictionary, and an Array of two numbers does not pass as a Vector2i.
  const Case cases[] = {
      {"echo_int", {"3"}, 0, Type::Int, "TestNode.echo_int: argument 0 should be int but is String"},
      {"echo_string", {3}, 0, Type::String, "argument 0 should be String but is int"},
      {"echo_dict", {Variant()}, 0, Type::Dictionary, "argument 0 should be Dictionary but is Nil"},
      {"echo_array", {Dictionary()}, 0, Type::Array, "argument 0 should be Array but is Dictionary"},
      {"echo_names", {PackedInt32Array{}}, 0, Type::PackedStringArray, "should be PackedStringArray but is PackedInt32Array"},
      {"echo_rect2i", {Vector2i{}}, 0, Type::Rect2i, "should be Rect2i but is Vector2i"},
      {"echo_vector2i", {Array{1, 2}}, 0, Type::Vector2i, "should be Vector2i but is Array"},
      {"combine", {3, "x"}, 1, Type::Dictionary, "argument 1 should be Dictionary but is String"},
  };
  for (const auto& c : cases) {
    CallResult r = host.call(node, c.method, c.args);
    EXPECT_EQ(r.error.error, CallErrorCode::InvalidArgument) << c.method;
    EXPECT_EQ(r.error.argument, c.argument) << c.method;
    // For this error expected carries the wanted type's number, whereas for a wrong argument count
    // it carries a count.
    EXPECT_EQ(r.error.expected, static_cast<int32_t>(c.expected)) << c.method;
    EXPECT_THAT(r.message, HasSubstr(c.message));
  }
}

TEST_F(Extension, ConversionStopsAtTheFirstRefusedArgument) {
  // String for int: refused at argument 0; the Dictionary parameter's argument is not looked at.
  CallResult r = host.call(node, "combine", {"x", 5});
  EXPECT_EQ(r.error.error, CallErrorCode::InvalidArgument);
  EXPECT_EQ(r.error.argument, 0);
  // Each pair is the given type, then the wanted one. The second argument, an int for a
  // Dictionary, would have added another pair.
  EXPECT_EQ(host.strict_checks(), (std::vector<std::pair<Type, Type>>{{Type::String, Type::Int}}));

  // Exact types are taken as they are, without asking the engine.
  host.clear_strict_checks();
  EXPECT_EQ(ok("combine", {3, Dictionary{{"k", 1}}}), Variant("3/1"));
  EXPECT_TRUE(host.strict_checks().empty());
  // 3.0 needs one question, Float to Int; the Dictionary beside it matches exactly and adds none.
  EXPECT_EQ(ok("combine", {3.0, Dictionary()}), Variant("3/0"));
  EXPECT_EQ(host.strict_checks(), (std::vector<std::pair<Type, Type>>{{Type::Float, Type::Int}}));
}

TEST_F(Extension, TypedArraysAndDictionariesAreRefused) {
  // Its one element would give take_array a result of 1 and fill items, had the call gone through.
  Array typed_array = Array::typed(Type::Int);
  typed_array.push_back(1);
  struct Case {
    const char* method;
    Variant given;
    const char* given_text;
  };
  // std::nullopt leaves that side of a dictionary untyped, and the message prints it as Variant.
  // One typed side is enough for a refusal.
  const Case cases[] = {
      {"take_array", typed_array, "should be untyped Array but is Array[int]"},
      {"take_dict", Dictionary::typed(Type::String, std::nullopt), "but is Dictionary[String, Variant]"},
      {"take_dict", Dictionary::typed(std::nullopt, Type::Int), "but is Dictionary[Variant, int]"},
      {"echo_array", Array::typed(Type::String), "Array[String]"},
      // A typed container of another type is refused for its type, not for its element type.
      {"echo_dict", typed_array, "argument 0 should be Dictionary but is Array[int]"},
      {"echo_array", Dictionary::typed(Type::Int, std::nullopt), "should be Array but is Dictionary[int, Variant]"},
  };
  for (const auto& c : cases) {
    CallResult r = host.call(node, c.method, {c.given});
    EXPECT_EQ(r.error.error, CallErrorCode::InvalidArgument) << c.method;
    EXPECT_EQ(r.error.argument, 0);
    EXPECT_THAT(r.message, HasSubstr(c.given_text));
  }
  EXPECT_EQ(*ok("state").get<Dictionary>().get("items"), Variant(Array()));  // take_array never ran
  EXPECT_EQ(ok("take_array", {Array{1, "two"}}), Variant(2));
  EXPECT_EQ(ok("take_dict", {Dictionary{{"a", 1}, {"b", 2}}}), Variant(Array{"a", "b"}));
}

TEST_F(Extension, StaticMethodsNeedNoNode) {
  EXPECT_EQ(host.call_static("TestNode", "sum", {2, 3}).value, Variant(5));
  EXPECT_EQ(host.call_static("TestNode", "greeting", {"you"}).value, Variant("hello you"));
  EXPECT_EQ(host.ptrcall_static("TestNode", "sum", {4, 5}).value, Variant(9));
  EXPECT_EQ(host.call(node, "sum", {1, 1}).value, Variant(2));
  // Instance methods called through the class have no node to work on and fail, const or not.
  EXPECT_EQ(host.call_static("TestNode", "add", {1}).error.error, CallErrorCode::InstanceIsNull);
  EXPECT_EQ(host.call_static("TestNode", "count", {}).error.error, CallErrorCode::InstanceIsNull);
}

TEST_F(Extension, PointerCallsTakeExactTypesAndReturnIntoTheSlot) {
  struct Case {
    const char* method;
    std::vector<Variant> args;
    Variant result;
  };
  // The rows share one node, and add comes first on a counter of 0, so 4 is its total. An empty
  // typed array passes here, giving a size of 0, though the checked call refuses it.
  const Case cases[] = {
      {"add", {4}, 4},
      {"echo_bool", {true}, true},
      {"echo_float", {0.5}, 0.5},
      {"echo_string", {"– × ·"}, "– × ·"},
      {"echo_vector2i", {Vector2i{1, 2}}, Vector2i{1, 2}},
      {"echo_rect2i", {Rect2i{{1, 2}, {3, 4}}}, Rect2i{{1, 2}, {3, 4}}},
      {"echo_names", {PackedStringArray{"a"}}, PackedStringArray{"a"}},
      {"echo_dict", {Dictionary{{"k", Array{1}}}}, Dictionary{{"k", Array{1}}}},
      {"combine", {2, Dictionary()}, "2/0"},
      // A typed script converts first: a float for an int arrives as an int.
      {"echo_int", {7.9}, 7},
      // The pointer call has no conversion errors: typed containers pass.
      {"take_array", {Array::typed(Type::Int)}, 0},
  };
  for (const auto& c : cases) {
    CallResult r = host.ptrcall(node, c.method, c.args);
    EXPECT_TRUE(r.ok()) << c.method << ": " << r.message;
    EXPECT_EQ(r.value, c.result) << c.method;
  }
  Dictionary d{{"x", 1}};
  // same compares identity rather than contents: the dictionary that comes back is the one passed
  // in, not an equal copy.
  EXPECT_TRUE(host.ptrcall(node, "echo_dict", {d}).value.get<Dictionary>().same(d));
}

TEST_F(Extension, AFaultEndsTheCallKeepsItsChangesAndLeavesTheNodeUsable) {
  CallResult r = host.call(node, "fail_after", {5});
  EXPECT_EQ(r.error.error, CallErrorCode::Failed);
  EXPECT_TRUE(r.value.is_nil());
  EXPECT_TRUE(any_contains(host.errors(), "TestNode.fail_after: deliberate fault"));
  // fail_after had added 5 before it threw and nothing undoes that, so the next add gives 6.
  EXPECT_EQ(ok("count"), Variant(5));
  EXPECT_EQ(ok("add", {1}), Variant(6));

  // The pointer call reports nothing but the print; its slot keeps the prepared value.
  host.clear_log();
  EXPECT_TRUE(host.ptrcall(node, "fail_after", {1}).value.is_nil());
  EXPECT_TRUE(any_contains(host.errors(), "TestNode.fail_after: deliberate fault"));
  // Adding 0 reads the counter: 6 plus the 1 kept from the failed pointer call.
  EXPECT_EQ(ok("add", {0}), Variant(7));

  EXPECT_EQ(host.call_static("TestNode", "static_fault", {}).error.error, CallErrorCode::Failed);
  EXPECT_TRUE(any_contains(host.errors(), "TestNode.static_fault: static fault"));
}

TEST_F(Extension, AccessIsRefusedWhileAnotherCallHoldsTheNode) {
  // The clock hook runs while the outer call holds its access, like a script woken by it.
  struct Case {
    const char* outer;  // peek_clock reads (shared), stamp changes (exclusive)
    const char* inner;
    bool allowed;
    const char* refusal;
  };
  // Shared with shared is the only overlap on the node that passes. sum is static, takes no access
  // and so runs in both cases.
  const Case cases[] = {
      {"peek_clock", "count", true, ""},
      {"peek_clock", "add", false, "cannot change the node while a call reads it"},
      {"peek_clock", "sum", true, ""},
      {"stamp", "count", false, "cannot read the node while a mutating call holds it"},
      {"stamp", "add", false, "cannot change the node while a mutating call holds it"},
      {"stamp", "sum", true, ""},
  };
  for (const auto& c : cases) {
    host.clear_log();
    std::optional<CallResult> inner;
    std::vector<Variant> args = std::string_view(c.inner) == "count" ? std::vector<Variant>{}
                                : std::string_view(c.inner) == "add" ? std::vector<Variant>{1}
                                                                     : std::vector<Variant>{1, 2};
    host.on_ticks([&](Host& h) { inner = h.call(node, c.inner, args); });
    CallResult outer = host.call(node, c.outer, {});
    // The hook holds references to this round's inner and args, so it must be cleared before the
    // round ends.
    host.on_ticks(nullptr);
    // A refused inner call is a failure of that call alone; the outer one still succeeds.
    EXPECT_TRUE(outer.ok()) << c.outer;
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->ok(), c.allowed) << c.outer << " / " << c.inner;
    if (!c.allowed) {
      EXPECT_EQ(inner->error.error, CallErrorCode::Failed);
      EXPECT_TRUE(any_contains(host.errors(), std::string("TestNode.") + c.inner + ": " + c.refusal))
          << ::testing::PrintToString(host.errors());
    }
  }
  // Each access was released when its call ended.
  int64_t before = ok("count").get<int64_t>();
  // The three stamp rows left the counter at 3 and the refused adds changed nothing, so this gives
  // 4.
  EXPECT_EQ(ok("add", {1}), Variant(before + 1));
}

TEST_F(Extension, CallsFromAnotherThreadAreRefused) {
  CallResult r;
  std::thread t([&] { r = host.call(node, "add", {1}); });
  // r is written by the thread, so it may be read only after the join.
  t.join();
  EXPECT_EQ(r.error.error, CallErrorCode::Failed);
  EXPECT_EQ(ok("count"), Variant(0));
  // The fault's print, made from that thread too, is itself refused by the engine.
  EXPECT_TRUE(any_contains(host.errors(), "print_error called from a thread other than the main thread"));
}

TEST_F(Extension, WarningsReachTheEngineWithTheirSource) {
  host.call_static("TestNode", "warn", {"look out"});
  auto log = host.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].level, host::LogLevel::Warning);
  EXPECT_EQ(log[0].text, "look out");
  // The file is that of the print_warning call inside the extension, not one of the binding's own.
  EXPECT_THAT(log[0].file, HasSubstr("test_node.cpp"));
  EXPECT_GT(log[0].line, 0);
}

// Signals

TEST_F(Extension, AHandlerOfASignalFromProcessMayCallAMutatingMethod) {
  std::vector<CallResult> results;
  host.connect(node, "ticked", "on_ticked", [&](Host& h, const std::vector<Variant>& args) {
    // process is still running and holds the node exclusively; the call passes because that access
    // is suspended during the emission. args[0] is the frame number, 1 and then 2.
    results.push_back(h.call(node, "add", {args[0]}));
  });
  host.add_to_tree(node);
  host.frames(2, 0.1);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].ok()) << results[0].message;
  EXPECT_EQ(results[1].value, Variant(3));  // 1 + 2
  EXPECT_EQ(ok("count"), Variant(3));
}

TEST_F(Extension, EmissionIsSynchronousAndHandlersSeeAndChangeTheNode) {
  std::vector<std::string> seen;
  host.connect(node, "pinged", "first", [&](Host& h, const std::vector<Variant>& args) {
    seen.push_back("first " + describe(args[0]));
    EXPECT_TRUE(h.call(node, "add", {10}).ok());
  });
  host.connect(node, "pinged", "second", [&](Host& h, const std::vector<Variant>&) {
    seen.push_back("second " + describe(h.call(node, "count", {}).value));
  });
  // ping adds 1 after the emission: both handlers ran before it returned, and the raiser
  // sees what they changed.
  EXPECT_EQ(ok("ping", {7}), Variant(11));
  // Handlers run in the order they were connected, so the second already sees the 10 added by the
  // first.
  EXPECT_THAT(seen, ElementsAre("first 7", "second 10"));
  ASSERT_EQ(host.emissions().size(), 1u);
  EXPECT_EQ(host.emissions()[0].object, node);
  EXPECT_EQ(host.emissions()[0].args, std::vector<Variant>{7});
}

TEST_F(Extension, AFaultyHandlerIsPrintedAndTheNextOneRuns) {
  int second = 0;
  host.connect(node, "pinged", "breaks", [](Host&, const std::vector<Variant>&) { throw std::runtime_error("oops"); });
  host.connect(node, "pinged", "runs", [&](Host& h, const std::vector<Variant>&) {
    ++second;
    // A fault in a method a handler calls ends only that call.
    EXPECT_EQ(h.call(node, "fail_after", {1}).error.error, CallErrorCode::Failed);
  });
  // The second handler's fail_after leaves its 1 in the counter despite the fault, and ping adds 1
  // more.
  EXPECT_EQ(ok("ping", {1}), Variant(2));
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(any_contains(host.errors(), "handler 'breaks' of signal 'pinged' failed: oops"));
}

TEST_F(Extension, TheSuspendedAccessIsRestoredOnEveryWayOut) {
  // Nested: a handler's mutating call emits again from inside the first emission.
  int depth = 0;
  host.connect(node, "pinged", "nests", [&](Host& h, const std::vector<Variant>& args) {
    // Only the payload 1 emits again; without this test the nested ping would call the handler
    // without end.
    if (args[0] == Variant(1)) {
      ++depth;
      EXPECT_TRUE(h.call(node, "ping", {2}).ok());
    }
  });
  EXPECT_TRUE(host.call(node, "ping", {1}).ok());
  EXPECT_EQ(depth, 1);
  // Each ping adds 1 once its own emission is over: the inner makes 1, the outer 2.
  EXPECT_EQ(ok("count"), Variant(2));

  // A body that faults after its emission: the access it held and suspended is given back.
  EXPECT_EQ(host.call(node, "ping_then_fail", {5}).error.error, CallErrorCode::Failed);
  std::optional<CallResult> during;
  // stamp holds exclusive access while this runs. Were the access of the failed call still marked
  // suspended, count would slip through.
  host.on_ticks([&](Host& h) { during = h.call(node, "count", {}); });
  EXPECT_TRUE(host.call(node, "stamp", {}).ok());
  host.on_ticks(nullptr);
  ASSERT_TRUE(during.has_value());
  EXPECT_FALSE(during->ok());  // an exclusive access is active again, not left suspended
  EXPECT_TRUE(host.call(node, "count", {}).ok());
}

TEST_F(Extension, PayloadsArriveInDeclaredOrderWithTheRaisersContainers) {
  std::vector<Variant> shaped, labelled;
  host.connect(node, "shaped", "s", [&](Host&, const std::vector<Variant>& a) { shaped = a; });
  host.connect(node, "labelled", "l", [&](Host&, const std::vector<Variant>& a) { labelled = a; });
  // shape emits the node's current fields, so they are set first to values that differ from the
  // defaults.
  ok("move_by", {Vector2i{2, 3}});
  ok("set_flag", {true});
  ok("set_label", {"tag"});
  ok("shape");
  EXPECT_EQ(shaped, (std::vector<Variant>{Vector2i{2, 3}, Dictionary{{"x", 1}}, Array{"a", 2}, true}));
  EXPECT_EQ(labelled, (std::vector<Variant>{"tag", PackedStringArray{"one", "two"}}));
  // The handler received the very dictionary the node keeps, not an equal copy.
  EXPECT_TRUE(shaped[1].get<Dictionary>().same(ok("last_shape").get<Dictionary>()));
  EXPECT_TRUE(host.errors().empty()) << ::testing::PrintToString(host.errors());
}

TEST_F(Extension, TheConnectionListIsWhatTheEngineReports) {
  EXPECT_EQ(ok("has_listeners", {"pinged"}), Variant(false));
  int a = host.connect(node, "pinged", "on_a", [](Host&, const std::vector<Variant>&) {});
  host.connect(node, "pinged", "on_b", [](Host&, const std::vector<Variant>&) {});
  host.connect(node, "ticked", "on_tick", [](Host&, const std::vector<Variant>&) {});
  EXPECT_EQ(ok("has_listeners", {"pinged"}), Variant(true));
  // The list covers the asked signal alone, in connection order, so on_tick is absent.
  Array expected{Dictionary{{"signal", StringName("pinged")}, {"callable", "on_a"}, {"flags", 0}},
                 Dictionary{{"signal", StringName("pinged")}, {"callable", "on_b"}, {"flags", 0}}};
  EXPECT_EQ(ok("listeners", {"pinged"}), Variant(expected));
  EXPECT_TRUE(host.disconnect(node, "pinged", a));
  EXPECT_EQ(ok("listeners", {"pinged"}).get<Array>().size(), 1u);
  // 0 is the answer for a signal the class never declared.
  EXPECT_EQ(host.connect(node, "no_such_signal", "x", [](Host&, const std::vector<Variant>&) {}), 0);
}

TEST_F(Extension, ADeferredFreeDuringASignalWaitsForTheCallToReturn) {
  // Starts as true so that the check below also fails if the handler never runs.
  bool freed_at_once = true;
  host.connect(node, "pinged", "frees", [&](Host& h, const std::vector<Variant>&) {
    EXPECT_FALSE(h.free(node));  // refused while the node's call runs
    // The request is kept until the running call returns, so the node is still alive on the next
    // line.
    h.queue_free(node);
    freed_at_once = !h.alive(node);
  });
  CallResult r = host.call(node, "ping", {1});
  EXPECT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.value, Variant(1));  // the body finished after the emission
  EXPECT_FALSE(freed_at_once);
  // The queued free has happened by the time host.call returns, taking the record with it.
  EXPECT_FALSE(host.alive(node));
  EXPECT_EQ(host.call_static("TestNode", "live_records", {}).value, Variant(0));
  EXPECT_TRUE(any_contains(host.errors(), "use a deferred free"));
}

}  // namespace
