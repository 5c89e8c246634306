/*
 * Converts values between engine types and moves them in and out of the raw memory that pointer
 * calls use. can_convert_strict is the table of allowed pairs, convert_strict carries them out,
 * and to_type_constructor wraps that as one function per target type. PtrSlot, from_ptr and
 * assign_ptr handle the pointer side, where a bool has the form of iface::Bool and the other types
 * their own value type. A change to the allowed pairs has to be made in both the table and the
 * conversion.
 */
#include "convert.hpp"

#include <cmath>
#include <limits>
#include <new>

namespace tarvoln::host {

using namespace values;

namespace {

// Truncating, saturating, NaN to 0: a script's float never makes undefined behaviour.
template <class Int>
Int to_int(double d) {
  // The limits are tested before the cast, because casting a double that is out of range is
  // undefined. For int32_t, 2.9 gives 2, -2.9 gives -2 and 1e10 gives 2147483647.
  if (std::isnan(d)) return 0;
  if (d <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (d >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(d);
}

// An element that is neither kind of string becomes an empty string, so the result keeps the
// length of the array.
String element_text(const Variant& v) {
  if (auto s = v.get_if<String>()) return *s;
  if (auto n = v.get_if<StringName>()) return n->text();
  return {};
}

int32_t element_int(const Variant& v) {
  if (auto i = v.get_if<int64_t>()) return static_cast<int32_t>(*i);  // wraps, as the engine does
  // Goes through 64 bits and then wraps, like the integer case: 3000000000.0 becomes -1294967296.
  // An element of another type counts as 0.
  if (auto d = v.get_if<double>()) return static_cast<int32_t>(to_int<int64_t>(*d));
  if (auto b = v.get_if<bool>()) return *b ? 1 : 0;
  return 0;
}

// Builds the value with placement new, so the memory must hold no live object and the caller has
// to destroy the result. A null source or a refused conversion still builds a default value; for
// Nil nothing is written.
template <class T>
void construct_as(void* uninitialized, const Variant* from, Type type) {
  std::optional<Variant> v = from ? convert_strict(*from, type) : std::nullopt;
  if constexpr (std::is_same_v<T, std::monostate>) {
    (void)uninitialized;
  } else if constexpr (std::is_same_v<T, bool>) {
    new (uninitialized) iface::Bool(v ? v->get<bool>() : 0);
  } else {
    new (uninitialized) T(v ? v->get<T>() : T{});
  }
}

// The function pointer handed out has no parameter for the target type, so the type is fixed as a
// template argument.
template <class T, Type TYPE>
void to_type(void* uninitialized, const Variant* from) {
  construct_as<T>(uninitialized, from, TYPE);
}

}  // namespace

// convert_strict relies on this table: having tested one source type, it takes the other one
// listed here for granted. A source added here needs its own branch there.
bool can_convert_strict(Type from, Type to) {
  if (from == to) return true;
  switch (to) {
    case Type::Bool: return from == Type::Int || from == Type::Float;
    case Type::Int: return from == Type::Bool || from == Type::Float;
    case Type::Float: return from == Type::Bool || from == Type::Int;
    case Type::String: return from == Type::StringName;
    case Type::StringName: return from == Type::String;
    case Type::Vector2: return from == Type::Vector2i;
    case Type::Vector2i: return from == Type::Vector2;
    case Type::Array: return from == Type::PackedStringArray || from == Type::PackedInt32Array;
    case Type::PackedStringArray:
    case Type::PackedInt32Array: return from == Type::Array;
    // Nil may stand for an object; convert_strict turns it into an empty Object.
    case Type::Object: return from == Type::Nil;
    default: return false;
  }
}

std::optional<Variant> convert_strict(const Variant& v, Type to) {
  Type from = v.type();
  if (from == to) return v;
  // Past this point the source is one of the types listed for the target, so the get calls below
  // name the type that is held.
  if (!can_convert_strict(from, to)) return std::nullopt;
  switch (to) {
    case Type::Bool:
      if (from == Type::Int) return Variant(v.get<int64_t>() != 0);
      return Variant(v.get<double>() != 0.0);
    case Type::Int:
      if (from == Type::Bool) return Variant(int64_t{v.get<bool>() ? 1 : 0});
      return Variant(to_int<int64_t>(v.get<double>()));
    case Type::Float:
      if (from == Type::Bool) return Variant(v.get<bool>() ? 1.0 : 0.0);
      return Variant(static_cast<double>(v.get<int64_t>()));
    case Type::String: return Variant(v.get<StringName>().text());
    case Type::StringName: return Variant(StringName(v.get<String>()));
    case Type::Vector2: {
      auto p = v.get<Vector2i>();
      return Variant(Vector2{static_cast<float>(p.x), static_cast<float>(p.y)});
    }
    case Type::Vector2i: {
      auto p = v.get<Vector2>();
      // Each part is truncated and clamped on its own: (1.9, -1.9) becomes (1, -1).
      return Variant(Vector2i{to_int<int32_t>(p.x), to_int<int32_t>(p.y)});
    }
    case Type::Array: {
      Array a;
      if (auto s = v.get_if<PackedStringArray>()) {
        for (const String& e : *s) a.push_back(e);
      } else {
        for (int32_t e : v.get<PackedInt32Array>()) a.push_back(e);
      }
      return Variant(a);
    }
    case Type::PackedStringArray: {
      PackedStringArray p;
      // Never fails on an element; those that do not fit are replaced by element_text's fallback.
      for (const Variant& e : v.get<Array>().items()) p.push_back(element_text(e));
      return Variant(p);
    }
    case Type::PackedInt32Array: {
      PackedInt32Array p;
      for (const Variant& e : v.get<Array>().items()) p.push_back(element_int(e));
      return Variant(p);
    }
    case Type::Object: return Variant(Object{});
    default: return std::nullopt;
  }
}

iface::TypeFromVariant to_type_constructor(Type to) {
  switch (to) {
    case Type::Nil: return &to_type<std::monostate, Type::Nil>;
    case Type::Bool: return &to_type<bool, Type::Bool>;
    case Type::Int: return &to_type<int64_t, Type::Int>;
    case Type::Float: return &to_type<double, Type::Float>;
    case Type::String: return &to_type<String, Type::String>;
    case Type::StringName: return &to_type<StringName, Type::StringName>;
    case Type::Vector2: return &to_type<Vector2, Type::Vector2>;
    case Type::Vector2i: return &to_type<Vector2i, Type::Vector2i>;
    case Type::Rect2i: return &to_type<Rect2i, Type::Rect2i>;
    case Type::Object: return &to_type<Object, Type::Object>;
    case Type::Dictionary: return &to_type<Dictionary, Type::Dictionary>;
    case Type::Array: return &to_type<Array, Type::Array>;
    case Type::PackedStringArray: return &to_type<PackedStringArray, Type::PackedStringArray>;
    case Type::PackedInt32Array: return &to_type<PackedInt32Array, Type::PackedInt32Array>;
  }
  // Reached only for a number outside the enum; the caller gets null and has to test for it.
  return nullptr;
}

namespace {

Variant default_of(Type type) {
  switch (type) {
    case Type::Nil: return {};
    case Type::Bool: return false;
    case Type::Int: return int64_t{0};
    case Type::Float: return 0.0;
    case Type::String: return String();
    case Type::StringName: return StringName();
    case Type::Vector2: return Vector2{};
    case Type::Vector2i: return Vector2i{};
    case Type::Rect2i: return Rect2i{};
    case Type::Object: return Object{};
    case Type::Dictionary: return Dictionary();
    case Type::Array: return Array();
    case Type::PackedStringArray: return PackedStringArray();
    case Type::PackedInt32Array: return PackedInt32Array();
  }
  return {};
}

}  // namespace

// A bool is mirrored in flag_, because a pointer call reads and writes iface::Bool and not the C++
// bool inside the variant.
PtrSlot::PtrSlot(Variant value) : value_(std::move(value)) {
  if (auto b = value_.get_if<bool>()) flag_ = *b ? 1 : 0;
}
// Starts from a default value of the type, so the slot can receive a result: the callee finds a
// constructed object to assign to.
PtrSlot::PtrSlot(Type type) : PtrSlot(default_of(type)) {}

// The address points into this slot, so it holds only while the slot stays alive and in place. Nil
// has no storage and gives null.
void* PtrSlot::ptr() {
  if (value_.is<bool>()) return &flag_;
  return std::visit(
      [](auto& x) -> void* {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::monostate>) {
          return nullptr;
        } else {
          return &x;
        }
      },
      value_.storage());
}

// A callee may have written through ptr(), so a bool is read back from flag_; value_ still has the
// bool from construction.
Variant PtrSlot::value() const {
  if (value_.is<bool>()) return Variant(flag_ != 0);
  return value_;
}

// p must point at the C form of the given type, as nothing here can check it. The value is copied
// out, and a null pointer gives Nil.
Variant from_ptr(Type type, const void* p) {
  if (!p) return {};
  switch (type) {
    case Type::Nil: return {};
    case Type::Bool: return Variant(*static_cast<const iface::Bool*>(p) != 0);
    case Type::Int: return Variant(*static_cast<const int64_t*>(p));
    case Type::Float: return Variant(*static_cast<const double*>(p));
    case Type::String: return Variant(*static_cast<const String*>(p));
    case Type::StringName: return Variant(*static_cast<const StringName*>(p));
    case Type::Vector2: return Variant(*static_cast<const Vector2*>(p));
    case Type::Vector2i: return Variant(*static_cast<const Vector2i*>(p));
    case Type::Rect2i: return Variant(*static_cast<const Rect2i*>(p));
    case Type::Object: return Variant(*static_cast<const Object*>(p));
    case Type::Dictionary: return Variant(*static_cast<const Dictionary*>(p));
    case Type::Array: return Variant(*static_cast<const Array*>(p));
    case Type::PackedStringArray: return Variant(*static_cast<const PackedStringArray*>(p));
    case Type::PackedInt32Array: return Variant(*static_cast<const PackedInt32Array*>(p));
  }
  return {};
}

// Assigns to an object that must already be constructed, unlike construct_as, which needs raw
// memory. With a null pointer or a value of another type the target is left as it was, with no
// conversion tried.
void assign_ptr(Type type, void* p, const Variant& value) {
  if (!p || value.type() != type) return;
  if (type == Type::Bool) {
    *static_cast<iface::Bool*>(p) = value.get<bool>() ? 1 : 0;
    return;
  }
  std::visit(
      [p](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        // visit compiles this for every alternative, so Nil, which has nothing to store, and bool,
        // already written above in its own form, are excluded.
        if constexpr (!std::is_same_v<T, std::monostate> && !std::is_same_v<T, bool>) *static_cast<T*>(p) = x;
      },
      value.storage());
}

}  // namespace tarvoln::host
