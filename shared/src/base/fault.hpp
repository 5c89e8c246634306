#pragma once
// Broken compiled-in content: found while a table is first built, never an answer to input.
#include <stdexcept>
#include <string>

namespace tarvoln {

struct ContentFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void content_fault(const std::string& message) { throw ContentFault(message); }

}  // namespace tarvoln
