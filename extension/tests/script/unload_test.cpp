// The built libtarvoln.so leaves the process when the host unloads it, so that the next load
// runs the file as it is then; and the only symbol it offers the process is its entry function.
// Under LeakSanitizer, whatever an unload leaves on the heap shows up at exit too.
#include <dlfcn.h>
#include <elf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host.hpp"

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
