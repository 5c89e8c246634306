#pragma once
// Number rules shared by every module: saturating conversions and sums, rounding, and number texts.
#include <concepts>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace tarvoln::num {

// Float to integer, truncating toward zero; NaN gives 0, out-of-range values give the nearest end.
template <std::integral I, std::floating_point F>
constexpr I sat_cast(F v) {
  if (v != v) return 0;
  constexpr I lo = std::numeric_limits<I>::min();
  constexpr I hi = std::numeric_limits<I>::max();
  if (v <= static_cast<F>(lo)) return lo;
  // hi is not exactly representable in F for wide I: static_cast<F>(hi) rounds up to 2^bits.
  if (v >= static_cast<F>(hi)) return hi;
  return static_cast<I>(v);
}

// Integer to a narrower (or other-signed) integer, clamped into the target's range.
template <std::integral To, std::integral From>
constexpr To clamp_to(From v) {
  if (std::cmp_less(v, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
  if (std::cmp_greater(v, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
  return static_cast<To>(v);
}

template <std::integral T>
constexpr T sat_add(T a, T b) {
  T r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  return (std::is_signed_v<T> && b < 0) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

template <std::integral T>
constexpr T sat_sub(T a, T b) {
  T r;
  if (!__builtin_sub_overflow(a, b, &r)) return r;
  return (std::is_signed_v<T> && b < 0) ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <std::integral T>
constexpr T sat_mul(T a, T b) {
  T r;
  if (!__builtin_mul_overflow(a, b, &r)) return r;
  return ((a < 0) != (b < 0)) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

// Nearest integer, halves away from zero (2.5 → 3, −2.5 → −3).
inline double round_half_away(double v) { return std::round(v); }
inline float round_half_away(float v) { return std::round(v); }

// Fixed count of decimals; an exact tie goes to the even digit (0.125 → "0.12").
std::string fixed(double v, int decimals);

// Shortest text that reads back as the same value, never in exponent form (1.5, 0.25, 3).
std::string shortest(double v);
std::string shortest(float v);

// Decimal digits with "," between groups of three (1234567 → "1,234,567").
std::string group(uint64_t n);

}  // namespace tarvoln::num
