/*
 * Answers script questions about classes, levels and hunting targets from the constant tables
 * below and the shared rules in the character code. Class questions turn a name into a Class,
 * which then picks a row of CLASS_ROWS. Target questions decode the script's codes into rules, let
 * the hunt code work on them and, where a list is wanted, encode the result again. Nothing is
 * stored between calls, so the same arguments give the same answer.
 */
#include "views/lookups.hpp"

#include <string_view>

#include "character/abilities.hpp"
#include "character/formulas.hpp"
#include "character/motebelly.hpp"
#include "character/skills.hpp"
#include "views/records.hpp"

namespace tarvoln::views {

namespace {

// Attack time is held in whole tenths of a second and divided on the way out, so 24 becomes 2.4.
// The health and mana growth go to the scripts as written here; they are not derived from
// formulas::health_at or mana_at, so a change to those rules does not reach them.
struct ClassRow {
  std::string_view role;
  std::string_view primary;
  int64_t range;
  uint32_t attack_tenths;
  uint32_t growth_health;
  uint32_t growth_mana;
};

// By class index: Wayfarer, Windcaller, Bulwark, Skirmisher.
constexpr ClassRow CLASS_ROWS[4] = {
    {"Fresh off the wind. Swings a club and patches itself up until Nell sends you to choose.", "force", 1, 8, 51, 34},
    {"Ranged caster. Strikes from five tiles away; weak early, strongest late.", "insight", 8, 24, 43, 43},
    {"Armored guardian. Fights up close, takes hits others can't.", "force", 1, 9, 77, 9},
    {"Quick duelist. Fights up close, swings fast and crits often.", "finesse", 1, 6, 60, 26},
};

// Sets the order of both class_info and class_names, so the two lists match index by index.
// Wayfarer is left out of them but keeps its row in CLASS_ROWS for lookups by name.
constexpr Class CHOOSEABLE[3] = {Class::Windcaller, Class::Bulwark, Class::Skirmisher};

// Indexed by target code, so the order must follow the codes that hunt::from_code reads.
constexpr std::string_view RULE_DESCRIPTIONS[5] = {
    "Goes for a boss, through its adds.",
    "The creature with the least Health.",
    "The creature with the most Health.",
    "A creature carrying your poison or sunder, before it wears off.",
    "A creature one of your quests still needs.",
};

constexpr int64_t ADVANCE_CHOICES[5] = {25, 50, 100, 200, 500};
// Equals the first of the choices; a default outside that list would match none of the values
// offered with it.
constexpr int64_t ADVANCE_DEFAULT = 25;
constexpr double FRENZY_SECS = 3.0;
constexpr double FRENZY_COOLDOWN_SECS = 90.0;
constexpr int64_t FRENZY_SPEED = 2;

// The enum value is the index, so every Class needs a row at its own position in CLASS_ROWS.
const ClassRow& row_of(Class c) { return CLASS_ROWS[static_cast<size_t>(c)]; }

// Ultimate and Passive name themselves; an active skill takes the name of its ability's kind, or
// an empty string when the node has no ability.
std::string_view node_kind(const skills::Node& node) {
  switch (node.kind) {
    case skills::SkillKind::Ultimate: return "Ultimate";
    case skills::SkillKind::Passive: return "Passive";
    case skills::SkillKind::Active: break;
  }
  const abilities::AbilityDef* ability = node.ability();
  return ability ? abilities::kind_name(ability->kind) : std::string_view();
}

Dictionary class_row(Class c) {
  const ClassRow& row = row_of(c);
  const Stats at1 = formulas::stats_at(c, 1);
  const Stats growth = classes::growth(c);
  Array abilities;
  for (const skills::Node& node : skills::nodes(c)) {
    abilities.push_back(dict({
        {"name", node.display_name()},
        {"kind", node_kind(node)},
        {"key", node.kind == skills::SkillKind::Ultimate ? "U" : ""},
        {"blurb", node.description()},
    }));
  }
  return dict({
      {"name", class_name(c)},
      {"role", row.role},
      {"primary", row.primary},
      {"range", row.range},
      {"attack_secs", row.attack_tenths / 10.0},
      {"stats", dict({{"force", at1.force},
                      {"insight", at1.insight},
                      {"finesse", at1.finesse},
                      {"health", formulas::health_at(c, 1)},
                      {"mana", formulas::mana_at(c, 1)}})},
      {"growth", dict({{"force", growth.force},
                       {"insight", growth.insight},
                       {"finesse", growth.finesse},
                       {"health", row.growth_health},
                       {"mana", row.growth_mana}})},
      {"abilities", std::move(abilities)},
  });
}

// The reverse of target_from. Codes are widened to int64_t because target_from accepts no other
// element type, so a script can pass the result straight back in.
Array codes_of(const std::vector<hunt::TargetRule>& rules) {
  Array out;
  for (hunt::TargetRule r : rules) out.push_back(static_cast<int64_t>(hunt::code(r)));
  return out;
}

}  // namespace

std::vector<hunt::TargetRule> target_from(const Array& codes) {
  std::vector<hunt::TargetRule> rules;
  for (const Variant& v : codes.items()) {
    const int64_t* code = v.get_if<int64_t>();
    // The range test must come before the cast to uint8_t: without it, 256 would wrap to 0 and
    // pass as a valid rule. A list of 0, 7, "x", 3 yields the rules for 0 and 3. Repeated codes
    // are kept here.
    if (!code || *code < 0 || *code > 4) continue;
    if (auto rule = hunt::from_code(static_cast<uint8_t>(*code))) rules.push_back(*rule);
  }
  return rules;
}

Class class_from_name(const String& name) { return classes::from_name(name.utf8()).value_or(Class::Windcaller); }

Array class_info() {
  Array out;
  for (Class c : CHOOSEABLE) out.push_back(class_row(c));
  return out;
}

values::PackedStringArray class_names() {
  values::PackedStringArray out;
  for (Class c : CHOOSEABLE) out.push_back(String(class_name(c)));
  return out;
}

values::PackedStringArray stat_names() { return {"force", "insight", "finesse"}; }

// Levels 0 and -5 both count as 1. A level of 2^32 + 7 keeps only its low bits and counts as 7.
int64_t xp_to_next(int64_t level) {
  // Below 2 counts as 1; otherwise the low 32 bits, which the rule clamps to its table.
  const uint32_t l = level < 2 ? 1u : static_cast<uint32_t>(static_cast<uint64_t>(level));
  return bits(formulas::xp_to_next(l));
}

// An unknown class name is answered with Windcaller's figure, 2.4 seconds, rather than with an
// error.
double attack_secs(const String& class_name) { return row_of(class_from_name(class_name)).attack_tenths / 10.0; }

int64_t attack_range(const String& class_name) { return row_of(class_from_name(class_name)).range; }

String stat_help(const String& class_name, const String& stat) {
  return String(formulas::stat_help(class_from_name(class_name), stat.utf8()));
}

Array target_rules() {
  Array out;
  for (uint8_t code = 0; code < 5; ++code) {
    // The result is dereferenced without a test, so each code from 0 to 4 must have a rule.
    // Changing the number of rules means changing this bound, RULE_DESCRIPTIONS and the limit in
    // target_from together.
    const hunt::TargetRule rule = *hunt::from_code(code);
    out.push_back(dict({{"code", code}, {"name", hunt::rule_name(rule)}, {"describe", RULE_DESCRIPTIONS[code]}}));
  }
  return out;
}

// Codes that target_from rejects are dropped before the cycle step, so they never come back in the
// returned list.
Array cycle_target(const Array& codes) { return codes_of(hunt::cycle(target_from(codes))); }

String ranking_line(const Array& codes) { return String(hunt::ranking_line(target_from(codes))); }

Dictionary advance_info() {
  Array choices;
  for (int64_t kills : ADVANCE_CHOICES) choices.push_back(kills);
  return dict({{"choices", std::move(choices)}, {"default", ADVANCE_DEFAULT}});
}

Dictionary frenzy_info() {
  return dict({{"secs", FRENZY_SECS}, {"cooldown_secs", FRENZY_COOLDOWN_SECS}, {"speed", FRENZY_SPEED}});
}

Dictionary motebelly_info() {
  return dict({{"habit", motebelly::habit()}, {"first", motebelly::first_sighting()}, {"motes", bits(motebelly::motes())}});
}

}  // namespace tarvoln::views
