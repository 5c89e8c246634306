/*
 * Turns stats into text, names into classes, and levels into stat points. A class's curve names a
 * growth kind for force, insight and finesse; gained() turns such a kind and a level into points,
 * while growth() marks the one stat that grows every level. The functions keep no state and can be
 * called in any order.
 */
#include "world/world.hpp"

#include <fmt/format.h>

namespace tarvoln {

std::string stats_text(const Stats& s) {
  return fmt::format("Stats {{ force: {}, insight: {}, finesse: {}, health: {}, mana: {} }}", s.force, s.insight,
                     s.finesse, s.health, s.mana);
}

namespace growth {
// At level 7 the three kinds give 6, 3 and 2. Level 0 is raised to 1 first, since m - 1 would
// otherwise wrap round.
uint32_t gained(Growth kind, uint32_t level) {
  uint32_t m = level == 0 ? 1 : level;
  switch (kind) {
    case Growth::EveryLevel: return m - 1;
    case Growth::EverySecondLevel: return m / 2;
    case Growth::EveryThirdLevel: return m / 3;
  }
  return 0;
}
}  // namespace growth

namespace classes {

namespace {
// Folds only a, so b must already be lower case.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}
}  // namespace

std::optional<Class> from_name(std::string_view name) {
  static constexpr std::string_view names[4] = {"wayfarer", "windcaller", "bulwark", "skirmisher"};
  for (size_t i = 0; i < 4; ++i)
    if (ascii_iequal(name, names[i])) return ALL[i];
  return std::nullopt;
}

Curve curve(Class c) {
  switch (c) {
    case Class::Wayfarer:
    case Class::Bulwark: return {Growth::EveryLevel, Growth::EveryThirdLevel, Growth::EverySecondLevel};
    case Class::Windcaller: return {Growth::EveryThirdLevel, Growth::EveryLevel, Growth::EverySecondLevel};
    case Class::Skirmisher: return {Growth::EverySecondLevel, Growth::EveryThirdLevel, Growth::EveryLevel};
  }
  return {Growth::EveryLevel, Growth::EveryThirdLevel, Growth::EverySecondLevel};
}

Stats growth(Class c) {
  Curve k = curve(c);
  return Stats{k.force == Growth::EveryLevel ? 1u : 0u, k.insight == Growth::EveryLevel ? 1u : 0u,
               k.finesse == Growth::EveryLevel ? 1u : 0u, 0, 0};
}

}  // namespace classes
}  // namespace tarvoln
