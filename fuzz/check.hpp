#pragma once
// What every fuzz input must satisfy, for either message set.
#include <cstdio>
#include <cstdlib>
#include <span>

#include "protocol/messages.hpp"

namespace tarvoln::fuzz {

[[noreturn]] inline void broken(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// Anything that decodes re-encodes to a form that decodes to the same message. The check goes
// through bytes, not operator==, so a message carrying a not-a-number float is held to it too:
// the encoding is one-to-one and keeps every float bit for bit.
template <class Msg>
void check(const uint8_t* data, size_t size) {
  auto first = protocol::decode<Msg>(std::span<const uint8_t>(data, size));
  if (!first) {
    // Every failure has its text.
    if (protocol::text(first.error()).empty()) broken("a failure without text");
    return;
  }
  const auto bytes = protocol::encode(*first);
  // The writer's shortest forms never take more room than the forms the reader accepted.
  if (bytes.size() > size) broken("re-encoding is longer than the input");
  auto second = protocol::decode<Msg>(bytes);
  if (!second) broken("re-encoded message does not decode");
  if (protocol::encode(*second) != bytes) broken("re-encoded message decodes to a different one");
}

}  // namespace tarvoln::fuzz
