// The rules that move a character's quests along: statuses, acceptance, counting, tracking,
// repair and the Nova reset.
#include <algorithm>
#include <tuple>

#include "quests/quests.hpp"

namespace tarvoln::quests {

namespace {

// A step index is one byte, so no step past the 256th can ever be current.
size_t step_count(const QuestDef& q) { return std::min<size_t>(q.steps.size(), 256); }

// Null when the quest has no steps or the index lies past the last one, so callers must check.
const StepDef* current_step(const QuestDef& q, const QuestState& s) {
  return s.step < step_count(q) ? &q.steps[s.step] : nullptr;
}

// A Talk step starts at 1 without asking the probe. Other steps start from what the probe reports
// now, capped at the step's count: a report of 7 for a count of 5 gives 5.
uint32_t starting_progress(const StepDef& step, const Probe& probe) {
  if (step.kind == StepDef::Talk) return 1;
  return std::min(step.count, probe(step));
}

bool target_matches(const KillTarget& target, CreatureId creature, bool in_rift) {
  if (std::holds_alternative<KillTarget::InRift>(target.value)) return in_rift;
  return std::get<KillTarget::Creature>(target.value).id == creature;
}

// A Hunt step counts a kill whether or not it was a slay; a Slay step needs `slay` to be true.
bool counts_kill(const StepDef& step, CreatureId creature, bool slay, bool in_rift) {
  const bool kind_counts = step.kind == StepDef::Hunt || (step.kind == StepDef::Slay && slay);
  return kind_counts && target_matches(step.target, creature, in_rift);
}

// Separates events whose amounts add up from those where only the highest amount seen matters;
// on_event chooses its arithmetic by this.
bool counts_up(const QuestEvent& e) {
  return std::visit(
      []<class E>(const E&) {
        return std::is_same_v<E, QuestEvent::EnteredRift> || std::is_same_v<E, QuestEvent::PickedDepth> ||
               std::is_same_v<E, QuestEvent::Tilled> || std::is_same_v<E, QuestEvent::Sowed> ||
               std::is_same_v<E, QuestEvent::Harvested> || std::is_same_v<E, QuestEvent::Cooked> ||
               std::is_same_v<E, QuestEvent::Ate>;
      },
      e.value);
}

// Runs `change` on the current step of every entry whose quest is known and whose status passes
// `wanted`, and returns the states that came out different.
template <class Wanted, class Change>
std::vector<QuestState> update_each(QuestLog& log, Wanted wanted, Change change) {
  std::vector<QuestState> changed;
  for (auto& [id, state] : log.quests) {
    const QuestDef* q = quest(id);
    if (!q || !wanted(state.status)) continue;
    const StepDef* step = current_step(*q, state);
    if (!step) continue;
    // `change` may settle the quest onto a later step, so the copy is what shows whether anything
    // moved. It must return false only when it left the state alone, as such an entry isn't
    // reported, and it must not add or remove log entries during the loop.
    const QuestState before = state;
    if (!change(*q, *step, state)) continue;
    if (state != before) changed.push_back(state);
  }
  return changed;
}

bool is_active(Status s) { return s == Status::Active; }

// Picks the entry accepted earliest, with the lower quest id on equal times.
std::optional<QuestId> first_of(const QuestLog& log, Status wanted) {
  std::optional<std::pair<int64_t, QuestId>> best;
  for (const auto& [id, state] : log.quests) {
    if (state.status != wanted) continue;
    std::pair key{state.accepted_at, id};
    if (!best || key < *best) best = key;
  }
  if (!best) return std::nullopt;
  return best->second;
}

}  // namespace

std::string_view text(AcceptError e) {
  switch (e) {
    case AcceptError::NotOffered:
      return "That isn't offered to you.";
  }
  return "That isn't offered to you.";
}

Status status(const QuestDef& q, const QuestLog& log, const QuestFacts& facts) {
  // A logged quest keeps its stored status, so the requirement and prerequisites matter only until
  // it is accepted.
  if (auto it = log.quests.find(q.id); it != log.quests.end()) return it->second.status;
  for (QuestId pre : q.prerequisites) {
    auto it = log.quests.find(pre);
    // A prerequisite that is merely Ready still locks the quest; it has to be turned in.
    if (it == log.quests.end() || it->second.status != Status::Done) return Status::Locked;
  }
  bool met = false;
  switch (q.requirement.kind) {
    case Requirement::None:
      met = true;
      break;
    case Requirement::Level:
      met = facts.level >= q.requirement.value;
      break;
    case Requirement::ClassChosen:
      met = facts.class_ != Class::Wayfarer;
      break;
    // The nova count comes from the log, not from the facts, and is raised by new_nova.
    case Requirement::Novas:
      met = log.novas >= q.requirement.value;
      break;
  }
  return met ? Status::Offered : Status::Locked;
}

std::vector<QuestId> offered(const QuestLog& log, const QuestFacts& facts) {
  std::vector<QuestId> out;
  for (const QuestDef& q : QUESTS)
    if (status(q, log, facts) == Status::Offered) out.push_back(q.id);
  return out;
}

std::vector<QuestId> at_giver(NpcId npc, const QuestLog& log, const QuestFacts& facts) {
  std::vector<QuestId> out;
  // Quests to turn in come before new offers, and within both groups the order is that of QUESTS.
  for (Status wanted : {Status::Ready, Status::Offered})
    for (const QuestDef& q : QUESTS)
      if (q.giver == npc && status(q, log, facts) == wanted) out.push_back(q.id);
  return out;
}

// Accepting a quest twice fails, because status then returns the logged status. The state is
// settled before it is stored, so a quest whose steps are already met can enter the log as Ready.
Result<QuestState, AcceptError> accept(QuestLog& log, const QuestDef& q, const QuestFacts& facts, int64_t now,
                                       const Probe& probe) {
  if (status(q, log, facts) != Status::Offered) return AcceptError::NotOffered;
  QuestState state{q.id, Status::Active, 0, 0, now, std::nullopt};
  // settle loads progress only for steps it moves on to, so the first step's has to be set here.
  if (!q.steps.empty()) state.progress = starting_progress(q.steps[0], probe);
  settle(q, state, probe);
  log.quests[q.id] = state;
  if (!log.tracked) log.tracked = q.id;
  return state;
}

// Moves the quest through as many steps as are already satisfied. With steps needing 3 and 5,
// progress 3 on the first moves to the second and asks the probe: 2 leaves the quest Active at 2,
// while 5 makes it Ready. Earlier steps aren't reopened, and a Done quest is left alone.
void settle(const QuestDef& q, QuestState& state, const Probe& probe) {
  const size_t n = step_count(q);
  while (state.status == Status::Active || state.status == Status::Ready) {
    // With nothing to do, a quest is ready to be turned in.
    if (n == 0) {
      state.status = Status::Ready;
      return;
    }
    if (state.step >= n) return;
    const StepDef& step = q.steps[state.step];
    if (state.progress < step.needed()) {
      // Also takes a Ready quest back to Active when its last step is no longer met.
      state.status = Status::Active;
      return;
    }
    // The last step stays current when the quest becomes Ready, so recount_collect can still find
    // and recheck it.
    if (state.step + 1u == n) {
      state.status = Status::Ready;
      return;
    }
    ++state.step;
    state.progress = starting_progress(q.steps[state.step], probe);
  }
}

std::vector<QuestState> on_kill(QuestLog& log, CreatureId creature, bool slay, bool in_rift,
                                const Probe& probe) {
  return update_each(log, is_active, [&](const QuestDef& q, const StepDef& step, QuestState& state) {
    if (!counts_kill(step, creature, slay, in_rift)) return false;
    // The saturating add and the cap keep progress from wrapping or passing the step's count.
    state.progress = std::min(step.count, num::sat_add(state.progress, 1u));
    settle(q, state, probe);
    return true;
  });
}

std::vector<QuestState> on_event(QuestLog& log, const QuestEvent& event, uint32_t amount,
                                 const Probe& probe) {
  const bool up = counts_up(event);
  return update_each(log, is_active, [&](const QuestDef& q, const StepDef& step, QuestState& state) {
    if (step.kind != StepDef::Event || step.event != event) return false;
    // With progress 3 and amount 2, an adding event gives 5, while the other kind keeps 3 because
    // the amount isn't higher.
    const uint32_t candidate = up ? num::sat_add(state.progress, amount) : std::max(state.progress, amount);
    state.progress = std::min(step.count, candidate);
    settle(q, state, probe);
    return true;
  });
}

// Ready quests are included because the goods can go again: when a step of 5 drops to 3, settle
// makes the quest Active. Progress is replaced by the probe's answer, not added to.
std::vector<QuestState> recount_collect(QuestLog& log, const Probe& probe) {
  auto active_or_ready = [](Status s) { return s == Status::Active || s == Status::Ready; };
  return update_each(log, active_or_ready, [&](const QuestDef& q, const StepDef& step, QuestState& state) {
    if (step.kind != StepDef::Collect && step.kind != StepDef::Bring) return false;
    state.progress = std::min(step.count, probe(step));
    settle(q, state, probe);
    return true;
  });
}

// Uses the same counts_kill test as on_kill, so both agree on which kills matter, but changes
// nothing.
bool wants_kill(const QuestLog& log, CreatureId creature, bool slay, bool in_rift) {
  for (const auto& [id, state] : log.quests) {
    const QuestDef* q = quest(id);
    if (!q || state.status != Status::Active) continue;
    const StepDef* step = current_step(*q, state);
    if (step && counts_kill(*step, creature, slay, in_rift) && state.progress < step->count) return true;
  }
  return false;
}

// A quest waiting to be turned in is chosen before one still under way.
std::optional<QuestId> next_tracked(const QuestLog& log) {
  if (auto ready = first_of(log, Status::Ready)) return ready;
  return first_of(log, Status::Active);
}

// Repairs a log so the other functions can rely on it. Locked and Offered are worked out by status
// and don't belong in the log; left there, status would return them unchecked.
void sanitize(QuestLog& log) {
  std::erase_if(log.quests, [](const auto& entry) {
    const Status s = entry.second.status;
    return !quest(entry.first) || s == Status::Locked || s == Status::Offered;
  });
  for (auto& [id, state] : log.quests) {
    // The dereference relies on the erase above having removed entries whose quest is unknown.
    const QuestDef& q = *quest(id);
    state.quest = id;
    const size_t n = step_count(q);
    if (n == 0) {
      state.step = 0;
      continue;
    }
    // Pulls the index back to the last step: a stored 4 in a quest of 3 steps becomes 2.
    // step_count is at most 256, so the result fits in a byte.
    state.step = static_cast<uint8_t>(std::min<size_t>(state.step, n - 1));
    state.progress = std::min(state.progress, q.steps[state.step].needed());
  }
  if (log.tracked) {
    auto it = log.quests.find(*log.tracked);
    // Replaces a tracked quest that is gone or Done. A log that tracks nothing is left that way.
    if (it == log.quests.end() || it->second.status == Status::Done) log.tracked = next_tracked(log);
  }
}

// Only Done quests marked to be kept survive; a marked quest still in progress is dropped too.
// What remains is finished, so nothing is left to track.
void new_nova(QuestLog& log) {
  std::erase_if(log.quests, [](const auto& entry) {
    const QuestDef* q = quest(entry.first);
    return !(q && q->kept_through_nova && entry.second.status == Status::Done);
  });
  log.tracked.reset();
  log.novas = num::sat_add(log.novas, 1u);
}

// Marks Done the first quest in QUESTS that rewards the item, along with its direct and indirect
// prerequisites. Returns false and leaves the log untouched when no quest rewards it.
bool seed_completed_through(QuestLog& log, ItemBaseId base, int64_t now) {
  const QuestDef* through = nullptr;
  for (const QuestDef& q : QUESTS) {
    for (const Reward& r : q.rewards) {
      // A reward is either one fixed item or a list by class; a match for one class is enough.
      const bool names = std::visit(
          [&]<class F>(const F& form) {
            if constexpr (std::is_same_v<F, ItemRef::Fixed>) {
              return form.base == base;
            } else {
              return std::ranges::any_of(form.items, [&](const ClassItem& p) { return p.base == base; });
            }
          },
          r.item.form);
      if (names) {
        through = &q;
        break;
      }
    }
    if (through) break;
  }
  if (!through) return false;

  std::vector<const QuestDef*> chain{through};
  // The chain grows while it is walked, hence the index. The find keeps shared prerequisites
  // single: if C needs A and B, and both need R, the chain is C, A, B, R.
  for (size_t i = 0; i < chain.size(); ++i)
    for (QuestId pre : chain[i]->prerequisites) {
      const QuestDef* p = quest(pre);
      if (p && std::ranges::find(chain, p) == chain.end()) chain.push_back(p);
    }

  for (const QuestDef* q : chain) {
    // An entry already in the log is kept, with its acceptance time, and only brought up to Done.
    auto [it, added] =
        log.quests.try_emplace(q->id, QuestState{q->id, Status::Done, 0, 0, now, std::nullopt});
    QuestState& state = it->second;
    state.status = Status::Done;
    const size_t n = step_count(*q);
    state.step = static_cast<uint8_t>(n == 0 ? 0 : n - 1);
    // A quest finished earlier keeps its own completion time.
    if (!state.completed_at) state.completed_at = now;
    if (log.tracked == q->id) log.tracked.reset();
  }
  // Waits until the whole chain is Done; choosing inside the loop could pick a quest about to be
  // completed.
  if (!log.tracked) log.tracked = next_tracked(log);
  return true;
}

// Being in the log is enough, whatever the quest's status.
bool drift_open(const QuestLog& log) { return log.quests.contains(QuestId{1}); }

// Counts matching pack entries, one apiece. An item that doesn't resolve for the class counts as
// 0.
uint32_t carried(const ItemRef& item, Class c, std::span<const items::Item> pack) {
  auto base = item.resolve(c);
  if (!base) return 0;
  const auto n = std::ranges::count_if(pack, [&](const items::Item& i) { return i.base == *base; });
  return num::clamp_to<uint32_t>(n);
}

// nullopt means the step isn't a Collect step, which differs from 0, meaning nothing is carried.
std::optional<uint32_t> collect_probe(const StepDef& step, Class c, std::span<const items::Item> pack) {
  if (step.kind != StepDef::Collect) return std::nullopt;
  return carried(step.item, c, pack);
}

// The counterpart of collect_probe for Bring steps, reading the stock instead of the pack.
std::optional<uint32_t> material_probe(const StepDef& step, const Stock& stock) {
  if (step.kind != StepDef::Bring) return std::nullopt;
  return stock.count(step.material);
}

}  // namespace tarvoln::quests
