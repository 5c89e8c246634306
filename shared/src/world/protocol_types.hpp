#pragma once
// Small protocol types that the rules carry as plain values, apart from the message sets.
#include <variant>

#include "world/world.hpp"

namespace tarvoln::protocol {

// The destination of a windgate: an attuned room (variant 0) or an attuned cave stone (variant 1).
using WindgateTo = std::variant<RoomId, CaveId>;

}  // namespace tarvoln::protocol
