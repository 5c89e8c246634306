/*
 * Picks the next hunting target by a list of rules, and turns logged damage and XP into rates.
 * Targeting runs the candidates through narrow once per rule, in list order, and settles what is
 * left by a fixed tie-break. The meter log keeps recent entries for the windowed rates and
 * separate running totals for the session rates. A visit report works from its own counters and
 * carries the best damage rate over from the previous row. Times are in tenths of a second
 * throughout and become seconds only when a rate is computed.
 */
#include "character/hunt.hpp"

#include <algorithm>
#include <tuple>

#include "base/numeric.hpp"

namespace tarvoln::hunt {

namespace {

// Indexed by rule code, so the order must match the TargetRule enumerators.
constexpr std::string_view RULE_NAMES[] = {"Boss first", "Weakest", "Toughest", "Finish marked", "Quest target"};

// The log's window and the damage meter's, in tenths of a second.
constexpr uint64_t LOG_WINDOW = 3000;
// Ten seconds, against five minutes for the log. It must not exceed LOG_WINDOW, because add drops
// entries by that window and older damage would be gone.
constexpr uint64_t DAMAGE_WINDOW = 100;

// The lowest health among the candidates that pass `keep`; none when none pass.
template <class Keep>
std::optional<uint32_t> lowest(const std::vector<Candidate>& set, Keep keep) {
  std::optional<uint32_t> low;
  for (const auto& c : set)
    if (keep(c) && (!low || c.health < *low)) low = c.health;
  return low;
}

template <class Keep>
std::vector<Candidate> keep_if(const std::vector<Candidate>& set, Keep keep) {
  std::vector<Candidate> out;
  std::copy_if(set.begin(), set.end(), std::back_inserter(out), keep);
  return out;
}

// Seconds from tenths, never below a tenth of a second.
float secs_of(uint64_t tenths) { return std::max(static_cast<float>(tenths) / 10.0f, 0.1f); }

}  // namespace

uint8_t code(TargetRule rule) { return static_cast<uint8_t>(rule); }

// The bound is the code of the last enumerator and has to move with it when a rule is added.
std::optional<TargetRule> from_code(uint8_t code) {
  if (code > 4) return std::nullopt;
  return static_cast<TargetRule>(code);
}

std::string_view rule_name(TargetRule rule) {
  auto i = static_cast<size_t>(rule);
  return i < std::size(RULE_NAMES) ? RULE_NAMES[i] : std::string_view("?");
}

// Keeps the first place of each rule, since order decides priority: Weakest, Boss first, Weakest
// becomes Weakest, Boss first. This overload changes the object itself and moves it out.
HuntRules HuntRules::sanitized() && {
  std::vector<TargetRule> kept;
  for (TargetRule r : targets)
    if (std::find(kept.begin(), kept.end(), r) == kept.end()) kept.push_back(r);
  targets = std::move(kept);
  invoke_below = std::min<uint8_t>(invoke_below, 100);
  invoke_floor = std::min<uint8_t>(invoke_floor, 50);
  return std::move(*this);
}

// Works on a copy, whose temporary selects the overload above.
HuntRules HuntRules::sanitized() const& { return HuntRules(*this).sanitized(); }

void write_target_rule_list(wire::Writer& w, const std::vector<TargetRule>& rules) { w.put(rules); }

std::vector<TargetRule> read_target_rule_list(wire::Reader& r) {
  std::vector<TargetRule> rules;
  r.get(rules);
  return rules;
}

// Only the first rule counts, so a longer list collapses to a single rule. The last rule is
// handled before the addition, which therefore can't step past the enumerators.
std::vector<TargetRule> cycle(std::span<const TargetRule> rules) {
  if (rules.empty()) return {TargetRule::BossFirst};
  if (rules.front() == TargetRule::QuestTarget) return {};
  return {static_cast<TargetRule>(code(rules.front()) + 1)};
}

std::string ranking_line(std::span<const TargetRule> rules) {
  if (rules.empty()) return "Nearest";
  std::string line;
  for (size_t i = 0; i < rules.size(); ++i) {
    if (i > 0) line += " > ";
    line += rule_name(rules[i]);
  }
  return line;
}

std::vector<Candidate> narrow(std::vector<Candidate> set, TargetRule rule) {
  std::vector<Candidate> kept;
  switch (rule) {
    case TargetRule::BossFirst: kept = keep_if(set, [](const Candidate& c) { return c.boss; }); break;
    case TargetRule::Weakest: {
      auto low = lowest(set, [](const Candidate&) { return true; });
      // Every candidate tied for the lowest health stays, leaving the choice to later rules or the
      // final tie-break. For an empty set `low` is empty and equals no health value.
      kept = keep_if(set, [&](const Candidate& c) { return c.health == low; });
      break;
    }
    case TargetRule::Toughest: {
      std::optional<uint32_t> high;
      for (const auto& c : set)
        if (!high || c.health > *high) high = c.health;
      kept = keep_if(set, [&](const Candidate& c) { return c.health == high; });
      break;
    }
    case TargetRule::FinishMarked: {
      auto low = lowest(set, [](const Candidate& c) { return c.marked; });
      // The mark is tested again because an unmarked candidate may have the same health as the
      // weakest marked one.
      kept = keep_if(set, [&](const Candidate& c) { return c.marked && c.health == low; });
      break;
    }
    case TargetRule::QuestTarget: kept = keep_if(set, [](const Candidate& c) { return c.quest_target; }); break;
  }
  // A rule that matches nobody is skipped rather than ending the hunt: with no boss in reach, Boss
  // first leaves the set as it was.
  return kept.empty() ? set : kept;
}

std::optional<uint32_t> rank_targets(std::span<const Candidate> candidates, std::span<const TargetRule> rules) {
  std::vector<Candidate> set(candidates.begin(), candidates.end());
  for (TargetRule rule : rules) {
    // With one candidate left no rule can change the result.
    if (set.size() < 2) break;
    set = narrow(std::move(set), rule);
  }
  if (set.empty()) return std::nullopt;
  // False sorts before true, so the negation puts preferred candidates first. The id makes the
  // result independent of the input order when distances tie.
  auto key = [](const Candidate& c) { return std::tuple(!c.preferred, c.distance, c.id); };
  auto best = std::min_element(set.begin(), set.end(),
                               [&](const Candidate& a, const Candidate& b) { return key(a) < key(b); });
  return best->id;
}

// Calls with the same time share one entry. Times must not run backwards, because trimming looks
// only at the front and stops at the first entry still in the window. An entry at 1000 is dropped
// by an add at 4000. The totals are not trimmed.
void MeterLog::add(uint64_t time, uint64_t d, uint64_t x) {
  if (!entries.empty() && entries.back().time == time) {
    entries.back().dealt = num::sat_add(entries.back().dealt, d);
    entries.back().xp = num::sat_add(entries.back().xp, x);
  } else {
    entries.push_back(Entry{time, d, x});
  }
  while (!entries.empty() && num::sat_add(entries.front().time, LOG_WINDOW) <= time) entries.pop_front();
  total_dealt = num::sat_add(total_dealt, d);
  total_xp = num::sat_add(total_xp, x);
}

void MeterLog::dealt(uint64_t time, uint32_t d) { add(time, d, 0); }

void MeterLog::xp(uint64_t time, uint64_t x) { add(time, 0, x); }

MetersView MeterLog::view(uint64_t now) const {
  uint64_t elapsed = num::sat_sub(now, start);
  uint64_t g = std::max<uint64_t>(elapsed, 1);
  uint64_t recent_dealt = 0, recent_xp = 0;
  // Filters by age itself, since this method is const and entries may have aged since the last
  // add. An entry exactly one window old no longer counts.
  for (const auto& e : entries) {
    if (num::sat_add(e.time, DAMAGE_WINDOW) > now) recent_dealt = num::sat_add(recent_dealt, e.dealt);
    if (num::sat_add(e.time, LOG_WINDOW) > now) recent_xp = num::sat_add(recent_xp, e.xp);
  }
  // A fresh log divides by the time it has existed, not by the whole window.
  float damage_secs = secs_of(std::min(g, DAMAGE_WINDOW));
  float xp_secs = secs_of(std::min(g, LOG_WINDOW));
  float session = secs_of(elapsed);
  MetersView v;
  // In a log 50 tenths old, 500 damage is divided by 5 seconds and shows 100.
  v.dps = static_cast<float>(recent_dealt) / damage_secs;
  v.xp_per_min = static_cast<float>(recent_xp) / xp_secs * 60.0f;
  v.xp_per_hour = static_cast<float>(recent_xp) / xp_secs * 3600.0f;
  // Uses the running totals, so it still includes damage whose entries have left the log.
  v.session_dps = static_cast<float>(total_dealt) / session;
  v.session_xp_per_hour = static_cast<float>(total_xp) / session * 3600.0f;
  v.session_secs = num::clamp_to<uint32_t>(elapsed / 10);
  return v;
}

std::optional<CaveReportRow> Visit::report(uint64_t now, const std::optional<CaveReportRow>& previous) const {
  if (xp == 0 && fighting == 0) return std::nullopt;
  // Damage rates divide by fighting time and XP by the whole stay, so walking lowers only the XP
  // rate. A visit with XP but no fighting divides by a tenth of a second, not by zero.
  float fought = secs_of(fighting);
  float stayed = secs_of(num::sat_sub(now, start));
  CaveReportRow row;
  row.cave = cave;
  row.depth = depth;
  row.dps = static_cast<float>(dealt) / fought;
  row.taken = static_cast<float>(taken) / fought;
  row.xp_per_hour = static_cast<float>(xp) / stayed * 3600.0f;
  // Cave and depth of the previous row aren't compared here; the caller has to pass the row that
  // belongs to this visit. Without one the best starts at 0.
  row.best_dps = previous ? previous->best_dps : 0.0f;
  // A best needs at least fifteen seconds of fighting behind it.
  if (fighting >= 150 && row.dps > row.best_dps) row.best_dps = row.dps;
  return row;
}

}  // namespace tarvoln::hunt
