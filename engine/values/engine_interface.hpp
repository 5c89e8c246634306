#pragma once
// The C interface between the engine and an extension library. The engine calls the library's
// entry function with a lookup of interface functions by name (nullptr for a name it does not
// know), the library handle and an initialisation record to fill. Everything crosses as plain
// C types, function pointers and pointers to the shared value types; neither side may let an
// exception cross any of these functions.
#include <cstdint>
#include <string_view>

#include "variant.hpp"

namespace tarvoln::iface {

using values::StringName;
using values::Type;
using values::Variant;

using Bool = uint8_t;
using ObjectPtr = void*;      // an engine object; opaque to the library
using InstancePtr = void*;    // the library's instance attached to an engine object
using LibraryPtr = void*;     // the handle the engine gave the library
using MethodBindPtr = const void*;

enum class InitLevel : int32_t { Core = 0, Servers = 1, Scene = 2, Editor = 3 };
inline constexpr int32_t INIT_LEVEL_COUNT = 4;

struct Initialization {
  InitLevel minimum_level;
  void* userdata;
  void (*initialize)(void* userdata, InitLevel level);
  void (*deinitialize)(void* userdata, InitLevel level);
};

using InterfaceFunction = void (*)();
using GetProcAddress = InterfaceFunction (*)(const char* name);
using EntryFunction = Bool (*)(GetProcAddress get_proc_address, LibraryPtr library,
                               Initialization* initialization);

struct EngineVersion {
  uint32_t major;
  uint32_t minor;
  uint32_t patch;
  const char* text;
};

enum class CallErrorCode : int32_t {
  Ok = 0,
  InvalidMethod,
  InvalidArgument,  // argument: its position; expected: the Type wanted
  TooManyArguments,  // expected: the parameter count
  TooFewArguments,   // expected: the parameter count
  InstanceIsNull,
  MethodNotConst,
  Failed,  // the method ran into a fault or could not take access; its message was printed
};

struct CallError {
  CallErrorCode error = CallErrorCode::Ok;
  int32_t argument = 0;
  int32_t expected = 0;
};

enum MethodFlags : uint32_t {
  METHOD_FLAG_NORMAL = 1,
  METHOD_FLAG_EDITOR = 2,
  METHOD_FLAG_CONST = 4,
  METHOD_FLAG_VIRTUAL = 8,
  METHOD_FLAG_VARARG = 16,
  METHOD_FLAG_STATIC = 32,
};

enum class ArgMeta : uint32_t { None = 0, Int64 = 1, Real64 = 2 };

struct PropertyInfo {
  Type type;
  const StringName* name;
  const StringName* class_name;  // may be nullptr
  uint32_t hint;
  const values::String* hint_string;  // may be nullptr
};

// Pointer calls pass each value as a pointer to its C form: bool as Bool, int as int64_t,
// float as double, every other type as its value type (String, Array, ...).
using MethodCall = void (*)(void* method_userdata, InstancePtr instance, const Variant* const* args,
                            int64_t argument_count, Variant* ret, CallError* error);
using MethodPtrCall = void (*)(void* method_userdata, InstancePtr instance, const void* const* args,
                               void* ret);

struct ClassMethodInfo {
  const StringName* name;
  void* method_userdata;
  MethodCall call;
  MethodPtrCall ptrcall;
  uint32_t flags;
  Bool has_return_value;
  const PropertyInfo* return_value_info;  // nullptr without a return value
  ArgMeta return_value_metadata;
  uint32_t argument_count;
  const PropertyInfo* arguments_info;
  const ArgMeta* arguments_metadata;
  uint32_t default_argument_count;
  const Variant* const* default_arguments;
};

using CallVirtual = void (*)(InstancePtr instance, const void* const* args, void* ret);

struct ClassCreationInfo {
  Bool is_virtual;
  Bool is_abstract;
  Bool is_exposed;
  Bool is_runtime;  // not instantiated while the engine runs as the editor
  ObjectPtr (*create_instance)(void* class_userdata, Bool notify_postinitialize);
  void (*free_instance)(void* class_userdata, InstancePtr instance);
  InstancePtr (*recreate_instance)(void* class_userdata, ObjectPtr object);
  CallVirtual (*get_virtual)(void* class_userdata, const StringName* name, uint32_t hash);
  void* class_userdata;
};

struct InstanceBindingCallbacks {
  void* (*create)(void* token, void* instance);
  void (*free)(void* token, void* instance, void* binding);
  Bool (*reference)(void* token, void* binding, Bool reference);
};

struct MainLoopCallbacks {
  void (*startup)();
  void (*shutdown)();
  void (*frame)();
};

// Converts a value to another type in place: constructs the C form of the target type at
// `uninitialized` from `from`. Only for pairs that variant_can_convert_strict allows.
using TypeFromVariant = void (*)(void* uninitialized, const Variant* from);

// The interface functions, by the name the lookup knows them under.
namespace fn {
using GetEngineVersion = void (*)(EngineVersion* out);
using PrintMessage = void (*)(const char* description, const char* function, const char* file,
                              int32_t line, Bool notify_editor);
using RegisterMainLoopCallbacks = void (*)(LibraryPtr library, const MainLoopCallbacks* callbacks);
using ClassdbRegisterExtensionClass = void (*)(LibraryPtr library, const StringName* class_name,
                                               const StringName* parent_class_name,
                                               const ClassCreationInfo* info);
using ClassdbRegisterExtensionClassMethod = void (*)(LibraryPtr library, const StringName* class_name,
                                                     const ClassMethodInfo* info);
using ClassdbRegisterExtensionClassSignal = void (*)(LibraryPtr library, const StringName* class_name,
                                                     const StringName* signal_name,
                                                     const PropertyInfo* arguments,
                                                     int64_t argument_count);
using ClassdbUnregisterExtensionClass = void (*)(LibraryPtr library, const StringName* class_name);
using ClassdbConstructObject = ObjectPtr (*)(const StringName* class_name);
using ClassdbGetMethodBind = MethodBindPtr (*)(const StringName* class_name,
                                               const StringName* method_name, int64_t hash);
using ObjectMethodBindCall = void (*)(MethodBindPtr method, ObjectPtr object,
                                      const Variant* const* args, int64_t argument_count,
                                      Variant* ret, CallError* error);
using ObjectMethodBindPtrcall = void (*)(MethodBindPtr method, ObjectPtr object,
                                         const void* const* args, void* ret);
using ObjectSetInstance = void (*)(ObjectPtr object, const StringName* class_name,
                                   InstancePtr instance);
using ObjectSetInstanceBinding = void (*)(ObjectPtr object, void* token, void* binding,
                                          const InstanceBindingCallbacks* callbacks);
using ObjectGetInstanceBinding = void* (*)(ObjectPtr object, void* token,
                                           const InstanceBindingCallbacks* callbacks);
using ObjectGetInstanceId = uint64_t (*)(ObjectPtr object);
using ObjectGetInstanceFromId = ObjectPtr (*)(uint64_t id);  // nullptr once freed
using ObjectNotifyPostinitialize = void (*)(ObjectPtr object);
using ObjectDestroy = void (*)(ObjectPtr object);
using GlobalGetSingleton = ObjectPtr (*)(const StringName* name);
using VariantCanConvertStrict = Bool (*)(Type from, Type to);
using GetVariantToTypeConstructor = TypeFromVariant (*)(Type type);
}  // namespace fn

// The hash the engine gives a method of its own classes, from its signature text.
constexpr uint32_t signature_hash(std::string_view signature) {
  uint32_t h = 2166136261u;
  for (char c : signature) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

// The engine's own methods that an extension calls through method binds.
inline constexpr uint32_t HASH_OBJECT_EMIT_SIGNAL = signature_hash("Object.emit_signal(StringName, ...) -> int");
inline constexpr uint32_t HASH_OBJECT_GET_SIGNAL_CONNECTION_LIST =
    signature_hash("Object.get_signal_connection_list(StringName) -> Array");
inline constexpr uint32_t HASH_TIME_GET_TICKS_MSEC = signature_hash("Time.get_ticks_msec() -> int");
inline constexpr uint32_t HASH_ENGINE_IS_EDITOR_HINT = signature_hash("Engine.is_editor_hint() -> bool");

// The virtual methods of Node that an extension class may answer, with the engine's hashes.
inline constexpr uint32_t HASH_VIRTUAL_PROCESS = 0x1647d661;
inline constexpr uint32_t HASH_VIRTUAL_READY = 0xbfdd6d64;

}  // namespace tarvoln::iface
