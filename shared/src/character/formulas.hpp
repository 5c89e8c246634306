#pragma once
// The numbers of character growth and combat: class stats, pools, the level tables, XP, kill
// rewards, pool purchases, combat records, hit breakdowns and the character sheet's parts.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "character/items.hpp"
#include "world/registry.hpp"
#include "base/result.hpp"
#include "wire/wire.hpp"
#include "world/world.hpp"

namespace tarvoln::formulas {

// ---------------------------------------------------------------------------------------------
// Class growth and pools

struct ClassPools {
  float health_base, health_per_level, mana_base, mana_per_level;
};
ClassPools pools_of(Class c);

// Force, insight and finesse of the class at the level; health and mana 0; not capped.
Stats stats_at(Class c, uint32_t level);
// Force, insight and finesse each at most 255; health and mana unchanged.
Stats capped(const Stats& s);
Stats base_stats(Class c, uint32_t level);
// Capped class stats plus the worn gear's bonus, each sum at most 255; health and mana are the
// gear's Health and Mana bonus.
Stats geared_stats(Class c, uint32_t level, const items::Equipment& gear);

uint32_t health_at(Class c, uint32_t level);
uint32_t mana_at(Class c, uint32_t level);
uint32_t max_mana(Class c, const Stats& bought, uint32_t level);
uint32_t geared_max_mana(Class c, uint32_t level, const Stats& bought, const items::Equipment& gear);
items::Wearer wearer(Class c, uint32_t level, const Stats& bought);

uint64_t health_regen(uint32_t max_health, int32_t bonus_percent);
uint32_t regen(uint32_t max_pool);

// ---------------------------------------------------------------------------------------------
// Level tables: index 0 is level 1, index 97 level 98.

inline constexpr size_t LEVELS = 98;

inline constexpr std::array<uint64_t, LEVELS> XP_TO_NEXT = {
    300,        300,        300,        1200,       1200,       1200,       1200,       2400,
    2400,       2400,       4800,       4800,       4800,       9600,       9600,       9600,
    19200,      19200,      19200,      38400,      38400,      38400,      76800,      76800,
    76800,      153600,     153600,     153600,     225000,     225000,     225000,     312600,
    384000,     225000,     450000,     450000,     450000,     491520,     491520,     491520,
    720000,     720000,     720000,     983040,     983040,     983040,     1440000,    1440000,
    1440000,    1638400,    1638400,    1638400,    2400000,    2400000,    2400000,    3500000,
    5500000,    4500000,    7400000,    7400000,    8400000,    9320000,    8320000,    9320000,
    10454120,   11000000,   13000000,   15000000,   17000000,   20000000,   23000000,   25000000,
    30000000,   75000000,   5000000,    45000000,   45000000,   50000000,   55000000,   60000000,
    65000000,   70000000,   80000000,   85000000,   95000000,   105000000,  105000000,  145000000,
    130000000,  100000000,  100000000,  110000000,  120000000,  130000000,  120000000,  220000000,
    230000000,  230000000,
};

inline constexpr std::array<uint64_t, LEVELS> KILL_XP = {
    60,     60,     60,     86,     86,     86,     86,     141,    141,    141,    253,    253,
    253,    436,    436,    436,    768,    768,    768,    1129,   1129,   1129,   1745,   1745,
    1745,   2648,   2648,   2648,   2744,   2744,   2744,   2894,   3282,   3282,   3333,   3333,
    3333,   3333,   3333,   3333,   3636,   3636,   3636,   3901,   3901,   3901,   4706,   4706,
    4706,   4706,   4706,   4706,   5797,   5797,   5797,   7479,   11317,  11317,  14176,  14176,
    15108,  16294,  16294,  16294,  16861,  17296,  19939,  22455,  24854,  28571,  31944,  33784,
    39474,  96154,  96154,  96154,  96154,  96154,  96154,  96154,  96154,  96154,  96154,  96154,
    96154,  96154,  96154,  124250, 124250, 124250, 124250, 124250, 124250, 124250, 124250, 153524,
    156783, 156783,
};

inline constexpr std::array<uint64_t, LEVELS> MOTES_PER_KILL = {
    2,  2,  2,  2,  2,  2,  2,  3,  3,  3,  5,  5,  5,  9,  9,  9,  11, 11, 11, 13,
    13, 13, 15, 15, 15, 17, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18, 18, 18, 18, 18,
    19, 19, 19, 19, 19, 19, 20, 20, 20, 20, 20, 20, 22, 22, 22, 24, 27, 27, 28, 28,
    29, 30, 30, 30, 30, 30, 31, 32, 33, 34, 35, 36, 37, 47, 47, 47, 47, 47, 47, 47,
    47, 47, 47, 47, 47, 47, 47, 50, 50, 50, 50, 50, 50, 50, 50, 56, 56, 56,
};

// The sum of every XP_TO_NEXT entry: what leaving level 98 adds back to the XP held.
inline constexpr uint64_t XP_TABLE_SUM = 2829999700;

inline constexpr std::array<uint64_t, 16> XP_WALLET = {
    0,      900,    4900,   9900,   19900,  39900,  59900,  89900,
    129900, 169900, 209900, 249900, 349900, 499900, 699900, 999900,
};

// Levels clamped to 1..98.
uint64_t xp_to_next(uint32_t level);
uint64_t kill_xp(uint32_t level);
uint64_t motes_per_kill(uint32_t level);
uint64_t kills_to_next(uint32_t level);
uint64_t kill_xp_cap(uint32_t level, uint64_t xp_held);
uint64_t xp_wallet_cap(uint8_t rank);
uint64_t with_quickmarrow(uint64_t xp, uint8_t rank);

// Adds the XP and takes every level it pays for, up to the cap; returns the levels gained.
uint32_t apply_xp(uint32_t& level, uint64_t& xp, uint64_t gained, uint32_t level_cap);

// XP of a reference row carried over from its own level to another.
uint64_t twin_grant(uint32_t source_xp, uint32_t source_level, uint32_t level);

struct KillRewards {
  uint64_t xp = 0;
  uint64_t motes = 0;

  friend bool operator==(const KillRewards&, const KillRewards&) = default;
};
// A kill by a player of the level; the cave picks among the creature's reference rows.
KillRewards kill_rewards_in(uint32_t player_level, const CreatureDef& creature, std::optional<CaveId> cave);
// The same against a registry passed in.
KillRewards kill_rewards_in(const Registry& reg, uint32_t player_level, const CreatureDef& creature,
                            std::optional<CaveId> cave);
KillRewards kill_rewards(uint32_t player_level, const CreatureDef& creature);

// ---------------------------------------------------------------------------------------------
// Buying max Health and max Mana at level 99

enum class Pool : uint8_t { Health, Mana };
constexpr uint32_t wire_variants(Pool) { return 2; }

uint64_t pool_price(Pool pool, uint32_t bought);
// (next Health point, next Mana point)
std::pair<uint64_t, uint64_t> pool_prices(const Stats& bought);

struct PoolPurchase {
  enum class Outcome : uint8_t { LevelTooLow, NotEnoughXp, Bought };
  Outcome outcome = Outcome::LevelTooLow;
  uint64_t price = 0;  // NotEnoughXp: the price asked; Bought: the price paid

  friend bool operator==(const PoolPurchase&, const PoolPurchase&) = default;
};
PoolPurchase buy_pool(uint32_t level, uint64_t& xp, Stats& bought, Pool pool);

// Values in hundredths: (new value, the hundred one more step reaches).
std::pair<uint64_t, uint64_t> next_step(uint64_t value, uint64_t target, uint32_t step);

// ---------------------------------------------------------------------------------------------
// Combat records

struct Swing {
  uint32_t low = 0;
  uint32_t high = 0;

  friend bool operator==(const Swing&, const Swing&) = default;
};

struct Combatant {
  std::optional<int32_t> ac;  // players only; lower is better
  uint32_t health = 0;
  uint32_t damage = 0;
  uint32_t armor = 0;
  uint32_t mana = 0;
  float spell_power = 1.0f;
  uint32_t finesse = 0;
  uint32_t level = 0;
  int32_t hit = 0;
  uint32_t force = 0;
  uint32_t dam = 0;
  float class_bonus = 0.0f;
  Swing swing;
  Swing boss_swing;
  bool player = false;
  bool boss = false;

  friend bool operator==(const Combatant&, const Combatant&) = default;
};

// What the caller knows of one blow beyond the two fighters; the defaults are the neutral record.
struct HitMods {
  std::optional<float> ability;
  float crit_bonus = 0.0f;
  float pool_share = 0.0f;
  float health_share = 0.0f;
  float bonus = 1.0f;
  int32_t curse = 0;
  float brightedge = 0.0f;
  float ward = 1.0f;
  bool sure_crit = false;
  bool no_crit = false;
  bool surge = false;
  bool guarded = false;
  bool ignore_defense = false;
};

Combatant combatant_from_stats(Class c, const Stats& s, uint32_t level);
Combatant player_combatant(Class c, uint32_t level);
Combatant geared_combatant(Class c, uint32_t level, const Stats& bought, const items::Equipment& gear);
int32_t player_armor(uint32_t level, int32_t armor);
uint32_t reference_health(uint32_t level);
float creature_hit_share(uint32_t level);
Combatant creature_combatant_at(uint32_t level);
// From the level, then the creature's reference row, boss ratios or boss factors.
Combatant creature_combatant_in(const CreatureDef& creature, std::optional<CaveId> cave);
Combatant creature_combatant_in(const Registry& reg, const CreatureDef& creature, std::optional<CaveId> cave);
Combatant creature_combatant(const CreatureDef& creature);

// Percent, 5..100.
float hit_chance(const Combatant& attacker, const Combatant& defender);
float creature_hit_chance(const Combatant& attacker, const Combatant& defender, uint32_t penalty);
// Percent, at most 30.
float crit_chance(const Combatant& attacker, const Combatant& defender, float crit_bonus);
Swing swing_range(const Combatant& attacker, const Combatant& defender);

// ---------------------------------------------------------------------------------------------
// Hit breakdown

enum class Op : uint8_t { Add, Multiply, AtLeast };
constexpr uint32_t wire_variants(Op) { return 3; }

enum class Source : uint8_t {
  Attack,
  Roll,
  Ability,
  PoolShare,
  HealthShare,
  Surge,
  Bonus,
  Critical,
  Defense,
  Cursed,
  Guarded,
  Brightedge,
  WeaponRoll,
  Dam,
  Force,
  Class,
  Warded,
  Minimum,
};
constexpr uint32_t wire_variants(Source) { return 18; }

struct Step {
  Source source = Source::Attack;
  Op op = Op::Add;
  float value = 0.0f;

  friend bool operator==(const Step&, const Step&) = default;
  TARVOLN_WIRE(source, op, value)
};

// The running total of the steps in order from 0, in 32-bit float.
float fold(std::span<const Step> steps);

struct HitBreakdown {
  std::vector<Step> steps;
  uint32_t damage = 0;
  bool crit = false;
  bool missed = false;
  float hit_chance = 0.0f;
  float crit_chance = 0.0f;

  float total() const { return fold(steps); }

  friend bool operator==(const HitBreakdown&, const HitBreakdown&) = default;
  TARVOLN_WIRE(steps, damage, crit, missed, hit_chance, crit_chance)
};

// The steps of a breakdown as they travel: a counted list of Step.
Result<std::vector<Step>, wire::WireError> read_step_list(std::span<const uint8_t> in);

std::vector<Step> hit_steps(const Combatant& attacker, const Combatant& defender, const HitMods& mods, bool rolled,
                            float damage_roll, bool critical);
HitBreakdown hit(const Combatant& attacker, const Combatant& defender, const HitMods& mods, float damage_roll,
                 float crit_roll);
HitBreakdown swing(const Combatant& attacker, const Combatant& defender, const HitMods& mods, float hit_roll,
                   float damage_roll, float crit_roll);
float expected_hit(const Combatant& attacker, const Combatant& defender, const HitMods& mods);
float expected_dps(Class c, uint32_t creature_level, const Combatant& attacker);

// ---------------------------------------------------------------------------------------------
// Character sheet

struct SheetPart {
  std::string label;
  int64_t amount = 0;

  friend bool operator==(const SheetPart&, const SheetPart&) = default;
};

struct SheetParts {
  std::vector<SheetPart> force;
  std::vector<SheetPart> insight;
  std::vector<SheetPart> finesse;
  std::vector<SheetPart> armor;
  std::vector<SheetPart> hit;
  std::vector<SheetPart> dam;
  std::vector<SheetPart> healing;

  static int64_t sum(std::span<const SheetPart> parts);
};

SheetParts sheet_parts(Class c, uint32_t level, const Stats& bought, const items::Equipment& gear, uint8_t keel_rank,
                       uint32_t keel_healing);

// Help lines of one stat ("health", "mana", "force", "finesse", "insight") joined with "\n".
std::string stat_help(Class c, std::string_view stat);

}  // namespace tarvoln::formulas
