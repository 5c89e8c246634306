#pragma once
// The link to the game server: one network thread per connection, met only through two queues.
//
// `Net::spawn` starts a thread that opens one WebSocket connection (ws or wss), sends
// `ClientMsg::Hello`, reports `NetEvent::Connected`, then sends every queued client message at
// once and turns each binary server message into a `NetEvent::Message`. However the connection
// ends, the thread's last event is exactly one `NetEvent::Disconnected`. Dropping the `Net`
// closes the connection and ends the thread: every message queued before still goes out, in
// order, and then the close frame.
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <variant>

#include "net/channel.hpp"
#include "protocol/messages.hpp"

namespace tarvoln::net {

struct NetConnected {
  friend bool operator==(const NetConnected&, const NetConnected&) = default;
};
struct NetMessage {
  protocol::ServerMsg message;
  friend bool operator==(const NetMessage&, const NetMessage&) = default;
};
struct NetDisconnected {
  std::string reason;
  friend bool operator==(const NetDisconnected&, const NetDisconnected&) = default;
};

// What the network thread reports, in this order: at most one Connected, any number of
// Message, and one Disconnected, last.
struct NetEvent : std::variant<NetConnected, NetMessage, NetDisconnected> {
  using Connected = NetConnected;
  using Message = NetMessage;
  using Disconnected = NetDisconnected;
  using variant::variant;
};

// Bounds on the steps that wait on the server, so a silent or non-reading server cannot hold a
// thread for ever.
struct Limits {
  // Name resolution, TCP, TLS and WebSocket handshakes, redirects included.
  std::chrono::milliseconds open{30'000};
  // One message written to the socket.
  std::chrono::milliseconds write{10'000};
  // The closing handshake, ours or the server's.
  std::chrono::milliseconds close{2'000};
};

class Net {
 public:
  // Starts the thread "tarvoln-net" for the address and returns at once. Throws
  // std::runtime_error("spawn net thread") when the system cannot start a thread.
  static Net spawn(std::string url);
  static Net spawn(std::string url, const Limits& limits);

  // Queues one message; never blocks; dropped silently once the thread is gone.
  void send(protocol::ClientMsg message);
  // The next event without waiting: an event, empty for now, or closed (the thread is gone and
  // every event it sent was taken).
  Take<NetEvent> poll();
  // Every event waiting, appended to `out` in order, without waiting; true when the thread is
  // gone and nothing will come after them.
  bool poll_all(std::deque<NetEvent>& out) { return events_.take_all(out); }

  Net(Net&& o) noexcept = default;
  Net& operator=(Net&& o) noexcept {
    if (this != &o) {
      commands_ = std::move(o.commands_);
      events_ = std::move(o.events_);
    }
    return *this;
  }
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;
  // Drops the sending end, then the receiving end.
  ~Net() {
    commands_.close();
    events_.close();
  }

  Net(Sender<protocol::ClientMsg> commands, Receiver<NetEvent> events)
      : events_(std::move(events)), commands_(std::move(commands)) {}

 private:
  Receiver<NetEvent> events_;
  Sender<protocol::ClientMsg> commands_;
};

// The far end of a thread-less link, for tests: what the client sent, and where to put the
// events it is to see. Dropping `events` looks to the client like a thread that went away.
struct FarEnd {
  Receiver<protocol::ClientMsg> commands;
  Sender<NetEvent> events;
};

struct QueuePair {
  Net net;
  FarEnd far;
};

// A `Net` over a pair of plain queues with no thread and no socket behind it.
QueuePair queue_pair();

// Tells every live network thread to stop and joins it. Each sends what was queued and its close
// frame within its close limit and is abandoned then; the wait gives up on a thread after the
// time-out (one stuck in the system's name resolution) and returns how many were left running.
std::size_t stop_all(std::chrono::milliseconds timeout);

// How many network threads are running now.
std::size_t live_threads();

}  // namespace tarvoln::net
