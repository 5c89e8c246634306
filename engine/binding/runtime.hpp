#pragma once
// The library side of the engine interface: the entry function's work, the initialisation
// levels, the engine services the library uses (printing, the tick clock), the fault reporter
// and the main-thread check.
#include <cstdint>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine_interface.hpp"
#include "variant.hpp"

// Marks the library's entry function, its only export.
#define TARVOLN_EXPORT extern "C" __attribute__((visibility("default")))

namespace tarvoln::binding {

// A fault raised by the binding layer itself (a missing engine service, a dead object, a call
// from another thread). Every entry point catches faults and prints their message.
struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The engine interface version this library is built against; older engines are refused.
inline constexpr uint32_t REQUIRED_MAJOR = 4;
inline constexpr uint32_t REQUIRED_MINOR = 7;

// The whole work of the library's exported entry function: loads the interface, checks the
// engine's version, fills the initialisation record. False (with the fault printed) when the
// library cannot start.
iface::Bool entry(iface::GetProcAddress get_proc_address, iface::LibraryPtr library,
                  iface::Initialization* initialization,
                  iface::InitLevel minimum_level = iface::InitLevel::Scene) noexcept;

// The engine's warning and error output. While the library loads, messages are held back and
// printed when the engine's main loop starts; without an engine they go to standard error.
void print_warning(std::string_view text, std::source_location where = std::source_location::current());
void print_error(std::string_view text, std::source_location where = std::source_location::current());

// Prints a fault's message on the engine's error output: "<where>: <message>".
void report_fault(std::string_view where, std::string_view message) noexcept;

// Time.get_ticks_msec of the engine.
uint64_t ticks_msec();

// Whether the engine runs as the editor, as read at the Core level.
bool runs_as_editor();
// Whether the engine told the library that it is shutting down.
bool engine_exiting();
// Whether the interface is loaded (between a successful entry and the Core de-initialisation).
bool engine_loaded();

// The engine's objects may be used from its main thread only; a fault otherwise.
void check_main_thread(std::string_view what);

namespace detail {

// The interface functions the library uses, looked up by name at entry.
struct Interface {
  iface::fn::GetEngineVersion get_engine_version = nullptr;
  iface::fn::PrintMessage print_error = nullptr;
  iface::fn::PrintMessage print_warning = nullptr;
  iface::fn::RegisterMainLoopCallbacks register_main_loop_callbacks = nullptr;
  iface::fn::ClassdbRegisterExtensionClass classdb_register_extension_class = nullptr;
  iface::fn::ClassdbRegisterExtensionClassMethod classdb_register_extension_class_method = nullptr;
  iface::fn::ClassdbRegisterExtensionClassSignal classdb_register_extension_class_signal = nullptr;
  iface::fn::ClassdbUnregisterExtensionClass classdb_unregister_extension_class = nullptr;
  iface::fn::ClassdbConstructObject classdb_construct_object = nullptr;
  iface::fn::ClassdbGetMethodBind classdb_get_method_bind = nullptr;
  iface::fn::ObjectMethodBindCall object_method_bind_call = nullptr;
  iface::fn::ObjectMethodBindPtrcall object_method_bind_ptrcall = nullptr;
  iface::fn::ObjectSetInstance object_set_instance = nullptr;
  iface::fn::ObjectSetInstanceBinding object_set_instance_binding = nullptr;
  iface::fn::ObjectGetInstanceBinding object_get_instance_binding = nullptr;
  iface::fn::ObjectGetInstanceId object_get_instance_id = nullptr;
  iface::fn::ObjectGetInstanceFromId object_get_instance_from_id = nullptr;
  iface::fn::ObjectNotifyPostinitialize object_notify_postinitialize = nullptr;
  iface::fn::ObjectDestroy object_destroy = nullptr;
  iface::fn::GlobalGetSingleton global_get_singleton = nullptr;
  iface::fn::VariantCanConvertStrict variant_can_convert_strict = nullptr;
  iface::fn::GetVariantToTypeConstructor get_variant_to_type_constructor = nullptr;
};

// The loaded interface; a Fault when there is none.
const Interface& api();
iface::LibraryPtr library();
// Whether classes that are not tool classes register as runtime classes.
bool runtime_classes();

// The token under which the library attaches its instance storage to an object.
void* instance_token();
const iface::InstanceBindingCallbacks* instance_binding_callbacks();

// The engine's strict conversion, from a value of one type to a C form of another.
bool can_convert_strict(values::Type from, values::Type to);
iface::TypeFromVariant to_type_constructor(values::Type to);

// Object.emit_signal and Object.get_signal_connection_list of the engine.
void emit_signal(iface::ObjectPtr object, const values::Variant* const* args, int64_t count);
values::Array signal_connection_list(iface::ObjectPtr object, const values::StringName& signal);

}  // namespace detail

}  // namespace tarvoln::binding
