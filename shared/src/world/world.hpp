#pragma once
// The identifiers of the game world and the small content types every module shares.
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "wire/wire.hpp"

namespace tarvoln {

// A distinct identifier type wrapping one number; Tag::name is its name in the validator's reports.
template <class Tag, class T>
struct Id {
  using value_type = T;
  T value = 0;

  friend auto operator<=>(const Id&, const Id&) = default;
  TARVOLN_WIRE(value)
};

// "CaveId(7)"
template <class Tag, class T>
std::string id_text(Id<Tag, T> id) {
  return std::string(Tag::name) + "(" + std::to_string(id.value) + ")";
}

#define TARVOLN_ID(Name, Type)                           \
  struct Name##Tag {                                     \
    static constexpr std::string_view name = #Name;      \
  };                                                     \
  using Name = Id<Name##Tag, Type>;

TARVOLN_ID(CaveId, uint8_t)
TARVOLN_ID(CreatureId, uint16_t)
TARVOLN_ID(AreaId, uint16_t)
TARVOLN_ID(IslandId, uint16_t)
TARVOLN_ID(ItemBaseId, uint16_t)
TARVOLN_ID(SkillId, uint8_t)
TARVOLN_ID(AbilityId, uint8_t)
TARVOLN_ID(NodeId, uint8_t)
TARVOLN_ID(MaterialId, uint16_t)
TARVOLN_ID(QuestId, uint16_t)
TARVOLN_ID(NpcId, uint16_t)

struct RoomId {
  uint16_t zone = 0;
  uint8_t index = 0;

  friend auto operator<=>(const RoomId&, const RoomId&) = default;
  TARVOLN_WIRE(zone, index)
};

enum class Depth : uint8_t { I, II };
constexpr uint32_t wire_variants(Depth) { return 2; }

enum class Class : uint8_t { Wayfarer, Windcaller, Bulwark, Skirmisher };
constexpr uint32_t wire_variants(Class) { return 4; }

struct Stats {
  uint32_t force = 0;
  uint32_t insight = 0;
  uint32_t finesse = 0;
  uint32_t health = 0;
  uint32_t mana = 0;

  friend bool operator==(const Stats&, const Stats&) = default;
  TARVOLN_WIRE(force, insight, finesse, health, mana)
};

// "Stats { force: 3, insight: 3, finesse: 3, health: 0, mana: 0 }"
std::string stats_text(const Stats& s);

enum class Growth : uint8_t { EveryLevel, EverySecondLevel, EveryThirdLevel };

namespace growth {
// Points a stat of this growth kind has gained by the level (level 0 counts as 1).
uint32_t gained(Growth kind, uint32_t level);
}  // namespace growth

namespace classes {
inline constexpr Class ALL[4] = {Class::Wayfarer, Class::Windcaller, Class::Bulwark, Class::Skirmisher};

// Matches "wayfarer", "windcaller", "bulwark", "skirmisher", folding ASCII case only.
std::optional<Class> from_name(std::string_view name);

// 1 in the stat that grows every level for the class, 0 elsewhere.
Stats growth(Class c);

// The growth kind of force, insight and finesse for the class.
struct Curve {
  Growth force, insight, finesse;
};
Curve curve(Class c);
}  // namespace classes

}  // namespace tarvoln

template <class Tag, class T>
struct std::hash<tarvoln::Id<Tag, T>> {
  size_t operator()(const tarvoln::Id<Tag, T>& id) const noexcept { return std::hash<T>{}(id.value); }
};

template <>
struct std::hash<tarvoln::RoomId> {
  size_t operator()(const tarvoln::RoomId& r) const noexcept {
    return std::hash<uint32_t>{}((static_cast<uint32_t>(r.zone) << 8) | r.index);
  }
};
