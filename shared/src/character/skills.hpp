#pragma once
// The skill tree of the three fighting classes: the node table, what a character has learned,
// skill points, the rank and auto-cast rules, the ability kit, and the rank texts.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "character/abilities.hpp"
#include "base/result.hpp"
#include "world/world.hpp"

namespace tarvoln::skills {

enum class SkillKind : uint8_t { Active, Passive, Ultimate };

// Ranks run 0 to 6.
inline constexpr uint8_t MAX_RANK = 6;
// The last auto-cast power.
inline constexpr uint8_t MAX_POWER = 10;
// The kit slot of the Ultimate.
inline constexpr uint8_t ULTIMATE_SLOT = 255;

struct Node {
  std::string_view name = {};    // passive nodes only; the others show their ability's name
  std::string_view branch = {};
  std::span<const SkillId> joined = {};  // SkillId 0: open from the start
  std::string_view blurb = {};   // passive nodes only
  std::optional<std::array<uint32_t, 7>> max_mana = {};  // max Mana needed for each rank
  uint32_t level = 0;       // the character level the node opens at
  SkillKind kind = SkillKind::Active;
  uint8_t grant = 0;        // AbilityId for active and Ultimate nodes, the passive number otherwise
  SkillId id;
  uint8_t wick = 0;         // Wicks the character must hold
  Class class_ = Class::Wayfarer;
  std::optional<SkillId> replaces = {};
  std::optional<SkillId> improves = {};
  bool innate = false;      // held without being learned

  std::string_view display_name() const;
  std::string_view description() const;
  const abilities::AbilityDef* ability() const;
  // None for passive nodes, missing abilities and the starter ability.
  std::optional<uint64_t> auto_price() const;
  // The price of auto-cast power step n.
  uint64_t auto_rank_price(uint8_t n) const;
};

struct Learned {
  uint8_t rank = 0;
  uint8_t auto_ = 0;  // 0: no auto-cast bought; n: power n − 1

  friend bool operator==(const Learned&, const Learned&) = default;
  TARVOLN_WIRE(rank, auto_)
};

// A character's learned skills; on the wire a list of (SkillId, Learned) pairs.
using LearnedMap = std::map<SkillId, Learned>;

struct Standing {
  uint32_t level = 0;
  uint32_t max_mana = 0;
  uint32_t bonus = 0;  // extra skill points
  uint8_t wicks = 0;

  uint32_t points() const;
};

struct KitEntry {
  const abilities::AbilityDef* ability = nullptr;  // never null in a built kit
  SkillId skill;
  uint8_t rank = 0;
  uint8_t slot = 0;  // 0..254, ULTIMATE_SLOT for the Ultimate
  bool auto_on = false;
  uint8_t auto_rank = 0;  // 0..10

  uint32_t auto_gap() const;
  friend bool operator==(const KitEntry&, const KitEntry&) = default;
};

struct SkillError {
  struct NotYours {
    friend bool operator==(NotYours, NotYours) = default;
  };
  struct Maxed {
    friend bool operator==(Maxed, Maxed) = default;
  };
  struct NotJoined {
    friend bool operator==(NotJoined, NotJoined) = default;
  };
  struct NoPoints {
    friend bool operator==(NoPoints, NoPoints) = default;
  };
  struct NoRank {
    friend bool operator==(NoRank, NoRank) = default;
  };
  struct AlwaysOn {
    friend bool operator==(AlwaysOn, AlwaysOn) = default;
  };
  struct CantAfford {
    uint64_t price = 0;
    friend bool operator==(const CantAfford&, const CantAfford&) = default;
  };
  struct UltimateNoAuto {
    friend bool operator==(UltimateNoAuto, UltimateNoAuto) = default;
  };
  struct NeedsLevel {
    uint32_t level = 0;
    friend bool operator==(const NeedsLevel&, const NeedsLevel&) = default;
  };
  struct NeedsWick {
    uint8_t wicks = 0;
    friend bool operator==(const NeedsWick&, const NeedsWick&) = default;
  };
  struct NeedsMana {
    uint32_t max_mana = 0;
    friend bool operator==(const NeedsMana&, const NeedsMana&) = default;
  };
  struct Replaced {
    SkillId by;
    friend bool operator==(const Replaced&, const Replaced&) = default;
  };
  using Value = std::variant<NotYours, Maxed, NotJoined, NoPoints, NoRank, AlwaysOn, CantAfford, UltimateNoAuto,
                             NeedsLevel, NeedsWick, NeedsMana, Replaced>;

  Value value;

  template <class Alt>
    requires std::is_constructible_v<Value, Alt>
  SkillError(Alt alt) : value(std::move(alt)) {}

  size_t tag() const { return value.index(); }
  template <class Alt>
  bool is() const {
    return std::holds_alternative<Alt>(value);
  }
  std::string text() const;
  friend bool operator==(const SkillError&, const SkillError&) = default;
};

// Lookups.
const Node* node(SkillId id);
std::span<const Node> nodes(Class c);
std::span<const Node> all();

uint8_t rank(const LearnedMap& learned, SkillId id);
bool active(const LearnedMap& learned, const Node& n);
std::optional<SkillId> replaced_by(Class c, const LearnedMap& learned, SkillId id);
uint8_t passive_rank(Class c, const LearnedMap& learned, uint8_t passive);
uint8_t passive_acting(Class c, const LearnedMap& learned, uint8_t wicks, uint8_t passive);
std::optional<uint8_t> auto_rank(const LearnedMap& learned, const Node& n);

// Points.
uint32_t points_at(uint32_t level);
uint32_t points_spent(Class c, const LearnedMap& learned);
uint32_t points_left(Class c, uint32_t level, const LearnedMap& learned);
uint32_t points_left_with(Class c, const Standing& standing, const LearnedMap& learned);

// Rules.
Result<Unit, SkillError> can_rank(Class c, const Standing& standing, const LearnedMap& learned, SkillId id);
Result<uint8_t, SkillError> learn(Class c, const Standing& standing, LearnedMap& learned, SkillId id);
Result<uint64_t, SkillError> auto_cost(Class c, const LearnedMap& learned, SkillId id);
Result<uint8_t, SkillError> buy_auto(Class c, uint64_t& motes, LearnedMap& learned, SkillId id);
void seed(Class c, LearnedMap& learned);
LearnedMap spread(Class c, uint32_t level);
LearnedMap spread_with(Class c, const Standing& standing);
LearnedMap sanitized(Class c, uint32_t level, uint32_t bonus, const LearnedMap& learned);

// Kit.
std::vector<KitEntry> kit(Class c, const LearnedMap& learned, uint8_t wicks, std::span<const AbilityId> order);
std::vector<AbilityId> reorder(std::span<const KitEntry> kit, AbilityId ability, uint8_t slot);
uint32_t auto_gap(const abilities::AbilityDef& ability, uint8_t rank, uint8_t power);

// The short effect line of a node at a rank.
std::string rank_text(const Node& n, uint8_t rank);

}  // namespace tarvoln::skills
