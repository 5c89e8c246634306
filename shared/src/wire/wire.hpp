#pragma once
// The binary encoding every record and message travels in.
//
// A record opts in with TARVOLN_WIRE(field, ...), listing its fields in wire order; the one list
// serves both the writer and the reader. A unit enumeration opts in with a constexpr
// `wire_variants(E)` found by argument-dependent lookup, giving its number of variants.
//
// The reader keeps the first failure and reads nothing after it, so a record's read is a plain
// sequence of field reads; the caller looks at the failure once, at the end.
#include <algorithm>
#include <array>
#include <cstddef>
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
  [[gnu::always_inline]] void wire(Io& io) {                           \
    io(__VA_ARGS__);                                                   \
  }                                                                    \
  template <class Io>                                                  \
  [[gnu::always_inline]] void wire(Io& io) const {                     \
    io(__VA_ARGS__);                                                   \
  }                                                                    \
  static constexpr std::string_view wire_names() { return #__VA_ARGS__; } \
  auto wire_tie() const { return std::tie(__VA_ARGS__); }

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

// The most bytes a value of T can take on the wire; UNBOUNDED for texts, lists and anything
// holding one. A reader with that many bytes left can read a T without an end check.
inline constexpr size_t UNBOUNDED = SIZE_MAX;

constexpr size_t add_bound(size_t a, size_t b) { return a == UNBOUNDED || b == UNBOUNDED ? UNBOUNDED : a + b; }

template <class T>
constexpr size_t max_wire_size();

template <class... F>
constexpr size_t max_wire_size_sum(const std::tuple<F...>*) {
  size_t n = 0;
  ((n = add_bound(n, max_wire_size<std::remove_cvref_t<F>>())), ...);
  return n;
}

template <class... A>
constexpr size_t max_wire_size_alternatives(const std::variant<A...>*) {
  size_t n = 0;
  ((n = max_wire_size<A>() == UNBOUNDED || n == UNBOUNDED ? UNBOUNDED : std::max(n, max_wire_size<A>())), ...);
  return add_bound(5, n);
}

template <class T>
constexpr size_t max_wire_size() {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t>) {
    return 1;
  } else if constexpr (std::is_integral_v<T>) {
    return (sizeof(T) * 8 + 6) / 7;
  } else if constexpr (std::is_floating_point_v<T>) {
    return sizeof(T);
  } else if constexpr (UnitEnum<T>) {
    return 5;
  } else if constexpr (is_optional<T>::value) {
    return add_bound(1, max_wire_size<typename T::value_type>());
  } else if constexpr (is_array<T>::value) {
    constexpr size_t item = max_wire_size<typename T::value_type>();
    return item == UNBOUNDED ? UNBOUNDED : item * std::tuple_size_v<T>;
  } else if constexpr (is_tuple_like<T>::value) {
    return max_wire_size_sum(static_cast<const decltype(std::apply(
                                 [](const auto&... e) { return std::tie(e...); }, std::declval<const T&>()))*>(nullptr));
  } else if constexpr (VariantLike<T>) {
    return max_wire_size_alternatives(static_cast<const variant_base_t<T>*>(nullptr));
  } else if constexpr (std::is_same_v<T, std::monostate>) {
    return 0;
  } else if constexpr (requires(const T& v) { v.wire_tie(); }) {
    return max_wire_size_sum(static_cast<const decltype(std::declval<const T&>().wire_tie())*>(nullptr));
  } else {
    return UNBOUNDED;
  }
}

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

// Checked reads test for the end of the input before every byte; an unchecked reader is only
// made for a value whose longest form fits in what is left, and reads it with no end test.
template <bool Checked>
class BasicReader {
 public:
  explicit BasicReader(std::span<const uint8_t> in) : p_(in.data()), end_(in.data() + in.size()) {}

  bool ok() const { return !failed_; }
  std::optional<WireError> error() const {
    if (!failed_) return std::nullopt;
    return error_;
  }
  size_t remaining() const { return static_cast<size_t>(end_ - p_); }

  // Keeps the first failure; everything after it reads as empty without touching the input.
  // (An unchecked reader goes on over bytes it may read anyway; its caller drops the values.)
  [[gnu::always_inline]] void fail(WireError e) {
    if (!failed_) error_ = e;
    failed_ = true;
    if constexpr (Checked) p_ = end_;
  }

  [[gnu::always_inline]] uint8_t byte() {
    if constexpr (Checked) {
      if (p_ == end_) {
        fail(WireError::EndOfData);
        return 0;
      }
    }
    return *p_++;
  }

  // An unsigned varint of `bits` width: at most ceil(bits / 7) bytes, the last one holding only
  // the bits that are left.
  template <unsigned Bits>
  [[gnu::always_inline]] uint64_t varint() {
    constexpr unsigned max_bytes = (Bits + 6) / 7;
    constexpr uint8_t last_max = static_cast<uint8_t>((1u << (Bits - 7 * (max_bytes - 1))) - 1);
    // Most varints are one byte; and with room for the longest form, no byte needs an end test.
    // The length stays a predicted branch: computing it from a loaded word instead puts the load,
    // the bit count and the step on one chain of latency from each varint to the next.
    if ((!Checked || p_ != end_) && *p_ < 0x80) [[likely]]
      return *p_++;
    if (Checked && remaining() < max_bytes) [[unlikely]]
      return varint_near_end<Bits>();
    const uint8_t* p = p_ + 1;
    uint64_t v = *p_ & 0x7F;
    for (unsigned i = 1; i < max_bytes - 1; ++i) {
      const uint8_t b = *p++;
      v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) {
        p_ = p;
        return v;
      }
    }
    const uint8_t b = *p++;
    if (b > last_max) [[unlikely]] {
      fail(WireError::BadVarint);
      return 0;
    }
    p_ = p;
    return v | (static_cast<uint64_t>(b) << (7 * (max_bytes - 1)));
  }

  // The index of an enumeration or a tagged union: one byte below 128 in practice.
  [[gnu::always_inline]] uint32_t index() {
    if ((!Checked || p_ != end_) && *p_ < 0x80) [[likely]]
      return *p_++;
    return static_cast<uint32_t>(varint<32>());
  }

  template <class U>
  [[gnu::always_inline]] U le() {
    if constexpr (Checked) {
      if (remaining() < sizeof(U)) {
        fail(WireError::EndOfData);
        return 0;
      }
    }
    U v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, p_, sizeof(U));
    } else {
      for (size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(p_[i]) << (8 * i));
    }
    p_ += sizeof(U);
    return v;
  }

  template <class... T>
  [[gnu::always_inline]] void operator()(T&... v) {
    (sub(v), ...);
  }

  // Inlining is left to the compiler here, so that the message sets compile in reasonable time
  // and memory; an unchecked read is inlined whole (see `sub`).
  template <class T>
  void get(T& v) {
    // A composite of bounded size with room for its longest form: one end test for all of it.
    if constexpr (Checked && !std::is_arithmetic_v<T> && !std::is_enum_v<T> && bounded<T>) {
      if (remaining() >= max_wire_size<T>()) {
        BasicReader<false> fast(p_, end_);
        fast.read_value(v);
        p_ = fast.p_;
        if (fast.failed_) fail(fast.error_);
        return;
      }
    }
    read_value(v);
  }

 private:
  template <bool>
  friend class BasicReader;

  template <class T>
  static constexpr bool bounded = max_wire_size<T>() > 0 && max_wire_size<T>() != UNBOUNDED;

  BasicReader(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}

  // A part of a value: through `get` when checked; inlined in place when unchecked, so that the
  // unchecked reader's position stays in a register across the whole value.
  template <class T>
  [[gnu::always_inline]] void sub(T& v) {
    if constexpr (Checked) {
      get(v);
    } else {
      read_value(v);
    }
  }

  template <class T>
  [[gnu::always_inline]] void read_value(T& v) {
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
      uint32_t i = index();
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
      if (!ascii_or_valid_utf8(s)) {
        fail(WireError::BadUtf8);
        return;
      }
      v.assign(s);
      p_ += n;
    } else if constexpr (is_vector<T>::value) {
      get_list(v);
    } else if constexpr (is_array<T>::value) {
      for (auto& item : v) sub(item);
    } else if constexpr (is_optional<T>::value) {
      uint8_t b = byte();
      if (b == 1) {
        sub(v.emplace());
      } else {
        if (b > 1) fail(WireError::BadOption);
        v.reset();
      }
    } else if constexpr (is_tuple_like<T>::value) {
      std::apply([this](auto&... e) { (sub(e), ...); }, v);
    } else if constexpr (VariantLike<T>) {
      constexpr size_t n = std::variant_size_v<variant_base_t<T>>;
      uint32_t i = index();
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

  // The same read with an end test before every byte, for a varint that may run past the input.
  // Out of line and free of the reader's address, so a reader held in registers stays there.
  struct Slow {
    uint64_t value;
    const uint8_t* p;
    WireError error;
    bool ok;
  };
  template <unsigned Bits>
  [[gnu::noinline]] static Slow varint_slow(const uint8_t* p, const uint8_t* end) {
    constexpr unsigned max_bytes = (Bits + 6) / 7;
    constexpr uint8_t last_max = static_cast<uint8_t>((1u << (Bits - 7 * (max_bytes - 1))) - 1);
    uint64_t v = 0;
    for (unsigned i = 0; i < max_bytes; ++i) {
      if (p == end) return {0, p, WireError::EndOfData, false};
      uint8_t b = *p++;
      if (i == max_bytes - 1) {
        if (b > last_max) return {0, p, WireError::BadVarint, false};
        return {v | (static_cast<uint64_t>(b) << (7 * i)), p, WireError::EndOfData, true};
      }
      v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
      if (!(b & 0x80)) return {v, p, WireError::EndOfData, true};
    }
    return {v, p, WireError::EndOfData, true};  // not reached
  }
  template <unsigned Bits>
  [[gnu::always_inline]] uint64_t varint_near_end() {
    const Slow r = varint_slow<Bits>(p_, end_);
    p_ = r.p;
    if (!r.ok) {
      fail(r.error);
      return 0;
    }
    return r.value;
  }

  template <class V, size_t I>
  static void read_alternative(BasicReader& r, V& v) {
    r.get(v.template emplace<I>());
  }

  // One indirect call through a table, however many alternatives: the message sets have 65.
  // A large set (the message sets have 65) goes through one indirect call; a small one through
  // a few compares, which keep the reader in registers.
  template <class V, size_t... I>
  void get_alternative(V& v, uint32_t i, std::index_sequence<I...>) {
    if constexpr (sizeof...(I) > 8) {
      using Read = void (*)(BasicReader&, V&);
      static constexpr Read table[] = {&BasicReader::read_alternative<V, I>...};
      table[i](*this, v);
    } else {
      ((i == I ? (sub(v.template emplace<I>()), 0) : 0), ...);
    }
  }

  // Texts are mostly ASCII: a plain scan settles those, the full check takes the rest.
  static bool ascii_or_valid_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i)
      if (static_cast<unsigned char>(s[i]) >= 0x80) return valid_utf8(s.substr(i));
    return true;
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
    uint64_t i = 0;
    if constexpr (Checked && bounded<T>) {
      // While the longest item fits, read items with the position held in a register.
      BasicReader<false> fast(p_, end_);
      for (; i < n && fast.remaining() >= max_wire_size<T>(); ++i) {
        read_item(fast, out);
        if (fast.failed_) break;
      }
      p_ = fast.p_;
      if (fast.failed_) {
        fail(fast.error_);
        return;
      }
    }
    for (; i < n; ++i) {
      const uint8_t* before = p_;
      read_item(*this, out);
      if (!ok()) return;
      // An item that takes no bytes can never exhaust the input: refuse a count the input can't hold.
      if (p_ == before && n - i > remaining()) fail(WireError::EndOfData);
    }
  }

  template <class R, class T>
  [[gnu::always_inline]] static void read_item(R& r, std::vector<T>& out) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      // A plain item is read into a local, which the compiler keeps in registers: its byte
      // stores cannot alias the read position.
      T item{};
      r.sub(item);
      out.push_back(item);
    } else {
      // Anything owning storage is read in place, not built aside and moved in.
      r.sub(out.emplace_back());
    }
  }

  const uint8_t* p_;
  const uint8_t* end_;
  // A plain flag rather than an optional: g++ 12 misreads the optional as uninitialised.
  bool failed_ = false;
  WireError error_ = WireError::EndOfData;
};

using Reader = BasicReader<true>;

template <class T>
std::vector<uint8_t> to_bytes(const T& v) {
  Writer w;
  w.put(v);
  return std::move(w.bytes);
}

// Reads one T from the front of the input into `out`; bytes after it are left alone. None on
// success, else the first failure (and `out` holds whatever was read before it).
template <class T>
std::optional<WireError> read_into(std::span<const uint8_t> in, T& out) {
  Reader r(in);
  r.get(out);
  return r.error();
}

template <class T>
Result<T, WireError> from_bytes(std::span<const uint8_t> in) {
  T v{};
  if (auto e = read_into(in, v)) return Err{*e};
  return v;
}

}  // namespace tarvoln::wire
