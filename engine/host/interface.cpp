// The interface functions the host hands to a library, looked up by name.
#include <algorithm>
#include <cstring>

#include "convert.hpp"
#include "host_impl.hpp"

namespace tarvoln::host {

using namespace values;
using iface::Bool;

namespace {

// Every interface function: a host must exist, the caller must be on the main thread, and no
// exception may leave the function.
template <class R, class F>
R guarded(const char* function, R fallback, F&& body) {
  // The body runs only with a host present and the caller on its main thread. A throw inside the
  // body becomes a printed error, and the caller gets the same fallback as for a refused call.
  // What the body changed before the throw stays changed, so bodies check their input first and
  // alter the host last.
  Host::Impl* h = current_host();
  if (!h || !h->on_main_thread(function)) return fallback;
  try {
    return body(*h);
  } catch (const std::exception& e) {
    h->error(std::string(function) + ": " + e.what());
  } catch (...) {
    h->error(std::string(function) + " failed");
  }
  return fallback;
}

// For functions that return nothing. A fallback of type void cannot be passed, so a dummy int goes
// through guarded and is dropped.
template <class F>
void guarded_void(const char* function, F&& body) {
  guarded(function, 0, [&](Host::Impl& h) {
    body(h);
    return 0;
  });
}

// Compares addresses only and does not look inside the handle, so a stale or foreign pointer ends
// in a printed error and nullptr. Callers must test the result.
Library* library_of(Host::Impl& h, iface::LibraryPtr p) {
  for (const auto& lib : h.libraries) {
    if (lib.get() == p) return lib.get();
  }
  h.error("unknown library handle");
  return nullptr;
}

// Null reads as an empty text. The registering functions turn away an empty class, method or
// signal name, so a null name ends there too.
std::string name_of(const StringName* n) { return n ? n->utf8() : std::string(); }

// The type arrives from a library as a bare number. The unsigned cast turns a negative value into
// a large one, so a single comparison covers both ends of the range.
bool valid_type(Type t) { return static_cast<uint32_t>(t) < values::TYPE_COUNT; }

// Copies the texts into strings of the host, so the library may drop its PropertyInfo and the
// names in it after the call.
ArgInfo arg_info(const iface::PropertyInfo& p, iface::ArgMeta meta) {
  return {name_of(p.name), p.type, meta, name_of(p.class_name), p.hint};
}

// The class must belong to the calling library. The test of lib is needed beside the comparison:
// engine classes have a null library, so an unknown handle would otherwise match them. An unknown
// handle prints two errors, one from library_of and one here.
ClassRecord* own_class(Host::Impl& h, iface::LibraryPtr library, const StringName* class_name, const char* what) {
  Library* lib = library_of(h, library);
  ClassRecord* cls = h.find_class(name_of(class_name));
  if (!lib || !cls || cls->library != lib) {
    h.error(std::string(what) + ": '" + name_of(class_name) + "' is not a class of this library");
    return nullptr;
  }
  return cls;
}

// The numbers come from the options, so a host can report another version than its own. The text
// pointer leads into the host's version_text and must not be used after the host is gone.
void get_engine_version(iface::EngineVersion* out) {
  guarded_void("get_engine_version", [&](Host::Impl& h) {
    if (!out) return;
    const Version& v = h.options.version;
    *out = {v.major, v.minor, v.patch, h.version_text.c_str()};
  });
}

// Null texts become empty ones, because a std::string must not be built from a null pointer. The
// last argument is ignored.
void print_error(const char* description, const char* function, const char* file, int32_t line, Bool) {
  guarded_void("print_error", [&](Host::Impl& h) {
    h.print(LogLevel::Error, description ? description : "", function ? function : "", file ? file : "", line);
  });
}

void print_warning(const char* description, const char* function, const char* file, int32_t line, Bool) {
  guarded_void("print_warning", [&](Host::Impl& h) {
    h.print(LogLevel::Warning, description ? description : "", function ? function : "", file ? file : "", line);
  });
}

// The callbacks are copied, and a second registration by the same library replaces the first.
void register_main_loop_callbacks(iface::LibraryPtr library, const iface::MainLoopCallbacks* callbacks) {
  guarded_void("register_main_loop_callbacks", [&](Host::Impl& h) {
    Library* lib = library_of(h, library);
    if (!lib || !callbacks) return;
    lib->callbacks = *callbacks;
    lib->has_callbacks = true;
  });
}

// Names are unique across the whole database, engine classes and other libraries included. The
// parent must already be there, so a library registers base classes before the classes derived
// from them. A null info or an empty name is refused without a message.
void classdb_register_extension_class(iface::LibraryPtr library, const StringName* class_name,
                                      const StringName* parent, const iface::ClassCreationInfo* info) {
  guarded_void("classdb_register_extension_class", [&](Host::Impl& h) {
    Library* lib = library_of(h, library);
    std::string name = name_of(class_name);
    if (!lib || !info || name.empty()) return;
    if (h.find_class(name)) {
      h.error("class '" + name + "' is already registered");
      return;
    }
    if (!h.find_class(name_of(parent))) {
      h.error("class '" + name + "' derives from unknown class '" + name_of(parent) + "'");
      return;
    }
    auto c = std::make_unique<ClassRecord>();
    c->library = lib;
    c->creation = *info;
    c->info.name = name;
    c->info.parent = name_of(parent);
    c->info.extension = true;
    c->info.is_virtual = info->is_virtual;
    c->info.is_abstract = info->is_abstract;
    c->info.is_exposed = info->is_exposed;
    c->info.is_runtime = info->is_runtime;
    h.classes.emplace(name, std::move(c));
    // Makes the method each object remembers in `fitting` stale, so that bound checks the
    // inheritance again.
    ++h.classes_changed;
    h.registrations.push_back({RegistrationEvent::Kind::Class, name, ""});
  });
}

// The MethodInfo is built aside and added only when each part has passed. If the last of three
// arguments has a bad type, the error names argument 2 and the class stays as it was.
void classdb_register_extension_class_method(iface::LibraryPtr library, const StringName* class_name,
                                             const iface::ClassMethodInfo* info) {
  guarded_void("classdb_register_extension_class_method", [&](Host::Impl& h) {
    ClassRecord* cls = own_class(h, library, class_name, "registering a method");
    if (!cls || !info) return;
    std::string name = name_of(info->name);
    // Both entries are required because the host can reach a method by a variant call or by a
    // pointer call.
    if (name.empty() || !info->call || !info->ptrcall) {
      h.error(cls->info.name + ": a method needs a name and both call entries");
      return;
    }
    if (cls->info.method(name)) {
      h.error(cls->info.name + "." + name + " is already registered");
      return;
    }
    MethodInfo m;
    m.name = name;
    m.flags = info->flags;
    for (uint32_t i = 0; i < info->argument_count; ++i) {
      const auto& p = info->arguments_info[i];
      if (!valid_type(p.type)) {
        h.error(cls->info.name + "." + name + ": argument " + std::to_string(i) + " has no valid type");
        return;
      }
      // The metadata array is optional; without it each argument gets None.
      m.args.push_back(arg_info(p, info->arguments_metadata ? info->arguments_metadata[i] : iface::ArgMeta::None));
    }
    // Without a return value `result` stays empty, which differs from a result of type Nil.
    if (info->has_return_value) {
      if (!info->return_value_info || !valid_type(info->return_value_info->type)) {
        h.error(cls->info.name + "." + name + ": the return value has no valid type");
        return;
      }
      m.result = arg_info(*info->return_value_info, info->return_value_metadata);
    }
    m.default_count = info->default_argument_count;
    // The two vectors run in parallel: the entry at index i belongs to the method at index i.
    // Adding to or removing from one alone would pair later methods with the wrong functions.
    cls->info.methods.push_back(std::move(m));
    cls->entries.push_back({info->method_userdata, info->call, info->ptrcall});
    h.registrations.push_back({RegistrationEvent::Kind::Method, cls->info.name, name});
  });
}

void classdb_register_extension_class_signal(iface::LibraryPtr library, const StringName* class_name,
                                             const StringName* signal_name, const iface::PropertyInfo* arguments,
                                             int64_t argument_count) {
  guarded_void("classdb_register_extension_class_signal", [&](Host::Impl& h) {
    ClassRecord* cls = own_class(h, library, class_name, "registering a signal");
    std::string name = name_of(signal_name);
    // With a count of 0 the arguments pointer is not read and may be null.
    if (!cls || name.empty() || argument_count < 0) return;
    if (cls->info.signal(name)) {
      h.error(cls->info.name + " signal '" + name + "' is already registered");
      return;
    }
    SignalInfo s;
    s.name = name;
    for (int64_t i = 0; i < argument_count; ++i) {
      if (!valid_type(arguments[i].type)) {
        h.error(cls->info.name + " signal '" + name + "': argument " + std::to_string(i) + " has no valid type");
        return;
      }
      s.args.push_back(arg_info(arguments[i], iface::ArgMeta::None));
    }
    // Signals are only appended here, since connections and emitted_names hold places in this
    // vector; inserting or reordering would point them at other signals.
    cls->info.signals.push_back(std::move(s));
    h.registrations.push_back({RegistrationEvent::Kind::Signal, cls->info.name, name});
  });
}

void classdb_unregister_extension_class(iface::LibraryPtr library, const StringName* class_name) {
  guarded_void("classdb_unregister_extension_class", [&](Host::Impl& h) {
    ClassRecord* cls = own_class(h, library, class_name, "unregistering");
    if (!cls) return;
    // The objects are gathered first so that destroy does not run while the map is being walked.
    // The match is on the exact class: an object of a derived extension class has its own class's
    // record in `ext`.
    std::vector<HostObject*> left;
    for (const auto& [id, obj] : h.objects) {
      if (obj->ext == cls) left.push_back(obj.get());
    }
    if (!left.empty()) {
      h.error("class '" + cls->info.name + "' unregistered while " + std::to_string(left.size()) + " objects live");
      for (HostObject* obj : left) h.destroy(obj);
    }
    // Copied because the erase frees the record cls points to, and the event below still needs the
    // name.
    std::string name = cls->info.name;
    h.classes.erase(name);
    ++h.classes_changed;
    h.registrations.push_back({RegistrationEvent::Kind::Unregister, name, ""});
  });
}

// The handle a library receives is the HostObject's own address. The functions that take one back
// pass it through resolve before reading the object.
iface::ObjectPtr classdb_construct_object(const StringName* class_name) {
  return guarded<iface::ObjectPtr>("classdb_construct_object", nullptr, [&](Host::Impl& h) -> iface::ObjectPtr {
    return h.construct(name_of(class_name));
  });
}

// The lookup uses the low 32 bits of the hash, while the error prints the full number: 4294967301
// is looked up as 5. The record is held by a unique_ptr in its class, so its address stays put
// when more natives are added.
iface::MethodBindPtr classdb_get_method_bind(const StringName* class_name, const StringName* method, int64_t hash) {
  return guarded<iface::MethodBindPtr>("classdb_get_method_bind", nullptr, [&](Host::Impl& h) -> iface::MethodBindPtr {
    const NativeMethod* m = h.find_native(name_of(class_name), name_of(method), static_cast<uint32_t>(hash));
    if (!m) h.error("no method bind " + name_of(class_name) + "." + name_of(method) + " with hash " + std::to_string(hash));
    return m;
  });
}

// Checks that a method bind applies to the object, and answers nullptr after a printed error. A
// result other than nullptr also means obj is not null, which the callers rely on when they
// dereference it.
const NativeMethod* bound(Host::Impl& h, iface::MethodBindPtr method, HostObject* obj) {
  const auto* m = static_cast<const NativeMethod*>(method);
  if (!m) {
    h.error("a method bind call without a method");
    return nullptr;
  }
  // Skips the walk up the class chain when the same method was the last one accepted for this
  // object. If it was stored at generation 7 and a class is registered since, the counter is 8,
  // the test fails and the chain is checked anew. Only one method is remembered, so alternating
  // between two checks each time.
  if (obj && obj->fitting == m && obj->fitting_generation == h.classes_changed) return m;
  if (!obj || !h.derives_from(obj->class_name, m->class_name)) {
    h.error(m->class_name + "." + m->name + " called on an object that is not one");
    return nullptr;
  }
  obj->fitting = m;
  obj->fitting_generation = h.classes_changed;
  return m;
}

void object_method_bind_call(iface::MethodBindPtr method, iface::ObjectPtr object, const Variant* const* args,
                             int64_t count, Variant* ret, iface::CallError* error) {
  guarded_void("object_method_bind_call", [&](Host::Impl& h) {
    // The caller may pass no error struct, but the bodies need one to write to. It is cleared
    // first so that an old error in the caller's struct does not look like a new one.
    iface::CallError local;
    iface::CallError& err = error ? *error : local;
    err = {};
    HostObject* obj = h.resolve(object);
    const NativeMethod* m = bound(h, method, obj);
    if (!m) {
      // A missing object takes precedence: with both method and object missing the caller sees
      // InstanceIsNull.
      err.error = obj ? iface::CallErrorCode::InvalidMethod : iface::CallErrorCode::InstanceIsNull;
      return;
    }
    size_t want = m->params.size();
    if (m->vararg_body) {
      // Only the leading name of emit_signal is declared, and it is taken as String or StringName.
      if (count < static_cast<int64_t>(want)) {
        err.error = iface::CallErrorCode::TooFewArguments;
        err.expected = static_cast<int32_t>(want);
        return;
      }
      // The count is at least `want` here, so it is not negative and the cast keeps its value.
      Variant r = m->vararg_body(h, *obj, std::span(args, static_cast<size_t>(count)), err);
      if (ret) *ret = std::move(r);
      return;
    }
    // Copies, so the conversions below do not overwrite the caller's Variants. A negative count
    // gives an empty list, and a method with two parameters then reports too few arguments.
    std::vector<Variant> values;
    values.reserve(static_cast<size_t>(std::max<int64_t>(count, 0)));
    for (int64_t i = 0; i < count; ++i) values.push_back(*args[i]);
    // With two parameters, one argument is too few and three are too many unless the method is
    // vararg; `expected` is 2 in both cases.
    if (values.size() < want || (!m->vararg && values.size() > want)) {
      err.error = values.size() < want ? iface::CallErrorCode::TooFewArguments : iface::CallErrorCode::TooManyArguments;
      err.expected = static_cast<int32_t>(want);
      return;
    }
    // Only declared parameters are converted; further arguments of a vararg method stay as they
    // came. In this error `expected` holds the number of the wanted type, not an argument count as
    // above.
    for (size_t i = 0; i < want; ++i) {
      auto v = convert_strict(values[i], m->params[i]);
      if (!v) {
        err.error = iface::CallErrorCode::InvalidArgument;
        err.argument = static_cast<int32_t>(i);
        err.expected = static_cast<int32_t>(m->params[i]);
        return;
      }
      values[i] = std::move(*v);
    }
    // The result is written even when the body set an error, so the caller must look at the error
    // first. It is assigned, so ret must point to a constructed Variant.
    Variant r = m->body(h, *obj, values, err);
    if (ret) *ret = std::move(r);
  });
}

// No count and no types come with the arguments: the caller must pass one pointer for each
// declared parameter, each to a value of exactly that parameter's type.
void object_method_bind_ptrcall(iface::MethodBindPtr method, iface::ObjectPtr object, const void* const* args,
                                void* ret) {
  guarded_void("object_method_bind_ptrcall", [&](Host::Impl& h) {
    HostObject* obj = h.resolve(object);
    const NativeMethod* m = bound(h, method, obj);
    if (!m) return;
    // Without a count there is no way to tell how many arguments follow.
    if (m->vararg) {
      h.error(m->class_name + "." + m->name + " takes a variant call only");
      return;
    }
    std::vector<Variant> values;
    for (size_t i = 0; i < m->params.size(); ++i) values.push_back(from_ptr(m->params[i], args[i]));
    // A pointer call cannot hand an error back, so what the body puts here is dropped.
    iface::CallError err;
    Variant r = m->body(h, *obj, values, err);
    if (ret && m->result) assign_ptr(*m->result, ret, r);
  });
}

// Turns a plain engine object into one of an extension class by attaching the library's instance.
// Engine classes have no library and are refused as targets.
void object_set_instance(iface::ObjectPtr object, const StringName* class_name, iface::InstancePtr instance) {
  guarded_void("object_set_instance", [&](Host::Impl& h) {
    HostObject* obj = h.resolve(object);
    ClassRecord* cls = h.find_class(name_of(class_name));
    if (!obj || !cls || !cls->library) {
      h.error("object_set_instance: no such object or extension class '" + name_of(class_name) + "'");
      return;
    }
    // The test starts from the class's parent because the object still carries the name of its
    // engine class before the first attachment. An object already of this class passes by the
    // second condition, which lets its instance be replaced.
    if (!h.derives_from(cls->info.parent, obj->class_name) && obj->ext != cls) {
      h.error("object_set_instance: a " + obj->class_name + " cannot become a " + cls->info.name);
      return;
    }
    obj->ext = cls;
    obj->instance = instance;
    obj->class_name = cls->info.name;
    // The object's class changed without the counter moving, so the remembered method has to be
    // dropped by hand.
    obj->fitting = nullptr;
  });
}

void object_set_instance_binding(iface::ObjectPtr object, void* token, void* binding,
                                 const iface::InstanceBindingCallbacks* callbacks) {
  guarded_void("object_set_instance_binding", [&](Host::Impl& h) {
    HostObject* obj = h.resolve(object);
    if (!obj) {
      h.error("object_set_instance_binding: no such object");
      return;
    }
    // One binding per token: a second one replaces the first in place. The callbacks are kept as a
    // pointer, so the library's table must outlive the binding.
    for (auto& b : obj->bindings) {
      if (b.token == token) {
        b = {token, binding, callbacks};
        return;
      }
    }
    obj->bindings.push_back({token, binding, callbacks});
  });
}

void* object_get_instance_binding(iface::ObjectPtr object, void* token, const iface::InstanceBindingCallbacks* callbacks) {
  return guarded<void*>("object_get_instance_binding", nullptr, [&](Host::Impl& h) -> void* {
    HostObject* obj = h.resolve(object);
    if (!obj) {
      h.error("object_get_instance_binding: no such object");
      return nullptr;
    }
    for (auto& b : obj->bindings) {
      if (b.token == token) return b.binding;
    }
    // Without a create callback the call is a plain question, and nullptr means there is no
    // binding yet.
    if (!callbacks || !callbacks->create) return nullptr;
    void* made = callbacks->create(token, obj);
    // Stored even when create answered null, so create is not asked again for this token and
    // object.
    obj->bindings.push_back({token, made, callbacks});
    return made;
  });
}

uint64_t object_get_instance_id(iface::ObjectPtr object) {
  return guarded<uint64_t>("object_get_instance_id", 0, [&](Host::Impl& h) -> uint64_t {
    HostObject* obj = h.resolve(object);
    // 0 can stand for no object because ids are handed out from 1.
    return obj ? obj->id : 0;
  });
}

iface::ObjectPtr object_get_instance_from_id(uint64_t id) {
  return guarded<iface::ObjectPtr>("object_get_instance_from_id", nullptr,
                                   [&](Host::Impl& h) -> iface::ObjectPtr { return h.find(id); });
}

// Only counts the notification, for the host's postinitialize_count; an object that is not living
// is passed over silently.
void object_notify_postinitialize(iface::ObjectPtr object) {
  guarded_void("object_notify_postinitialize", [&](Host::Impl& h) {
    if (HostObject* obj = h.resolve(object)) ++obj->postinitialize_count;
  });
}

void object_destroy(iface::ObjectPtr object) {
  guarded_void("object_destroy", [&](Host::Impl& h) {
    HostObject* obj = h.resolve(object);
    if (!obj) return;
    // Freeing now would take the object away from under the method that is still running on it.
    // The host's queue_free is the way to free it after the call.
    if (obj->active_calls > 0) {
      h.error("object_destroy: object " + std::to_string(obj->id) + " is in a call");
      return;
    }
    h.destroy(obj);
  });
}

iface::ObjectPtr global_get_singleton(const StringName* name) {
  return guarded<iface::ObjectPtr>("global_get_singleton", nullptr, [&](Host::Impl& h) -> iface::ObjectPtr {
    // Singletons are kept by id, not by address, so the object is looked up afresh on each
    // request.
    auto it = h.singletons.find(name_of(name));
    if (it == h.singletons.end()) {
      h.error("no singleton '" + name_of(name) + "'");
      return nullptr;
    }
    return h.find(it->second);
  });
}

Bool variant_can_convert_strict(Type from, Type to) {
  return guarded<Bool>("variant_can_convert_strict", 0, [&](Host::Impl& h) -> Bool {
    if (!valid_type(from) || !valid_type(to)) return 0;
    // Recorded before the answer, whatever it is; pairs with an invalid type are not recorded.
    h.strict_checks.emplace_back(from, to);
    return can_convert_strict(from, to) ? 1 : 0;
  });
}

iface::TypeFromVariant get_variant_to_type_constructor(Type type) {
  return guarded<iface::TypeFromVariant>("get_variant_to_type_constructor", nullptr,
                                         [&](Host::Impl&) -> iface::TypeFromVariant {
                                           return valid_type(type) ? to_type_constructor(type) : nullptr;
                                         });
}

struct Proc {
  const char* name;
  iface::InterfaceFunction fn;
};

// The table needs one common pointer type. A library must cast the pointer back to the function's
// exact signature before calling it, and the compiler cannot check that, so a changed signature
// here has to be changed in the library's declaration too.
template <class F>
iface::InterfaceFunction as_proc(F f) {
  return reinterpret_cast<iface::InterfaceFunction>(f);
}

// Only functions listed here can be reached by a library, and the text is the name it must ask
// for.
const Proc PROCS[] = {
    {"get_engine_version", as_proc(&get_engine_version)},
    {"print_error", as_proc(&print_error)},
    {"print_warning", as_proc(&print_warning)},
    {"register_main_loop_callbacks", as_proc(&register_main_loop_callbacks)},
    {"classdb_register_extension_class", as_proc(&classdb_register_extension_class)},
    {"classdb_register_extension_class_method", as_proc(&classdb_register_extension_class_method)},
    {"classdb_register_extension_class_signal", as_proc(&classdb_register_extension_class_signal)},
    {"classdb_unregister_extension_class", as_proc(&classdb_unregister_extension_class)},
    {"classdb_construct_object", as_proc(&classdb_construct_object)},
    {"classdb_get_method_bind", as_proc(&classdb_get_method_bind)},
    {"object_method_bind_call", as_proc(&object_method_bind_call)},
    {"object_method_bind_ptrcall", as_proc(&object_method_bind_ptrcall)},
    {"object_set_instance", as_proc(&object_set_instance)},
    {"object_set_instance_binding", as_proc(&object_set_instance_binding)},
    {"object_get_instance_binding", as_proc(&object_get_instance_binding)},
    {"object_get_instance_id", as_proc(&object_get_instance_id)},
    {"object_get_instance_from_id", as_proc(&object_get_instance_from_id)},
    {"object_notify_postinitialize", as_proc(&object_notify_postinitialize)},
    {"object_destroy", as_proc(&object_destroy)},
    {"global_get_singleton", as_proc(&global_get_singleton)},
    {"variant_can_convert_strict", as_proc(&variant_can_convert_strict)},
    {"get_variant_to_type_constructor", as_proc(&get_variant_to_type_constructor)},
};

}  // namespace

// Answers nullptr without a message for an unknown name, so a library can probe for a function and
// do without it. It needs a living host and the main thread like the functions it hands out.
iface::InterfaceFunction get_proc_address(const char* name) {
  return guarded<iface::InterfaceFunction>("get_proc_address", nullptr, [&](Host::Impl& h) -> iface::InterfaceFunction {
    if (!name) return nullptr;
    const auto& w = h.options.withheld;
    // Tested before the table, so a withheld function looks exactly like one that does not exist.
    if (std::find(w.begin(), w.end(), name) != w.end()) return nullptr;
    for (const auto& p : PROCS) {
      if (std::strcmp(p.name, name) == 0) return p.fn;
    }
    return nullptr;
  });
}

}  // namespace tarvoln::host
