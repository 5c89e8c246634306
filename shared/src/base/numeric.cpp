/*
 * Turns numbers into text with a fixed count of decimals, in the shortest form that reads back the
 * same, or with grouped digits.
 */
#include "base/numeric.hpp"

#include <charconv>
#include <fmt/format.h>
#include <system_error>

namespace tarvoln::num {

std::string fixed(double v, int decimals) { return fmt::format("{:.{}f}", v, decimals < 0 ? 0 : decimals); }

namespace {
template <class F>
std::string shortest_of(F v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // Enough for any double written out in full: the largest has 309 digits, and the smallest needs
  // about 330 characters.
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc{}) return fmt::format("{}", v);
  return std::string(buf, end);
}
}  // namespace

std::string shortest(double v) { return shortest_of(v); }
std::string shortest(float v) { return shortest_of(v); }

std::string group(uint64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of three digits remains: in 1234567 before the 2 and the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace tarvoln::num
