#pragma once
// The shared-or-exclusive access state of one node's record. Not a lock: every call tests it,
// and a call that cannot take its access fails. An exclusive access may be suspended while
// its holder emits a signal, so that handlers can call back into the same node.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tarvoln::binding {

enum class Access { Shared, Exclusive };

struct AccessState {
  uint32_t shared = 0;
  uint32_t exclusive = 0;
  uint32_t suspended = 0;  // how many of the exclusive accesses are suspended

  bool exclusive_active() const { return exclusive > suspended; }
  bool can_take(Access a) const { return !exclusive_active() && (a == Access::Shared || shared == 0); }
};

// A refused access; its message names the call.
struct AccessRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Holds one access for its lifetime; throws AccessRefused when the state does not allow it.
class AccessGuard {
 public:
  AccessGuard(AccessState& state, Access access);
  ~AccessGuard();
  AccessGuard(const AccessGuard&) = delete;
  AccessGuard& operator=(const AccessGuard&) = delete;

 private:
  AccessState& state_;
  Access access_;
};

// Suspends the active exclusive access, if there is one, until it goes out of scope.
class Suspension {
 public:
  explicit Suspension(AccessState* state);
  ~Suspension();
  Suspension(const Suspension&) = delete;
  Suspension& operator=(const Suspension&) = delete;

 private:
  AccessState* state_;
};

}  // namespace tarvoln::binding
