/*
 * Works out which item bases can be collected, records finds against that pool, and traces a base
 * back to the caves and creatures that drop it. The pool is gathered from drop tables and quest
 * rewards and comes out sorted and free of repeats; the binary search behind the membership tests
 * depends on that order. The registry is read afresh on each call, while the collection belongs to
 * the caller and is changed only by `record`.
 */
#include "character/reliquary.hpp"

#include <algorithm>
#include <tuple>

#include "world/content.hpp"
#include "character/hold.hpp"
#include "quests/quests.hpp"
#include "world/registry.hpp"

namespace tarvoln {

std::vector<ItemBaseId> Registry::pool() const {
  std::vector<ItemBaseId> out;
  for (const items::DropTable& table : drop_tables)
    for (const auto& [base, chance] : table.entries) {
      const std::vector<ItemBaseId> family = variants(base);
      out.insert(out.end(), family.begin(), family.end());
    }
  for (const QuestDef& quest : quests::QUESTS)
    for (const quests::Reward& reward : quest.rewards) {
      if (const auto* fixed = std::get_if<ItemRef::Fixed>(&reward.item.form)) out.push_back(fixed->base);
      if (const auto* per_class = std::get_if<ItemRef::PerClass>(&reward.item.form))
        for (const quests::ClassItem& ci : per_class->items) out.push_back(ci.base);
    }
  // Drops ids without an item definition in this registry, whichever source named them.
  std::erase_if(out, [&](ItemBaseId id) { return item_base(id) == nullptr; });
  // `unique` only removes neighbours, so the sort has to come first.
  std::ranges::stable_sort(out);
  const auto repeats = std::ranges::unique(out);
  out.erase(repeats.begin(), repeats.end());
  return out;
}

namespace reliquary {

std::string_view tab_name(Tab tab) {
  switch (tab) {
    case Tab::Weapons: return "Weapons";
    case Tab::Armor: return "Armor";
    case Tab::Helms: return "Helms";
    case Tab::ShieldsAndHands: return "Shields and hands";
  }
  return "?";
}

Tab tab_of(items::Slot slot) {
  switch (slot) {
    case items::Slot::Weapon: return Tab::Weapons;
    case items::Slot::Armor: return Tab::Armor;
    case items::Slot::Helm: return Tab::Helms;
    case items::Slot::Shield:
    case items::Slot::Hand:
    case items::Slot::OtherHand: return Tab::ShieldsAndHands;
  }
  return Tab::ShieldsAndHands;
}

std::vector<ItemBaseId> pool() { return registry::registry().pool(); }

namespace {
bool in(const std::vector<ItemBaseId>& pool, ItemBaseId base) { return std::ranges::binary_search(pool, base); }
}  // namespace

bool in_pool(ItemBaseId base) { return in(pool(), base); }

uint32_t found_count(const Collection& collection) {
  // Fetched once for the loop; calling `in_pool` per base would rebuild the whole pool each time.
  const std::vector<ItemBaseId> all = pool();
  uint32_t n = 0;
  for (const auto& [base, found] : collection) n += in(all, base);
  return n;
}

Recorded record(Collection& collection, const items::Item& item) {
  if (!in_pool(item.base)) return Recorded::NothingNew;
  const auto t = static_cast<unsigned>(item.tier);
  // One bit per tier number: tier 3 gives 8. The uint8_t has room for numbers 0 to 7.
  const auto bit = static_cast<uint8_t>(t < 8 ? 1u << t : 0u);
  const auto mark = static_cast<uint8_t>(item.mark);
  // Leaves an existing entry untouched, so one lookup both stores a first find and reports whether
  // it was one.
  const auto [it, added] = collection.try_emplace(item.base, Found{bit, mark});
  if (added) return Recorded::FirstFind;
  Found& f = it->second;
  // Has to be judged before the merge below. With tiers 1 and mark 2 on record, a find of tier 1
  // and mark 0 sets tiers to 3, keeps mark 2 and counts as new.
  const bool better = (f.tiers & bit) == 0 || mark > f.mark;
  f.tiers |= bit;
  f.mark = std::max(f.mark, mark);
  return better ? Recorded::NewTierOrMark : Recorded::NothingNew;
}

std::vector<Entry> entries(const Collection& collection) {
  std::vector<Entry> out;
  out.reserve(collection.size());
  for (const auto& [base, found] : collection) out.push_back({base, found});
  return out;
}

std::optional<std::pair<CaveId, Depth>> rank_source(ItemBaseId base, items::Tier tier) {
  if (tier != items::Tier::Plain) return std::nullopt;
  for (const CaveDef& cave : registry::registry().caves)
    for (CreatureId creature : cave.journal()) {
      const items::DropTable* table = items::drop_table(creature, cave.id);
      if (table != nullptr && items::drops(*table, base)) return std::pair{cave.id, Depth::I};
    }
  return std::nullopt;
}

std::vector<Source> drop_sources(ItemBaseId base) {
  const Registry& reg = registry::registry();
  struct Ranked {
    Source source;
    uint32_t level;
  };
  std::vector<Ranked> found;
  for (const items::DropTable& table : reg.drop_tables) {
    if (!items::drops(table, base)) continue;
    const CreatureDef* def = content::creature(table.creature);
    if (def == nullptr) continue;
    Source s{{}, table.creature, hold::level(table.creature).has_value()};
    for (const CaveDef& cave : reg.caves) {
      // A table without a cave applies wherever the creature lives; one bound to a cave skips the
      // others.
      if (table.cave && *table.cave != cave.id) continue;
      const std::vector<CreatureId> lives = cave.journal();
      if (std::ranges::find(lives, table.creature) != lives.end()) s.caves.push_back(cave.id);
    }
    found.push_back({std::move(s), def->level});
  }
  // False sorts before true, which puts cave creatures first. The level sits in `Ranked` because
  // `Source` has no field for it.
  std::ranges::stable_sort(found, {}, [](const Ranked& r) {
    return std::tuple(r.source.rift, r.level, r.source.creature);
  });
  std::vector<Source> out;
  for (size_t i = 0; i < found.size() && i < 3; ++i) out.push_back(std::move(found[i].source));
  return out;
}

}  // namespace reliquary

}  // namespace tarvoln
