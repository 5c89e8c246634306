/*
 * Keeps counted stocks of materials and answers lookups in the material and drop tables. Stock's
 * methods build on one another: room uses count, and add and fits use room, so the cap of 999 is
 * applied in one place. The lookups read constant tables: material goes through an index built at
 * compile time, while material_drops scans rows and returns a view into them. Rolling the chances
 * and adding the results to a stock is left to the caller.
 */
#include "craft/materials.hpp"

#include <algorithm>

#include "base/numeric.hpp"

namespace tarvoln {

// Uses find because operator[] would insert a zero entry, and isn't available on a const map.
uint32_t Stock::count(MaterialId id) const {
  auto it = counts.find(id);
  return it == counts.end() ? 0 : it->second;
}

// The counts map is public and could hold more than MAX; the test then gives 0 instead of letting
// the unsigned subtraction wrap.
uint32_t Stock::room(MaterialId id) const {
  uint32_t held = count(id);
  return held >= MAX ? 0 : MAX - held;
}

// With 990 held, adding 20 stores 9 and returns 9. Callers must compare the result with n to
// notice a remainder.
uint32_t Stock::add(MaterialId id, uint32_t n) {
  uint32_t added = std::min(n, room(id));
  // Leaving early keeps counts[id] from creating an entry of 0.
  if (added == 0) return 0;
  counts[id] += added;
  return added;
}

// Checks without changing anything. Two entries of 600 of the same material sum to 1200 and fail
// even in an empty stock; an empty list fits.
bool Stock::fits(std::span<const MaterialCount> items) const {
  // Summed per material, so a list that names one twice can't pass two checks and then overflow.
  std::map<MaterialId, uint64_t> wanted;
  for (const auto& [id, n] : items) {
    auto& sum = wanted[id];
    sum = num::sat_add<uint64_t>(sum, n);
  }
  return std::all_of(wanted.begin(), wanted.end(), [&](const auto& w) { return w.second <= room(w.first); });
}

bool Stock::take(MaterialId id, uint32_t n) {
  auto it = counts.find(id);
  uint32_t held = it == counts.end() ? 0 : it->second;
  if (held < n) return false;
  // Must come before the iterator is used: taking 0 of a material that isn't held succeeds with it
  // at end(). Past this line held is at least 1, so the entry exists.
  if (n == 0) return true;
  it->second -= n;
  // Dropping the entry at 0 lets stocks with equal holdings compare equal, whatever was in them
  // before.
  if (it->second == 0) counts.erase(it);
  return true;
}

namespace materials {

namespace {
using K = MaterialKind;
constexpr auto none = std::nullopt;
}  // namespace

// Ids needn't be consecutive (14 to 19 are free), but they must lie within 1 to 29, the range
// BY_ID covers. A higher id needs a larger BY_ID, or its compile-time construction fails.
constexpr std::array<MaterialDef, 23> MATERIALS{{
    {200, "Wheat", 100, MaterialId{1}, K::Grain},
    {200, "Pumpkin", 100, MaterialId{2}, K::Grain},
    {none, "Peas", 1, MaterialId{3}, K::Peas},
    {none, "Haunch", 9, MaterialId{4}, K::Meat},
    {none, "Fowl", 2, MaterialId{5}, K::Meat},
    {none, "Wild cut", 10, MaterialId{6}, K::Meat},
    {none, "Flitch", 5, MaterialId{7}, K::Meat},
    {none, "Egg", 25, MaterialId{8}, K::Meat},
    {none, "Flour", 50, MaterialId{9}, K::Ingredient},
    {none, "Pumpkin mash", 60, MaterialId{10}, K::Dish},
    {none, "Water jug", 10, MaterialId{11}, K::Staple},
    {20, "Empty jug", 10, MaterialId{12}, K::Staple},
    {30, "Salt block", 15, MaterialId{13}, K::Staple},
    {none, "Grilled haunch", 30, MaterialId{20}, K::Dish},
    {none, "Roast fowl", 100, MaterialId{21}, K::Dish},
    {none, "Broiled wild cut", 150, MaterialId{22}, K::Dish},
    {none, "Fried egg", 125, MaterialId{23}, K::Dish},
    {none, "Noodles", 250, MaterialId{24}, K::Dish},
    {none, "Boiled haunch", 300, MaterialId{25}, K::Dish},
    {none, "Boiled flitch", 300, MaterialId{26}, K::Dish},
    {none, "Pumpkin bun", 400, MaterialId{27}, K::Dish},
    {none, "Pumpkin noodles", 600, MaterialId{28}, K::Dish},
    {none, "Griddle cake", 800, MaterialId{29}, K::Dish},
}};

namespace {

// Row of each id 1..29 in MATERIALS, -1 for ids that name no material.
constexpr std::array<int8_t, 29> BY_ID = [] {
  std::array<int8_t, 29> idx{};
  // The array starts out as zeros, and 0 is the valid row of Wheat, so unused ids need -1 to stand
  // apart.
  idx.fill(-1);
  // Id 20 is in row 13, so idx[19] becomes 13, while idx[13] for the unused id 14 stays -1.
  for (size_t i = 0; i < MATERIALS.size(); ++i) idx[MATERIALS[i].id.value - 1] = static_cast<int8_t>(i);
  return idx;
}();

constexpr MaterialDrop cut(float chance) { return {MaterialDrop::Material{MaterialId{6}}, chance}; }
constexpr MaterialDrop haunch(float chance) { return {MaterialDrop::Material{MaterialId{4}}, chance}; }
constexpr MaterialDrop fowl(float chance) { return {MaterialDrop::Material{MaterialId{5}}, chance}; }
constexpr MaterialDrop flitch(float chance) { return {MaterialDrop::Material{MaterialId{7}}, chance}; }
constexpr MaterialDrop unnamed(float chance) { return {MaterialDrop::Unnamed{}, chance}; }

constexpr CreatureId C(uint16_t id) { return CreatureId{id}; }
constexpr std::optional<CaveId> in(uint8_t cave) { return CaveId{cave}; }
constexpr std::optional<CaveId> any = std::nullopt;

}  // namespace

// The first matching row wins, so a row for one cave must stand above an any-cave row for the same
// creature. A list may name a material twice, as separate entries with their own chances. More
// than four drops in a row would make the DropList constructor throw, which stops compilation
// here.
constexpr std::array<CaveDropRow, 34> CAVE_DROPS{{
    {{cut(0.34f), unnamed(0.17f)}, C(1), in(1)},
    {{cut(0.34f)}, C(60), any},
    {{unnamed(0.1f), unnamed(0.34f)}, C(2), in(1)},
    {{cut(1.0f), unnamed(0.17f)}, C(13), any},
    {{cut(0.34f), unnamed(0.17f)}, C(3), in(2)},
    {{unnamed(0.1f)}, C(61), any},
    {{cut(0.34f), unnamed(0.1f), unnamed(0.17f)}, C(4), in(2)},
    {{haunch(0.34f)}, C(8), any},
    {{cut(1.0f), unnamed(0.17f)}, C(14), any},
    {{cut(0.67f), unnamed(0.1f)}, C(1), in(5)},
    {{cut(0.67f), unnamed(0.1f)}, C(2), in(5)},
    {{cut(0.67f), unnamed(0.1f)}, C(3), in(5)},
    {{unnamed(0.1f)}, C(4), in(5)},
    {{unnamed(0.34f), unnamed(0.67f)}, C(63), any},
    {{unnamed(0.34f), unnamed(0.67f)}, C(64), any},
    {{cut(0.34f), cut(0.17f)}, C(11), any},
    {{cut(0.34f), unnamed(0.1f)}, C(3), in(3)},
    {{cut(0.34f), unnamed(0.1f)}, C(4), in(3)},
    {{unnamed(0.1f)}, C(5), in(3)},
    {{unnamed(0.34f), unnamed(0.67f)}, C(9), any},
    {{cut(0.34f), cut(0.17f), unnamed(0.005f), unnamed(0.005f)}, C(15), any},
    {{cut(0.85f), unnamed(0.1f)}, C(5), in(4)},
    {{unnamed(0.1f)}, C(62), any},
    {{haunch(0.67f), unnamed(0.1f)}, C(6), in(4)},
    {{cut(0.85f), cut(0.34f)}, C(65), any},
    {{flitch(0.67f)}, C(10), any},
    {{haunch(1.0f)}, C(16), any},
    {{fowl(0.67f)}, C(6), in(6)},
    {{cut(1.0f), unnamed(0.1f)}, C(12), any},
    {{cut(0.34f), cut(0.17f)}, C(20), in(8)},
    {{cut(0.34f), cut(0.17f)}, C(22), in(8)},
    {{cut(0.34f), cut(0.17f)}, C(23), in(8)},
    {{cut(1.0f)}, C(28), any},
    {{cut(1.0f)}, C(29), any},
}};

// Used only outside caves. Apart from creature 33, which has no cave row, these rows repeat the
// any-cave rows above, so a change meant for both places must be made in both tables.
constexpr std::array<DropRow, 18> DROPS{{
    {{haunch(0.34f)}, C(8)},
    {{unnamed(0.34f), unnamed(0.67f)}, C(9)},
    {{flitch(0.67f)}, C(10)},
    {{cut(0.34f), cut(0.17f)}, C(11)},
    {{cut(1.0f), unnamed(0.1f)}, C(12)},
    {{cut(1.0f), unnamed(0.17f)}, C(13)},
    {{cut(1.0f), unnamed(0.17f)}, C(14)},
    {{cut(0.34f), cut(0.17f), unnamed(0.005f), unnamed(0.005f)}, C(15)},
    {{haunch(1.0f)}, C(16)},
    {{cut(1.0f)}, C(28)},
    {{cut(1.0f)}, C(29)},
    {{cut(0.34f), cut(0.17f)}, C(33)},
    {{cut(0.34f)}, C(60)},
    {{unnamed(0.1f)}, C(61)},
    {{unnamed(0.1f)}, C(62)},
    {{unnamed(0.34f), unnamed(0.67f)}, C(63)},
    {{unnamed(0.34f), unnamed(0.67f)}, C(64)},
    {{cut(0.85f), cut(0.34f)}, C(65)},
}};

// The range test comes first because id 0 would otherwise give index -1. Null covers both ids out
// of range and gaps such as 14.
const MaterialDef* material(MaterialId id) {
  if (id.value < 1 || id.value > BY_ID.size()) return nullptr;
  int8_t i = BY_ID[id.value - 1];
  return i < 0 ? nullptr : &MATERIALS[static_cast<size_t>(i)];
}

std::string lower_name(MaterialId id) {
  const MaterialDef* def = material(id);
  if (!def) return "?";
  // Copied because the table's name is a read-only view; only the letters A to Z are changed.
  std::string s(def->name);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::span<const MaterialDrop> material_drops(CreatureId creature, std::optional<CaveId> cave) {
  if (cave) {
    // Rows are taken by reference because the returned span points into the row's inline array; a
    // copy would leave it dangling.
    for (const auto& row : CAVE_DROPS)
      if (row.creature == creature && (!row.cave || *row.cave == *cave)) return row.drops.view();
    // A creature without a matching cave row drops nothing here, with no fallback to DROPS:
    // creature 1 has rows for caves 1 and 5, so in cave 3 the result is empty.
    return {};
  }
  for (const auto& row : DROPS)
    if (row.creature == creature) return row.drops.view();
  return {};
}

}  // namespace materials
}  // namespace tarvoln
