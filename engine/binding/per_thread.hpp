#pragma once
// Caches an extension keeps for each thread that asks.
#include <memory>
#include <mutex>
#include <vector>

namespace tarvoln::binding {

// One T for each thread that asks, made on the thread's first call and freed with the module's
// statics, that is with the library when the engine unloads it. A thread-local with a destructor
// would instead pin the library in memory for as long as its thread lives, and one never freed
// would be lost at every unload.
template <class T>
T& per_thread() {
  thread_local T* mine = nullptr;
  if (!mine) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<T>> all;
    std::lock_guard lock(mutex);
    mine = all.emplace_back(std::make_unique<T>()).get();
  }
  return *mine;
}

}  // namespace tarvoln::binding
