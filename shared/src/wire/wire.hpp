#pragma once
// The binary encoding every record and message travels in.
//
// A record opts in with TARVOLN_WIRE(field, ...), listing its fields in wire order; the one list
// serves both the writer and the reader. A unit enumeration opts in with a constexpr
// `wire_variants(E)` found by argument-dependent lookup, giving its number of variants.
//
// The reader keeps the first failure and reads nothing after it, so a record's read is a plain
// sequence of field reads; the caller looks at the failure once, at the end.
#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"

#define TARVOLN_WIRE(...)                                              \
  template <class Io>                                                  \
  void wire(Io& io) {                                                  \
    io(__VA_ARGS__);                                                   \
  }                                                                    \
  template <class Io>                                                  \
  void wire(Io& io) const {                                            \
    io(__VA_ARGS__);                                                   \
  }                                                                    \
  static constexpr std::string_view wire_names() { return #__VA_ARGS__; }

namespace tarvoln::wire {

enum class WireError : uint8_t { EndOfData, BadVarint, BadBool, BadUtf8, BadOption, OutOfRange };

std::string_view text(WireError e);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool valid_utf8(std::string_view s);

template <class E>
concept UnitEnum = std::is_enum_v<E> && requires(E e) {
  { wire_variants(e) } -> std::convertible_to<uint32_t>;
};

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_array : std::false_type {};
template <class T, size_t N>
struct is_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_tuple_like : std::false_type {};
template <class... T>
struct is_tuple_like<std::tuple<T...>> : std::true_type {};
template <class A, class B>
struct is_tuple_like<std::pair<A, B>> : std::true_type {};
// A std::variant, or a tagged union derived from one (the message sets are).
template <class... T>
std::variant<T...> variant_base_of(const std::variant<T...>&);
template <class T>
concept VariantLike = requires(const T& v) { variant_base_of(v); };
template <class T>
using variant_base_t = decltype(variant_base_of(std::declval<const T&>()));

template <class T>
inline constexpr bool always_false = false;

class Writer {
 public:
  std::vector<uint8_t> bytes;

  void byte(uint8_t b) { bytes.push_back(b); }
  void varint(uint64_t v) {
    while (v >= 0x80) {
      bytes.push_back(static_cast<uint8_t>(v) | 0x80);
      v >>= 7;
    }
    bytes.push_back(static_cast<uint8_t>(v));
  }
  template <class U>
  void le(U v) {
    for (size_t i = 0; i < sizeof(U); ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  template <class... T>
  void operator()(const T&... v) {
    (put(v), ...);
  }

  template <class T>
  void put(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      byte(v ? 1 : 0);
    } else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t>) {
      byte(static_cast<uint8_t>(v));
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
      varint(v);
    } else if constexpr (std::is_integral_v<T>) {
      using U = std::make_unsigned_t<T>;
      varint(static_cast<U>((static_cast<U>(v) << 1) ^ static_cast<U>(v >> (sizeof(T) * 8 - 1))));
    } else if constexpr (std::is_same_v<T, float>) {
      le(std::bit_cast<uint32_t>(v));
    } else if constexpr (std::is_same_v<T, double>) {
      le(std::bit_cast<uint64_t>(v));
    } else if constexpr (UnitEnum<T>) {
      varint(static_cast<uint32_t>(v));
    } else if constexpr (std::is_same_v<T, std::string>) {
      varint(v.size());
      bytes.insert(bytes.end(), v.begin(), v.end());
    } else if constexpr (is_vector<T>::value) {
      varint(v.size());
      for (const auto& item : v) put(item);
    } else if constexpr (is_array<T>::value) {
      for (const auto& item : v) put(item);
    } else if constexpr (is_optional<T>::value) {
      byte(v ? 1 : 0);
      if (v) put(*v);
    } else if constexpr (is_tuple_like<T>::value) {
      std::apply([this](const auto&... e) { (put(e), ...); }, v);
    } else if constexpr (VariantLike<T>) {
      varint(static_cast<uint32_t>(v.index()));
      std::visit([this](const auto& alt) { put(alt); }, static_cast<const variant_base_t<T>&>(v));
    } else if constexpr (std::is_same_v<T, std::monostate>) {
    } else if constexpr (requires { v.wire(*this); }) {
      v.wire(*this);
    } else {
      static_assert(always_false<T>, "type has no wire form");
    }
  }
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : p_(in.data()), end_(in.data() + in.size()) {}

  bool ok() const { return !failed_; }
  std::optional<WireError> error() const {
    if (!failed_) return std::nullopt;
    return error_;
  }
  size_t remaining() const { return static_cast<size_t>(end_ - p_); }

  // Keeps the first failure; everything after it reads as empty without touching the input.
  void fail(WireError e) {
    if (!failed_) error_ = e;
    failed_ = true;
    p_ = end_;
  }

  uint8_t byte() {
    if (p_ == end_) {
      fail(WireError::EndOfData);
      return 0;
    }
    return *p_++;
  }

  // An unsigned varint of `bits` width: at most ceil(bits / 7) bytes, the last one holding only
  // the bits that are left.
  template <unsigned Bits>
  uint64_t varint() {
    constexpr unsigned max_bytes = (Bits + 6) / 7;
    constexpr uint8_t last_max = static_cast<uint8_t>((1u << (Bits - 7 * (max_bytes - 1))) - 1);
    uint64_t v = 0;
    for (unsigned i = 0; i < max_bytes; ++i) {
      if (p_ == end_) {
        fail(WireError::EndOfData);
        return 0;
      }
      uint8_t b = *p_++;
      if (i == max_bytes - 1) {
        if (b > last_max) {
          fail(WireError::BadVarint);
          return 0;
        }
        return v | (static_cast<uint64_t>(b) << (7 * i));
      }
      v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) return v;
    }
    return v;  // not reached
  }

  template <class U>
  U le() {
    if (remaining() < sizeof(U)) {
      fail(WireError::EndOfData);
      return 0;
    }
    U v = 0;
    for (size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(p_[i]) << (8 * i));
    p_ += sizeof(U);
    return v;
  }

  template <class... T>
  void operator()(T&... v) {
    (get(v), ...);
  }

  template <class T>
  void get(T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      uint8_t b = byte();
      if (b > 1) fail(WireError::BadBool);
      v = b == 1;
    } else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t>) {
      v = static_cast<T>(byte());
    } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
      v = static_cast<T>(varint<sizeof(T) * 8>());
    } else if constexpr (std::is_integral_v<T>) {
      using U = std::make_unsigned_t<T>;
      U u = static_cast<U>(varint<sizeof(T) * 8>());
      v = static_cast<T>((u >> 1) ^ (~(u & 1) + 1));
    } else if constexpr (std::is_same_v<T, float>) {
      v = std::bit_cast<float>(le<uint32_t>());
    } else if constexpr (std::is_same_v<T, double>) {
      v = std::bit_cast<double>(le<uint64_t>());
    } else if constexpr (UnitEnum<T>) {
      uint32_t i = static_cast<uint32_t>(varint<32>());
      if (ok() && i >= static_cast<uint32_t>(wire_variants(T{}))) fail(WireError::OutOfRange);
      v = ok() ? static_cast<T>(i) : T{};
    } else if constexpr (std::is_same_v<T, std::string>) {
      uint64_t n = varint<64>();
      if (!ok()) return;
      if (n > remaining()) {
        fail(WireError::EndOfData);
        return;
      }
      std::string_view s(reinterpret_cast<const char*>(p_), static_cast<size_t>(n));
      if (!valid_utf8(s)) {
        fail(WireError::BadUtf8);
        return;
      }
      v.assign(s);
      p_ += n;
    } else if constexpr (is_vector<T>::value) {
      get_list(v);
    } else if constexpr (is_array<T>::value) {
      for (auto& item : v) get(item);
    } else if constexpr (is_optional<T>::value) {
      uint8_t b = byte();
      if (b == 1) {
        get(v.emplace());
      } else {
        if (b > 1) fail(WireError::BadOption);
        v.reset();
      }
    } else if constexpr (is_tuple_like<T>::value) {
      std::apply([this](auto&... e) { (get(e), ...); }, v);
    } else if constexpr (VariantLike<T>) {
      constexpr size_t n = std::variant_size_v<variant_base_t<T>>;
      uint32_t i = static_cast<uint32_t>(varint<32>());
      if (!ok()) return;
      if (i >= n) {
        fail(WireError::OutOfRange);
        return;
      }
      get_alternative(v, i, std::make_index_sequence<n>{});
    } else if constexpr (std::is_same_v<T, std::monostate>) {
    } else if constexpr (requires { v.wire(*this); }) {
      v.wire(*this);
    } else {
      static_assert(always_false<T>, "type has no wire form");
    }
  }

 private:
  template <class V, size_t... I>
  void get_alternative(V& v, uint32_t i, std::index_sequence<I...>) {
    ((i == I ? (get(v.template emplace<I>()), 0) : 0), ...);
  }

  // The announced count is not trusted for memory: reserve only what the input could hold.
  template <class T>
  void get_list(std::vector<T>& out) {
    out.clear();
    uint64_t n = varint<64>();
    if (!ok()) return;
    if (n <= remaining()) {
      constexpr size_t cap = (size_t{1} << 20) / (sizeof(T) ? sizeof(T) : 1);
      out.reserve(static_cast<size_t>(n < cap ? n : cap));
    }
    for (uint64_t i = 0; i < n && ok(); ++i) {
      const uint8_t* before = p_;
      T item{};
      get(item);
      out.push_back(std::move(item));
      // An item that takes no bytes can never exhaust the input: refuse a count the input can't hold.
      if (ok() && p_ == before && n - i > remaining()) fail(WireError::EndOfData);
    }
  }

  const uint8_t* p_;
  const uint8_t* end_;
  // A plain flag rather than an optional: g++ 12 misreads the optional as uninitialised.
  bool failed_ = false;
  WireError error_ = WireError::EndOfData;
};

template <class T>
std::vector<uint8_t> to_bytes(const T& v) {
  Writer w;
  w.put(v);
  return std::move(w.bytes);
}

// Reads one T from the front of the input; bytes after it are left alone.
template <class T>
Result<T, WireError> from_bytes(std::span<const uint8_t> in) {
  Reader r(in);
  T v{};
  r.get(v);
  if (!r.ok()) return Err{*r.error()};
  return v;
}

}  // namespace tarvoln::wire
