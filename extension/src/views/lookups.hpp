#pragma once
// Answers from the compiled-in content and rules alone: classes, stats, levels, the hunting
// target rules and a few fixed figures. None reads client state.
#include <cstdint>
#include <vector>

#include "character/hunt.hpp"
#include "views/view.hpp"

namespace tarvoln::views {

// A script's list of target codes: each element that is an engine int 0 to 4, in order; any other
// element is skipped.
std::vector<hunt::TargetRule> target_from(const Array& codes);

// A class by name, letter case ignored; any other text counts as Windcaller.
Class class_from_name(const String& name);

Array class_info();
values::PackedStringArray class_names();
values::PackedStringArray stat_names();
int64_t xp_to_next(int64_t level);
double attack_secs(const String& class_name);
int64_t attack_range(const String& class_name);
String stat_help(const String& class_name, const String& stat);
Array target_rules();
Array cycle_target(const Array& codes);
String ranking_line(const Array& codes);
Dictionary advance_info();
Dictionary frenzy_info();
Dictionary motebelly_info();

}  // namespace tarvoln::views
