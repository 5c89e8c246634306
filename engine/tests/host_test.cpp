// The stand-in engine's own behaviour: configuration files, loading refusals, conversions,
// the clock, plain objects, the main-thread check and signal emission as the interface sees it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "convert.hpp"
#include "host.hpp"
#include "host_impl.hpp"

using namespace tarvoln;
using namespace tarvoln::host;
using namespace tarvoln::values;
using ::testing::HasSubstr;

namespace {

// Plain substring search over the list. Errors pile up for the life of a Host, so a hit shows that
// a message was recorded at some point, not that it is the latest one.
bool any_contains(const std::vector<std::string>& texts, std::string_view part) {
  for (const auto& t : texts) {
    if (t.find(part) != std::string::npos) return true;
  }
  return false;
}

// A scratch directory that lives as long as the object. The process id and the test's name keep
// parallel runs apart, so build one only inside a running test, where current_test_info() is not
// null, and only one per test, since two would share the directory and the first destroyed would
// empty it.
class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("tarvoln_host_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::filesystem::path path_of(const std::string& name) const { return path_ / name; }
  // The stream is a temporary, so it is flushed and closed at the end of its statement, before the
  // caller gets the path. Writing the same name again replaces the old text, which the refusal
  // loop relies on for case.gdextension.
  std::filesystem::path write(const std::string& name, const std::string& text) const {
    auto p = path_ / name;
    std::ofstream(p) << text;
    return p;
  }

 private:
  std::filesystem::path path_;
};

// Gives both Linux architectures the same library, so the text suits either machine. Nothing is
// escaped: an argument holding a double quote would end its value early.
std::string config_text(std::string_view symbol, std::string_view minimum, std::string_view library) {
  return "[configuration]\nentry_symbol = \"" + std::string(symbol) + "\"\ncompatibility_minimum = \"" +
         std::string(minimum) + "\"\n\n[libraries]\nlinux.x86_64 = \"" + std::string(library) +
         "\"\nlinux.arm64 = \"" + std::string(library) + "\"\n";
}

TEST(Config, ReadsTheConfigurationAndLibraries) {
  auto parsed = parse_config(R"(; the extension
[configuration]
entry_symbol = "my_init"   ; trailing comment
compatibility_minimum = "4.7.1"
reloadable = true

[libraries]
linux.debug.x86_64 = "res://bin/lib_d.so"
linux.x86_64 = "res://bin/lib.so"
)");
  // Stops the test here on a ConfigError, because std::get on the wrong alternative would throw.
  ASSERT_TRUE(std::holds_alternative<ExtensionConfig>(parsed));
  const auto& c = std::get<ExtensionConfig>(parsed);
  EXPECT_EQ(c.entry_symbol, "my_init");
  EXPECT_EQ(c.compatibility_minimum, (Version{4, 7, 1}));
  ASSERT_EQ(c.libraries.size(), 2u);
  // Entries keep the order of the file and their whole dotted key. The feature tags are not split
  // or sorted at this stage.
  EXPECT_EQ(c.libraries[0], (std::pair<std::string, std::string>{"linux.debug.x86_64", "res://bin/lib_d.so"}));
}

TEST(Config, NamesWhatIsWrong) {
  const std::pair<std::string, std::string> cases[] = {
      {"[configuration]\ncompatibility_minimum = \"4.7\"\n", "no entry_symbol"},
      {"[configuration]\nentry_symbol = \"x\"\n", "no compatibility_minimum"},
      {"[configuration]\nentry_symbol = \"x\"\ncompatibility_minimum = \"four\"\n", "line 3: compatibility_minimum"},
      {"[configuration]\nentry_symbol \"x\"\n", "line 2: expected key = value"},
      {"[configuration]\nentry_symbol = \"x\n", "line 2: expected key = value"},
      {"[configuration\n", "line 1: unclosed section name"},
  };
  for (const auto& [text, said] : cases) {
    auto parsed = parse_config(text);
    ASSERT_TRUE(std::holds_alternative<ConfigError>(parsed)) << text;
    EXPECT_THAT(std::get<ConfigError>(parsed).message, HasSubstr(said));
  }
}

TEST(Config, VersionsNeedTwoOrThreeNumbers) {
  // A missing third number reads as 0, so "4.7" and "4.7.0" mean the same minimum.
  EXPECT_EQ(parse_version("4.7"), (Version{4, 7, 0}));
  EXPECT_EQ(parse_version("4.10.2"), (Version{4, 10, 2}));
  for (const char* bad : {"4", "4.", ".7", "4.7.1.2", "4.x", "", "-4.7"}) EXPECT_EQ(parse_version(bad), std::nullopt) << bad;
  // The earlier number decides: 4.6.9 is below 4.7.0 although its last number is larger.
  EXPECT_LT((Version{4, 6, 9}), (Version{4, 7, 0}));
}

TEST(Config, PicksTheMostSpecificLibraryForThePlatform) {
  ExtensionConfig c;
  // The broad "linux" entry stands before the narrower ones, so taking the first match would fail
  // the expectations below.
  c.libraries = {{"windows.x86_64", "w.dll"},
                 {"linux", "res://any.so"},
                 {"linux.x86_64", "res://bin/plain.so"},
                 {"linux.debug.x86_64", "bin/debug.so"},
                 {"linux.release.x86_64", "/abs/release.so"}};
  std::filesystem::path dir = "/cfg";
  EXPECT_EQ(pick_library(c, {"linux", "x86_64", "debug"}, dir), std::filesystem::path("/cfg/bin/debug.so"));
  EXPECT_EQ(pick_library(c, {"linux", "x86_64"}, dir), std::filesystem::path("/cfg/bin/plain.so"));
  // Only "linux" has all of its tags among the features, since the other Linux entries also ask
  // for x86_64.
  EXPECT_EQ(pick_library(c, {"linux", "arm64"}, dir), std::filesystem::path("/cfg/any.so"));
  EXPECT_EQ(pick_library(c, {"linux", "x86_64", "release"}, dir), std::filesystem::path("/abs/release.so"));
  EXPECT_EQ(pick_library(c, {"macos"}, dir), std::nullopt);
}

TEST(Loading, RefusesBrokenConfigurationsAndLibraries) {
  TempDir dir;
  std::string lib = TEST_EXTENSION_LIBRARY;
  struct Case {
    std::string config;
    std::string said;
  };
  // Each case breaks at a different step: version check, symbol lookup, opening the library,
  // choosing a library, parsing. The first asks for "4.8" and is reported as 4.8.0, with the
  // missing number filled in.
  const Case cases[] = {
      {config_text("tarvoln_test_init", "4.8", lib), "needs engine 4.8.0; this is 4.7.0"},
      {config_text("no_such_symbol", "4.7", lib), "has no symbol no_such_symbol"},
      {config_text("tarvoln_test_init", "4.7", "/no/such/lib.so"), "cannot open /no/such/lib.so"},
      {"[configuration]\nentry_symbol = \"tarvoln_test_init\"\ncompatibility_minimum = \"4.7\"\n[libraries]\n"
       "windows.x86_64 = \"x.dll\"\n",
       "no library for this platform"},
      {"[configuration]\nentry_symbol = \"x\"\n", "no compatibility_minimum"},
  };
  for (const auto& c : cases) {
    // A new Host for each case keeps the errors of one from satisfying the next. It must also be
    // gone before another is built, because a second live Host throws.
    Host host;
    EXPECT_FALSE(host.load(dir.write("case.gdextension", c.config)));
    EXPECT_TRUE(any_contains(host.errors(), c.said)) << c.said << " in " << ::testing::PrintToString(host.errors());
    // Holds for the missing symbol too, where the library itself could be opened: a failed load
    // leaves nothing counted as loaded.
    EXPECT_EQ(host.loaded_libraries(), 0u);
  }
  Host host;
  // The path is named but never written, so this covers a configuration file that does not exist.
  EXPECT_FALSE(host.load(dir.path_of("missing.gdextension")));
}

TEST(Loading, AcceptsAnAbsoluteLibraryPathAndRefusesASecondLoad) {
  TempDir dir;
  Host host;
  auto config = dir.write("abs.gdextension", config_text("tarvoln_test_init", "4.7", TEST_EXTENSION_LIBRARY));
  ASSERT_TRUE(host.load(config));
  EXPECT_NE(host.class_info("TestNode"), nullptr);
  // This is a different configuration file from the one written above, so the refusal does not
  // depend on the configuration's path.
  EXPECT_FALSE(host.load(TEST_EXTENSION_CONFIG));
  EXPECT_TRUE(any_contains(host.errors(), "is already loaded"));
}

TEST(Conversion, StrictPairs) {
  struct Case {
    Type from, to;
    bool allowed;
  };
  const Case cases[] = {
      {Type::Float, Type::Int, true},         {Type::Bool, Type::Int, true},
      {Type::Int, Type::Float, true},         {Type::Int, Type::Bool, true},
      {Type::String, Type::StringName, true}, {Type::StringName, Type::String, true},
      {Type::Vector2, Type::Vector2i, true},  {Type::Array, Type::PackedStringArray, true},
      {Type::PackedInt32Array, Type::Array, true}, {Type::Nil, Type::Object, true},
      {Type::String, Type::Int, false},       {Type::Int, Type::String, false},
      {Type::Nil, Type::Dictionary, false},   {Type::Nil, Type::Array, false},
      {Type::Dictionary, Type::Array, false}, {Type::Vector2i, Type::Rect2i, false},
      {Type::PackedStringArray, Type::PackedInt32Array, false}, {Type::Object, Type::Int, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(can_convert_strict(c.from, c.to), c.allowed) << type_name(c.from) << " -> " << type_name(c.to);
    // Ties the predicate to the conversion itself: for each target in the table, converting nil
    // must succeed exactly when the predicate says so, as for Object but not Dictionary.
    EXPECT_EQ(convert_strict(Variant(), c.to).has_value(), can_convert_strict(Type::Nil, c.to));
  }
  // An element that is no string does not fail the conversion; it becomes an empty string, so the
  // length and the positions are kept.
  EXPECT_EQ(convert_strict(Array{"a", 5, StringName("b")}, Type::PackedStringArray),
            Variant(PackedStringArray{"a", "", "b"}));
  // The shift binds before the or, giving 8589934597, whose low 32 bits are 5: integers wrap. The
  // float -1.5 is cut toward zero to -1.
  EXPECT_EQ(convert_strict(Array{int64_t{1} << 33 | 5, -1.5}, Type::PackedInt32Array), Variant(PackedInt32Array{5, -1}));
  // Floats out of range are clamped, unlike the integers above: 3e9 exceeds 2147483647 and ends up
  // at that limit.
  EXPECT_EQ(convert_strict(Vector2{3e9f, -3e9f}, Type::Vector2i),
            Variant(Vector2i{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}));
}

TEST(Clock, TheTestClockIsSetAndAdvancedTheRealOneRuns) {
  // With default options time stands still until the test moves it, here 0, then 500, then 500 +
  // 250 = 750.
  Host manual;
  EXPECT_EQ(manual.ticks_msec(), 0u);
  manual.set_ticks_msec(500);
  manual.advance_ticks_msec(250);
  EXPECT_EQ(manual.ticks_msec(), 750u);
}

TEST(Clock, TheRealClockIsMonotonic) {
  Options o;
  o.real_clock = true;
  Host real(o);
  uint64_t a = real.ticks_msec();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Allows one millisecond less than the sleep and sets no upper limit, since a busy machine may
  // sleep much longer.
  EXPECT_GE(real.ticks_msec(), a + 4);
}

TEST(Objects, PlainNodesAndTheEnginesOwnClasses) {
  Host host;
  ObjectId node = host.create("Node");
  ASSERT_NE(node, 0u);
  EXPECT_EQ(host.class_of(node), "Node");
  host.add_to_tree(node);
  // Entering the tree does not raise the count for a plain Node.
  EXPECT_EQ(host.ready_count(node), 0);
  EXPECT_EQ(host.call(node, "anything", {}).error.error, iface::CallErrorCode::InvalidMethod);
  EXPECT_EQ(host.create("Time"), 0u);
  EXPECT_EQ(host.create("NoSuchClass"), 0u);
  EXPECT_TRUE(any_contains(host.errors(), "unknown class 'NoSuchClass'"));
  // The singleton exists as soon as the Host does, so it comes before the node in the list. It can
  // be neither created by name nor freed.
  EXPECT_FALSE(host.free(host.objects().front()));  // the Time singleton
  host.queue_free(node);  // no call is running: freed at once
  EXPECT_FALSE(host.alive(node));
}

TEST(Host, OnlyOneAtATime) {
  Host first;
  EXPECT_THROW(Host second, std::logic_error);
}

TEST(Interface, FunctionsCheckTheyRunOnTheMainThread) {
  Host host;
  auto warn = reinterpret_cast<iface::fn::PrintMessage>(get_proc_address("print_warning"));
  ASSERT_NE(warn, nullptr);
  // Written by the thread and read only after join(), which orders the two accesses, so no lock is
  // needed.
  iface::InterfaceFunction from_thread = nullptr;
  std::thread t([&] {
    from_thread = get_proc_address("print_warning");
    // The pointer was fetched on the main thread, yet the call is still refused: the check runs at
    // each call, not just at lookup. The message is dropped and an error recorded in its place.
    warn("from a thread", "f", "file", 1, 0);
  });
  t.join();
  EXPECT_EQ(from_thread, nullptr);
  EXPECT_TRUE(host.warnings().empty());
  EXPECT_TRUE(any_contains(host.errors(), "get_proc_address called from a thread other than the main thread"));
  EXPECT_TRUE(any_contains(host.errors(), "print_warning called from a thread other than the main thread"));

  warn("on the main thread", "f", "file", 1, 0);
  EXPECT_EQ(host.warnings(), std::vector<std::string>{"on the main thread"});
}

TEST(Interface, UnknownAndWithheldNamesAnswerNothing) {
  Options o;
  // A withheld name answers null just as an unknown one does, while other names still resolve.
  o.withheld = {"print_error"};
  Host host(o);
  EXPECT_EQ(get_proc_address("print_error"), nullptr);
  EXPECT_EQ(get_proc_address("no_such_function"), nullptr);
  EXPECT_NE(get_proc_address("print_warning"), nullptr);
}

// Emits through Object.emit_signal as an extension does, with the name as the caller made it.
class Emitting : public ::testing::Test {
 protected:
  // The extension must be loaded before create(), since it is what registers TestNode. A failed
  // assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(host.load(TEST_EXTENSION_CONFIG));
    node = host.create("TestNode");
    ASSERT_NE(node, 0u);
    const StringName object("Object"), emit("emit_signal");
    emit_bind = bind_of(&object, &emit, iface::HASH_OBJECT_EMIT_SIGNAL);
    ASSERT_NE(emit_bind, nullptr);
  }

  // Passes the signal's name as argument 0 and the payload after it, so {5, 0.5} makes three
  // arguments. The pointers refer to the parameters, which outlive the call. The returned error is
  // dropped; tests look at host.errors() instead.
  void emit(ObjectId id, const Variant& name, std::vector<Variant> payload) {
    std::vector<const Variant*> args{&name};
    for (const Variant& v : payload) args.push_back(&v);
    Variant ret;
    iface::CallError error;
    call(emit_bind, instance_of(id), args.data(), static_cast<int64_t>(args.size()), &ret, &error);
  }

  std::vector<std::string> emitted() const {
    std::vector<std::string> names;
    for (const Emission& e : host.emissions()) {
      Array args;
      for (const Variant& v : e.args) args.push_back(v);
      names.push_back(e.signal + " " + describe(args));
    }
    return names;
  }

  // Must stay the first member: members are initialised in order of declaration, and the function
  // pointers below are fetched with get_proc_address, which needs a live Host.
  Host host;
  ObjectId node = 0;
  iface::MethodBindPtr emit_bind = nullptr;
  const iface::fn::ClassdbGetMethodBind bind_of =
      reinterpret_cast<iface::fn::ClassdbGetMethodBind>(get_proc_address("classdb_get_method_bind"));
  const iface::fn::ObjectMethodBindCall call =
      reinterpret_cast<iface::fn::ObjectMethodBindCall>(get_proc_address("object_method_bind_call"));
  const iface::fn::ObjectGetInstanceFromId instance_of =
      reinterpret_cast<iface::fn::ObjectGetInstanceFromId>(get_proc_address("object_get_instance_from_id"));
};


TEST_F(Emitting, TheSignalIsFoundHoweverItsNameWasMade) {
  std::vector<std::string> calls;
  host.connect(node, "pinged", "on_ping", [&](Host&, const std::vector<Variant>& a) { calls.push_back("ping " + describe(a[0])); });
  host.connect(node, "ticked", "on_tick", [&](Host&, const std::vector<Variant>& a) { calls.push_back("tick " + describe(a[0])); });
  const Variant kept = StringName("pinged");
  emit(node, kept, {1});
  emit(node, kept, {2});                          // the same String again
  emit(node, StringName("pinged"), {3});          // made afresh each time
  emit(node, String("pinged"), {4});              // a String names a signal too
  emit(node, StringName("ticked"), {5, 0.5});
  // Returns to the kept name after another signal was emitted, so a lookup that merely reused the
  // last result would be caught.
  emit(node, kept, {6});
  EXPECT_THAT(calls, ::testing::ElementsAre("ping 1", "ping 2", "ping 3", "ping 4", "tick 5", "ping 6"));
  EXPECT_THAT(emitted(), ::testing::ElementsAre("pinged [1]", "pinged [2]", "pinged [3]", "pinged [4]",
                                               "ticked [5, 0.5]", "pinged [6]"));
  EXPECT_TRUE(host.errors().empty()) << ::testing::PrintToString(host.errors());

  // Names made afresh for every emission are still found once the remembered ones run out.
  for (int i = 0; i < 20; ++i) emit(node, StringName("ticked"), {i, 0.0});
  // Six calls from above plus these twenty.
  EXPECT_EQ(calls.size(), 26u);

  // An unknown name, a name of a signal the class lacks, and a plain Node emit nothing.
  const ObjectId plain = host.create("Node");
  // A prefix of "pinged", so names must match in full.
  emit(node, StringName("pinge"), {1});
  emit(node, StringName("no_such"), {});
  emit(plain, StringName("pinged"), {1});
  emit(node, Variant(7), {});
  // Unchanged by the four refused attempts: a refused emission is neither recorded nor delivered.
  EXPECT_EQ(host.emissions().size(), 26u);
  EXPECT_EQ(calls.size(), 26u);
  EXPECT_TRUE(any_contains(host.errors(), "cannot emit non-existing signal 'pinge' of TestNode"));
  EXPECT_TRUE(any_contains(host.errors(), "cannot emit non-existing signal 'pinged' of Node"));
  EXPECT_TRUE(any_contains(host.errors(), "emit_signal needs the signal's name first"));
}

TEST_F(Emitting, HandlersAreThoseConnectedWhenTheEmissionBegan) {
  std::vector<std::string> calls;
  int late = 0;
  host.connect(node, "pinged", "first", [&](Host& h, const std::vector<Variant>& a) {
    calls.push_back("first " + describe(a[0]));
    // Only the first emission makes the changes; otherwise each later one would connect and nest
    // again.
    if (a[0] == Variant(1)) {
      // Changes made inside an emission count from the next one on.
      EXPECT_TRUE(h.disconnect(node, "pinged", 2));
      h.connect(node, "pinged", "late", [&](Host&, const std::vector<Variant>&) { ++late; });
      // A nested emission has its own payload and handlers; the outer ones are intact after it.
      emit(node, StringName("ticked"), {9, 1.5});
      // The payload is held by reference, so this shows that neither the nested call nor the
      // changed connections disturbed it.
      EXPECT_EQ(a, std::vector<Variant>{1});
    }
  });
  host.connect(node, "pinged", "second", [&](Host&, const std::vector<Variant>& a) {
    calls.push_back("second " + describe(a[0]));
  });
  emit(node, StringName("pinged"), {1});
  emit(node, StringName("pinged"), {2});
  EXPECT_THAT(calls, ::testing::ElementsAre("first 1", "second 1", "first 2"));
  // Connected during payload 1, it runs only for payload 2.
  EXPECT_EQ(late, 1);
  // "pinged [1]" stands before the "ticked" emitted from its own handler, so an emission is
  // recorded before its handlers run.
  EXPECT_THAT(emitted(), ::testing::ElementsAre("pinged [1]", "ticked [9, 1.5]", "pinged [2]"));

  // With no connection an emission is still recorded, and a payload that does not fit is said.
  emit(node, StringName("labelled"), {String("x"), PackedStringArray{}});
  emit(node, StringName("labelled"), {1});
  // Three from above plus both "labelled" ones: the payload that does not fit is reported and
  // still recorded.
  EXPECT_EQ(host.emissions().size(), 5u);
  EXPECT_TRUE(any_contains(host.errors(), "signal 'labelled' of TestNode emitted with (int), not as declared"));
}

TEST_F(Emitting, AMethodBindAppliesOnlyToItsClassesObjects) {
  const StringName time("Time"), ticks("get_ticks_msec");
  iface::MethodBindPtr ticks_bind = bind_of(&time, &ticks, iface::HASH_TIME_GET_TICKS_MSEC);
  ASSERT_NE(ticks_bind, nullptr);
  const StringName time_name("Time");
  auto singleton = reinterpret_cast<iface::fn::GlobalGetSingleton>(get_proc_address("global_get_singleton"));
  host.set_ticks_msec(42);
  // Two rounds alternate Time, node, Time, node, so neither an earlier success nor an earlier
  // refusal may carry over to the next object.
  for (int i = 0; i < 2; ++i) {
    Variant ret;
    iface::CallError error;
    call(ticks_bind, singleton(&time_name), nullptr, 0, &ret, &error);
    EXPECT_EQ(ret, Variant(42));
    // Known to fit the Time object, not every object after it.
    Variant none;
    call(ticks_bind, instance_of(node), nullptr, 0, &none, &error);
    EXPECT_EQ(error.error, iface::CallErrorCode::InvalidMethod);
    // A refused call leaves no value behind, so a caller that ignores the error sees nil and not
    // the 42 from the call before.
    EXPECT_TRUE(none.is_nil());
  }
}

}  // namespace
