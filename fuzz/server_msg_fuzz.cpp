// Hostile bytes from a server: decoding never crashes, never reads out of bounds, and allocates
// only in proportion to the input (the runner sets libFuzzer's malloc limit).
#include "check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarvoln::fuzz::check<tarvoln::protocol::ServerMsg>(data, size);
  return 0;
}
