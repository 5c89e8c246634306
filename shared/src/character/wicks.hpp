#pragma once
// The Wicks: four tiers of trials a level-99 character passes in turn, each opened by bought
// Health or Mana; and the fixed record of the hidden boss one trial names.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/numeric.hpp"
#include "world/world.hpp"

namespace tarvoln::wicks {

using num::group;

// One trial of a tier; the tag is the variant index.
struct Trial {
  struct OfferXp {
    uint64_t amount = 0;
  };
  struct OfferMotes {
    uint64_t amount = 0;
  };
  struct OfferSapglass {
    uint32_t count = 0;
  };
  struct Slay {
    CreatureId creature;
  };
  // A trial whose content the world does not have yet; it can never be passed.
  struct NotInWorld {
    std::string_view text;
  };
  std::variant<OfferXp, OfferMotes, OfferSapglass, Slay, NotInWorld> value;

  constexpr uint16_t tag() const { return static_cast<uint16_t>(value.index()); }
  // "Offer 200,000,000,000 XP", "Slay Deepbole", "… (not in the world yet)".
  std::string text() const;
  // What its progress must reach.
  uint64_t need() const;
};

struct WickTier {
  std::span<const Trial> trials;  // at most eight, one per progress number
  uint32_t health = 0;            // bought Health that opens it
  uint32_t mana = 0;              // or bought Mana
  uint8_t wick = 0;               // its Wick number; unread here
};

// Tier t is the one a character holding t Wicks works on.
extern const std::array<WickTier, 4> TIERS;

// Only xp, health, damage, creature and cave are read here; the server's encounter gives the
// other numbers their meaning.
struct HiddenBoss {
  uint64_t xp = 0;
  uint64_t encounter_a = 0;
  uint32_t encounter_b = 0;
  uint32_t encounter_c = 0;
  uint32_t health = 0;
  uint32_t encounter_d = 0;
  uint32_t damage = 0;
  int32_t encounter_e = 0;
  uint32_t encounter_f = 0;
  uint32_t encounter_g = 0;
  CreatureId creature;
  CaveId cave;
};

inline constexpr HiddenBoss HIDDEN_BOSS{18'950'000, 1'800, 1, 5, 2'350'000, 8'000, 12'000, -90, 10, 10,
                                        CreatureId{17}, CaveId{4}};

// Why the next tier is barred; none when it is open. Only health and mana of `bought` are read.
std::optional<std::string> barred(uint32_t level, uint8_t held, const Stats& bought);
// Every trial paired with its progress, at most eight pairs, has reached its need.
bool passed(std::span<const Trial> trials, const std::array<uint64_t, 8>& progress);

const HiddenBoss* hidden_boss(CreatureId creature);
const HiddenBoss* hidden_in(CaveId cave);

}  // namespace tarvoln::wicks
