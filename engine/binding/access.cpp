/*
 * Counts accesses in an AccessState that guards share by reference, each destructor undoing what
 * its constructor counted. A refused guard throws before counting, so nothing needs undoing.
 */
#include "access.hpp"

namespace tarvoln::binding {

AccessGuard::AccessGuard(AccessState& state, Access access) : state_(state), access_(access) {
  if (!state.can_take(access)) {
    if (access == Access::Shared) throw AccessRefused("cannot read the node while a mutating call holds it");
    throw AccessRefused(state.exclusive_active() ? "cannot change the node while a mutating call holds it"
                                                 : "cannot change the node while a call reads it");
  }
  if (access == Access::Shared) {
    ++state.shared;
  } else {
    ++state.exclusive;
  }
}

AccessGuard::~AccessGuard() {
  if (access_ == Access::Shared) {
    --state_.shared;
  } else {
    --state_.exclusive;
  }
}

// With exclusive 1 and suspended 1 nothing is active; a handler's exclusive guard makes it 2
// against 1, which blocks further calls again.
Suspension::Suspension(AccessState* state) : state_(state && state->exclusive_active() ? state : nullptr) {
  if (state_) ++state_->suspended;
}

Suspension::~Suspension() {
  if (state_) --state_->suspended;
}

}  // namespace tarvoln::binding
