/*
 * Supplies the fixed message for each wire error and the full UTF-8 check, which the reader runs
 * on a string from its first non-ASCII byte onward.
 */
#include "wire/wire.hpp"

namespace tarvoln::wire {

std::string_view text(WireError e) {
  switch (e) {
    case WireError::EndOfData: return "Hit the end of buffer, expected more data";
    case WireError::BadVarint: return "Found a varint that didn't terminate. Is the usize too big for this platform?";
    case WireError::BadBool: return "Found a bool that wasn't 0 or 1";
    case WireError::BadUtf8: return "Tried to parse invalid utf-8";
    case WireError::BadOption: return "Found an Option discriminant that wasn't 0 or 1";
    case WireError::OutOfRange: return "Failed to deserialize: a variant index is out of range";
  }
  // Reached only by a value that matches no enumerator.
  return "Failed to deserialize";
}

bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    size_t n;
    uint32_t cp;
    uint32_t min;
    // Lead bytes 0xC0 and 0xC1 could only begin overlong forms, so they are rejected below.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // Tested before the continuation bytes are read, so a truncated sequence never reads past the
    // end.
    if (static_cast<size_t>(end - p) < n) return false;
    for (size_t i = 1; i < n; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // E0 80 80 decodes to 0, below the three-byte minimum 0x800, and is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += n;
  }
  return true;
}

}  // namespace tarvoln::wire
