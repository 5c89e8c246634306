// The built libtarvoln.so in the stand-in host, online: a TarvolnClient connects to the loopback
// test server over ws and wss, logs in, and hears the whole connection as signals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host.hpp"
#include "loopback_server.hpp"
#include "protocol/messages.hpp"

namespace tarvoln::protocol {
inline void PrintTo(const ClientMsg& m, std::ostream* os) { *os << debug(m); }
}  // namespace tarvoln::protocol

namespace tarvoln {
namespace {

using host::Host;
using host::ObjectId;
using protocol::ClientMsg;
using protocol::ServerMsg;
using ::testing::ElementsAre;
using values::Dictionary;
using values::String;
using values::Variant;
using namespace std::chrono_literals;

constexpr const char* CONFIG = TARVOLN_EXTENSION_CONFIG;

struct Heard {
  std::string signal;
  std::vector<Variant> args;
};

// The host with one node in the tree that records every signal it emits.
struct Game {
  Game() {
    EXPECT_TRUE(host.load(CONFIG)) << ::testing::PrintToString(host.errors());
    host.start();
    make_node();
  }
  void make_node() {
    node = host.create("TarvolnClient");
    host.add_to_tree(node);
    for (const auto& s : host.class_info("TarvolnClient")->signals) {
      host.connect(node, s.name, "record", [this, name = s.name](Host&, const std::vector<Variant>& args) {
        heard.push_back({name, args});
      });
    }
  }
  host::CallResult call(std::string_view method, std::vector<Variant> args = {}) {
    host::CallResult r = host.call(node, method, args);
    EXPECT_TRUE(r.ok()) << method << ": " << r.message;
    return r;
  }
  // Frames until the signal is heard; the bound only keeps a broken link from hanging the test.
  bool frames_until(std::string_view signal) {
    auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      host.frame(0.016);
      for (const auto& h : heard) {
        if (h.signal == signal) return true;
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& h : heard) out.push_back(h.signal);
    return out;
  }
  const Heard& first(std::string_view signal) const {
    for (const auto& h : heard) {
      if (h.signal == signal) return h;
    }
    throw std::runtime_error("not heard: " + std::string(signal));
  }

  Host host;
  ObjectId node = 0;
  std::vector<Heard> heard;
};

// What the server side saw or why it gave up; written by its thread, read after the join.
struct FarSide {
  std::vector<ClientMsg> received;
  std::string failure;
};

protocol::CharacterView ann() {
  protocol::CharacterView you;
  you.player.id = 7;
  you.player.name = "Ann";
  you.player.level = 3;
  return you;
}

class Online : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() { loopback::trust_test_ca(); }
};

TEST_P(Online, ALoginIsHeardFromConnectedToDisconnected) {
  loopback::Server server(loopback::Options{.tls = GetParam()});
  FarSide far;
  std::thread side([&] {
    auto conn = server.accept(10s);
    if (!conn || !conn->accept_upgrade(10s)) {
      far.failure = "no upgrade";
      return;
    }
    for (int i = 0; i < 2; ++i) {
      auto m = conn->read_message(10s);
      if (!m) {
        far.failure = "message " + std::to_string(i) + " did not come";
        return;
      }
      far.received.push_back(std::move(*m));
    }
    conn->send(ServerMsg{ServerMsg::LoginToken{"Ann", "tok-1"}});
    protocol::RoomView room;
    room.players.push_back(ann().player);
    conn->send(ServerMsg{ServerMsg::Welcome{ann(), room}});
    conn->send_close(1000, "see you");
    // The client answers the close; the server then ends the stream, as a server does.
    if (auto answer = conn->read_frame(10s); !answer || answer->opcode != loopback::opcode::close) {
      far.failure = "no close answered";
    }
    conn->end();
  });

  Game game;
  game.call("connect_to_server", {String(server.url())});
  EXPECT_TRUE(game.call("is_online").value.get<bool>());
  // Queued before the connection is open: it goes out right after the greeting.
  game.call("login", {"ann", "pw", true});
  bool ended = game.frames_until("disconnected");
  side.join();
  ASSERT_TRUE(ended) << ::testing::PrintToString(game.names());
  ASSERT_EQ(far.failure, "");

  ASSERT_EQ(far.received.size(), 2u);
  EXPECT_EQ(far.received[0], ClientMsg{ClientMsg::Hello{protocol::PROTOCOL_VERSION}});
  EXPECT_EQ(far.received[1], (ClientMsg{ClientMsg::Login{"ann", "pw", true}}));

  EXPECT_THAT(game.names(), ElementsAre("connected", "login_token", "welcomed", "disconnected"));
  EXPECT_TRUE(game.first("connected").args.empty());
  EXPECT_THAT(game.first("login_token").args, ElementsAre(Variant(String("Ann")), Variant(String("tok-1"))));
  const auto& welcomed = game.first("welcomed").args;
  ASSERT_EQ(welcomed.size(), 2u);
  EXPECT_EQ(*welcomed[0].get<Dictionary>().get("name"), Variant(String("Ann")));
  EXPECT_EQ(welcomed[1].get<Dictionary>().get("players")->get<values::Array>().size(), 1u);
  EXPECT_THAT(game.first("disconnected").args, ElementsAre(Variant(String("see you"))));
  EXPECT_FALSE(game.call("is_online").value.get<bool>());
  // The character stays after the link.
  EXPECT_TRUE(game.call("can_choose_class").value.get<bool>());
  // No password or token in anything printed.
  for (const auto& e : game.host.log()) {
    EXPECT_EQ(e.text.find("pw"), std::string::npos) << e.text;
    EXPECT_EQ(e.text.find("tok-1"), std::string::npos) << e.text;
  }
}

TEST_P(Online, UnloadingWithALinkOpenStopsItsThread) {
  loopback::Server server(loopback::Options{.tls = GetParam()});
  std::atomic<bool> ended{false};
  std::string failure;
  std::thread side([&] {
    auto conn = server.accept(10s);
    if (!conn || !conn->accept_upgrade(10s) || !conn->read_message(10s)) {
      failure = "no connection";
      return;
    }
    ended = conn->wait_end(10s);
  });
  {
    Game game;
    game.call("connect_to_server", {String(server.url())});
    ASSERT_TRUE(game.frames_until("connected"));
    game.host.unload();
    EXPECT_THAT(game.host.errors(), ::testing::IsEmpty());
  }
  side.join();
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(ended);
}

// One connection as the server saw it: the client's messages up to its close frame.
struct Seen {
  std::vector<ClientMsg> messages;
  bool closed = false;          // a close frame came
  bool close_had_code = false;  // it carried a code (an empty one reads as 1005 at the server)
};

// Read to the client's close frame, which is answered, as a server does, so the client need not
// wait out its close limit.
Seen read_connection(loopback::Conn& conn) {
  loopback::Tail tail = conn.read_to_close(10s);
  if (tail.close) {
    conn.send_close_empty();
    conn.end();
  }
  return Seen{std::move(tail.messages), tail.close.has_value(), tail.close && !tail.close->payload.empty()};
}

// Accepts `n` connections one after another and reads each to its close frame.
struct Acceptor {
  Acceptor(loopback::Server& server, int n) : side([this, &server, n] {
    for (int i = 0; i < n; ++i) {
      auto conn = server.accept(10s);
      if (!conn || !conn->accept_upgrade(10s)) {
        std::lock_guard lock(mutex);
        failure = "connection " + std::to_string(i) + " was not opened";
        return;
      }
      Seen s = read_connection(*conn);
      std::lock_guard lock(mutex);
      seen.push_back(std::move(s));
    }
  }) {}
  ~Acceptor() {
    if (side.joinable()) side.join();
  }
  std::vector<Seen> join() {
    side.join();
    return seen;
  }

  std::mutex mutex;
  std::vector<Seen> seen;
  std::string failure;
  std::thread side;
};

TEST_P(Online, CommandsJustBeforeTheNodeLetsGoReachTheServerBeforeItsClose) {
  enum class LetGo { Disconnect, Reconnect, Free };
  const ClientMsg hello = ClientMsg::Hello{protocol::PROTOCOL_VERSION};
  const std::vector<ClientMsg> sent{hello, ClientMsg::Attack{}, ClientMsg::ForgetToken{"tok-9"}};
  for (LetGo how : {LetGo::Disconnect, LetGo::Reconnect, LetGo::Free}) {
    SCOPED_TRACE(static_cast<int>(how));
    constexpr int rounds = 10;
    loopback::Server server(loopback::Options{.tls = GetParam()});
    // A reconnect opens one more connection at the end, which the node's freeing closes.
    Acceptor acceptor(server, how == LetGo::Reconnect ? rounds + 1 : rounds);
    Game game;
    for (int round = 0; round < rounds; ++round) {
      if (how != LetGo::Reconnect || round == 0) game.call("connect_to_server", {String(server.url())});
      game.heard.clear();
      ASSERT_TRUE(game.frames_until("connected")) << acceptor.failure;
      game.call("attack");
      game.call("forget_token", {String("tok-9")});
      if (how == LetGo::Disconnect) {
        game.call("disconnect_from_server");
      } else if (how == LetGo::Reconnect) {
        game.call("connect_to_server", {String(server.url())});
      } else {
        ASSERT_TRUE(game.host.free(game.node));
        game.make_node();
      }
    }
    if (how == LetGo::Reconnect) game.host.free(game.node);
    auto seen = acceptor.join();
    ASSERT_EQ(acceptor.failure, "");
    ASSERT_EQ(seen.size(), static_cast<size_t>(how == LetGo::Reconnect ? rounds + 1 : rounds));
    for (int round = 0; round < rounds; ++round) {
      SCOPED_TRACE(round);
      EXPECT_EQ(seen[round].messages, sent);
      EXPECT_TRUE(seen[round].closed);
      EXPECT_FALSE(seen[round].close_had_code);
    }
    EXPECT_THAT(game.names(), ::testing::Not(::testing::Contains("disconnected")));
  }
}

TEST_P(Online, UnloadingRightAfterQueueingSendsTheCommandsAndACloseFrame) {
  loopback::Server server(loopback::Options{.tls = GetParam()});
  Acceptor acceptor(server, 1);
  {
    Game game;
    game.call("connect_to_server", {String(server.url())});
    ASSERT_TRUE(game.frames_until("connected"));
    game.call("attack");
    game.call("forget_token", {String("tok-9")});
    game.host.unload();
    EXPECT_THAT(game.host.errors(), ::testing::IsEmpty());
  }
  auto seen = acceptor.join();
  ASSERT_EQ(acceptor.failure, "");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].messages, (std::vector<ClientMsg>{ClientMsg::Hello{protocol::PROTOCOL_VERSION},
                                                      ClientMsg::Attack{}, ClientMsg::ForgetToken{"tok-9"}}));
  EXPECT_TRUE(seen[0].closed);
  EXPECT_FALSE(seen[0].close_had_code);
}

TEST(OnlineRefused, AnAddressWhereNothingListensEndsWithOneDisconnected) {
  Game game;
  game.call("connect_to_server", {String("ws://127.0.0.1:" + std::to_string(loopback::closed_port()) + "/")});
  ASSERT_TRUE(game.frames_until("disconnected"));
  EXPECT_THAT(game.names(), ElementsAre("disconnected"));
  EXPECT_THAT(game.first("disconnected").args[0].get<String>().utf8(), ::testing::StartsWith("could not connect: "));
  EXPECT_FALSE(game.call("is_online").value.get<bool>());
}

INSTANTIATE_TEST_SUITE_P(Plain, Online, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Tls, Online, ::testing::Values(true));

}  // namespace
}  // namespace tarvoln
