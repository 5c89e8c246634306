/*
 * Turns key texts into engine Strings and lists of pairs into ordered dictionaries. Literals go
 * through a table held per thread, so equal texts give the same String there. dict() relies on
 * this to append a new key without a lookup, and goes over to a plain set for the rest of the list
 * once a key was made afresh. The remaining helpers clamp script coordinates into a room
 * identifier and print level ranges.
 */
#include "views/view.hpp"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "per_thread.hpp"

namespace tarvoln::views {

Key::Made& Key::made() { return binding::per_thread<Made>(); }

String Key::string(Made& made) const { return literal_ ? made.literal(text_) : String(text_); }

String Key::string() const { return string(made()); }

String interned(std::string_view static_text) {
  if (static_text.empty()) return String();
  return Key::made().literal(static_text);
}

namespace detail {

Dictionary dict(Pair* pairs, size_t count) {
  Dictionary d;
  d.reserve(count);
  Key::Made& made = Key::made();
  // While every key so far is its text's one String, a repeat is the same String again, and a
  // filter on length and end letters leaves few keys to look back on.
  bool all_shared = true;
  uint64_t seen = 0;
  for (size_t i = 0; i < count; ++i) {
    auto& [key, value] = pairs[i];
    String k = key.string(made);
    all_shared = all_shared && key.shared();
    if (!all_shared) {
      d.set(std::move(k), std::move(value));
      continue;
    }
    const std::string_view text = key.text();
    // A clear bit proves the key new, a set bit only hints at a repeat. "name" gives 4 * 7 + 110 *
    // 3 + 101 = 459, so bit 11, which other texts may share; the entries then decide.
    const size_t mix = text.empty() ? 0
                                    : text.size() * 7 + static_cast<unsigned char>(text.front()) * 3 +
                                          static_cast<unsigned char>(text.back());
    const uint64_t bit = uint64_t{1} << (mix & 63);
    bool repeated = false;
    if (seen & bit) {
      for (const auto& entry : d.entries()) repeated = repeated || entry.first.get<String>().same(k);
    }
    seen |= bit;
    if (repeated) {
      d.set(std::move(k), std::move(value));
    } else {
      d.append_distinct(std::move(k), std::move(value));
    }
  }
  return d;
}

}  // namespace detail

RoomId room_id(int32_t x, int32_t y) {
  return {static_cast<uint16_t>(std::clamp<int32_t>(x, 0, 65535)),
          static_cast<uint8_t>(std::clamp<int32_t>(y, 0, 255))};
}

std::string level_text(uint32_t lo, uint32_t hi) {
  if (lo == hi) return fmt::format("{}", lo);
  return fmt::format("{}–{}", lo, hi);
}

}  // namespace tarvoln::views
