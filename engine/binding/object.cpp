/*
 * Implements the handle operations that need the engine, each checking for the main thread before
 * it calls the engine.
 */
#include "object.hpp"

#include "per_thread.hpp"

namespace tarvoln::binding {

bool ObjectHandle::alive() const {
  if (!object_) return false;
  check_main_thread("Object used");
  // Comparing the id's current object with the stored pointer avoids touching an object that may
  // be gone.
  return detail::api().object_get_instance_from_id(id_) == object_;
}

void ObjectHandle::emit(const values::Variant* const* args, int64_t count) const {
  check_main_thread("emit_signal called");
  if (!object_) throw Fault("emit_signal: no engine object");
  const detail::Interface& api = detail::api();
  auto* storage = static_cast<InstanceBase*>(api.object_get_instance_binding(object_, detail::instance_token(), nullptr));
  // Without a binding there is no access state and nothing is suspended; otherwise the destructor
  // restores the access even when the emission throws.
  Suspension suspended(storage ? &storage->access : nullptr);
  detail::emit_signal(object_, args, count);
}

values::String ObjectHandle::literal_name(std::string_view literal) {
  return per_thread<values::StringTable>().literal(literal);
}

values::Array ObjectHandle::signal_connections(std::string_view signal) const {
  check_main_thread("get_signal_connection_list called");
  if (!object_) throw Fault("get_signal_connection_list: no engine object");
  return detail::signal_connection_list(object_, values::StringName(signal));
}

}  // namespace tarvoln::binding
