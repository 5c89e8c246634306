#pragma once
// The XP charm: a 7/2 multiplier on XP gained, paid out of a charge the caller holds.
#include <cstdint>
#include <string>

namespace tarvoln::charm {

// The charm multiplies by MULTIPLIER_NUM / MULTIPLIER_DEN (a bonus of 250 %).
inline constexpr uint64_t MULTIPLIER_NUM = 7;
inline constexpr uint64_t MULTIPLIER_DEN = 2;
inline constexpr uint64_t PRICE = 50'000;
inline constexpr uint64_t FULL_CHARGE = 125'000'000;

struct Grant {
  uint64_t granted = 0;  // the XP to add
  uint64_t bonus = 0;    // the part of granted the charm added
  uint64_t used = 0;     // the charge to take off

  friend bool operator==(const Grant&, const Grant&) = default;
};

// Splits one gain of XP; the charm never carries a character more than two levels at once.
Grant grant(uint32_t level, uint64_t xp, uint64_t charge, uint64_t gained);

// "125M" for whole millions, else the grouped number ("50,000").
std::string short_(uint64_t n);
// "12,500 XP left"
std::string left_text(uint64_t n);

}  // namespace tarvoln::charm
