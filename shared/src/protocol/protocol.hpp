#pragma once
// Decoding and encoding whole messages, and the shared rule for character names.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "world/protocol_types.hpp"
#include "base/result.hpp"
#include "wire/wire.hpp"

namespace tarvoln::protocol {

using wire::WireError;

// The largest server message accepted; a longer one is refused before any byte is read.
inline constexpr size_t MAX_MESSAGE = 65536;

struct CodecError {
  enum class Kind : uint8_t { TooLarge, Decode };
  Kind kind;
  uint64_t length = 0;               // TooLarge: the input length
  WireError wire = WireError::EndOfData;  // Decode: the read that failed

  static CodecError too_large(uint64_t n) { return {Kind::TooLarge, n, WireError::EndOfData}; }
  static CodecError decode(WireError e) { return {Kind::Decode, 0, e}; }
  friend bool operator==(const CodecError&, const CodecError&) = default;
};

std::string text(const CodecError& e);

// One message from the front of the input; bytes after its end are ignored.
template <class Msg>
Result<Msg, CodecError> decode(std::span<const uint8_t> in) {
  if (in.size() > MAX_MESSAGE) return Err{CodecError::too_large(in.size())};
  Msg m{};
  if (auto e = wire::read_into(in, m)) return Err{CodecError::decode(*e)};
  return m;
}

template <class Msg>
std::vector<uint8_t> encode(const Msg& m) {
  return wire::to_bytes(m);
}

// None when the name is acceptable, else the refusal text.
std::optional<std::string_view> validate_name(std::string_view name);

}  // namespace tarvoln::protocol
