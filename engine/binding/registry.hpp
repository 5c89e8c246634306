#pragma once
// The registration queue: filled by static objects of the library before its entry function
// runs, read when the engine reaches an initialisation level. Every entry carries the rank of
// its source file, so the queue's order never depends on the order in which translation
// units are initialised.
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine_interface.hpp"

namespace tarvoln::binding {

enum class EntryKind {
  ClassRecord,     // the class itself
  MethodAction,    // one source file's method table
  ConstantAction,  // one source file's constants
  MethodRecord,    // the class's hook that runs its method and constant actions
  VirtualRecord,   // the class's virtual method lookup
};

struct QueueEntry {
  const void* class_key = nullptr;  // which class the entry belongs to
  iface::InitLevel level = iface::InitLevel::Scene;
  int rank = 0;  // the source file's place
  EntryKind kind = EntryKind::ClassRecord;
  const void* owner = nullptr;  // the static object that queued it
  uint64_t seq = 0;             // set by the queue
};

class RegistrationQueue {
 public:
  // The library's queue, built on first use so that static objects of any unit may fill it.
  static RegistrationQueue& global();

  // Placed by rank, then class record, actions, method record, virtual record, then arrival.
  void add(QueueEntry entry);
  std::vector<QueueEntry> entries() const;
  // Runs f over the entries while holding the queue's lock.
  template <class F>
  void with_entries(F&& f) const {
    std::lock_guard guard(mutex_);
    f(entries_);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<QueueEntry> entries_;
  uint64_t next_seq_ = 0;
};

}  // namespace tarvoln::binding
