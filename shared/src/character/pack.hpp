#pragma once
// The pack's size and where a piece of loot goes: a free slot, the vault, or motes when the pack
// is full (the Hollow Bones, Courier Wisp and Pyre Tithe nodes).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <variant>

#include "character/items.hpp"
#include "character/ossuary.hpp"
#include "world/world.hpp"

namespace tarvoln::pack {

// The tithe percent by Pyre Tithe rank 1 to 5.
inline constexpr std::array<uint64_t, 5> TITHE{50, 60, 70, 85, 100};
inline constexpr size_t VAULT_FULL = 100;

// The bases a character has asked to send to the vault.
using AutoDeposit = std::set<ItemBaseId>;

struct Holdings {
  std::span<const items::Item> pack;  // in pack order
  std::span<const items::Item> vault;
  const items::Equipment& worn;
  const ossuary::Nodes& nodes;
  const AutoDeposit& auto_deposit;
};

struct Placement {
  struct Vault {
    friend bool operator==(Vault, Vault) = default;
  };
  struct Pack {
    friend bool operator==(Pack, Pack) = default;
  };
  // The pack item at index is tithed for motes and the loot takes its place.
  struct Replace {
    size_t index;
    uint64_t motes;
    friend bool operator==(Replace, Replace) = default;
  };
  // The loot itself is tithed for motes.
  struct Tithe {
    uint64_t motes;
    friend bool operator==(Tithe, Tithe) = default;
  };
  struct Leave {
    friend bool operator==(Leave, Leave) = default;
  };

  std::variant<Vault, Pack, Replace, Tithe, Leave> value;

  friend bool operator==(const Placement&, const Placement&) = default;
};

// 50 slots and 12 a Hollow Bones rank, ranks above 5 as 5.
uint8_t pack_slots(uint8_t hollow_bones);
uint8_t capacity(const ossuary::Nodes& nodes);
// The Courier Wisp rank.
uint8_t wisp(const ossuary::Nodes& nodes);
// None for Pyre Tithe rank 0.
std::optional<uint64_t> tithe_percent(uint8_t pyre_tithe);
uint64_t tithe_value(const items::Item& item, uint8_t pyre_tithe);

// Whether the pack item may be given up for motes.
bool spinnable(const items::Item& item, const AutoDeposit& auto_deposit, uint8_t wisp);
// The spinnable item with the lowest sell price, the first of equal ones.
std::optional<size_t> cheapest_spinnable(std::span<const items::Item> pack, const AutoDeposit& auto_deposit,
                                         uint8_t wisp);
// Whether the loot should displace the pack item; `wanted` decides between plain equals.
bool better(const items::Item& loot, const items::Item& item, bool wanted);

Placement place(const items::Item& loot, const Holdings& holdings);

}  // namespace tarvoln::pack
