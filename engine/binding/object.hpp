#pragma once
// A handle on an engine object, as a record holds the object it belongs to.
#include <cstdint>
#include <string_view>

#include "access.hpp"
#include "engine_interface.hpp"
#include "runtime.hpp"
#include "variant.hpp"

namespace tarvoln::binding {

// The storage the library attaches to an engine object: the record and its access state.
struct InstanceBase {
  AccessState access;
  virtual ~InstanceBase() = default;
};

class ObjectHandle {
 public:
  ObjectHandle() = default;
  ObjectHandle(iface::ObjectPtr object, uint64_t id) : object_(object), id_(id) {}

  iface::ObjectPtr object() const { return object_; }
  uint64_t id() const { return id_; }
  bool is_null() const { return object_ == nullptr; }
  // Whether the engine still has the object.
  bool alive() const;

  // Emits a signal through the object, synchronously: every connected handler runs before
  // this returns. While it runs, the exclusive access of the object's record (if one is
  // active) is suspended, so that handlers may call any method of the same object; it is
  // restored on every way out. Arguments are taken in declared order; the engine's result
  // is not looked at. One instantiation per argument shape.
  template <class... A>
  void emit_signal(values::StringName name, const A&... args) const {
    const values::Variant list[] = {values::Variant(std::move(name)), values::Variant(args)...};
    const values::Variant* ptrs[sizeof...(A) + 1];
    for (size_t i = 0; i < sizeof...(A) + 1; ++i) ptrs[i] = &list[i];
    emit(ptrs, static_cast<int64_t>(sizeof...(A) + 1));
  }
  template <class... A>
  void emit_signal(std::string_view name, const A&... args) const {
    emit_signal(values::StringName(name), args...);
  }
  // A literal name is made into its String once per thread, so the engine sees the same one at
  // every emission.
  template <size_t N, class... A>
  void emit_signal(const char (&name)[N], const A&... args) const {
    emit_signal(values::StringName(literal_name(std::string_view(name, N - 1))), args...);
  }

  // The object's connections to a signal, as the engine reports them.
  values::Array signal_connections(std::string_view signal) const;
  bool has_connections(std::string_view signal) const { return !signal_connections(signal).empty(); }

  friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;

 private:
  void emit(const values::Variant* const* args, int64_t count) const;
  static values::String literal_name(std::string_view literal);

  iface::ObjectPtr object_ = nullptr;
  uint64_t id_ = 0;
};

}  // namespace tarvoln::binding
