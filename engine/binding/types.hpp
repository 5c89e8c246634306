#pragma once
// How each C++ type of a method signature meets the engine: its engine type, its argument
// metadata, and its pointer-call form. Integers are the engine's 64-bit int and reals its
// 64-bit float; narrower C++ types are not accepted, so each body narrows for itself.
#include <cstdint>
#include <type_traits>

#include "engine_interface.hpp"
#include "variant.hpp"

namespace tarvoln::binding {

using values::Type;

template <class T>
struct EngineType {
  static constexpr bool known = false;
};

// A type whose pointer-call form is the value type itself.
template <class T, Type TYPE>
struct PlainType {
  static constexpr bool known = true;
  static constexpr Type type = TYPE;
  static constexpr iface::ArgMeta meta = iface::ArgMeta::None;
  using Stored = T;  // the alternative a Variant holds
  using CForm = T;   // what a pointer call points at
  static const T& from_c(const void* p) { return *static_cast<const T*>(p); }
  static void to_c(void* p, const T& v) { *static_cast<T*>(p) = v; }
  static T from_form(CForm&& c) { return std::move(c); }
};

template <>
struct EngineType<bool> {
  static constexpr bool known = true;
  static constexpr Type type = Type::Bool;
  static constexpr iface::ArgMeta meta = iface::ArgMeta::None;
  using Stored = bool;
  using CForm = iface::Bool;
  static bool from_c(const void* p) { return *static_cast<const iface::Bool*>(p) != 0; }
  static void to_c(void* p, bool v) { *static_cast<iface::Bool*>(p) = v ? 1 : 0; }
  static bool from_form(CForm&& c) { return c != 0; }
};

template <>
struct EngineType<int64_t> : PlainType<int64_t, Type::Int> {
  static constexpr iface::ArgMeta meta = iface::ArgMeta::Int64;
  static int64_t from_c(const void* p) { return *static_cast<const int64_t*>(p); }
};

template <>
struct EngineType<double> : PlainType<double, Type::Float> {
  static constexpr iface::ArgMeta meta = iface::ArgMeta::Real64;
  static double from_c(const void* p) { return *static_cast<const double*>(p); }
};

template <> struct EngineType<values::String> : PlainType<values::String, Type::String> {};
template <> struct EngineType<values::StringName> : PlainType<values::StringName, Type::StringName> {};
template <> struct EngineType<values::Vector2> : PlainType<values::Vector2, Type::Vector2> {};
template <> struct EngineType<values::Vector2i> : PlainType<values::Vector2i, Type::Vector2i> {};
template <> struct EngineType<values::Rect2i> : PlainType<values::Rect2i, Type::Rect2i> {};
template <> struct EngineType<values::Dictionary> : PlainType<values::Dictionary, Type::Dictionary> {};
template <> struct EngineType<values::Array> : PlainType<values::Array, Type::Array> {};
template <> struct EngineType<values::PackedStringArray>
    : PlainType<values::PackedStringArray, Type::PackedStringArray> {};
template <> struct EngineType<values::PackedInt32Array>
    : PlainType<values::PackedInt32Array, Type::PackedInt32Array> {};

// A parameter is taken by value or by const reference.
template <class A>
inline constexpr bool is_parameter_type_v =
    EngineType<std::decay_t<A>>::known &&
    (!std::is_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>);

template <class R>
inline constexpr bool is_result_type_v = std::is_void_v<R> || EngineType<std::decay_t<R>>::known;

}  // namespace tarvoln::binding
