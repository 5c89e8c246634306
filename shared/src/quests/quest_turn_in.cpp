// Turning a Ready quest in: what it takes, what it hands back, and the rewards it grants once per Nova.
#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "quests/quests.hpp"

namespace tarvoln::quests {

namespace {

using items::Item;

bool free_of(const Item& item, ItemBaseId base) { return item.base == base && !item.locked; }

// Removes the first pack item of the base that is not locked.
bool take_one(std::vector<Item>& pack, ItemBaseId base) {
  auto it = std::ranges::find_if(pack, [&](const Item& i) { return free_of(i, base); });
  if (it == pack.end()) return false;
  pack.erase(it);
  return true;
}

}  // namespace

std::string grant_key(ItemBaseId base) { return fmt::format("item:{}", base.value); }

Result<TurnIn, TurnInError> turn_in(QuestLog& log, const QuestDef& quest, const QuestFacts& facts,
                                    QuestGoods& goods, int64_t now) {
  auto entry = log.quests.find(quest.id);
  if (entry == log.quests.end() || entry->second.status != Status::Ready) return TurnInError::NotReady;

  // The demand is summed per base and per material, so two steps can't both count the same things.
  std::map<ItemBaseId, uint64_t> items_taken;
  std::map<MaterialId, uint64_t> materials_taken;
  for (const StepDef& step : quest.steps) {
    if (!step.take) continue;
    if (step.kind == StepDef::Collect) {
      auto base = step.item.resolve(facts.class_);
      if (!base) return TurnInError::Missing;
      items_taken[*base] = num::sat_add<uint64_t>(items_taken[*base], step.count);
    } else if (step.kind == StepDef::Bring) {
      materials_taken[step.material] = num::sat_add<uint64_t>(materials_taken[step.material], step.count);
    }
  }
  for (const auto& [material, count] : materials_taken)
    if (goods.stock.count(material) < count) return TurnInError::Missing;
  uint64_t freed = 0;
  for (const auto& [base, count] : items_taken) {
    const auto held = std::ranges::count_if(goods.pack, [&](const Item& i) { return free_of(i, base); });
    if (static_cast<uint64_t>(held) < count) return TurnInError::Missing;
    freed += count;  // at most the pack's length in all
  }

  struct Given {
    ItemBaseId base;
    uint32_t count;
  };
  std::vector<Given> given;
  uint64_t giving = 0;
  TurnIn out;
  for (const Reward& r : quest.rewards) {
    auto base = r.item.resolve(facts.class_);
    if (!base) continue;
    if (log.granted.contains({grant_key(*base), log.novas})) {
      ++out.withheld;
    } else {
      given.push_back({*base, r.count});
      giving = num::sat_add<uint64_t>(giving, r.count);
    }
  }
  // A turn-in that gives nothing needs no room, even in an overfull pack.
  if (giving > 0) {
    const uint64_t after = goods.pack.size() - std::min<uint64_t>(freed, goods.pack.size());
    if (num::sat_add(after, giving) > goods.capacity) return TurnInError::NoRoom;
  }

  // Taken before the hand-in, so a hand-in of the same base can't leave a take short.
  for (const auto& [base, count] : items_taken)
    for (uint64_t i = 0; i < count; ++i) take_one(goods.pack, base);
  for (const ItemRef& ref : quest.hand_in) {
    auto base = ref.resolve(facts.class_);
    if (!base || take_one(goods.pack, *base)) continue;
    for (auto& slot : goods.worn.slots)
      if (slot && free_of(*slot, *base)) {
        slot.reset();
        break;
      }
  }
  for (const auto& [material, count] : materials_taken)
    goods.stock.take(material, static_cast<uint32_t>(count));  // checked above: at most the count held

  for (const Reward& r : quest.rewards)
    if (auto base = r.item.resolve(facts.class_)) log.granted.insert({grant_key(*base), log.novas});
  for (const Given& g : given)
    for (uint32_t i = 0; i < g.count; ++i) out.items.push_back(Item{g.base});
  goods.pack.insert(goods.pack.end(), out.items.begin(), out.items.end());

  if (quest.drop_on_turn_in) {
    log.quests.erase(entry);
  } else {
    entry->second.status = Status::Done;
    entry->second.completed_at = now;
  }
  if (log.tracked == quest.id) log.tracked = next_tracked(log);

  out.motes = quest.motes;
  out.xp = xp_reward(facts.level, quest.xp_levels);
  out.ember_charm = quest.ember_charm;
  return out;
}

}  // namespace tarvoln::quests
