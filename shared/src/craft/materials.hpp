#pragma once
// Farming and cooking materials: the material table, stocks of them, and what creatures drop.
#include <array>
#include <initializer_list>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/fault.hpp"
#include "world/world.hpp"

namespace tarvoln {

enum class MaterialKind : uint8_t { Grain, Peas, Meat, Ingredient, Staple, Dish };

struct MaterialDef {
  std::optional<uint64_t> buy;  // motes; none when it can't be bought
  std::string_view name;
  uint64_t sell = 0;
  MaterialId id;
  MaterialKind kind = MaterialKind::Grain;
};

enum class Place : uint8_t { Pack, Vault };
constexpr uint32_t wire_variants(Place) { return 2; }

// A material and a count of it: what hauls, recipes and stock checks pass around.
using MaterialCount = std::pair<MaterialId, uint32_t>;

// The materials held in one place. No operation here leaves a count of 0 stored.
struct Stock {
  static constexpr uint32_t MAX = 999;

  std::map<MaterialId, uint32_t> counts;

  uint32_t count(MaterialId id) const;
  // How many more units of the material fit.
  uint32_t room(MaterialId id) const;
  // Adds as many as fit; returns the units actually added.
  uint32_t add(MaterialId id, uint32_t n);
  // Whether every count fits at once; a material named twice is checked against its summed counts.
  bool fits(std::span<const MaterialCount> items) const;
  // All or nothing.
  bool take(MaterialId id, uint32_t n);

  friend bool operator==(const Stock&, const Stock&) = default;
};

// One entry of a creature's material drops: what drops and its chance (rolled by the caller).
struct MaterialDrop {
  struct Material {
    MaterialId id;
    friend bool operator==(const Material&, const Material&) = default;
  };
  // A drop whose material the rules don't name.
  struct Unnamed {
    friend bool operator==(const Unnamed&, const Unnamed&) = default;
  };

  std::variant<Material, Unnamed> kind;
  float chance = 0;

  friend bool operator==(const MaterialDrop&, const MaterialDrop&) = default;
};

namespace materials {

// Up to four drops, held inline so the drop tables stay constant data.
struct DropList {
  std::array<MaterialDrop, 4> items{};
  uint8_t size = 0;

  constexpr DropList(std::initializer_list<MaterialDrop> drops) {
    if (drops.size() > items.size()) throw ContentFault("a drop list holds at most four drops");
    for (const auto& d : drops) items[size++] = d;
  }
  constexpr std::span<const MaterialDrop> view() const { return {items.data(), size}; }
};

struct CaveDropRow {
  DropList drops;
  CreatureId creature;
  std::optional<CaveId> cave;  // none: any cave
};

struct DropRow {
  DropList drops;
  CreatureId creature;
};

extern const std::array<MaterialDef, 23> MATERIALS;
extern const std::array<CaveDropRow, 34> CAVE_DROPS;
extern const std::array<DropRow, 18> DROPS;

const MaterialDef* material(MaterialId id);

// The material's name in lower case for refusal texts; "?" when the id names no material.
std::string lower_name(MaterialId id);

// Inside a cave: the first cave row for the creature that names this cave or any cave.
// Outside: the creature's row of the open-world table. Empty when there is none.
std::span<const MaterialDrop> material_drops(CreatureId creature, std::optional<CaveId> cave);

}  // namespace materials
}  // namespace tarvoln
