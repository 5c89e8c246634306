#pragma once
// An unbounded first-in-first-out channel between one sending and one receiving thread.
//
// Neither end ever blocks on the other. Each end notices when the other has gone: a send then
// reports failure, and a take tells "empty for now" apart from "closed and drained", so a
// receiver never mistakes a vanished peer for a quiet one.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tarvoln::net {

// The answer of a non-blocking take: a value, or none; with none, `closed` says that nothing
// will ever come again (the sender has gone and every value sent before was taken).
template <class T>
struct Take {
  std::optional<T> value;
  bool closed = false;

  bool empty() const { return !value && !closed; }
};

namespace detail {

template <class T>
struct ChannelState {
  std::mutex mutex;
  std::deque<T> queue;
  bool sender_alive = true;
  bool receiver_alive = true;
  // Called (under the lock) when the queue goes from empty to not empty and when the sender
  // goes, so a receiver that waits on something else can be woken.
  std::function<void()> on_ready;
};

}  // namespace detail

template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) {}
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& o) noexcept {
    if (this != &o) {
      close();
      s_ = std::move(o.s_);
    }
    return *this;
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { close(); }

  // False when the receiver has gone (the value is dropped) or this end was closed.
  bool send(T value) {
    if (!s_) return false;
    std::lock_guard lock(s_->mutex);
    if (!s_->receiver_alive) return false;
    const bool was_empty = s_->queue.empty();
    s_->queue.push_back(std::move(value));
    if (was_empty && s_->on_ready) s_->on_ready();
    return true;
  }

  bool receiver_alive() const {
    if (!s_) return false;
    std::lock_guard lock(s_->mutex);
    return s_->receiver_alive;
  }

  void close() {
    if (!s_) return;
    {
      std::lock_guard lock(s_->mutex);
      s_->sender_alive = false;
      if (s_->on_ready) s_->on_ready();
    }
    s_.reset();
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> s_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> s) : s_(std::move(s)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& o) noexcept {
    if (this != &o) {
      close();
      s_ = std::move(o.s_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // The next value; once the sender has gone, the values it left are still handed out first.
  Take<T> take() {
    if (!s_) return {std::nullopt, true};
    std::lock_guard lock(s_->mutex);
    if (!s_->queue.empty()) {
      Take<T> t{std::move(s_->queue.front()), false};
      s_->queue.pop_front();
      return t;
    }
    return {std::nullopt, !s_->sender_alive};
  }

  // Everything waiting, appended to `out`, as that many takes would hand it out; true when the
  // sender has gone, so that nothing will come after what was taken.
  bool take_all(std::deque<T>& out) {
    if (!s_) return true;
    std::lock_guard lock(s_->mutex);
    if (out.empty()) {
      out.swap(s_->queue);
    } else {
      for (auto& v : s_->queue) out.push_back(std::move(v));
      s_->queue.clear();
    }
    return !s_->sender_alive;
  }

  // Like take, but once the sender has gone whatever it left is discarded: for a queue whose
  // values must not outlive the sender's interest in them.
  Take<T> take_while_open() {
    if (!s_) return {std::nullopt, true};
    std::lock_guard lock(s_->mutex);
    if (!s_->sender_alive) {
      s_->queue.clear();
      return {std::nullopt, true};
    }
    if (s_->queue.empty()) return {std::nullopt, false};
    Take<T> t{std::move(s_->queue.front()), false};
    s_->queue.pop_front();
    return t;
  }

  // Everything waiting, appended to `out`; false (and nothing) once the sender has gone, as
  // with take_while_open.
  bool take_all_while_open(std::deque<T>& out) {
    if (!s_) return false;
    std::lock_guard lock(s_->mutex);
    if (!s_->sender_alive) {
      s_->queue.clear();
      return false;
    }
    if (out.empty()) {
      out.swap(s_->queue);
    } else {
      for (auto& v : s_->queue) out.push_back(std::move(v));
      s_->queue.clear();
    }
    return true;
  }

  bool sender_alive() const {
    if (!s_) return false;
    std::lock_guard lock(s_->mutex);
    return s_->sender_alive;
  }

  // Installs (or with an empty function removes) the wake-up; once this returns, a removed one
  // is not running and will not run again. If values wait or the sender has gone already, the
  // new wake-up is called at once.
  void on_ready(std::function<void()> f) {
    if (!s_) return;
    std::lock_guard lock(s_->mutex);
    s_->on_ready = std::move(f);
    if (s_->on_ready && (!s_->queue.empty() || !s_->sender_alive)) s_->on_ready();
  }

  void close() {
    if (!s_) return;
    {
      std::lock_guard lock(s_->mutex);
      s_->receiver_alive = false;
      s_->on_ready = nullptr;
      s_->queue.clear();
    }
    s_.reset();
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> s_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto s = std::make_shared<detail::ChannelState<T>>();
  return {Sender<T>(s), Receiver<T>(s)};
}

}  // namespace tarvoln::net
