#pragma once
// The engine's value conversions: which pairs the strict conversion allows, the converted
// values, and the C forms that pointer calls pass.
#include <optional>

#include "engine_interface.hpp"
#include "variant.hpp"

namespace tarvoln::host {

using values::Type;
using values::Variant;

bool can_convert_strict(Type from, Type to);

// The value converted to `to` under the strict rules (the value itself when it already has
// that type); nullopt when the pair is not allowed.
std::optional<Variant> convert_strict(const Variant& value, Type to);

// The interface's to-type constructor for a type.
iface::TypeFromVariant to_type_constructor(Type to);

// A value held in its pointer-call form.
class PtrSlot {
 public:
  explicit PtrSlot(Variant value);  // already of the wanted type
  explicit PtrSlot(Type type);      // the type's default value, as the engine prepares a result
  void* ptr();
  Variant value() const;

 private:
  Variant value_;
  iface::Bool flag_ = 0;
};

Variant from_ptr(Type type, const void* p);
// Stores a value of `type` into an already constructed C form.
void assign_ptr(Type type, void* p, const Variant& value);

}  // namespace tarvoln::host
