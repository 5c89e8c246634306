#pragma once
// The reliquary: a player's collection of item bases, the tiers and best mark each was found at,
// counted against the pool of collectible bases; and where a base drops.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "character/items.hpp"
#include "world/world.hpp"

namespace tarvoln::reliquary {

// What the collection remembers of one base.
struct Found {
  uint8_t tiers = 0;  // bit t: found at the tier numbered t
  uint8_t mark = 0;   // the highest mark number of any find

  friend bool operator==(const Found&, const Found&) = default;
  TARVOLN_WIRE(tiers, mark)
};

// One base of the collection as the server sends it.
struct Entry {
  ItemBaseId base;
  Found found;

  friend bool operator==(const Entry&, const Entry&) = default;
  TARVOLN_WIRE(base, found)
};

// Every base found at least once, in ascending order; the caller owns it.
using Collection = std::map<ItemBaseId, Found>;

// One creature that drops a base.
struct Source {
  std::vector<CaveId> caves;  // in registry order; only its own cave for a table bound to one
  CreatureId creature;
  bool rift = false;  // a Warden Rift creature

  friend bool operator==(const Source&, const Source&) = default;
};

enum class Tab : uint8_t { Weapons, Armor, Helms, ShieldsAndHands };

inline constexpr Tab ALL_TABS[4] = {Tab::Weapons, Tab::Armor, Tab::Helms, Tab::ShieldsAndHands};

// "Weapons", "Armor", "Helms", "Shields and hands".
std::string_view tab_name(Tab tab);
// Shield, Hand and Other hand share one tab.
Tab tab_of(items::Slot slot);

// What recording a find changed, least first.
enum class Recorded : uint8_t { NothingNew, FirstFind, NewTierOrMark };

// The collectible bases of the process-wide registry, ascending, each once; built on every call.
std::vector<ItemBaseId> pool();
bool in_pool(ItemBaseId base);
// The collection's bases that are in the pool.
uint32_t found_count(const Collection& collection);
// A base outside the pool leaves the collection unchanged.
Recorded record(Collection& collection, const items::Item& item);
std::vector<Entry> entries(const Collection& collection);

// The first cave, in registry order, one of whose bestiary creatures drops the base there; only
// Plain finds have one.
std::optional<std::pair<CaveId, Depth>> rank_source(ItemBaseId base, items::Tier tier);
// At most three: cave creatures before rift creatures, then by level and id.
std::vector<Source> drop_sources(ItemBaseId base);

}  // namespace tarvoln::reliquary
