#include "views/view.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace tarvoln::views {

Dictionary dict(std::vector<Pair>&& pairs) {
  Dictionary d;
  for (auto& [key, value] : pairs) d.set(String(key), std::move(value));
  pairs.clear();
  return d;
}

RoomId room_id(int32_t x, int32_t y) {
  return {static_cast<uint16_t>(std::clamp<int32_t>(x, 0, 65535)),
          static_cast<uint8_t>(std::clamp<int32_t>(y, 0, 255))};
}

std::string level_text(uint32_t lo, uint32_t hi) {
  if (lo == hi) return fmt::format("{}", lo);
  return fmt::format("{}–{}", lo, hi);
}

}  // namespace tarvoln::views
