#pragma once
// A table built once on first use and read-only afterwards. Two threads asking at once get one
// build; a build that throws leaves the table unbuilt, and the next call tries again.
#include <atomic>
#include <memory>
#include <mutex>

namespace tarvoln {

template <class T>
class BuiltOnce {
 public:
  template <class Build>
  const T& get(Build&& build) {
    if (const T* p = ready_.load(std::memory_order_acquire)) return *p;
    std::lock_guard lock(mutex_);
    if (!value_) {
      value_ = std::make_unique<const T>(build());
      ready_.store(value_.get(), std::memory_order_release);
    }
    return *value_;
  }

 private:
  std::atomic<const T*> ready_{nullptr};
  std::mutex mutex_;
  std::unique_ptr<const T> value_;
};

}  // namespace tarvoln
