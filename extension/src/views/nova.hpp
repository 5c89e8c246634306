#pragma once
// The Nova tree screen. Its node rows read the client record, so they are built by a member of
// TarvolnClient; these are the parts that read only what they are given.
#include <cstdint>

#include "character/ossuary.hpp"
#include "views/view.hpp"

namespace tarvoln::views {

// What the tree screen reads of the own character and the record.
struct NovaInputs {
  uint64_t stardust = 0;
  uint64_t reserve = 0;
  uint64_t motes = 0;
  uint64_t pending_stardust = 0;
  uint64_t next_stardust_xp = 0;
  uint64_t cycle_xp = 0;
  uint32_t novas = 0;
  uint8_t wick = 0;
  bool legendary = false;  // some craft has reached Legendary
};

// The ten-key tree dictionary.
Dictionary ossuary_info(const NovaInputs& in, const ossuary::Nodes& nodes);
// "Nova XIV"; a number outside 0..4,294,967,295 counts as 0.
String nova_name(int64_t number);
// The XP of a Nova's first Stardust; a count outside 0..4,294,967,295 counts as 0.
int64_t first_stardust_xp(int64_t novas);

}  // namespace tarvoln::views
