#pragma once
// Item procs: the five item bases whose hits (or blows taken) can set off an extra effect, with
// their tooltips and combat-log lines. The server resolves them; these are the definitions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "world/world.hpp"

namespace tarvoln::procs {

// Shares, chances and fractions are fractions of 1; ticks are tenths of a second.
struct ProcEffect {
  // Sleet on the target and `count` − 1 creatures nearest it, `share` of max Mana split
  // between them, `lone` of that on a target alone.
  struct Sleet {
    float share;
    float lone;
    size_t count;
    uint32_t reach;
    float floor;
  };
  // Every creature in the room loses `share` of its max Health (`boss` for bosses); one left
  // under `below` is finished off, healing up to `cap` more.
  struct Thirst {
    float share;
    float boss;
    float poisoned;
    float below;
    float cap;
  };
  struct Coin {
    float lucky;
    float mana;
    float share;
    float floor;
    int32_t ac;
    uint64_t ticks;
  };
  struct Burn {
    float share;
    float floor;
  };
  struct Hide {
    float mend;
    float taken;
    uint64_t ticks;
  };

  std::variant<Sleet, Thirst, Coin, Burn, Hide> value;

  // "Sleet", "Thirst", "Coin", "Burn" or "Hide": what the client shows for a proc event.
  std::string_view name() const;
  // "Burn { share: 0.35, floor: 0.03 }"
  std::string debug_text() const;
};

inline constexpr uint8_t ON_HIT = 0;
inline constexpr uint8_t WHEN_STRUCK = 1;

struct ProcDef {
  ProcEffect effect;
  std::string_view name;
  uint64_t cooldown;  // tenths of a second
  float chance;
  ItemBaseId base;
  uint8_t trigger;  // ON_HIT or WHEN_STRUCK
};

extern const std::array<ProcDef, 5> PROCS;

// None for every base but 71, 72, 73, 75 and 77.
const ProcDef* proc_of(ItemBaseId base);

// A fraction as a percent: a whole number when within 0.05 of one, else one decimal.
std::string percent_text(float fraction);

// Empty for a base without a proc.
std::string tooltip(ItemBaseId base);
std::string tooltip(const ProcDef& def);
// One proc event as the server reports it; empty for a base without a proc.
std::string log_line(ItemBaseId base, uint64_t struck, uint32_t healed, uint32_t mana, uint32_t finished, bool lucky,
                     bool wild);

}  // namespace tarvoln::procs
