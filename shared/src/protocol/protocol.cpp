#include "protocol/protocol.hpp"

#include <fmt/format.h>

namespace tarvoln::protocol {

std::string text(const CodecError& e) {
  if (e.kind == CodecError::Kind::TooLarge) return fmt::format("frame too large ({} bytes)", e.length);
  return std::string(wire::text(e.wire));
}

namespace {
bool ascii_letter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Unicode scalar values of the text; a byte that starts no well-formed sequence counts as one
// value of its own, never as the ASCII character an overlong form would spell.
std::vector<uint32_t> scalars(std::string_view s) {
  constexpr uint32_t STRAY = 0xFFFD;
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (n == 1) {
      out.push_back(c);
      ++i;
    } else if (i + n <= s.size() && wire::valid_utf8(s.substr(i, n))) {
      uint32_t cp = c & (0x7F >> n);
      for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      out.push_back(cp);
      i += n;
    } else {
      out.push_back(STRAY);
      ++i;
    }
  }
  return out;
}
}  // namespace

std::optional<std::string_view> validate_name(std::string_view name) {
  auto chars = scalars(name);
  if (chars.size() < 3 || chars.size() > 16) return "name must be 3–16 characters";
  if (!ascii_letter(chars[0])) return "name must start with a letter";
  for (uint32_t c : chars)
    if (!ascii_letter(c) && !(c >= '0' && c <= '9') && c != '_') return "name may only use letters, digits and _";
  return std::nullopt;
}

}  // namespace tarvoln::protocol
