/*
 * Keeps the queue sorted at insertion by a tuple of rank, kind and arrival number, under a mutex.
 */
#include "registry.hpp"

#include <algorithm>
#include <tuple>

namespace tarvoln::binding {

namespace {

int place_in_rank(EntryKind kind) {
  switch (kind) {
    case EntryKind::ClassRecord: return 0;
    case EntryKind::MethodAction:
    case EntryKind::ConstantAction: return 1;
    case EntryKind::MethodRecord: return 2;
    case EntryKind::VirtualRecord: return 3;
  }
  return 4;
}

auto order_key(const QueueEntry& e) { return std::tuple(e.rank, place_in_rank(e.kind), e.seq); }

}  // namespace

RegistrationQueue& RegistrationQueue::global() {
  static RegistrationQueue queue;
  return queue;
}

void RegistrationQueue::add(QueueEntry entry) {
  std::lock_guard guard(mutex_);
  entry.seq = next_seq_++;
  // The arrival number makes each key distinct. A rank 1 action added first has key (1, 1, 0), and
  // a class record added next, (1, 0, 1), still goes before it.
  auto at = std::upper_bound(entries_.begin(), entries_.end(), entry,
                             [](const QueueEntry& a, const QueueEntry& b) { return order_key(a) < order_key(b); });
  entries_.insert(at, entry);
}

std::vector<QueueEntry> RegistrationQueue::entries() const {
  std::lock_guard guard(mutex_);
  return entries_;
}

}  // namespace tarvoln::binding
