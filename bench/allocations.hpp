#pragma once
// Every heap allocation of the program is counted, so a benchmark can report allocations per
// call. Replaces the global operator new: include it in one source file of a program only.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

// The replacement pair is malloc and free; GCC cannot see that once the calls are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace bench {
inline std::atomic<uint64_t> allocations{0};
inline uint64_t allocated() { return allocations.load(std::memory_order_relaxed); }
}  // namespace bench

void* operator new(std::size_t n) {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
