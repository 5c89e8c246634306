#pragma once
// The stand-in engine: loads an extension through its configuration file and entry function,
// keeps the class database, creates and frees objects, calls methods as scripts would, runs
// frames, delivers signals to connected handlers (the stand-in's scripts), keeps the tick clock
// and collects warnings and errors. One host exists at a time, on the thread that made it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config.hpp"
#include "engine_interface.hpp"
#include "variant.hpp"

namespace tarvoln::host {

using values::Type;
using values::Variant;
using ObjectId = uint64_t;

struct Options {
  // The version the interface reports; the host itself accepts libraries up to 4.7.
  Version version{4, 7, 0};
  // Interface functions the lookup answers nullptr for, as an older engine would.
  std::vector<std::string> withheld;
  // Time.get_ticks_msec from the monotonic clock instead of the test clock.
  bool real_clock = false;
  // Warnings and errors also go to standard error as they are printed.
  bool echo_log = false;
  bool editor_hint = false;
};

inline constexpr Version HOST_VERSION{4, 7, 0};

enum class LoadMode {
  Startup,  // every initialisation level, Core first
  Late,     // loaded after the engine's own start-up: from the library's minimum level on
};

enum class LogLevel { Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
  std::string function;
  std::string file;
  int32_t line = 0;
};

struct ArgInfo {
  ArgInfo() = default;
  ArgInfo(std::string n, Type t, iface::ArgMeta m = iface::ArgMeta::None, std::string c = {}, uint32_t h = 0)
      : name(std::move(n)), type(t), meta(m), class_name(std::move(c)), hint(h) {}
  std::string name;
  Type type = Type::Nil;
  iface::ArgMeta meta = iface::ArgMeta::None;
  std::string class_name;
  uint32_t hint = 0;
  friend bool operator==(const ArgInfo&, const ArgInfo&) = default;
};

struct MethodInfo {
  std::string name;
  uint32_t flags = 0;
  std::vector<ArgInfo> args;
  std::optional<ArgInfo> result;
  size_t default_count = 0;
  bool is_static() const { return flags & iface::METHOD_FLAG_STATIC; }
};

struct SignalInfo {
  std::string name;
  std::vector<ArgInfo> args;
};

struct ClassInfo {
  std::string name;
  std::string parent;
  bool extension = false;
  bool is_virtual = false;
  bool is_abstract = false;
  bool is_exposed = true;
  bool is_runtime = false;
  std::vector<MethodInfo> methods;  // in registration order
  std::vector<SignalInfo> signals;  // in registration order
  const MethodInfo* method(std::string_view name) const;
  const SignalInfo* signal(std::string_view name) const;
};

struct RegistrationEvent {
  enum class Kind { Class, Method, Signal, Unregister };
  Kind kind;
  std::string class_name;
  std::string name;  // the method or signal; empty for a class
  friend bool operator==(const RegistrationEvent&, const RegistrationEvent&) = default;
};

struct Emission {
  ObjectId object;
  std::string signal;
  std::vector<Variant> args;
};

struct CallResult {
  Variant value;
  iface::CallError error;
  std::string message;  // why the call failed, as the engine prints it
  bool ok() const { return error.error == iface::CallErrorCode::Ok; }
};

class Host;
// A script's handler of a signal. It reaches the node only through the host's calling paths.
using Handler = std::function<void(Host& host, const std::vector<Variant>& args)>;
using Hook = std::function<void(Host& host)>;

class Host {
 public:
  explicit Host(Options options = {});
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Loading. A refusal is printed to the log and answers false.
  bool load(const std::filesystem::path& config, LoadMode mode = LoadMode::Startup);
  // Loads an extension whose entry function is linked into this program: no configuration
  // file and no library to open, the rest as load does. `name` stands for the library.
  bool load_entry(iface::EntryFunction entry, std::string_view name, LoadMode mode = LoadMode::Startup);
  // Frees the objects of the libraries' classes, then runs their levels down, last library first.
  void unload();
  size_t loaded_libraries() const;
  // Every initialisation and de-initialisation call made, in order, for all libraries.
  struct LevelCall {
    bool initialise;
    iface::InitLevel level;
    friend bool operator==(const LevelCall&, const LevelCall&) = default;
  };
  const std::vector<LevelCall>& level_calls() const;
  // Starts the main loop: libraries get their startup callback (the first frame starts it too;
  // a library loaded later gets it at once).
  void start();

  // The class database.
  const ClassInfo* class_info(std::string_view name) const;
  const std::vector<RegistrationEvent>& registrations() const;
  // Whether the class's virtual lookup answers for that name and hash.
  bool answers_virtual(std::string_view class_name, std::string_view name, uint32_t hash);

  // Objects. create answers 0 after a printed failure.
  ObjectId create(std::string_view class_name);
  bool alive(ObjectId id) const;
  std::vector<ObjectId> objects() const;
  std::string class_of(ObjectId id) const;
  // Refused (printed, false) while a call on the object is running: use queue_free then.
  bool free(ObjectId id);
  // Frees the object once the call that is running returns; at once when none is.
  void queue_free(ObjectId id);
  // Gives a living object of an extension class a fresh instance, as a reload does.
  bool recreate(ObjectId id);
  // Entering the tree runs _ready the first time; in the tree, each frame runs _process.
  void add_to_tree(ObjectId id);
  void remove_from_tree(ObjectId id);
  int ready_count(ObjectId id) const;
  int postinitialize_count(ObjectId id) const;
  void frame(double delta);
  void frames(int count, double delta);
  // The main-loop callbacks the libraries registered, as counted calls: startup, frame, shutdown.
  std::array<int, 3> main_loop_calls() const;

  // Calls as scripts make them, by name. The pointer call converts the arguments to the
  // parameter types first, as a typed script does, and has no error channel to the method.
  CallResult call(ObjectId id, std::string_view method, const std::vector<Variant>& args);
  CallResult call_static(std::string_view class_name, std::string_view method,
                         const std::vector<Variant>& args);
  CallResult ptrcall(ObjectId id, std::string_view method, const std::vector<Variant>& args);
  CallResult ptrcall_static(std::string_view class_name, std::string_view method,
                            const std::vector<Variant>& args);

  // Signals. connect answers the connection's number, 0 when refused.
  int connect(ObjectId id, std::string_view signal, std::string handler_name, Handler handler);
  bool disconnect(ObjectId id, std::string_view signal, int connection);
  // As the engine reports it: one Dictionary per connection, in connection order, with
  // "signal" (StringName), "callable" (String, the handler's name) and "flags" (int).
  values::Array connection_list(ObjectId id, std::string_view signal) const;
  const std::vector<Emission>& emissions() const;
  void clear_emissions();

  // The tick clock of Time.get_ticks_msec.
  uint64_t ticks_msec() const;
  void set_ticks_msec(uint64_t ms);
  void advance_ticks_msec(uint64_t ms);
  // Runs inside every Time.get_ticks_msec, before it answers.
  void on_ticks(Hook hook);

  // Warnings and errors, in print order.
  std::vector<LogEntry> log() const;
  void clear_log();
  // Errors only, as texts; handy in tests.
  std::vector<std::string> errors() const;
  std::vector<std::string> warnings() const;
  // The strict conversion questions the libraries asked, in order.
  const std::vector<std::pair<Type, Type>>& strict_checks() const;
  void clear_strict_checks();

  struct Impl;

 private:
  CallResult call_on_class(std::string_view class_name, std::string_view method, const std::vector<Variant>& args,
                           bool ptr);

  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvoln::host
