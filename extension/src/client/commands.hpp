#pragma once
// Narrowing of script integers to message fields. A script passes the engine's 64-bit int and
// each field takes it in one of three ways: refused when out of range (the command sends
// nothing), clamped into a range, or cut to the field's low bits. Comparisons are made between
// the full values, so no 64-bit input wraps into a small in-range one on the way.
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "variant.hpp"

namespace tarvoln::client {

// The value when it lies in lo..hi, else none (the command is refused).
template <std::integral T>
constexpr std::optional<T> fit(int64_t v, T lo, T hi) {
  if (std::cmp_less(v, lo) || std::cmp_greater(v, hi)) return std::nullopt;
  return static_cast<T>(v);
}
// The value when T holds it, else none.
template <std::integral T>
constexpr std::optional<T> fit(int64_t v) {
  return fit<T>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

// The value brought into lo..hi: below gives lo, above gives hi.
template <std::integral T>
constexpr T clamp_to(int64_t v, T lo, T hi) {
  if (std::cmp_less(v, lo)) return lo;
  if (std::cmp_greater(v, hi)) return hi;
  return static_cast<T>(v);
}
// Into the whole range of T.
template <std::integral T>
constexpr T clamp_to(int64_t v) {
  return clamp_to<T>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

// The low bits that fit T, two's complement: -1 gives 65535 for 16 bits, 65536 gives 0.
template <std::unsigned_integral T>
constexpr T cut(int64_t v) {
  return static_cast<T>(static_cast<uint64_t>(v));
}

// Script texts are compared exactly: case, blanks and every other difference count.
inline bool text_is(const values::String& s, std::string_view expected) {
  return s == values::String(expected);
}

}  // namespace tarvoln::client
