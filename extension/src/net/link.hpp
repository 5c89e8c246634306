#pragma once
// Inside the network thread: one connection from its open to its end.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "base/result.hpp"
#include "net/net.hpp"

namespace tarvoln::net::detail {

// A request, from any thread, that one network thread stop now; and that thread's report that
// it has finished.
class Control {
 public:
  void request_stop() {
    std::lock_guard lock(m_);
    stop_ = true;
    if (hook_) hook_();
  }
  // Installs what stopping does while the connection runs; false when a stop came already.
  bool install(std::function<void()> hook) {
    std::lock_guard lock(m_);
    if (stop_) return false;
    hook_ = std::move(hook);
    return true;
  }
  void uninstall() {
    std::lock_guard lock(m_);
    hook_ = nullptr;
  }
  bool stop_requested() {
    std::lock_guard lock(m_);
    return stop_;
  }
  void mark_done() {
    std::lock_guard lock(m_);
    done_ = true;
    cv_.notify_all();
  }
  bool done() {
    std::lock_guard lock(m_);
    return done_;
  }
  template <class TimePoint>
  bool wait_done(TimePoint deadline) {
    std::unique_lock lock(m_);
    return cv_.wait_until(lock, deadline, [&] { return done_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  bool done_ = false;
  std::function<void()> hook_;
};

// The connection loop. Success is an end the client asked for (it dropped its end) or a stop;
// a failure carries the reason. Before it returns, the socket is closed and `commands` released.
Result<Unit, std::string> run(const std::string& url, Receiver<protocol::ClientMsg>& commands,
                              Sender<NetEvent>& events, const Limits& limits, Control& control);

}  // namespace tarvoln::net::detail
