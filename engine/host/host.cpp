/*
 * Runs extension libraries inside one process: finds and starts them, keeps the classes and
 * objects they bring, and drives method calls, signals and frames into them. Host is the public
 * face, while the state sits in its Impl, which a single global pointer also exposes. Calls into
 * library code run under a CallScope, whose depth count holds queued frees back until the
 * outermost call has returned. Objects are owned by an id table and mirrored in a set of live
 * addresses, which vets raw pointers. Unloading goes in reverse order of loading, and a library's
 * objects go before its code does.
 */
#include "host.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "convert.hpp"
#include "host_impl.hpp"

#if defined(__SANITIZE_ADDRESS__)
// This host really unloads libraries, and after a dlclose LeakSanitizer still follows the
// thread's dynamic TLS slot of the library that is gone, into whatever glibc left there, and
// crashes at exit. Roots in TLS are not scanned; every other root still is, and the one block
// that only a TLS pointer holds, glibc's last dlerror text, is not a leak.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
  return "use_tls=0";
}
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:_dlerror_run\n";
}
#endif

namespace tarvoln::host {

using namespace values;

namespace {

// Set by the Host constructor and cleared at the end of its destructor, so it is null whenever no
// host exists. It serves code that has no host passed to it.
Host::Impl* g_current = nullptr;

// The tags that pick_library matches against a configuration's library entries. On an architecture
// other than the two tested here the list holds just "linux" and "debug".
std::vector<std::string> platform_features() {
  std::vector<std::string> f{"linux", "debug"};
#if defined(__x86_64__)
  f.push_back("x86_64");
#elif defined(__aarch64__)
  f.push_back("arm64");
#endif
  return f;
}

std::string call_name(const ClassInfo& cls, std::string_view method) {
  return cls.name + "." + std::string(method);
}

// Spells out element types so that a refusal of a typed container can be understood; plain type
// names would give "should be Array but is Array". A dictionary typed on one side only shows
// Variant for the other.
std::string given_type(const Variant& v) {
  if (auto a = v.get_if<Array>(); a && a->is_typed()) {
    return "Array[" + std::string(type_name(*a->element_type())) + "]";
  }
  if (auto d = v.get_if<Dictionary>(); d && d->is_typed()) {
    auto name = [](std::optional<Type> t) { return t ? std::string(type_name(*t)) : std::string("Variant"); };
    return "Dictionary[" + name(d->key_type()) + ", " + name(d->value_type()) + "]";
  }
  return std::string(type_name(v.type()));
}

// Turns the error record of a call into one line of text. The record may have been filled in by
// extension code, so the argument index is checked against args before use and an index out of
// range prints "?" for the given type.
std::string describe_error(const ClassInfo& cls, std::string_view method, const iface::CallError& e,
                           const std::vector<Variant>& args) {
  std::string name = call_name(cls, method);
  switch (e.error) {
    case iface::CallErrorCode::Ok: return {};
    case iface::CallErrorCode::InvalidMethod: return cls.name + " has no method '" + std::string(method) + "'";
    case iface::CallErrorCode::TooManyArguments:
    case iface::CallErrorCode::TooFewArguments:
      return name + ": expected " + std::to_string(e.expected) + " arguments, got " + std::to_string(args.size());
    case iface::CallErrorCode::InvalidArgument: {
      // For InvalidArgument the expected field carries a Type number, whereas for the two count
      // errors above it carries a number of arguments.
      auto expected = std::string(type_name(static_cast<Type>(e.expected)));
      std::string given = e.argument >= 0 && static_cast<size_t>(e.argument) < args.size()
                              ? given_type(args[e.argument])
                              : "?";
      const Variant* arg = e.argument >= 0 && static_cast<size_t>(e.argument) < args.size() ? &args[e.argument] : nullptr;
      // Only a container of the wanted type was refused for carrying element types.
      bool typed = arg && static_cast<int32_t>(arg->type()) == e.expected &&
                   ((arg->is<Array>() && arg->get<Array>().is_typed()) ||
                    (arg->is<Dictionary>() && arg->get<Dictionary>().is_typed()));
      // Example: an Array parameter that refuses a typed array reads "should be untyped Array but
      // is Array[...]". Without the extra word both sides would name the same container type.
      if (typed) expected = "untyped " + expected;
      return name + ": argument " + std::to_string(e.argument) + " should be " + expected + " but is " + given;
    }
    case iface::CallErrorCode::InstanceIsNull: return name + " needs an instance";
    case iface::CallErrorCode::MethodNotConst: return name + " is not const";
    case iface::CallErrorCode::Failed: return name + " failed";
  }
  // Reached when the error field holds a number outside the enumeration, which a callee writing
  // through the C interface can produce.
  return name + " failed";
}

CallResult fail(iface::CallErrorCode code, std::string message) {
  CallResult r;
  r.error.error = code;
  r.message = std::move(message);
  return r;
}

}  // namespace

Host::Impl* current_host() { return g_current; }

// Inner side

Host::Impl::Impl(Host& h, Options o) : host(h), options(std::move(o)), main_thread(std::this_thread::get_id()) {
  version_text = version_text_of(options.version);
}

// Compares with the thread that constructed the Impl. A false result has already been logged, so a
// caller only has to return.
bool Host::Impl::on_main_thread(const char* function) {
  if (std::this_thread::get_id() == main_thread) return true;
  print(LogLevel::Error, std::string(function) + " called from a thread other than the main thread", function);
  return false;
}

void Host::Impl::print(LogLevel level, std::string text, std::string function, std::string file, int32_t line) {
  // Taken because messages may come from other threads: on_main_thread reports exactly such calls.
  // It also covers the echo, so lines on stderr keep the order of the log.
  std::lock_guard lock(log_mutex);
  if (options.echo_log) {
    // Must come before the push_back below, which moves text away.
    std::cerr << (level == LogLevel::Warning ? "WARNING: " : "ERROR: ") << text << "\n";
  }
  log.push_back({level, std::move(text), std::move(function), std::move(file), line});
}

HostObject* Host::Impl::resolve(const void* object) {
  // Looks the address up in the live set before anything reads through it, so a pointer to a
  // destroyed object yields nullptr instead of a read of freed memory. Null is answered the same
  // way.
  if (!object || !live.count(object)) return nullptr;
  return static_cast<HostObject*>(const_cast<void*>(object));
}

HostObject* Host::Impl::find(ObjectId id) {
  auto it = objects.find(id);
  return it == objects.end() ? nullptr : it->second.get();
}

ClassRecord* Host::Impl::find_class(std::string_view name) {
  auto it = classes.find(name);
  return it == classes.end() ? nullptr : it->second.get();
}

bool Host::Impl::derives_from(std::string_view class_name, std::string_view base) {
  // Starts at the class itself, so a class counts as derived from itself. The walk ends at an
  // empty parent or at a parent name that is not registered, and both answer false.
  for (ClassRecord* c = find_class(class_name); c; c = find_class(c->info.parent)) {
    if (c->info.name == base) return true;
    if (c->info.parent.empty()) break;
  }
  return false;
}

const NativeMethod* Host::Impl::find_native(std::string_view class_name, std::string_view method, uint32_t hash) {
  for (ClassRecord* c = find_class(class_name); c; c = c->info.parent.empty() ? nullptr : find_class(c->info.parent)) {
    for (const auto& m : c->natives) {
      // The nearest class that has the name decides. A wrong hash there gives nullptr at once,
      // even if a class further up has a method of that name with the wanted hash.
      if (m->name == method) return m->hash == hash ? m.get() : nullptr;
    }
  }
  return nullptr;
}

// Enters the object in both tables, live by address and objects by id; destroy removes it from
// both. Ids are handed out upwards from next_id and not reused. No check of the class is made
// here, which is how the constructor gets its Time and Engine singletons although construct
// refuses those classes.
HostObject* Host::Impl::new_object(std::string class_name) {
  auto obj = std::make_unique<HostObject>();
  obj->id = next_id++;
  obj->class_name = std::move(class_name);
  HostObject* raw = obj.get();
  live.insert(raw);
  objects.emplace(raw->id, std::move(obj));
  return raw;
}

// Built-in classes, those without a library, become plain host objects. For an extension class the
// create callback has to make the object and attach an instance to it, and the checks after the
// call confirm that it did both. Every failure is logged and returns nullptr.
HostObject* Host::Impl::construct(std::string_view class_name) {
  ClassRecord* cls = find_class(class_name);
  if (!cls) {
    error("cannot create an object of unknown class '" + std::string(class_name) + "'");
    return nullptr;
  }
  if (!cls->library) {
    if (!cls->instantiable) {
      error("class '" + cls->info.name + "' cannot be instantiated");
      return nullptr;
    }
    return new_object(cls->info.name);
  }
  if (cls->info.is_abstract || cls->info.is_virtual || !cls->creation.create_instance) {
    error("class '" + cls->info.name + "' cannot be instantiated");
    return nullptr;
  }
  iface::ObjectPtr made;
  {
    // The inner block ends the scope before the result is resolved. Closing an outermost scope
    // runs the queued frees, which might remove the new object; resolve then sees that it is gone.
    CallScope scope(*this, nullptr);
    made = cls->creation.create_instance(cls->creation.class_userdata, 1);
  }
  HostObject* obj = resolve(made);
  if (!obj) {
    error("creating an object of class '" + cls->info.name + "' failed");
    return nullptr;
  }
  // An object that exists but belongs to another class or has no instance is destroyed here, since
  // the caller gets no id through which to free it.
  if (obj->ext != cls || !obj->instance) {
    error("the create callback of '" + cls->info.name + "' attached no instance");
    destroy(obj);
    return nullptr;
  }
  return obj;
}

// Ends an object: its bindings are freed first, then the extension instance, and last the host
// record. Both tables still hold the object during the callbacks, so extension code can still look
// it up by address or id. The pointer is dangling once this returns.
void Host::Impl::destroy(HostObject* obj) {
  obj->in_tree = false;
  {
    CallScope scope(*this, nullptr);
    for (auto& b : obj->bindings) {
      if (b.callbacks && b.callbacks->free) b.callbacks->free(b.token, obj, b.binding);
    }
    obj->bindings.clear();
    if (obj->ext && obj->instance && obj->ext->creation.free_instance) {
      obj->ext->creation.free_instance(obj->ext->creation.class_userdata, obj->instance);
    }
  }
  live.erase(obj);
  // Goes last because objects owns the record: this line deletes obj, and the live entry has to be
  // taken out while the pointer is still valid.
  objects.erase(obj->id);
}

void Host::Impl::flush_deferred() {
  // destroy opens a CallScope of its own, and the end of that scope at depth 0 leads back here.
  // The flag turns the nested call into a no-op and leaves the work to the loop below.
  if (flushing) return;
  flushing = true;
  // Repeats until nothing is left, because destroying one object may queue others. Each round
  // swaps the list out first, so the ids being walked are not disturbed by additions. If freeing
  // object 5 queues object 6, the first round handles 5 and the second handles 6.
  while (!deferred.empty()) {
    std::vector<ObjectId> ids;
    ids.swap(deferred);
    for (ObjectId id : ids) {
      // An id may have been destroyed by other means since it was queued, so it is looked up again
      // and skipped when missing.
      if (HostObject* obj = find(id)) destroy(obj);
    }
  }
  flushing = false;
}

void Host::Impl::look_up_virtuals(HostObject& obj) {
  if (obj.virtuals_looked_up) return;
  // Set before the callback runs and also for objects without an extension class, so each object
  // asks at most once. A null answer stays cached as "not implemented".
  obj.virtuals_looked_up = true;
  if (!obj.ext || !obj.ext->creation.get_virtual) return;
  const auto& c = obj.ext->creation;
  StringName process("_process"), ready("_ready");
  CallScope scope(*this, nullptr);
  obj.process = c.get_virtual(c.class_userdata, &process, iface::HASH_VIRTUAL_PROCESS);
  obj.ready = c.get_virtual(c.class_userdata, &ready, iface::HASH_VIRTUAL_READY);
}

// Serves both call paths. The Variant path hands the arguments over as they are and lets the
// callee judge them; the pointer path checks the count and converts the types here, because its
// callee receives bare C values and has no way to report an error. A null obj means a static call
// and passes a null instance.
CallResult Host::Impl::call_method(HostObject* obj, const ClassRecord& cls, std::string_view method,
                                   const std::vector<Variant>& args, bool pointer_call) {
  const auto& methods = cls.info.methods;
  auto it = std::find_if(methods.begin(), methods.end(), [&](const MethodInfo& m) { return m.name == method; });
  if (it == methods.end()) {
    CallResult r = fail(iface::CallErrorCode::InvalidMethod, cls.info.name + " has no method '" + std::string(method) + "'");
    error(r.message);
    return r;
  }
  const MethodInfo& info = *it;
  // entries runs parallel to info.methods: the position found in one is used in the other, so both
  // lists must be extended together and in the same order.
  const MethodEntry& entry = cls.entries[static_cast<size_t>(it - methods.begin())];
  iface::InstancePtr instance = obj ? obj->instance : nullptr;

  if (!pointer_call) {
    // Holds addresses of the caller's own Variants, so args must stay unchanged until the callee
    // returns.
    std::vector<const Variant*> ptrs;
    for (const Variant& a : args) ptrs.push_back(&a);
    CallResult r;
    {
      CallScope scope(*this, obj);
      entry.call(entry.userdata, instance, ptrs.data(), static_cast<int64_t>(ptrs.size()), &r.value, &r.error);
    }
    if (!r.ok()) {
      r.message = describe_error(cls.info, method, r.error, args);
      error(r.message);
    }
    return r;
  }

  // A typed script converts its arguments before the call; the method sees exact types.
  if (args.size() != info.args.size()) {
    CallResult r = fail(args.size() < info.args.size() ? iface::CallErrorCode::TooFewArguments
                                                       : iface::CallErrorCode::TooManyArguments,
                        "");
    r.error.expected = static_cast<int32_t>(info.args.size());
    r.message = describe_error(cls.info, method, r.error, args);
    error(r.message);
    return r;
  }
  std::vector<PtrSlot> slots;
  slots.reserve(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    auto v = convert_strict(args[i], info.args[i].type);
    if (!v) {
      // One argument that cannot be converted stops the call before the method is entered. The
      // error carries its index and the wanted type, as describe_error expects them.
      CallResult r = fail(iface::CallErrorCode::InvalidArgument, "");
      r.error.argument = static_cast<int32_t>(i);
      r.error.expected = static_cast<int32_t>(info.args[i].type);
      r.message = describe_error(cls.info, method, r.error, args);
      error(r.message);
      return r;
    }
    slots.emplace_back(std::move(*v));
  }
  // Addresses are collected only after the last slot has been added. A slot can hold its C form
  // inside itself, so a pointer taken earlier would dangle if the vector moved its elements.
  std::vector<const void*> ptrs;
  for (auto& s : slots) ptrs.push_back(s.ptr());
  // The result slot starts out with the default value of the declared type, since the callee
  // assigns into an already constructed value. For a method without a result the slot is a mere
  // placeholder and the callee gets a null pointer instead.
  PtrSlot ret(info.result ? info.result->type : Type::Nil);
  {
    CallScope scope(*this, obj);
    entry.ptrcall(entry.userdata, instance, ptrs.data(), info.result ? ret.ptr() : nullptr);
  }
  CallResult r;
  if (info.result) r.value = ret.value();
  return r;
}

// Maps a signal name to its position in info.signals, or to signals.size() when there is none.
// Names found before are answered from emitted_names without building UTF-8 text. The cached
// positions hold only as long as the declared signals keep their order.
size_t ClassRecord::signal_index(const values::String& name) {
  for (const auto& [seen, at] : emitted_names) {
    if (seen.same(name)) return at;
  }
  const std::string text = name.utf8();
  const auto& signals = info.signals;
  const size_t at = static_cast<size_t>(
      std::find_if(signals.begin(), signals.end(), [&](const SignalInfo& s) { return s.name == text; }) - signals.begin());
  // Bounded, for an extension that makes its names afresh for every emission.
  if (at < signals.size() && emitted_names.size() < 2 * signals.size()) emitted_names.emplace_back(name, at);
  return at;
}

// Emits a signal by the name in args[0], with the remaining arguments as payload. Returns 0 when
// the signal was emitted and 1 when the name is missing or unknown; only a missing name also fills
// err.
Variant Host::Impl::emit(HostObject& obj, std::span<const Variant* const> args, iface::CallError& err) {
  const Variant* first = args.empty() ? nullptr : args[0];
  const values::String* name = !first                    ? nullptr
                               : first->is<StringName>() ? &first->get<StringName>().text()
                                                         : first->get_if<values::String>();
  if (!name) {
    err.error = iface::CallErrorCode::InvalidArgument;
    err.argument = 0;
    err.expected = static_cast<int32_t>(Type::StringName);
    error("emit_signal needs the signal's name first");
    return int64_t{1};
  }
  const size_t at = obj.ext ? obj.ext->signal_index(*name) : 0;
  // The test for a missing extension class has to come first: at is then a meaningless 0, and
  // there is no signal list to compare it with.
  if (!obj.ext || at == obj.ext->info.signals.size()) {
    error("cannot emit non-existing signal '" + name->utf8() + "' of " + obj.class_name);
    return int64_t{1};
  }
  const SignalInfo& sig = obj.ext->info.signals[at];

  // Buffers of an emission before are reused: a frame emits hundreds of times.
  std::unique_ptr<EmissionBuffers> buffers;
  // An emission takes its buffers out of the spare list for as long as it runs, so a handler that
  // emits again gets another set and cannot overwrite this payload. The list grows to the deepest
  // nesting seen.
  if (spare_buffers.empty()) {
    buffers = std::make_unique<EmissionBuffers>();
  } else {
    buffers = std::move(spare_buffers.back());
    spare_buffers.pop_back();
  }
  std::vector<Variant>& payload = buffers->payload;
  for (const Variant* arg : args.subspan(1)) payload.push_back(*arg);
  // A stricter engine than most: a payload that does not fit the declaration is reported.
  bool fits = payload.size() == sig.args.size();
  // Types are compared only while the counts agree, which keeps the index inside sig.args.
  // Emitting one value for a signal declared with two leaves fits false without entering the loop.
  // A mismatch is logged, but the emission is still recorded and delivered.
  for (size_t i = 0; fits && i < payload.size(); ++i) fits = payload[i].type() == sig.args[i].type;
  if (!fits) {
    std::string got;
    for (const auto& p : payload) got += (got.empty() ? "" : ", ") + given_type(p);
    error("signal '" + sig.name + "' of " + obj.class_name + " emitted with (" + got + "), not as declared");
  }
  // Recorded before the handlers run, so a signal emitted from within a handler appears after the
  // one that caused it.
  emissions.push_back({obj.id, sig.name, payload});
  {
    // The emitter stays alive until its handlers are done: frees they ask for are deferred.
    CallScope scope(*this, &obj);
    // The handlers are copied out as shared pointers before the first one runs. Handlers may
    // therefore connect and disconnect freely: one removed during the emission still gets this
    // call, and one added waits for the next.
    for (const auto& c : obj.connections) {
      if (c->signal == at) buffers->handlers.push_back(c);
    }
    for (const auto& c : buffers->handlers) {
      try {
        // A failing handler is logged and the rest still run. Exceptions are stopped here because
        // the frames above include the extension's own, reached through a C interface.
        c->handler(host, payload);
      } catch (const std::exception& e) {
        error("handler '" + c->name + "' of signal '" + c->signal_name + "' failed: " + e.what());
      } catch (...) {
        error("handler '" + c->name + "' of signal '" + c->signal_name + "' failed");
      }
    }
  }
  payload.clear();
  buffers->handlers.clear();
  // Cleared but not shrunk, so the vectors keep their capacity for the next emission.
  spare_buffers.push_back(std::move(buffers));
  return int64_t{0};
}

// The clock as extensions read it: the hook runs first and may move the time, then the value is
// read. A hook that leads to another read of the clock gets the current value without being
// entered again.
uint64_t Host::Impl::ticks() {
  if (ticks_hook && !in_ticks_hook) {
    in_ticks_hook = true;
    Hook hook = ticks_hook;  // the hook may replace itself
    try {
      hook(host);
    } catch (const std::exception& e) {
      error(std::string("ticks hook failed: ") + e.what());
    }
    in_ticks_hook = false;
  }
  return host.ticks_msec();
}

// Counts one more running call, and marks the object, if given, as in use so that free and
// recreate refuse it.
CallScope::CallScope(Host::Impl& impl, HostObject* object) : impl_(impl), object_(object) {
  ++impl_.depth;
  if (object_) ++object_->active_calls;
}

CallScope::~CallScope() {
  // A running call keeps its object: free is refused and queue_free waits for depth 0.
  if (object_) --object_->active_calls;
  if (--impl_.depth == 0) impl_.flush_deferred();
}

// Returns a pointer into the methods vector, which stays valid only until that vector changes.
// Null when the name is unknown.
const MethodInfo* ClassInfo::method(std::string_view n) const {
  for (const auto& m : methods) {
    if (m.name == n) return &m;
  }
  return nullptr;
}

const SignalInfo* ClassInfo::signal(std::string_view n) const {
  for (const auto& s : signals) {
    if (s.name == n) return &s;
  }
  return nullptr;
}

// Public side

Host::Host(Options options) : impl_(std::make_unique<Impl>(*this, std::move(options))) {
  // Thrown before g_current is touched, and a constructor that throws runs no destructor of Host,
  // so the existing host stays registered.
  if (g_current) throw std::logic_error("only one host may exist at a time");
  g_current = impl_.get();
  Impl& h = *impl_;

  auto add_class = [&](std::string name, std::string parent, bool instantiable) {
    auto c = std::make_unique<ClassRecord>();
    c->info.name = name;
    c->info.parent = std::move(parent);
    c->instantiable = instantiable;
    ClassRecord* raw = c.get();
    h.classes.emplace(std::move(name), std::move(c));
    return raw;
  };
  auto add_native = [](ClassRecord* c, std::string name, uint32_t hash, std::vector<Type> params,
                       std::optional<Type> result, bool vararg, decltype(NativeMethod::body) body) {
    // Held by unique_ptr so that pointers handed out by find_native stay valid while natives
    // grows.
    auto m = std::make_unique<NativeMethod>();
    m->class_name = c->info.name;
    m->name = std::move(name);
    m->hash = hash;
    m->params = std::move(params);
    m->result = result;
    m->vararg = vararg;
    m->body = std::move(body);
    c->natives.push_back(std::move(m));
  };

  ClassRecord* object = add_class("Object", "", true);
  // emit_signal has no plain body, since its arguments vary in number; vararg_body on the next
  // line passes them on to emit.
  add_native(object, "emit_signal", iface::HASH_OBJECT_EMIT_SIGNAL, {Type::StringName}, Type::Int, true, nullptr);
  object->natives.back()->vararg_body = [](Impl& impl, HostObject& obj, std::span<const Variant* const> args,
                                           iface::CallError& err) { return impl.emit(obj, args, err); };
  add_native(object, "get_signal_connection_list", iface::HASH_OBJECT_GET_SIGNAL_CONNECTION_LIST,
             {Type::StringName}, Type::Array, false,
             [](Impl& impl, HostObject& obj, const std::vector<Variant>& args, iface::CallError&) {
               return Variant(impl.host.connection_list(obj.id, args[0].get<StringName>().utf8()));
             });
  add_class("Node", "Object", true);
  ClassRecord* time = add_class("Time", "Object", false);
  add_native(time, "get_ticks_msec", iface::HASH_TIME_GET_TICKS_MSEC, {}, Type::Int, false,
             [](Impl& impl, HostObject&, const std::vector<Variant>&, iface::CallError&) {
               return Variant(static_cast<int64_t>(impl.ticks()));
             });
  ClassRecord* engine = add_class("Engine", "Object", false);
  add_native(engine, "is_editor_hint", iface::HASH_ENGINE_IS_EDITOR_HINT, {}, Type::Bool, false,
             [](Impl& impl, HostObject&, const std::vector<Variant>&, iface::CallError&) {
               return Variant(impl.options.editor_hint);
             });
  h.singletons["Time"] = h.new_object("Time")->id;
  h.singletons["Engine"] = h.new_object("Engine")->id;
}

Host::~Host() {
  // Runs while g_current is still set, so the callbacks of the departing libraries can still reach
  // the host.
  unload();
  g_current = nullptr;
}

namespace {

// Runs a library's entry function and its initialisation levels; the library is dropped again
// when it refuses.
bool start_library(Host::Impl& h, std::unique_ptr<Library> lib, iface::EntryFunction entry,
                   const std::string& where, LoadMode mode) {
  // Stays valid after the move: the list owns the pointer, and the Library itself does not change
  // its address.
  Library* raw = lib.get();
  h.libraries.push_back(std::move(lib));

  iface::Bool ready;
  {
    CallScope scope(h, nullptr);
    ready = entry(&get_proc_address, raw, &raw->init);
  }
  // The entry function fills init, so the record is checked before use: both callbacks must be
  // present and the minimum level must lie in 0 to INIT_LEVEL_COUNT - 1.
  bool valid = raw->init.initialize && raw->init.deinitialize &&
               static_cast<int32_t>(raw->init.minimum_level) >= 0 &&
               static_cast<int32_t>(raw->init.minimum_level) < iface::INIT_LEVEL_COUNT;
  if (!ready || !valid) {
    h.error(where + (ready ? ": the entry function filled no valid initialisation record"
                           : ": the library refused to load"));
    // Saved first because pop_back deletes the Library. The record goes before dlclose, while the
    // library's code is still mapped.
    void* handle = raw->handle;
    h.libraries.pop_back();
    if (handle) dlclose(handle);
    return false;
  }
  // At startup all levels run from 0; in any other mode they begin at the library's minimum. With
  // a minimum of 1, startup runs level 0 as well, while a later load begins at 1.
  int32_t first = mode == LoadMode::Startup ? 0 : static_cast<int32_t>(raw->init.minimum_level);
  for (int32_t level = first; level < iface::INIT_LEVEL_COUNT; ++level) {
    auto l = static_cast<iface::InitLevel>(level);
    CallScope scope(h, nullptr);
    h.level_calls.push_back({true, l});
    raw->init.initialize(raw->init.userdata, l);
    // Noted per level so that unload undoes exactly the levels that were run.
    raw->initialised.push_back(l);
  }
  // A library that arrives after start would miss the startup callback, so it is given here; start
  // itself covers the ones loaded earlier.
  if (h.started) h.startup(*raw);
  return true;
}

}  // namespace

// Goes from configuration file to running library: read, parse, check the engine version, pick the
// file for this platform, open it and find its entry symbol. Any failing step logs the reason and
// returns false, and a handle opened by then is closed again.
bool Host::load(const std::filesystem::path& config_path, LoadMode mode) {
  Impl& h = *impl_;
  std::string where = config_path.string();
  std::ifstream in(config_path, std::ios::binary);
  if (!in) {
    h.error("cannot read extension configuration " + where);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = parse_config(text.str());
  if (auto* e = std::get_if<ConfigError>(&parsed)) {
    h.error(where + ": " + e->message);
    return false;
  }
  const auto& config = std::get<ExtensionConfig>(parsed);
  if (config.compatibility_minimum > HOST_VERSION) {
    h.error(where + " needs engine " + version_text_of(config.compatibility_minimum) + "; this is " +
            version_text_of(HOST_VERSION));
    return false;
  }
  auto path = pick_library(config, platform_features(), config_path.parent_path());
  if (!path) {
    h.error(where + ": no library for this platform");
    return false;
  }
  // Needed because dlopen on a file that is already open returns the same handle instead of
  // failing, and the entry function would then run a second time on the same globals.
  for (const auto& lib : h.libraries) {
    if (lib->library_path == *path) {
      h.error(where + ": " + path->string() + " is already loaded");
      return false;
    }
  }
  // RTLD_NOW makes unresolved symbols fail here with a message rather than at some later call, and
  // RTLD_LOCAL keeps the symbols of one extension from satisfying another's.
  void* handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    h.error(where + ": cannot open " + path->string() + ": " + dlerror());
    return false;
  }
  auto entry = reinterpret_cast<iface::EntryFunction>(dlsym(handle, config.entry_symbol.c_str()));
  if (!entry) {
    h.error(where + ": " + path->string() + " has no symbol " + config.entry_symbol);
    dlclose(handle);
    return false;
  }
  auto lib = std::make_unique<Library>();
  lib->config_path = config_path;
  lib->library_path = *path;
  lib->handle = handle;
  return start_library(h, std::move(lib), entry, where, mode);
}

// Starts an extension whose code is already in the process. The name stands in for the library
// path, which also makes it the key for the duplicate check, and there is no dlopen handle to
// close later.
bool Host::load_entry(iface::EntryFunction entry, std::string_view name, LoadMode mode) {
  Impl& h = *impl_;
  std::string where(name);
  for (const auto& lib : h.libraries) {
    if (lib->library_path == where) {
      h.error(where + " is already loaded");
      return false;
    }
  }
  if (!entry) {
    h.error(where + ": no entry function");
    return false;
  }
  auto lib = std::make_unique<Library>();
  lib->library_path = where;
  return start_library(h, std::move(lib), entry, where, mode);
}

void Host::Impl::startup(Library& lib) {
  if (lib.has_callbacks && lib.callbacks.startup) {
    // Slot 0 counts startup callbacks, 1 frame callbacks and 2 shutdown callbacks, one for each
    // library called. Two libraries that both have a frame callback bring slot 1 to 6 after three
    // frames.
    ++main_loop_calls[0];
    CallScope scope(*this, nullptr);
    lib.callbacks.startup();
  }
}

void Host::start() {
  Impl& h = *impl_;
  if (h.started) return;
  h.started = true;
  for (const auto& lib : h.libraries) h.startup(*lib);
}

const std::vector<Host::LevelCall>& Host::level_calls() const { return impl_->level_calls; }

std::vector<ObjectId> Host::objects() const {
  std::vector<ObjectId> ids;
  for (const auto& [id, obj] : impl_->objects) ids.push_back(id);
  return ids;
}

void Host::unload() {
  Impl& h = *impl_;
  // Takes the last library each time, so one loaded later, which may build on an earlier one,
  // leaves first.
  while (!h.libraries.empty()) {
    Library* lib = h.libraries.back().get();
    // The library's code goes away: its objects go first, newest first.
    std::vector<ObjectId> ids;
    for (const auto& [id, obj] : h.objects) {
      if (obj->ext && obj->ext->library == lib) ids.push_back(id);
    }
    std::reverse(ids.begin(), ids.end());
    for (ObjectId id : ids) {
      // Looked up again because destroying one object may already have taken others on the list
      // with it.
      if (HostObject* obj = h.find(id)) h.destroy(obj);
    }
    if (h.started && lib->has_callbacks && lib->callbacks.shutdown) {
      ++h.main_loop_calls[2];
      CallScope scope(h, nullptr);
      lib->callbacks.shutdown();
    }
    // Undoes the levels in reverse: a library started with 0, 1, 2 is ended with 2, 1, 0. Its
    // classes are expected to be unregistered during these calls.
    for (auto it = lib->initialised.rbegin(); it != lib->initialised.rend(); ++it) {
      CallScope scope(h, nullptr);
      h.level_calls.push_back({false, *it});
      lib->init.deinitialize(lib->init.userdata, *it);
    }
    for (auto it = h.classes.begin(); it != h.classes.end();) {
      // Whatever is still registered holds callbacks into code about to be unmapped, so it is
      // reported and dropped before dlclose.
      if (it->second->library == lib) {
        h.error("class '" + it->first + "' was not unregistered before its library unloaded");
        it = h.classes.erase(it);
        ++h.classes_changed;
      } else {
        ++it;
      }
    }
    void* handle = lib->handle;
    h.libraries.pop_back();
    if (handle) dlclose(handle);
  }
}

size_t Host::loaded_libraries() const { return impl_->libraries.size(); }

const ClassInfo* Host::class_info(std::string_view name) const {
  ClassRecord* c = impl_->find_class(name);
  return c ? &c->info : nullptr;
}

const std::vector<RegistrationEvent>& Host::registrations() const { return impl_->registrations; }

// Asks the class directly, without an object and without touching the cache that look_up_virtuals
// fills. False also covers an unknown class and a class with no lookup callback.
bool Host::answers_virtual(std::string_view class_name, std::string_view name, uint32_t hash) {
  ClassRecord* c = impl_->find_class(class_name);
  if (!c || !c->creation.get_virtual) return false;
  StringName n{std::string(name)};
  CallScope scope(*impl_, nullptr);
  return c->creation.get_virtual(c->creation.class_userdata, &n, hash) != nullptr;
}

ObjectId Host::create(std::string_view class_name) {
  HostObject* obj = impl_->construct(class_name);
  return obj ? obj->id : 0;
}

bool Host::alive(ObjectId id) const { return impl_->find(id) != nullptr; }

std::string Host::class_of(ObjectId id) const {
  HostObject* obj = impl_->find(id);
  return obj ? obj->class_name : std::string();
}

bool Host::free(ObjectId id) {
  Impl& h = *impl_;
  HostObject* obj = h.find(id);
  if (!obj) {
    h.error("cannot free object " + std::to_string(id) + ": it does not exist");
    return false;
  }
  // Compares the id as well as the class name, so only the registered singleton is protected.
  // count comes first because operator[] would add an entry for a missing name.
  if (h.singletons.count(obj->class_name) && h.singletons[obj->class_name] == id) {
    h.error("cannot free the " + obj->class_name + " singleton");
    return false;
  }
  // Destroying the object now would pull the instance out from under a method that is still
  // running on it.
  if (obj->active_calls > 0) {
    h.error("cannot free object " + std::to_string(id) + " while one of its calls runs; use a deferred free");
    return false;
  }
  h.destroy(obj);
  return true;
}

void Host::queue_free(ObjectId id) {
  Impl& h = *impl_;
  if (!h.find(id)) return;
  // With no call running the object is freed at once. Otherwise its id waits for the end of the
  // outermost CallScope, and is listed only once however often it is asked for.
  if (h.depth == 0) {
    free(id);
    return;
  }
  if (std::find(h.deferred.begin(), h.deferred.end(), id) == h.deferred.end()) h.deferred.push_back(id);
}

// Replaces the extension instance while the host object keeps its id, connections and tree state.
// The old instance is freed before the new one is made, so its state is lost unless the extension
// saves it elsewhere.
bool Host::recreate(ObjectId id) {
  Impl& h = *impl_;
  HostObject* obj = h.find(id);
  if (!obj || !obj->ext || !obj->instance || !obj->ext->creation.recreate_instance) {
    h.error("object " + std::to_string(id) + " has no extension instance to re-create");
    return false;
  }
  if (obj->active_calls > 0) {
    h.error("cannot re-create object " + std::to_string(id) + " while one of its calls runs");
    return false;
  }
  ClassRecord* cls = obj->ext;
  iface::InstancePtr made;
  {
    CallScope scope(h, nullptr);
    cls->creation.free_instance(cls->creation.class_userdata, obj->instance);
    obj->instance = nullptr;
    made = cls->creation.recreate_instance(cls->creation.class_userdata, obj);
  }
  // The callback must both return the instance and attach it to the object. If the two disagree,
  // the object lives on as one of the parent class, with no extension part.
  if (!made || obj->instance != made) {
    h.error("re-creating the instance of object " + std::to_string(id) + " failed");
    obj->ext = nullptr;
    obj->instance = nullptr;
    obj->class_name = cls->info.parent;
    obj->fitting = nullptr;
    return false;
  }
  return true;
}

void Host::add_to_tree(ObjectId id) {
  Impl& h = *impl_;
  HostObject* obj = h.find(id);
  if (!obj || obj->in_tree) return;
  if (!h.derives_from(obj->class_name, "Node")) {
    h.error(obj->class_name + " is not a Node");
    return;
  }
  obj->in_tree = true;
  h.look_up_virtuals(*obj);
  // ready runs once in an object's life: remove_from_tree leaves ready_count alone, so adding the
  // object a second time does not repeat it.
  if (obj->ready && obj->ready_count == 0) {
    ++obj->ready_count;
    CallScope scope(h, obj);
    obj->ready(obj->instance, nullptr, nullptr);
  }
}

void Host::remove_from_tree(ObjectId id) {
  if (HostObject* obj = impl_->find(id)) obj->in_tree = false;
}

int Host::ready_count(ObjectId id) const {
  HostObject* obj = impl_->find(id);
  return obj ? obj->ready_count : 0;
}

int Host::postinitialize_count(ObjectId id) const {
  HostObject* obj = impl_->find(id);
  return obj ? obj->postinitialize_count : 0;
}

void Host::frame(double delta) {
  Impl& h = *impl_;
  // Makes the first frame start the host if nobody has; later calls return at once.
  start();
  for (const auto& lib : h.libraries) {
    if (lib->has_callbacks && lib->callbacks.frame) {
      ++h.main_loop_calls[1];
      CallScope scope(h, nullptr);
      lib->callbacks.frame();
    }
  }
  // The ids are gathered before any process call, since those calls may create or destroy objects
  // and so change h.objects. An object added to the tree meanwhile gets its first process in the
  // next frame.
  std::vector<ObjectId> ids;
  for (const auto& [id, obj] : h.objects) {
    if (obj->in_tree && obj->process) ids.push_back(id);
  }
  for (ObjectId id : ids) {
    HostObject* obj = h.find(id);
    // Checked again because an earlier process call may have freed the object or taken it out of
    // the tree. The instance is tested too: a failed recreate clears it but leaves the cached
    // process pointer.
    if (!obj || !obj->in_tree || !obj->process || !obj->instance) continue;
    // A fresh copy for each object, so a callee that writes through the pointer cannot alter the
    // delta the next one sees.
    double d = delta;
    const void* args[] = {&d};
    // When frame is called from outside any other call, this scope ends at depth 0 after each
    // object, so frees queued by one process call take effect before the next object is looked up.
    CallScope scope(h, obj);
    obj->process(obj->instance, args, nullptr);
  }
}

void Host::frames(int count, double delta) {
  for (int i = 0; i < count; ++i) frame(delta);
}

std::array<int, 3> Host::main_loop_calls() const { return impl_->main_loop_calls; }

CallResult Host::call(ObjectId id, std::string_view method, const std::vector<Variant>& args) {
  Impl& h = *impl_;
  HostObject* obj = h.find(id);
  if (!obj || !obj->ext) {
    // Separates an object that exists but has no extension class, which gives InvalidMethod, from
    // an id that names no object, which gives InstanceIsNull.
    CallResult r = fail(obj ? iface::CallErrorCode::InvalidMethod : iface::CallErrorCode::InstanceIsNull,
                        obj ? obj->class_name + " has no method '" + std::string(method) + "'"
                            : "object " + std::to_string(id) + " does not exist");
    h.error(r.message);
    return r;
  }
  return h.call_method(obj, *obj->ext, method, args, false);
}

// A static method is called on the class, with no object; the two call paths differ only in entry.
CallResult Host::call_on_class(std::string_view class_name, std::string_view method, const std::vector<Variant>& args,
                               bool ptr) {
  Impl& h = *impl_;
  ClassRecord* cls = h.find_class(class_name);
  // Built-in classes have no library and are turned away too: their methods are natives that
  // call_method does not search.
  if (!cls || !cls->library) {
    CallResult r = fail(iface::CallErrorCode::InvalidMethod, "no extension class '" + std::string(class_name) + "'");
    h.error(r.message);
    return r;
  }
  return h.call_method(nullptr, *cls, method, args, ptr);
}

CallResult Host::call_static(std::string_view class_name, std::string_view method, const std::vector<Variant>& args) {
  return call_on_class(class_name, method, args, false);
}

CallResult Host::ptrcall(ObjectId id, std::string_view method, const std::vector<Variant>& args) {
  Impl& h = *impl_;
  HostObject* obj = h.find(id);
  if (!obj || !obj->ext) {
    CallResult r = fail(iface::CallErrorCode::InstanceIsNull, "object " + std::to_string(id) + " cannot take calls");
    h.error(r.message);
    return r;
  }
  return h.call_method(obj, *obj->ext, method, args, true);
}

CallResult Host::ptrcall_static(std::string_view class_name, std::string_view method, const std::vector<Variant>& args) {
  return call_on_class(class_name, method, args, true);
}

int Host::connect(ObjectId id, std::string_view signal, std::string handler_name, Handler handler) {
  Impl& h = *impl_;
  HostObject* obj = h.find(id);
  // Only signals declared by the object's own extension class can be connected. The answer 0 means
  // failure, and the reason is in the log.
  if (!obj || !obj->ext || !obj->ext->info.signal(signal)) {
    h.error("cannot connect to signal '" + std::string(signal) + "' of object " + std::to_string(id));
    return 0;
  }
  const SignalInfo* sig = obj->ext->info.signal(signal);
  // The position in the signals vector, the same number signal_index returns, so emit can match
  // connections by index instead of comparing names.
  const auto at = static_cast<size_t>(sig - obj->ext->info.signals.data());
  int n = h.next_connection++;
  obj->connections.push_back(std::make_shared<const Connection>(
      Connection{n, at, std::string(signal), std::move(handler_name), std::move(handler)}));
  return n;
}

bool Host::disconnect(ObjectId id, std::string_view signal, int connection) {
  HostObject* obj = impl_->find(id);
  if (!obj) return false;
  auto& cs = obj->connections;
  // Both the connection number and the signal name must match; the right number under another
  // signal's name removes nothing.
  auto it = std::find_if(cs.begin(), cs.end(), [&](const auto& c) { return c->id == connection && c->signal_name == signal; });
  if (it == cs.end()) return false;
  cs.erase(it);
  return true;
}

Array Host::connection_list(ObjectId id, std::string_view signal) const {
  Array list;
  HostObject* obj = impl_->find(id);
  if (!obj) return list;
  for (const auto& c : obj->connections) {
    if (c->signal_name != signal) continue;
    list.push_back(Dictionary{{"signal", StringName(c->signal_name)}, {"callable", String(c->name)}, {"flags", 0}});
  }
  return list;
}

// Refers to the growing list itself, so references to its entries can be invalidated by the next
// emission.
const std::vector<Emission>& Host::emissions() const { return impl_->emissions; }
void Host::clear_emissions() { impl_->emissions.clear(); }

uint64_t Host::ticks_msec() const {
  // The manual clock moves only through the two setters below: set to 1000 and advanced by 16 it
  // reads 1016. With real_clock on, the setters still store their value, but it is not read here.
  if (!impl_->options.real_clock) return impl_->manual_ticks;
  auto elapsed = std::chrono::steady_clock::now() - impl_->clock_start;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
void Host::set_ticks_msec(uint64_t ms) { impl_->manual_ticks = ms; }
void Host::advance_ticks_msec(uint64_t ms) { impl_->manual_ticks += ms; }
void Host::on_ticks(Hook hook) { impl_->ticks_hook = std::move(hook); }

// Returns a copy made under the lock, so a caller can walk it while other threads go on logging.
std::vector<LogEntry> Host::log() const {
  std::lock_guard lock(impl_->log_mutex);
  return impl_->log;
}
void Host::clear_log() {
  std::lock_guard lock(impl_->log_mutex);
  impl_->log.clear();
}
std::vector<std::string> Host::errors() const {
  std::vector<std::string> out;
  // Walks the copy that log() returns, so the mutex is already released and must not be taken here
  // as well.
  for (const auto& e : log()) {
    if (e.level == LogLevel::Error) out.push_back(e.text);
  }
  return out;
}
std::vector<std::string> Host::warnings() const {
  std::vector<std::string> out;
  for (const auto& e : log()) {
    if (e.level == LogLevel::Warning) out.push_back(e.text);
  }
  return out;
}

const std::vector<std::pair<Type, Type>>& Host::strict_checks() const { return impl_->strict_checks; }
void Host::clear_strict_checks() { impl_->strict_checks.clear(); }

}  // namespace tarvoln::host
