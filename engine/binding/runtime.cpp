/*
 * Brings the library up and down inside the engine, and carries its messages, signal calls and
 * clock reads across. entry looks up the engine's functions by name, checks the version and hands
 * over initialize and deinitialize, which do the work of each level and register or unregister the
 * queued classes. These functions share one State, which release() resets before a load, after a
 * refused load and at the last de-initialisation. Messages written between a successful entry and
 * the start of the main loop wait in that State.
 */
#include "runtime.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <thread>
#include <vector>

#include "declare.hpp"
#include "registry.hpp"

namespace tarvoln::binding {

using namespace values;

namespace {

void on_startup();
void on_shutdown();
void on_frame();

// Built by the entry function, owned by the library until the Core de-initialisation.
struct MainLoopRecord {
  iface::LibraryPtr library;
  void (*startup)();
  void (*shutdown)();
  void (*frame)();
};

// Owns copies of its strings, because the caller's text and names need not outlive write_message.
// A null function or file name becomes an empty string here and is replayed as one.
struct HeldMessage {
  bool error;
  std::string text;
  std::string function;
  std::string file;
  int32_t line;
};

// release() assigns a fresh State over the old one, so the default of each field has to mean "not
// loaded".
struct State {
  iface::GetProcAddress get_proc = nullptr;
  iface::LibraryPtr library = nullptr;
  detail::Interface api{};
  bool loaded = false;
  bool loading = false;  // until the main loop starts, messages are held back
  bool runtime_classes = false;
  bool core_seen = false;
  bool core_done_at_scene = false;  // a late load did the Core and Servers work at Scene
  bool editor = false;
  bool exiting = false;
  // Stays false until servers_work has run; until then check_main_thread lets any thread pass.
  bool main_thread_known = false;
  std::thread::id main_thread;
  // Owned here and deleted by release(). The engine also gets this pointer as its userdata.
  MainLoopRecord* record = nullptr;
  // Kept here and not on core_work's stack, so the address given to the engine still points at it
  // after core_work returns.
  iface::MainLoopCallbacks callbacks{};
  std::vector<HeldMessage> held;
  // Class names in order of registration, each with its level; unregister_classes walks the list
  // backwards.
  std::vector<std::pair<std::string, iface::InitLevel>> registered;
  // Any of these three binds may be null when the engine lacks the method, so each use tests its
  // bind first.
  iface::MethodBindPtr emit_bind = nullptr;
  iface::MethodBindPtr connections_bind = nullptr;
  iface::MethodBindPtr ticks_bind = nullptr;
  iface::ObjectPtr time = nullptr;
  // A cache indexed by the numeric value of Type, filled on demand by to_type_constructor.
  std::array<iface::TypeFromVariant, values::TYPE_COUNT> to_type{};
};

// Built on first use: static objects of other units may print before this unit is initialised.
State& state() {
  static State s;
  return s;
}

// Resets the fields in place, so references taken from state() earlier stay valid; entry depends
// on this, as it takes its reference before calling here. The record goes first, because the
// assignment would lose the only owning pointer to it.
void release() {
  State& s = state();
  delete s.record;
  s = State{};
}

// Sends a message to one of three places: the held list while loading, the engine's printer when
// there is one, and otherwise standard error, where the function, file and line are left out.
void write_message(bool error, std::string_view text, const char* function, const char* file, int32_t line) {
  State& s = state();
  std::string t(text);
  if (s.loaded && s.loading) {
    s.held.push_back({error, std::move(t), function ? function : "", file ? file : "", line});
    return;
  }
  auto print = error ? s.api.print_error : s.api.print_warning;
  if (print) {
    print(t.c_str(), function, file, line, 0);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", error ? "ERROR" : "WARNING", t.c_str());
}

// Callers clear loading first; otherwise write_message would put every message back on hold. The
// swap empties the shared list before printing, so the loop never walks a list that write_message
// can append to.
void flush_held() {
  State& s = state();
  std::vector<HeldMessage> held;
  held.swap(s.held);
  for (const auto& m : held) write_message(m.error, m.text, m.function.c_str(), m.file.c_str(), m.line);
}

// Notes a missing name and stores null instead of throwing, so that load_interface can name all
// the missing functions in one message. F comes from the slot, which gives the cast its type.
template <class F>
void look_up(const char* name, F& slot, std::vector<std::string>& missing) {
  iface::InterfaceFunction f = state().get_proc(name);
  if (!f) missing.emplace_back(name);
  slot = reinterpret_cast<F>(f);
}

void load_interface() {
  State& s = state();
  detail::Interface& a = s.api;
  std::vector<std::string> missing;
  look_up("get_engine_version", a.get_engine_version, missing);
  look_up("print_error", a.print_error, missing);
  look_up("print_warning", a.print_warning, missing);
  look_up("register_main_loop_callbacks", a.register_main_loop_callbacks, missing);
  look_up("classdb_register_extension_class", a.classdb_register_extension_class, missing);
  look_up("classdb_register_extension_class_method", a.classdb_register_extension_class_method, missing);
  look_up("classdb_register_extension_class_signal", a.classdb_register_extension_class_signal, missing);
  look_up("classdb_unregister_extension_class", a.classdb_unregister_extension_class, missing);
  look_up("classdb_construct_object", a.classdb_construct_object, missing);
  look_up("classdb_get_method_bind", a.classdb_get_method_bind, missing);
  look_up("object_method_bind_call", a.object_method_bind_call, missing);
  look_up("object_method_bind_ptrcall", a.object_method_bind_ptrcall, missing);
  look_up("object_set_instance", a.object_set_instance, missing);
  look_up("object_set_instance_binding", a.object_set_instance_binding, missing);
  look_up("object_get_instance_binding", a.object_get_instance_binding, missing);
  look_up("object_get_instance_id", a.object_get_instance_id, missing);
  look_up("object_get_instance_from_id", a.object_get_instance_from_id, missing);
  look_up("object_notify_postinitialize", a.object_notify_postinitialize, missing);
  look_up("object_destroy", a.object_destroy, missing);
  look_up("global_get_singleton", a.global_get_singleton, missing);
  look_up("variant_can_convert_strict", a.variant_can_convert_strict, missing);
  look_up("get_variant_to_type_constructor", a.get_variant_to_type_constructor, missing);
  // With print_error and object_destroy missing, the message ends in "interface functions
  // print_error, object_destroy"; with one missing it says "function". Throwing here keeps
  // check_version from calling a null pointer.
  if (!missing.empty()) {
    std::string names;
    for (const auto& m : missing) names += (names.empty() ? "" : ", ") + m;
    throw Fault("the engine lacks the interface function" + std::string(missing.size() > 1 ? "s " : " ") + names);
  }
}

void check_version() {
  iface::EngineVersion v{};
  state().api.get_engine_version(&v);
  // The patch number is shown but not compared. With 4.7 required, 4.6.3 is refused, while 4.7.0
  // and 5.0 pass.
  if (v.major < REQUIRED_MAJOR || (v.major == REQUIRED_MAJOR && v.minor < REQUIRED_MINOR)) {
    throw Fault("the engine's interface " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                std::to_string(v.patch) + " is older than " + std::to_string(REQUIRED_MAJOR) + "." +
                std::to_string(REQUIRED_MINOR) + ", which this library is built against");
  }
}

// A missing method is reported but not thrown, so the remaining lookups still happen and only the
// feature that needs this bind is lost.
iface::MethodBindPtr bind(const char* class_name, const char* method, uint32_t hash) {
  StringName c(class_name), m(method);
  iface::MethodBindPtr b = state().api.classdb_get_method_bind(&c, &m, hash);
  if (!b) write_message(true, std::string("the engine has no ") + class_name + "." + method, nullptr, nullptr, 0);
  return b;
}

// Needs the interface and the record, both set by entry. It runs at Core, or at Scene when no Core
// call came first.
void core_work() {
  State& s = state();
  s.emit_bind = bind("Object", "emit_signal", iface::HASH_OBJECT_EMIT_SIGNAL);
  s.connections_bind = bind("Object", "get_signal_connection_list", iface::HASH_OBJECT_GET_SIGNAL_CONNECTION_LIST);
  StringName time("Time"), engine("Engine");
  s.time = s.api.global_get_singleton(&time);
  s.ticks_bind = bind("Time", "get_ticks_msec", iface::HASH_TIME_GET_TICKS_MSEC);
  s.callbacks = {s.record->startup, s.record->shutdown, s.record->frame};
  s.api.register_main_loop_callbacks(s.library, &s.callbacks);
  iface::ObjectPtr engine_object = s.api.global_get_singleton(&engine);
  // If the method or the singleton is missing, editor keeps its default of false.
  if (iface::MethodBindPtr editor = bind("Engine", "is_editor_hint", iface::HASH_ENGINE_IS_EDITOR_HINT);
      editor && engine_object) {
    // A pointer call writes the engine's own Bool form, so the result is read into an iface::Bool
    // and not a C++ bool.
    iface::Bool flag = 0;
    s.api.object_method_bind_ptrcall(editor, engine_object, nullptr, &flag);
    s.editor = flag != 0;
  }
}

// Whichever thread makes this call counts as the main thread from now on, for every later
// check_main_thread.
void servers_work() {
  State& s = state();
  s.main_thread = std::this_thread::get_id();
  s.main_thread_known = true;
}

// Takes the class records of one level in queue order. For each it gathers the entries that carry
// the same class key, registers the class, then its methods, then its constants.
void register_classes(iface::InitLevel level) {
  State& s = state();
  RegistrationQueue::global().with_entries([&](const std::vector<QueueEntry>& entries) {
    for (const QueueEntry& record : entries) {
      if (record.kind != EntryKind::ClassRecord || record.level != level) continue;
      auto* decl = static_cast<const ClassDeclBase*>(record.owner);
      auto of_class = [&](EntryKind kind) {
        std::vector<const QueueEntry*> out;
        for (const QueueEntry& e : entries) {
          if (e.class_key == record.class_key && e.kind == kind) out.push_back(&e);
        }
        return out;
      };
      try {
        // Only the presence of a virtual record matters here; the flag goes into the creation
        // info.
        bool with_virtuals = !of_class(EntryKind::VirtualRecord).empty();
        iface::ClassCreationInfo info = decl->creation_info(s.runtime_classes, with_virtuals);
        StringName name(decl->class_name()), parent(decl->parent_name());
        s.api.classdb_register_extension_class(s.library, &name, &parent, &info);
        // Noted before the methods are registered, so that a class whose tables throw is still
        // unregistered later.
        s.registered.emplace_back(decl->class_name(), level);
        // Without a method record the class is complete at this point, and its method and constant
        // tables are not run.
        if (of_class(EntryKind::MethodRecord).empty()) continue;
        auto actions = of_class(EntryKind::MethodAction);
        // Only neighbours are compared, so equal ranks are found when the queue keeps a class's
        // actions sorted by rank. Ranks 1, 2, 2 give one message. The tables are registered all
        // the same.
        for (size_t i = 1; i < actions.size(); ++i) {
          if (actions[i]->rank == actions[i - 1]->rank) {
            write_message(true, std::string(decl->class_name()) + ": two method tables share rank " +
                                    std::to_string(actions[i]->rank) + ", so their order is not fixed",
                          nullptr, nullptr, 0);
          }
        }
        for (const QueueEntry* a : actions) static_cast<const TableBase*>(a->owner)->register_methods(decl->class_name());
        for (const QueueEntry* c : of_class(EntryKind::ConstantAction)) {
          static_cast<const TableBase*>(c->owner)->register_constants(decl->class_name());
        }
      } catch (const std::exception& e) {
        // Caught per class, so one failing class does not stop the ones after it.
        report_fault(std::string("registering ") + decl->class_name(), e.what());
      }
    }
  });
}

// Goes in reverse, so a class registered after another, such as one derived from it, is removed
// first: A then B in, B then A out.
void unregister_classes(iface::InitLevel level) {
  State& s = state();
  for (auto it = s.registered.rbegin(); it != s.registered.rend(); ++it) {
    if (it->second != level) continue;
    StringName name(it->first);
    s.api.classdb_unregister_extension_class(s.library, &name);
  }
  // Erased after the loop, because erasing inside it would invalidate the iterators. A second call
  // for the same level then finds nothing to do.
  std::erase_if(s.registered, [&](const auto& r) { return r.second == level; });
}

// The engine calls this through a plain function pointer, so no exception may leave it. A fault in
// the level's work skips register_classes for that level.
void initialize(void*, iface::InitLevel level) {
  State& s = state();
  try {
    switch (level) {
      case iface::InitLevel::Core:
        // Set before the work, so that a Core step that throws is not run again at Scene.
        s.core_seen = true;
        core_work();
        break;
      case iface::InitLevel::Servers:
        servers_work();
        break;
      case iface::InitLevel::Scene:
        // No Core call came before this one, so the Core and Servers steps are made up here, ahead
        // of the class registration below. The flag set after them tells deinitialize to release
        // at Scene.
        if (!s.core_seen) {
          core_work();
          servers_work();
          s.core_done_at_scene = true;
        }
        break;
      case iface::InitLevel::Editor:
        break;
    }
    register_classes(level);
  } catch (const std::exception& e) {
    report_fault("initialisation", e.what());
  } catch (...) {
    report_fault("initialisation", "unknown fault");
  }
}

void deinitialize(void*, iface::InitLevel level) {
  State& s = state();
  try {
    // After release() loaded is false, so calls for further levels end here. In a late load that
    // covers any level that follows Scene.
    if (!s.loaded) return;
    unregister_classes(level);
    // A late load never sees Core de-initialised; release at Scene so nothing stays behind.
    if (level == iface::InitLevel::Core || (level == iface::InitLevel::Scene && s.core_done_at_scene)) {
      // Held messages go out now even when the main loop never started.
      s.loading = false;
      flush_held();
      // Comes last, because it clears the printers that flush_held uses and the library pointer
      // that unregistering needs.
      release();
    }
  } catch (const std::exception& e) {
    report_fault("de-initialisation", e.what());
  } catch (...) {
    report_fault("de-initialisation", "unknown fault");
  }
}

// Ends the holding of messages and prints them in the order they were written. Exceptions are
// dropped, since they must not reach the engine and reporting one could throw again.
void on_startup() {
  try {
    state().loading = false;
    flush_held();
  } catch (...) {
  }
}

void on_shutdown() { state().exiting = true; }

void on_frame() {}

// Ends a failed entry. loading is cleared so that the reason is printed at once, and release()
// waits until after the printing because it clears the printers.
void refuse(std::string_view why) {
  State& s = state();
  s.loading = false;
  try {
    flush_held();
    write_message(true, std::string("the library cannot load: ") + std::string(why), nullptr, nullptr, 0);
  } catch (...) {
  }
  release();
}

void* no_binding(void*, void*) { return nullptr; }
void keep_binding(void*, void*, void*) {}
iface::Bool reference_binding(void*, void*, iface::Bool) { return 1; }

const iface::InstanceBindingCallbacks BINDING_CALLBACKS{&no_binding, &keep_binding, &reference_binding};
// Only the address of this variable is used, as a key that no other object in the process shares;
// its value is never read.
char instance_token_tag;

}  // namespace

iface::Bool entry(iface::GetProcAddress get_proc_address, iface::LibraryPtr library,
                  iface::Initialization* initialization, iface::InitLevel minimum_level) noexcept {
  State& s = state();
  try {
    // Drops whatever an earlier load left behind, so each entry starts from the defaults.
    release();
    if (!get_proc_address || !initialization) throw Fault("the engine passed no interface");
    s.get_proc = get_proc_address;
    s.library = library;
    // The printers first, so that a refusal below reaches the engine's error output.
    s.api.print_error = reinterpret_cast<iface::fn::PrintMessage>(get_proc_address("print_error"));
    s.api.print_warning = reinterpret_cast<iface::fn::PrintMessage>(get_proc_address("print_warning"));
    load_interface();
    check_version();
    s.runtime_classes = true;
    // From here on faults are reported through the engine.
    s.loaded = true;
    s.loading = true;
    // The State owns the record from here on, and core_work takes the three main loop callbacks
    // from it.
    s.record = new MainLoopRecord{library, &on_startup, &on_shutdown, &on_frame};
    initialization->minimum_level = minimum_level;
    initialization->userdata = s.record;
    initialization->initialize = &initialize;
    initialization->deinitialize = &deinitialize;
    return 1;
  } catch (const std::exception& e) {
    refuse(e.what());
  } catch (...) {
    refuse("unknown fault");
  }
  return 0;
}

// The default argument is evaluated at the call, so the location printed is the caller's own line.
void print_warning(std::string_view text, std::source_location where) {
  write_message(false, text, where.function_name(), where.file_name(), static_cast<int32_t>(where.line()));
}

void print_error(std::string_view text, std::source_location where) {
  write_message(true, text, where.function_name(), where.file_name(), static_cast<int32_t>(where.line()));
}

// Called from catch blocks and marked noexcept, so a failure while building or printing the text
// is swallowed; letting it out would end the process.
void report_fault(std::string_view where, std::string_view message) noexcept {
  try {
    std::string text(where);
    text += ": ";
    text += message;
    write_message(true, text, nullptr, nullptr, 0);
  } catch (...) {
  }
}

uint64_t ticks_msec() {
  check_main_thread("Time.get_ticks_msec called");
  State& s = state();
  const detail::Interface& a = detail::api();
  if (!s.ticks_bind || !s.time) throw Fault("Time.get_ticks_msec is not available");
  // The engine writes its 64-bit int through this pointer, so a narrower variable would be
  // overrun.
  int64_t ms = 0;
  a.object_method_bind_ptrcall(s.ticks_bind, s.time, nullptr, &ms);
  // A negative count becomes 0; a plain cast would turn -1 into 18446744073709551615.
  return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

bool runs_as_editor() { return state().editor; }
bool engine_exiting() { return state().exiting; }
bool engine_loaded() { return state().loaded; }

// Passes without a check until servers_work has recorded the thread, and again after release().
void check_main_thread(std::string_view what) {
  const State& s = state();
  if (s.main_thread_known && std::this_thread::get_id() != s.main_thread) {
    throw Fault(std::string(what) + " from a thread other than the main thread");
  }
}

namespace detail {

// Tests loaded and not single pointers, because loaded is set only once every lookup has
// succeeded. Code that runs before that, such as load_interface, goes through state() directly.
const Interface& api() {
  if (!state().loaded) throw Fault("the engine interface is not loaded");
  return state().api;
}

iface::LibraryPtr library() { return state().library; }
bool runtime_classes() { return state().runtime_classes; }
void* instance_token() { return &instance_token_tag; }
const iface::InstanceBindingCallbacks* instance_binding_callbacks() { return &BINDING_CALLBACKS; }

bool can_convert_strict(Type from, Type to) { return api().variant_can_convert_strict(from, to) != 0; }

// Asks the engine once per type and keeps the answer until release(). A null answer leaves the
// slot empty, so the next call asks again before it throws.
iface::TypeFromVariant to_type_constructor(Type to) {
  State& s = state();
  auto i = static_cast<size_t>(to);
  if (i >= s.to_type.size()) throw Fault("no such engine type");
  if (!s.to_type[i]) s.to_type[i] = api().get_variant_to_type_constructor(to);
  if (!s.to_type[i]) throw Fault(std::string("the engine cannot convert to ") + std::string(type_name(to)));
  return s.to_type[i];
}

// There is no parameter for the signal, so its name has to be among args, which go to the engine's
// emit_signal unchanged. ret and error are filled by the call and then dropped.
void emit_signal(iface::ObjectPtr object, const Variant* const* args, int64_t count) {
  const Interface& a = api();
  if (!state().emit_bind) throw Fault("Object.emit_signal is not available");
  Variant ret;
  iface::CallError error;
  // Emission reports nothing to the raiser: a handler's trouble is the engine's to print.
  a.object_method_bind_call(state().emit_bind, object, args, count, &ret, &error);
}

Array signal_connection_list(iface::ObjectPtr object, const StringName& signal) {
  const Interface& a = api();
  if (!state().connections_bind) throw Fault("Object.get_signal_connection_list is not available");
  // A pointer call takes the address of each argument in its C form, which for a StringName is the
  // value itself. The list below is constructed beforehand, as the call writes its result into it.
  const void* args[] = {&signal};
  Array list;
  a.object_method_bind_ptrcall(state().connections_bind, object, args, &list);
  return list;
}

}  // namespace detail

}  // namespace tarvoln::binding
