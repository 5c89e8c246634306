#include "net/net.hpp"

#include <pthread.h>

#include <chrono>
#include <exception>
#include <list>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "net/link.hpp"

namespace tarvoln::net {

namespace {

struct Entry {
  std::thread thread;
  std::shared_ptr<detail::Control> control;
};

// Every network thread not yet joined. One still in it when the process exits is detached, so
// that it cannot terminate the process.
struct Registry {
  std::mutex mutex;
  std::list<Entry> threads;

  ~Registry() {
    for (auto& e : threads)
      if (e.thread.joinable()) e.thread.detach();
  }

  // Joins the threads that have finished; they are past their last access to anything shared.
  void reap_locked() {
    for (auto it = threads.begin(); it != threads.end();) {
      if (it->control->done()) {
        it->thread.join();
        it = threads.erase(it);
      } else {
        ++it;
      }
    }
  }
};

Registry& registry() {
  // Destroyed with the library: one never freed would be lost at every unload.
  static Registry r;
  return r;
}

void thread_main(std::string url, Receiver<protocol::ClientMsg> commands, Sender<NetEvent> events,
                 Limits limits, std::shared_ptr<detail::Control> control) {
  pthread_setname_np(pthread_self(), "tarvoln-net");
  std::string reason;
  try {
    auto r = detail::run(url, commands, events, limits, *control);
    reason = r ? "disconnected" : r.error();
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
    reason = "network failure";
  }
  try {
    // Sends from now on are dropped, before the client can see the end.
    commands.close();
    events.send(NetEvent::Disconnected{std::move(reason)});
    events.close();
  } catch (...) {
  }
  control->mark_done();
}

}  // namespace

Net Net::spawn(std::string url) { return spawn(std::move(url), Limits{}); }

Net Net::spawn(std::string url, const Limits& limits) {
  auto [command_tx, command_rx] = channel<protocol::ClientMsg>();
  auto [event_tx, event_rx] = channel<NetEvent>();
  auto control = std::make_shared<detail::Control>();
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.reap_locked();
  try {
    std::thread t(thread_main, std::move(url), std::move(command_rx), std::move(event_tx), limits, control);
    reg.threads.push_back(Entry{std::move(t), control});
  } catch (const std::system_error&) {
    throw std::runtime_error("spawn net thread");
  }
  return Net(std::move(command_tx), std::move(event_rx));
}

void Net::send(protocol::ClientMsg message) { commands_.send(std::move(message)); }

Take<NetEvent> Net::poll() { return events_.take(); }

QueuePair queue_pair() {
  auto [command_tx, command_rx] = channel<protocol::ClientMsg>();
  auto [event_tx, event_rx] = channel<NetEvent>();
  return QueuePair{Net(std::move(command_tx), std::move(event_rx)), FarEnd{std::move(command_rx), std::move(event_tx)}};
}

std::size_t stop_all(std::chrono::milliseconds timeout) {
  std::list<Entry> all;
  {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    all.swap(reg.threads);
  }
  for (auto& e : all) e.control->request_stop();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t left = 0;
  for (auto& e : all) {
    if (e.control->wait_done(deadline)) {
      e.thread.join();
    } else {
      e.thread.detach();
      ++left;
    }
  }
  return left;
}

std::size_t live_threads() {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  std::size_t n = 0;
  for (auto& e : reg.threads)
    if (!e.control->done()) ++n;
  return n;
}

}  // namespace tarvoln::net
