// The built libtarvoln.so leaves the process when the host unloads it, so that the next load
// runs the file as it is then, unless a network thread outlasts the unload's wait: then it stays
// for that thread. The only symbol it offers the process is its entry function.
// Under LeakSanitizer, whatever an unload leaves on the heap shows up at exit too.
#include <dlfcn.h>
#include <elf.h>
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host.hpp"

// A lookup of this name stays in the resolver until the test lets it go, as one does when the
// name server never answers.
constexpr const char* HELD_NAME = "held.invalid";

namespace {
struct HeldLookup {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
};
HeldLookup& held_lookup() {
  static HeldLookup h;
  return h;
}
void release_lookup() {
  HeldLookup& h = held_lookup();
  {
    std::lock_guard lock(h.mutex);
    h.released = true;
  }
  h.changed.notify_all();
}
// Lets go on every way out of a test, so that no thread waits in the test's code as it ends.
struct ReleasedAtEnd {
  ~ReleasedAtEnd() { release_lookup(); }
};
}  // namespace

// Exported from the program, so it stands in for the C library's for the loaded library too.
extern "C" int getaddrinfo(const char* name, const char* service, const addrinfo* hints, addrinfo** found) {
  if (name && std::strcmp(name, HELD_NAME) == 0) {
    HeldLookup& h = held_lookup();
    std::unique_lock lock(h.mutex);
    h.entered = true;
    h.changed.notify_all();
    h.changed.wait(lock, [&] { return h.released; });
    return EAI_NONAME;
  }
  using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
  return real(name, service, hints, found);
}

namespace tarvoln {
namespace {

using host::Host;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using values::Array;
using namespace std::chrono_literals;

constexpr const char* CONFIG = TARVOLN_EXTENSION_CONFIG;
constexpr const char* LIBRARY = TARVOLN_EXTENSION_LIBRARY;

// The lines of /proc/self/maps that map the library's file.
std::vector<std::string> mappings() {
  const std::string file = std::filesystem::canonical(LIBRARY).string();
  std::ifstream maps("/proc/self/maps");
  std::vector<std::string> found;
  for (std::string line; std::getline(maps, line);) {
    if (line.find(file) != std::string::npos) found.push_back(line);
  }
  return found;
}

// A node of the loaded class answers a call that builds its result in the library.
void use_the_class(Host& host) {
  ASSERT_TRUE(host.load(CONFIG)) << ::testing::PrintToString(host.errors());
  host.start();
  host::ObjectId node = host.create("TarvolnClient");
  ASSERT_NE(node, 0u);
  host.add_to_tree(node);
  host.frames(2, 0.016);
  host::CallResult r = host.call(node, "class_info", {});
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(r.value.get<Array>().size(), 3u);
  // A link that fails leaves its network thread behind until the library's own unload joins it.
  host.clear_emissions();
  ASSERT_TRUE(host.call(node, "connect_to_server", {values::String("wss://127.0.0.1:1")}).ok());
  auto end = std::chrono::steady_clock::now() + 20s;
  auto heard = [&] {
    for (const auto& e : host.emissions())
      if (e.signal == "disconnected") return true;
    return false;
  };
  while (!heard() && std::chrono::steady_clock::now() < end) {
    host.frame(0.016);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(heard());
  EXPECT_FALSE(host.call(node, "is_online", {}).value.get<bool>());
}

TEST(Unload, TheHostsUnloadUnmapsTheLibraryAndALaterLoadWorks) {
  ASSERT_THAT(mappings(), IsEmpty()) << "the test program must not map the library itself";
  {
    Host host;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "first load" : "load again in the same host");
      ASSERT_NO_FATAL_FAILURE(use_the_class(host));
      EXPECT_THAT(mappings(), ::testing::Not(IsEmpty()));
      host.unload();
      EXPECT_EQ(host.loaded_libraries(), 0u);
      EXPECT_THAT(host.errors(), IsEmpty());
      EXPECT_THAT(mappings(), IsEmpty());
      // A hit counts as an open of its own: closed again, so it cannot keep the library.
      void* still = dlopen(LIBRARY, RTLD_NOW | RTLD_NOLOAD);
      if (still) dlclose(still);
      EXPECT_EQ(still, nullptr) << "the library is still loaded";
      host.clear_log();
    }
  }
  SCOPED_TRACE("load again in a new host");
  Host host;
  use_the_class(host);
}

TEST(Unload, ValuesTheLibraryMadeOutliveIt) {
  values::Variant kept;
  {
    Host host;
    ASSERT_TRUE(host.load(CONFIG)) << ::testing::PrintToString(host.errors());
    host::ObjectId node = host.create("TarvolnClient");
    host::CallResult r = host.call(node, "room_layout", {values::Vector2i{0, 1}});
    ASSERT_TRUE(r.ok()) << r.message;
    kept = std::move(r.value);
    host.unload();
    ASSERT_THAT(mappings(), IsEmpty());
  }
  // Read, shared and let go with none of the library's code left to call.
  const auto& layout = kept.get<values::Dictionary>();
  ASSERT_FALSE(layout.entries().empty());
  values::Dictionary copy = layout;
  bool nested = false;
  for (const auto& [key, value] : copy.entries()) {
    if (value.type() == values::Type::Array || value.type() == values::Type::Dictionary) nested = true;
  }
  EXPECT_TRUE(nested);
  kept = values::Variant();
}

// Threads of the process named as the network threads are (a thread's own helpers inherit it).
size_t network_threads() {
  size_t n = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
    std::ifstream comm(it->path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == "tarvoln-net") ++n;
  }
  return n;
}

// A thread left in a name lookup past the unload's wait keeps the library mapped for good: it
// runs on when the lookup returns, and later loads, in this host or another, during the lookup
// or after it, get the same copy.
void unload_during_a_held_lookup() {
  const auto wait_for = [](auto done) {
    auto end = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    return done();
  };
  HeldLookup& h = held_lookup();
  ReleasedAtEnd released;
  std::vector<std::string> kept;
  {
    Host host;
    ASSERT_TRUE(host.load(CONFIG)) << ::testing::PrintToString(host.errors());
    host.start();
    host::ObjectId node = host.create("TarvolnClient");
    host.add_to_tree(node);
    ASSERT_TRUE(host.call(node, "connect_to_server", {values::String(std::string("ws://") + HELD_NAME + ":1/")}).ok());
    ASSERT_TRUE(wait_for([&] {
      std::lock_guard lock(h.mutex);
      return h.entered;
    })) << "the lookup never reached the test's resolver";

    host.unload();
    EXPECT_THAT(host.errors(), ElementsAre("TarvolnClient: 1 network thread(s) did not stop; the library stays "
                                           "loaded until the game exits"));
    kept = mappings();
    EXPECT_THAT(kept, ::testing::Not(IsEmpty()));

    host.clear_log();
    SCOPED_TRACE("load again in the same host while the lookup lasts");
    ASSERT_NO_FATAL_FAILURE(use_the_class(host));
    EXPECT_EQ(mappings(), kept);
    host.unload();
    EXPECT_THAT(host.errors(), IsEmpty());
    EXPECT_EQ(mappings(), kept);
    EXPECT_GT(network_threads(), 0u) << "the lookup ended before the test let it go";
  }
  release_lookup();
  EXPECT_TRUE(wait_for([] { return network_threads() == 0; })) << "the network thread did not end";

  SCOPED_TRACE("load again in a new host after the lookup");
  Host host;
  ASSERT_NO_FATAL_FAILURE(use_the_class(host));
  EXPECT_EQ(mappings(), kept);
  host.unload();
  EXPECT_THAT(host.errors(), IsEmpty());
}

// Runs the scenario in a process of its own (a death test's), which ends with status 0 when it
// passed; its failures reach the report through standard error alone.
[[noreturn]] void run_and_exit(void (*scenario)()) {
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
    scenario();
  }
  for (int i = 0; i < failures.size(); ++i) std::cerr << failures.GetTestPartResult(i) << '\n';
  std::exit(failures.size() == 0 ? 0 : 1);
}

TEST(Unload, AThreadThatOutlastsTheWaitKeepsTheLibraryMapped) {
  // The library stays in the process for good: a process of its own, started afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_and_exit(unload_during_a_held_lookup), ::testing::ExitedWithCode(0), "");
}

// The defined symbols of the file's dynamic symbol table, by name.
std::vector<std::string> defined_dynamic_symbols(const char* path) {
  std::ifstream in(path, std::ios::binary);
  auto read = [&](void* out, uint64_t offset, size_t size) {
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    if (!in) throw std::runtime_error("short read");
  };
  Elf64_Ehdr header;
  read(&header, 0, sizeof header);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.e_ident), SELFMAG), ELFMAG);
  EXPECT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  read(sections.data(), header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
  std::vector<std::string> names;
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_type != SHT_DYNSYM) continue;
    std::vector<Elf64_Sym> symbols(s.sh_size / sizeof(Elf64_Sym));
    read(symbols.data(), s.sh_offset, s.sh_size);
    const Elf64_Shdr& strings = sections.at(s.sh_link);
    std::string text(strings.sh_size, '\0');
    read(text.data(), strings.sh_offset, text.size());
    for (const Elf64_Sym& sym : symbols) {
      if (sym.st_shndx != SHN_UNDEF) names.emplace_back(text.c_str() + sym.st_name);
    }
  }
  return names;
}

TEST(Unload, TheLibraryExportsItsEntryFunctionAlone) {
  // One exported template's static, GNU-unique, would keep the library mapped for good.
  EXPECT_THAT(defined_dynamic_symbols(LIBRARY), ElementsAre("tarvoln_library_init"));
}

}  // namespace
}  // namespace tarvoln
