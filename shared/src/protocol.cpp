/*
 * Gives codec errors a readable text and checks character names. validate_name works on the code
 * points that scalars returns, so its limits count characters rather than bytes.
 */
#include "protocol.hpp"

#include <fmt/format.h>

namespace tarvoln::protocol {

std::string text(const CodecError& e) {
  if (e.kind == CodecError::Kind::TooLarge) return fmt::format("frame too large ({} bytes)", e.length);
  return std::string(wire::text(e.wire));
}

namespace {
bool ascii_letter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Unicode scalar values of well-formed UTF-8; a stray byte counts as one value of its own.
std::vector<uint32_t> scalars(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the string is shortened to the bytes left, at least one, so
    // the reads below stay in bounds and the loop advances.
    if (i + n > s.size()) n = s.size() - i;
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}
}  // namespace

std::optional<std::string_view> validate_name(std::string_view name) {
  auto chars = scalars(name);
  if (chars.size() < 3 || chars.size() > 16) return "name must be 3–16 characters";
  // chars[0] exists because the length check above has already turned away an empty name.
  if (!ascii_letter(chars[0])) return "name must start with a letter";
  for (uint32_t c : chars)
    if (!ascii_letter(c) && !(c >= '0' && c <= '9') && c != '_') return "name may only use letters, digits and _";
  return std::nullopt;
}

}  // namespace tarvoln::protocol
