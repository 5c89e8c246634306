// Writes the seed corpora: one valid message per variant of each message set, made from the
// records by the sample generator, so the seeds follow the records as they change.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "protocol/samples.hpp"

namespace {

template <class Msg>
int write_all(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  int written = 0;
  // Two values per variant: one with empty lists, one with a few items.
  for (size_t max_list : {size_t{0}, size_t{3}}) {
    for (const auto& m : tarvoln::protocol::samples::every_variant<Msg>(7 + max_list, max_list)) {
      const auto bytes = tarvoln::protocol::encode(m);
      const auto name = dir / ("tag" + std::to_string(m.index()) + "_" + std::to_string(max_list));
      std::ofstream out(name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", name.c_str());
        return -1;
      }
      ++written;
    }
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <corpus dir>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const int server = write_all<tarvoln::protocol::ServerMsg>(root / "server");
  const int client = write_all<tarvoln::protocol::ClientMsg>(root / "client");
  if (server < 0 || client < 0) return 1;
  std::printf("make_seeds: %d server and %d client seeds in %s\n", server, client, root.c_str());
  return 0;
}
