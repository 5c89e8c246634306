// The server's half: hostile bytes from a client decode as safely as a server's do.
#include "check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarvoln::fuzz::check<tarvoln::protocol::ClientMsg>(data, size);
  return 0;
}
