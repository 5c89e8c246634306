#pragma once
// The Motebelly: a harmless creature that turns up where players hunt and bursts into motes when
// cornered.
#include <cstdint>
#include <string>

#include "world/rooms.hpp"

namespace tarvoln::motebelly {

inline constexpr CreatureId CREATURE{18};
inline constexpr uint32_t FLEE_STEPS = 4;
inline constexpr uint32_t GONE_AFTER_SECS = 60;
inline constexpr uint64_t KILLS_WORTH = 20;

// Twenty kills' worth of motes at its level.
uint64_t motes();
std::string habit();
std::string first_sighting();
// Not a Warden Rift room, has spawns, and lies on an area of Verdance.
bool roams(const Room& room);

}  // namespace tarvoln::motebelly
