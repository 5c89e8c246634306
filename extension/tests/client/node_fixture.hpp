#pragma once
// A TarvolnClient in the stand-in host, with the extension's objects linked into the test
// program (no library opened) and a thread-less link: the test plays the network thread
// through the far end of a pair of queues.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "binding.hpp"
#include "client/client.hpp"
#include "host.hpp"
#include "net/net.hpp"
#include "protocol/messages.hpp"

extern "C" tarvoln::iface::Bool tarvoln_library_init(tarvoln::iface::GetProcAddress get_proc_address,
                                                     tarvoln::iface::LibraryPtr library,
                                                     tarvoln::iface::Initialization* initialization);

namespace tarvoln::testing {

using client::TarvolnClient;
using host::Host;
using host::ObjectId;
using protocol::ClientMsg;
using protocol::ServerMsg;
using values::Variant;

// The record the engine object carries.
inline TarvolnClient& record_of(ObjectId id) {
  const auto& api = binding::detail::api();
  iface::ObjectPtr object = api.object_get_instance_from_id(id);
  auto* storage = static_cast<binding::InstanceBase*>(
      api.object_get_instance_binding(object, binding::detail::instance_token(), nullptr));
  if (!storage) throw std::runtime_error("no TarvolnClient on that object");
  return static_cast<binding::Instance<TarvolnClient>*>(storage)->record;
}

// The test's side of one link.
struct FakeServer {
  net::FarEnd far;

  void connected() { far.events.send(net::NetEvent{net::NetEvent::Connected{}}); }
  void message(ServerMsg m) { far.events.send(net::NetEvent{net::NetEvent::Message{std::move(m)}}); }
  void disconnected(std::string reason) {
    far.events.send(net::NetEvent{net::NetEvent::Disconnected{std::move(reason)}});
  }
  // The thread went away without its last word.
  void vanish() { far.events.close(); }
  // Everything the client queued so far, in order.
  std::vector<ClientMsg> sent() {
    std::vector<ClientMsg> out;
    while (true) {
      auto t = far.commands.take();
      if (!t.value) break;
      out.push_back(std::move(*t.value));
    }
    return out;
  }
  // Whether the client still holds its end.
  bool client_listening() { return far.events.receiver_alive(); }
};

class NodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.load_entry(&tarvoln_library_init, "libtarvoln (linked)")) << ::testing::PrintToString(host.errors());
    host.start();
    host.clear_log();
    node = host.create("TarvolnClient");
    ASSERT_NE(node, 0u) << ::testing::PrintToString(host.errors());
    host.add_to_tree(node);
  }

  TarvolnClient& client() { return record_of(node); }

  // A new link put in place as connect_to_server would; the test keeps its far end.
  FakeServer link() {
    auto pair = net::queue_pair();
    client().attach(std::move(pair.net));
    return FakeServer{std::move(pair.far)};
  }

  Variant call(std::string_view method, std::vector<Variant> args = {}) {
    host::CallResult r = host.call(node, method, args);
    EXPECT_TRUE(r.ok()) << method << ": " << r.message;
    return r.value;
  }

  // The names of the signals emitted since the last clear.
  std::vector<std::string> signals() const {
    std::vector<std::string> names;
    for (const auto& e : host.emissions()) names.push_back(e.signal);
    return names;
  }
  const host::Emission& last(std::string_view signal) const {
    for (auto it = host.emissions().rbegin(); it != host.emissions().rend(); ++it) {
      if (it->signal == signal) return *it;
    }
    throw std::runtime_error("no emission of " + std::string(signal));
  }

  Host host;
  ObjectId node = 0;
};

// A node online over a thread-less link; deliver hands it one server message and runs a frame.
class LinkedNodeTest : public NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    server = link();
  }
  void deliver(protocol::ServerMsg m) {
    server.message(std::move(m));
    host.frame(0.016);
  }
  FakeServer server;
};

}  // namespace tarvoln::testing
