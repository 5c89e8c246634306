#pragma once
// Automatic hunting: the player's settings and target rules, how the next target is chosen, the
// damage and XP meters, and the per-cave visit report.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/wire.hpp"
#include "world/world.hpp"

namespace tarvoln::hunt {

// Codes 0 to 4, in this order.
enum class TargetRule : uint8_t { BossFirst, Weakest, Toughest, FinishMarked, QuestTarget };
constexpr uint32_t wire_variants(TargetRule) { return 5; }

uint8_t code(TargetRule rule);
// None for codes above 4.
std::optional<TargetRule> from_code(uint8_t code);
// "Boss first", "Weakest", "Toughest", "Finish marked", "Quest target".
std::string_view rule_name(TargetRule rule);

struct HuntRules {
  std::vector<TargetRule> targets;  // applied in order
  uint8_t invoke_below = 0;         // percent, at most 100
  uint8_t invoke_floor = 0;         // percent, at most 50
  bool pause_in_town = false;
  bool show_target = false;
  bool show_meters = false;

  // Every repeated rule after its first place removed, the percentages capped.
  HuntRules sanitized() &&;
  HuntRules sanitized() const&;

  friend bool operator==(const HuntRules&, const HuntRules&) = default;
  TARVOLN_WIRE(targets, invoke_below, invoke_floor, pause_in_town, show_target, show_meters)
};

// A target list travels as a count followed by the rules' variant indices.
void write_target_rule_list(wire::Writer& w, const std::vector<TargetRule>& rules);
std::vector<TargetRule> read_target_rule_list(wire::Reader& r);

// One step of the cycle button: none, Boss first, Weakest, Toughest, Finish marked, Quest target, none.
std::vector<TargetRule> cycle(std::span<const TargetRule> rules);
// The rules' names joined with " > "; "Nearest" for none.
std::string ranking_line(std::span<const TargetRule> rules);

struct Candidate {
  uint32_t id = 0;  // the creature's identifier on the map
  uint32_t health = 0;
  uint32_t distance = 0;
  bool boss = false;
  bool marked = false;
  bool quest_target = false;
  bool preferred = false;
};

// The candidates the rule keeps; all of them when it would keep none. Order is kept.
std::vector<Candidate> narrow(std::vector<Candidate> set, TargetRule rule);
// The chosen candidate's id: the rules narrow the set, then preferred, nearest, lowest id.
std::optional<uint32_t> rank_targets(std::span<const Candidate> candidates, std::span<const TargetRule> rules);

struct MetersView {
  float dps = 0;
  float xp_per_min = 0;
  float xp_per_hour = 0;
  float session_dps = 0;
  float session_xp_per_hour = 0;
  uint32_t session_secs = 0;

  friend bool operator==(const MetersView&, const MetersView&) = default;
  TARVOLN_WIRE(dps, xp_per_min, xp_per_hour, session_dps, session_xp_per_hour, session_secs)
};

// Times are tenths of a second on the caller's clock.
struct MeterLog {
  struct Entry {
    uint64_t time = 0;
    uint64_t dealt = 0;
    uint64_t xp = 0;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  std::deque<Entry> entries;  // oldest first, the last five minutes
  uint64_t start = 0;
  uint64_t total_dealt = 0;
  uint64_t total_xp = 0;

  void add(uint64_t time, uint64_t dealt, uint64_t xp);
  void dealt(uint64_t time, uint32_t dealt);
  void xp(uint64_t time, uint64_t xp);
  MetersView view(uint64_t now) const;
};

struct CaveReportRow {
  CaveId cave;
  Depth depth = Depth::I;
  float dps = 0;
  float taken = 0;
  float xp_per_hour = 0;
  float best_dps = 0;

  friend bool operator==(const CaveReportRow&, const CaveReportRow&) = default;
  TARVOLN_WIRE(cave, depth, dps, taken, xp_per_hour, best_dps)
};

// One stay in a cave being counted.
struct Visit {
  uint64_t start = 0;  // tenths of a second
  uint64_t dealt = 0;
  uint64_t taken = 0;
  uint64_t xp = 0;
  uint64_t fighting = 0;  // tenths of a second spent fighting
  CaveId cave;
  Depth depth = Depth::I;

  // None when nothing was fought and no XP gained.
  std::optional<CaveReportRow> report(uint64_t now, const std::optional<CaveReportRow>& previous) const;
};

}  // namespace tarvoln::hunt
