// tarvoln-run: loads an extension into the stand-in engine, creates one object and calls it.
//
//   tarvoln-run [--extension FILE.gdextension] call CLASS METHOD [ARG ...]
//   tarvoln-run [--extension FILE.gdextension] session CLASS [--connect URL]
//
// Arguments and results are JSON values. A session first calls connect_to_server(URL) when
// given --connect, then reads one JSON command per line:
//   {"call": "name", "args": [...]}   prints {"result": value} or {"error": "why"}
//   {"frames": N, "delta": 0.016}     runs N frames
//   {"sleep_ms": N}                   waits N milliseconds of real time
//   {"until": "signal", "timeout_ms": N}
//                                     runs frames (one a millisecond) until the object has
//                                     emitted that signal since the last "until" for it (at
//                                     once when it has), for at most N ms (10,000 without it)
// and prints {"signal": "name", "args": [...]} for each signal the object emits. Warnings and
// errors of the engine go to standard error.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "host.hpp"
#include "json_values.hpp"

namespace {

using namespace tarvoln;
using run::Json;
using values::Variant;

constexpr const char* USAGE =
    "usage: tarvoln-run [--extension FILE.gdextension] call CLASS METHOD [ARG ...]\n"
    "       tarvoln-run [--extension FILE.gdextension] session CLASS [--connect URL]\n";

// Next to the runner in a build tree: ../extension/tarvoln.gdextension.
std::filesystem::path default_extension() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "tarvoln.gdextension";
  return self.parent_path().parent_path() / "extension" / "tarvoln.gdextension";
}

void print_line(const Json& j) { std::cout << j.dump() << std::endl; }

// A count of a command: a JSON integer; a real could overflow on its way to an integer.
int64_t whole(const Json& j, const char* what) {
  if (!j.is_number_integer() || (j.is_number_unsigned() && j.get<uint64_t>() > INT64_MAX)) {
    throw std::invalid_argument(std::string("\"") + what + "\" is a whole number");
  }
  return j.get<int64_t>();
}

struct Loaded {
  explicit Loaded(const std::filesystem::path& extension, const std::string& class_name)
      : host(options()) {
    if (!host.load(extension)) return;
    host.start();
    node = host.create(class_name);
    if (node) host.add_to_tree(node);
  }
  static host::Options options() {
    host::Options o;
    o.real_clock = true;
    o.echo_log = true;
    return o;
  }
  host::Host host;
  host::ObjectId node = 0;
};

int call(const std::filesystem::path& extension, const std::vector<std::string>& words) {
  if (words.size() < 2) {
    std::cerr << USAGE;
    return 2;
  }
  std::vector<Variant> args;
  for (size_t i = 2; i < words.size(); ++i) {
    try {
      args.push_back(run::from_json(Json::parse(words[i])));
    } catch (const std::exception& e) {
      std::cerr << "argument " << (i - 2) << ": " << e.what() << "\n";
      return 2;
    }
  }
  Loaded l(extension, words[0]);
  if (!l.node) return 1;
  host::CallResult r = l.host.call(l.node, words[1], args);
  if (!r.ok()) return 1;
  print_line(run::to_json(r.value));
  return 0;
}

int session(const std::filesystem::path& extension, const std::vector<std::string>& words) {
  const bool connect = words.size() == 3 && words[1] == "--connect";
  if (words.size() != 1 && !connect) {
    std::cerr << USAGE;
    return 2;
  }
  Loaded l(extension, words[0]);
  if (!l.node) return 1;
  const host::ClassInfo* cls = l.host.class_info(l.host.class_of(l.node));
  std::map<std::string, uint64_t> emitted;  // how often each signal went out
  std::map<std::string, uint64_t> waited;   // and how many of those an "until" has seen
  for (const auto& s : cls->signals) {
    l.host.connect(l.node, s.name, "tarvoln-run",
                   [name = s.name, &emitted](host::Host&, const std::vector<Variant>& args) {
                     Json list = Json::array();
                     for (const auto& a : args) list.push_back(run::to_json(a));
                     print_line(Json{{"signal", name}, {"args", list}});
                     ++emitted[name];
                   });
  }
  if (connect) {
    host::CallResult r = l.host.call(l.node, "connect_to_server", {Variant(values::String(words[2]))});
    if (!r.ok()) {
      std::cerr << "--connect: " << r.message << "\n";
      return 1;
    }
  }
  int status = 0;
  std::string line;
  for (size_t number = 1; std::getline(std::cin, line); ++number) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    try {
      Json command = Json::parse(line);
      if (!command.is_object()) throw std::invalid_argument("a command is a JSON object");
      if (command.contains("call")) {
        std::vector<Variant> args;
        if (command.contains("args")) {
          if (!command["args"].is_array()) throw std::invalid_argument("\"args\" is an array");
          for (const Json& a : command["args"]) args.push_back(run::from_json(a));
        }
        host::CallResult r = l.host.call(l.node, command["call"].get<std::string>(), args);
        print_line(r.ok() ? Json{{"result", run::to_json(r.value)}} : Json{{"error", r.message}});
      } else if (command.contains("frames")) {
        int64_t frames = whole(command["frames"], "frames");
        double delta = command.value("delta", 0.016);
        for (int64_t i = 0; i < frames && l.host.alive(l.node); ++i) l.host.frame(delta);
      } else if (command.contains("sleep_ms")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(whole(command["sleep_ms"], "sleep_ms")));
      } else if (command.contains("until")) {
        if (!command["until"].is_string()) throw std::invalid_argument("\"until\" names a signal");
        std::string wanted = command["until"].get<std::string>();
        int64_t timeout = command.contains("timeout_ms") ? whole(command["timeout_ms"], "timeout_ms") : 10'000;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
        while (emitted[wanted] == waited[wanted] && l.host.alive(l.node)) {
          if (std::chrono::steady_clock::now() >= end) {
            throw std::runtime_error("no \"" + wanted + "\" within " + std::to_string(timeout) + " ms");
          }
          l.host.frame(0.016);
          if (emitted[wanted] == waited[wanted]) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        waited[wanted] = emitted[wanted];
      } else {
        throw std::invalid_argument("expected \"call\", \"frames\", \"sleep_ms\" or \"until\"");
      }
    } catch (const std::exception& e) {
      std::cerr << "line " << number << ": " << e.what() << "\n";
      status = 1;
    }
    if (!l.host.alive(l.node)) {
      std::cerr << "line " << number << ": the object was freed\n";
      return 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  std::filesystem::path extension = default_extension();
  if (!words.empty() && words[0] == "--extension") {
    if (words.size() < 2) {
      std::cerr << USAGE;
      return 2;
    }
    extension = words[1];
    words.erase(words.begin(), words.begin() + 2);
  }
  if (words.empty()) {
    std::cerr << USAGE;
    return 2;
  }
  std::string mode = words[0];
  words.erase(words.begin());
  try {
    if (mode == "call") return call(extension, words);
    if (mode == "session") return session(extension, words);
  } catch (const std::exception& e) {
    std::cerr << "tarvoln-run: " << e.what() << "\n";
    return 1;
  }
  std::cerr << USAGE;
  return 2;
}
