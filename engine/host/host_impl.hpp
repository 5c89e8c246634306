#pragma once
// The host's inner records, shared by its public side and its interface functions.
#include <chrono>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_set>

#include "host.hpp"

namespace tarvoln::host {

struct HostObject;

struct Library {
  std::filesystem::path config_path;
  std::filesystem::path library_path;
  void* handle = nullptr;
  iface::Initialization init{};
  std::vector<iface::InitLevel> initialised;  // in the order they ran
  iface::MainLoopCallbacks callbacks{};
  bool has_callbacks = false;
};

// A method of the engine's own classes, reached by extensions through a method bind.
struct NativeMethod {
  std::string class_name;
  std::string name;
  uint32_t hash = 0;
  std::vector<Type> params;
  std::optional<Type> result;
  bool vararg = false;
  std::function<Variant(Host::Impl&, HostObject&, const std::vector<Variant>&, iface::CallError&)> body;
  // For a vararg method instead of body: the caller's arguments as they came, none converted.
  std::function<Variant(Host::Impl&, HostObject&, std::span<const Variant* const>, iface::CallError&)> vararg_body;
};

struct MethodEntry {
  void* userdata = nullptr;
  iface::MethodCall call = nullptr;
  iface::MethodPtrCall ptrcall = nullptr;
};

struct ClassRecord {
  ClassInfo info;
  Library* library = nullptr;  // nullptr for the engine's own classes
  bool instantiable = false;   // for the engine's own classes
  iface::ClassCreationInfo creation{};
  std::vector<MethodEntry> entries;  // beside info.methods
  std::vector<std::unique_ptr<NativeMethod>> natives;
  // The signal names emitted so far, each with its place in info.signals: an extension that
  // emits with the same String each time finds its signal without comparing a text.
  std::vector<std::pair<values::String, size_t>> emitted_names;
  // Where `name` is in info.signals, or info.signals.size().
  size_t signal_index(const values::String& name);
};

struct Connection {
  int id;
  size_t signal;  // in the class's signals
  std::string signal_name;
  std::string name;
  Handler handler;
};

struct HostObject {
  ObjectId id = 0;
  std::string class_name;  // the base class until an extension instance is attached
  ClassRecord* ext = nullptr;
  iface::InstancePtr instance = nullptr;
  struct Binding {
    void* token;
    void* binding;
    const iface::InstanceBindingCallbacks* callbacks;
  };
  std::vector<Binding> bindings;
  bool in_tree = false;
  bool virtuals_looked_up = false;
  iface::CallVirtual process = nullptr;
  iface::CallVirtual ready = nullptr;
  int ready_count = 0;
  int postinitialize_count = 0;
  int active_calls = 0;
  // Shared with the emissions that are running, which call the handlers connected when they began.
  std::vector<std::shared_ptr<const Connection>> connections;
  // A native method already known to apply to this object's class, while `classes_changed` is
  // what it was then.
  const NativeMethod* fitting = nullptr;
  uint64_t fitting_generation = 0;
};

struct Host::Impl {
  explicit Impl(Host& h, Options o);

  Host& host;
  Options options;
  std::thread::id main_thread;
  std::string version_text;

  std::map<std::string, std::unique_ptr<ClassRecord>, std::less<>> classes;
  std::vector<RegistrationEvent> registrations;
  std::vector<std::unique_ptr<Library>> libraries;

  std::map<ObjectId, std::unique_ptr<HostObject>> objects;  // ordered: the tree runs in id order
  std::unordered_set<const void*> live;
  ObjectId next_id = 1;
  std::map<std::string, ObjectId, std::less<>> singletons;

  int depth = 0;  // calls into libraries that are running
  bool flushing = false;
  std::vector<ObjectId> deferred;

  int next_connection = 1;
  std::vector<Emission> emissions;
  // Counts changes of the class database and of objects' classes.
  uint64_t classes_changed = 1;
  // Buffers of finished emissions, kept for the next ones.
  struct EmissionBuffers {
    std::vector<Variant> payload;
    std::vector<std::shared_ptr<const Connection>> handlers;
  };
  std::vector<std::unique_ptr<EmissionBuffers>> spare_buffers;

  mutable std::mutex log_mutex;
  std::vector<LogEntry> log;
  std::vector<std::pair<Type, Type>> strict_checks;

  uint64_t manual_ticks = 0;
  std::chrono::steady_clock::time_point clock_start = std::chrono::steady_clock::now();
  Hook ticks_hook;
  bool in_ticks_hook = false;
  std::array<int, 3> main_loop_calls{};
  bool started = false;
  std::vector<Host::LevelCall> level_calls;

  void startup(Library& lib);

  bool on_main_thread(const char* function);
  void print(LogLevel level, std::string text, std::string function = {}, std::string file = {},
             int32_t line = 0);
  void error(std::string text) { print(LogLevel::Error, std::move(text)); }

  HostObject* resolve(const void* object);  // a living object, else nullptr
  HostObject* find(ObjectId id);
  ClassRecord* find_class(std::string_view name);
  bool derives_from(std::string_view class_name, std::string_view base);
  const NativeMethod* find_native(std::string_view class_name, std::string_view method, uint32_t hash);

  HostObject* new_object(std::string class_name);
  // Creates through the class's create callback, or a plain object of an engine class.
  HostObject* construct(std::string_view class_name);
  void destroy(HostObject* object);
  void flush_deferred();
  void look_up_virtuals(HostObject& object);

  CallResult call_method(HostObject* object, const ClassRecord& cls, std::string_view method,
                         const std::vector<Variant>& args, bool pointer_call);
  Variant emit(HostObject& object, std::span<const Variant* const> args, iface::CallError& error);
  uint64_t ticks();
};

// Counts a running call into a library; deferred frees run when the outermost one returns.
class CallScope {
 public:
  CallScope(Host::Impl& impl, HostObject* object);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  Host::Impl& impl_;
  HostObject* object_;
};

Host::Impl* current_host();
iface::InterfaceFunction get_proc_address(const char* name);

}  // namespace tarvoln::host
