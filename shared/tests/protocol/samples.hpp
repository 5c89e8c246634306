#pragma once
// Pseudo-random values of any type that travels, for round trips, fuzz seeds and benchmarks.
// Every value made here is one the encoder can write and the decoder must read back equal (no
// not-a-number floats, which never compare equal).
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "protocol/messages.hpp"

namespace tarvoln::protocol {

// Failing expectations show the message, not its bytes.
inline void PrintTo(const ClientMsg& m, std::ostream* os) { *os << debug(m); }
inline void PrintTo(const ServerMsg& m, std::ostream* os) { *os << debug(m); }

namespace samples {

class Gen {
 public:
  explicit Gen(uint64_t seed, size_t max_list = 3) : rng_(seed), max_list_(max_list) {}

  template <class... T>
  void operator()(T&... v) {
    (fill(v), ...);
  }

  template <class T>
  void fill(T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      v = (rng_() & 1) != 0;
    } else if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t>) {
      v = static_cast<T>(rng_());
    } else if constexpr (std::is_integral_v<T>) {
      // A random width first, so every varint length turns up.
      constexpr unsigned bits = sizeof(T) * 8;
      const unsigned width = static_cast<unsigned>(rng_() % (bits + 1));
      const uint64_t mask = width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
      v = static_cast<T>(rng_() & mask);
      if constexpr (std::is_signed_v<T>) {
        if (rng_() & 1) v = static_cast<T>(~v);
      }
    } else if constexpr (std::is_same_v<T, float>) {
      do {
        v = std::bit_cast<float>(static_cast<uint32_t>(rng_()));
      } while (std::isnan(v));
    } else if constexpr (std::is_same_v<T, double>) {
      do {
        v = std::bit_cast<double>(static_cast<uint64_t>(rng_()));
      } while (std::isnan(v));
    } else if constexpr (wire::UnitEnum<T>) {
      v = static_cast<T>(rng_() % static_cast<uint32_t>(wire_variants(T{})));
    } else if constexpr (std::is_same_v<T, std::string>) {
      static constexpr std::string_view pieces[] = {"a", "Ann", "Wren_7", "é", "—", "日本", "\U0001F600", " ", "\"\\"};
      v.clear();
      for (size_t n = rng_() % 4; n > 0; --n) v += pieces[rng_() % std::size(pieces)];
    } else if constexpr (wire::is_vector<T>::value) {
      v.resize(rng_() % (max_list_ + 1));
      for (auto& item : v) fill(item);
    } else if constexpr (wire::is_array<T>::value) {
      for (auto& item : v) fill(item);
    } else if constexpr (wire::is_optional<T>::value) {
      if (rng_() & 1) {
        fill(v.emplace());
      } else {
        v.reset();
      }
    } else if constexpr (wire::is_tuple_like<T>::value) {
      std::apply([this](auto&... e) { (fill(e), ...); }, v);
    } else if constexpr (wire::VariantLike<T>) {
      alternative(v, rng_() % std::variant_size_v<wire::variant_base_t<T>>);
    } else if constexpr (requires { v.wire(*this); }) {
      v.wire(*this);
    } else {
      static_assert(wire::always_false<T>, "no sample for this type");
    }
  }

  // Makes v hold alternative i, with fresh field values.
  template <class V>
  void alternative(V& v, size_t i) {
    pick(v, i, std::make_index_sequence<std::variant_size_v<wire::variant_base_t<V>>>{});
  }

  template <class T>
  T make() {
    T v{};
    fill(v);
    return v;
  }

 private:
  template <class V, size_t... I>
  void pick(V& v, size_t i, std::index_sequence<I...>) {
    ((i == I ? (fill(v.template emplace<I>()), 0) : 0), ...);
  }

  std::mt19937_64 rng_;
  size_t max_list_;
};

// One value of each alternative of the tagged union, in tag order.
template <class V>
std::vector<V> every_variant(uint64_t seed, size_t max_list = 3) {
  Gen gen(seed, max_list);
  std::vector<V> out(std::variant_size_v<wire::variant_base_t<V>>);
  for (size_t i = 0; i < out.size(); ++i) gen.alternative(out[i], i);
  return out;
}

}  // namespace samples
}  // namespace tarvoln::protocol
