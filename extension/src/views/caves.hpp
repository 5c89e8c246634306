#pragma once
// One cave with its depth rows, a Warden Rift's fixed rules and a preview of its room, and the
// one-value creature lookups.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "character/hunt.hpp"
#include "protocol/messages.hpp"

#include "views/journal.hpp"
#include "views/view.hpp"

namespace tarvoln::views {

// Empty for an id outside 0..255 or no such cave.
Dictionary cave_info(int64_t cave, const GateInputs& gate, bool depths_open);
Dictionary cave_dict(const CaveDef& cave, const GateInputs& gate, bool depths_open);
// The rift of the cave whose own area id is the vector's x (clamped); y is not read.
Dictionary hold_peek(Vector2i room);
Dictionary rift_info(Vector2i room, bool depths_open);

// Payloads of the hunting reports.
Dictionary cave_cleared_dict(CaveId cave, Depth depth, bool depths_open);
Dictionary wick_dict(const protocol::WickView& view);
Dictionary meters_dict(const hunt::MetersView& meters);
Array cave_report_rows(const std::vector<hunt::CaveReportRow>& rows);
// "boss", "rift", "barred"; empty when not holding.
std::string_view holding_name(const std::optional<protocol::AdvanceHold>& holding);
// The rift's name, "the Warden Rift" when the area has none.
std::string_view hold_name(uint16_t area);

String creature_name(int64_t id);
int64_t creature_level(int64_t id);
bool is_boss(int64_t id);

}  // namespace tarvoln::views
