#pragma once
// The Nova tree: its sixteen nodes, buying ranks with Stardust and motes, the XP at which
// Stardust is earned, Nova names, and what other rules read from node ranks.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "craft/materials.hpp"
#include "base/result.hpp"
#include "world/world.hpp"

namespace tarvoln {

namespace ossuary {
// The nodes a character has bought, by id, with their ranks.
using Nodes = std::map<NodeId, uint8_t>;
}  // namespace ossuary

struct NodeGate {
  // Wick: from rank `from` on, rank R needs R − from + 1 Wicks held.
  // Novas: from rank `from` on, needs `novas` Novas gone.
  // Legendary: from rank `from` on, needs a legendary crafter.
  enum Kind : uint8_t { Open = 0, Wick = 1, Novas = 2, Legendary = 3 };

  Kind kind = Open;
  uint8_t from = 0;
  uint32_t novas = 0;
};

// A material that a rank also takes.
struct CraftCost {
  uint8_t rank;
  uint32_t amount;
  MaterialId material;
};

struct NodeDef {
  NodeGate gate;
  std::string_view name;
  std::string_view description;
  std::span<const uint32_t> stardust;  // by rank from 1; its length is the highest rank
  std::span<const CraftCost> craft_costs;
  std::optional<std::span<const uint64_t>> motes;  // none: Stardust × 125000
  std::optional<std::string_view> note;             // a node with a note can't be bought
  NodeId id;

  uint8_t max_rank() const { return static_cast<uint8_t>(stardust.size()); }
  // The effect text at rank r.
  std::string rank_text(uint8_t r) const;
  // The first material cost of the rank, as (amount, material).
  std::optional<std::pair<uint32_t, MaterialId>> craft_cost_at(uint8_t rank) const;
};

struct Buyer {
  uint32_t novas = 0;
  uint8_t wicks = 0;
  bool legendary = false;  // some craft has reached Legendary
};

// What a purchase pays from; the mote reserve makes up what the motes lack.
struct Purse {
  uint64_t& stardust;
  uint64_t& motes;
  uint64_t& reserve;
  Stock& stock;
};

struct BuyError {
  struct NoSuchNode {
    friend bool operator==(NoSuchNode, NoSuchNode) = default;
  };
  struct NotOpen {
    friend bool operator==(NotOpen, NotOpen) = default;
  };
  struct NotInWorld {
    std::string_view note;
    friend bool operator==(NotInWorld, NotInWorld) = default;
  };
  struct Full {
    friend bool operator==(Full, Full) = default;
  };
  struct NeedsWick {
    uint8_t wicks;
    friend bool operator==(NeedsWick, NeedsWick) = default;
  };
  struct NeedsNovas {
    uint32_t novas;
    friend bool operator==(NeedsNovas, NeedsNovas) = default;
  };
  struct NeedsLegendary {
    friend bool operator==(NeedsLegendary, NeedsLegendary) = default;
  };
  struct NeedsMaterial {
    MaterialId material;
    uint32_t amount;
    uint32_t held;
    friend bool operator==(NeedsMaterial, NeedsMaterial) = default;
  };
  struct NeedsStardust {
    uint64_t price;
    uint64_t held;
    friend bool operator==(NeedsStardust, NeedsStardust) = default;
  };
  struct NeedsMotes {
    uint64_t price;
    uint64_t held;  // reserve included
    friend bool operator==(NeedsMotes, NeedsMotes) = default;
  };

  std::variant<NoSuchNode, NotOpen, NotInWorld, Full, NeedsWick, NeedsNovas, NeedsLegendary, NeedsMaterial,
               NeedsStardust, NeedsMotes>
      value;

  std::string text() const;

  friend bool operator==(const BuyError&, const BuyError&) = default;
};

// A Nova refused; carries the level at which a Nova opens.
struct NovaRefusal {
  uint32_t level = 0;

  std::string text() const;

  friend bool operator==(const NovaRefusal&, const NovaRefusal&) = default;
};

namespace ossuary {

inline constexpr uint64_t MOTES_PER_STARDUST = 125000;

extern const std::array<NodeDef, 16> NODES;

struct Price {
  uint64_t stardust = 0;
  uint64_t motes = 0;
  friend bool operator==(const Price&, const Price&) = default;
};

// The re-form after a Nova.
struct Reform {
  uint32_t level = 0;
  uint32_t health = 0;  // Health bought
  uint32_t mana = 0;    // Mana bought
  friend bool operator==(const Reform&, const Reform&) = default;
};

struct NextStardust {
  uint64_t xp = 0;
  uint64_t at = 0;      // the XP of the next Stardust
  uint32_t number = 0;  // that Stardust's number
  friend bool operator==(const NextStardust&, const NextStardust&) = default;
};

// Ids 1 to 17 but 10.
const NodeDef* node(NodeId id);
uint8_t rank(const Nodes& nodes, NodeId id);

// The prices of the node's next rank. `motes` is what can be spent on motes, reserve included.
Result<Price, BuyError> can_buy(const Nodes& nodes, NodeId id, const Buyer& buyer, uint64_t stardust,
                                uint64_t motes);
// The new rank; a refusal changes nothing.
Result<uint8_t, BuyError> buy(Nodes& nodes, NodeId id, const Buyer& buyer, Purse& purse);

// None when the rank takes no material; else the cost when the stock holds it.
Result<std::optional<std::pair<uint32_t, MaterialId>>, BuyError> craft_cost_check(const NodeDef& def, uint8_t rank,
                                                                                   const Stock& stock);

// Only entries of real nodes, each capped at its node's highest rank; ranks of 0 dropped.
Nodes sanitized(const Nodes& nodes);

// The XP at which the n-th Stardust comes; saturates.
uint64_t NM(uint32_t n, uint32_t novas);
uint32_t stardust_for(uint64_t xp, uint32_t novas);
NextStardust next_stardust(uint64_t xp, uint32_t novas);

// "Nova XIV"
std::string nova_name(uint32_t n);

uint32_t skill_bonus(const Nodes& nodes);
uint32_t old_scars_points(uint8_t rank);
// Tenths of a second between the Waking Gale's casts; none at rank 0.
std::optional<uint32_t> waking_gale_ticks(uint8_t rank);
std::optional<Reform> long_memory(uint8_t rank);
uint8_t remembered_armor_tier(uint8_t rank);

}  // namespace ossuary
}  // namespace tarvoln
