/*
 * Runs real links against a loopback server and observes both ends: the frames the server receives
 * and the events that poll hands out. Most tests spawn a Net, play the server's part by hand on a
 * Conn, and then drain the link with run_out, which also checks the order of events. The Link
 * tests run once over plain TCP and once over TLS. Limits are shortened where a test has to wait
 * for one to expire. Network threads are counted for the whole process, so tests that count them
 * stop earlier ones first.
 */
#include "net/net.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "loopback_server.hpp"
#include "protocol/protocol.hpp"

namespace tarvoln::protocol {
// gtest finds these printers by argument-dependent lookup, so they stay in the namespace of the
// message types. With them a failed comparison shows the message as text instead of raw bytes.
inline void PrintTo(const ClientMsg& m, std::ostream* os) { *os << debug(m); }
inline void PrintTo(const ServerMsg& m, std::ostream* os) { *os << debug(m); }
}  // namespace tarvoln::protocol

namespace tarvoln::net {
namespace {

using namespace std::chrono_literals;
using loopback::Conn;
using loopback::Options;
using loopback::Server;
using protocol::ClientMsg;
using protocol::ServerMsg;

std::optional<NetEvent> next_event(Net& net, std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    auto t = net.poll();
    if (t.value) return std::move(t.value);
    if (t.closed) return std::nullopt;
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}

// Everything the link reports up to its end, checked for the order every link keeps.
struct Seen {
  int connected = 0;
  std::vector<ServerMsg> messages;
  // Unset until Disconnected arrives. An empty text is a valid reason, as for a close with a code
  // and no words, so test for presence and not for emptiness.
  std::optional<std::string> reason;
};

// Drains the link until next_event gives nothing. Within that it holds the link to its order: at
// most one Connected, before any message, and nothing after Disconnected. The final poll tells a
// stream that really closed from one that just fell silent for ten seconds.
Seen run_out(Net& net) {
  Seen s;
  while (auto e = next_event(net)) {
    EXPECT_FALSE(s.reason) << "an event after Disconnected";
    if (std::holds_alternative<NetEvent::Connected>(*e)) {
      EXPECT_TRUE(s.messages.empty()) << "Connected after a message";
      ++s.connected;
    } else if (auto* m = std::get_if<NetEvent::Message>(&*e)) {
      s.messages.push_back(m->message);
    } else {
      s.reason = std::get<NetEvent::Disconnected>(*e).reason;
    }
  }
  EXPECT_LE(s.connected, 1);
  EXPECT_TRUE(s.reason) << "the link ended without Disconnected";
  EXPECT_TRUE(net.poll().closed);
  return s;
}

// Takes the event off the queue, so a later run_out on the same link counts no Connected. It
// returns void because the ASSERT macros need that.
void expect_connected(Net& net) {
  auto e = next_event(net);
  ASSERT_TRUE(e);
  ASSERT_TRUE(std::holds_alternative<NetEvent::Connected>(*e));
}

ClientMsg chat(std::string text) { return ClientMsg::Chat{protocol::ChatChannel::Local, std::move(text)}; }
ServerMsg notice(std::string text) { return ServerMsg::Notice{std::move(text)}; }

// Padding only lengthens: a message already longer than pad_to is left whole. The added zeros
// follow the encoded message, and the tests at the cap expect the plain notice back, so the
// decoder has to accept bytes after a message.
std::vector<uint8_t> bytes_of(const ServerMsg& m, size_t pad_to = 0) {
  auto b = protocol::encode(m);
  if (b.size() < pad_to) b.resize(pad_to, 0);
  return b;
}

// Accepts one connection and completes the upgrade; the Hello is left unread.
Conn open_conn(Server& server) {
  auto c = server.accept();
  // The ASSERT macros cannot be used in a function that returns a value. An exception ends the
  // test instead, and gtest reports it as a failure.
  if (!c) throw std::runtime_error("no connection");
  if (!c->accept_upgrade()) throw std::runtime_error("no upgrade");
  return std::move(*c);
}

// Accepts the link's connection, completes the upgrade, takes its Hello and its Connected.
Conn greeted(Server& server, Net& net) {
  // The server side goes first, since the link reports Connected only after the upgrade is
  // answered. On return the Hello has been read and Connected taken, so what a test sees next on
  // either side is its own doing.
  Conn c = open_conn(server);
  if (!c.read_frame()) throw std::runtime_error("no Hello");
  expect_connected(net);
  return c;
}

// No network thread outlives the test program: like the library at its unloading.
class JoinThreads : public ::testing::Environment {
 public:
  // Environments are torn down after the last test has run. The result is the number of threads
  // that did not end within the limit, so anything but zero fails the run.
  void TearDown() override { EXPECT_EQ(stop_all(5s), 0u); }
};
// Registered during static initialisation, ahead of the tests. gtest takes ownership of the
// environment and deletes it, so this pointer must not.
const auto* const join_threads = ::testing::AddGlobalTestEnvironment(new JoinThreads);

// The parameter chooses the transport: true for TLS, false for plain TCP.
class Link : public ::testing::TestWithParam<bool> {
 protected:
  // Done once before the suite's first test; without it the client would refuse the loopback
  // server's certificate in the TLS runs.
  static void SetUpTestSuite() { loopback::trust_test_ca(); }
  Options options() const { return Options{.tls = GetParam()}; }
};

INSTANTIATE_TEST_SUITE_P(PlainAndTls, Link, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });

// The three commands are queued before the server has even accepted, so they have to wait in the
// link until the upgrade is done and the Hello has gone out.
TEST_P(Link, HelloFirstThenQueuedCommandsInOrderThenServerMessages) {
  Server server(options());
  Net net = Net::spawn(server.url("/game?x=1"));
  net.send(chat("one"));
  net.send(chat("two"));
  net.send(chat("three"));
  auto c = server.accept();
  ASSERT_TRUE(c);
  auto head = c->read_request();
  ASSERT_TRUE(head);
  EXPECT_EQ(head->substr(0, head->find("\r\n")), "GET /game?x=1 HTTP/1.1");
  // read_request has already taken the request, so the answer is written by hand. The key starts
  // 19 characters in, after the header name, colon and space, and is 24 long, the base64 form of
  // 16 bytes.
  ASSERT_TRUE(c->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                       "Sec-WebSocket-Accept: " +
                       Conn::accept_key(head->substr(head->find("Sec-WebSocket-Key: ") + 19, 24)) + "\r\n\r\n"));

  auto hello = c->read_frame();
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->opcode, loopback::opcode::binary);
  EXPECT_TRUE(hello->fin);
  // WebSocket clients must mask the frames they send, and servers must not.
  EXPECT_TRUE(hello->masked);
  EXPECT_EQ(hello->payload, (std::vector<uint8_t>{0x00, 0x35}));
  for (const char* text : {"one", "two", "three"}) {
    auto m = c->read_message();
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, chat(text));
  }
  expect_connected(net);

  // Sent on a live link, each goes out alone.
  net.send(chat("four"));
  EXPECT_EQ(c->read_message(), std::optional<ClientMsg>(chat("four")));

  ASSERT_TRUE(c->send(notice("first")));
  ASSERT_TRUE(c->send(notice("second")));
  ASSERT_TRUE(c->send_close(1000, "server going down"));
  // The close is answered.
  auto answer = c->read_frame();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->opcode, loopback::opcode::close);
  c->end();
  auto s = run_out(net);
  EXPECT_EQ(s.messages, (std::vector<ServerMsg>{notice("first"), notice("second")}));
  EXPECT_EQ(s.reason, "server going down");
}

// A server's close, answered as RFC 6455 asks, then the server's TCP end.
void close_from_server(Conn& c, uint16_t code, std::string_view reason) {
  c.send_close(code, reason);
  EXPECT_TRUE(c.read_to_close().close);
  c.end();
}

// One way for a server to end a link that is already up. act plays it on the connection, and
// reason is what Disconnected must then carry.
struct EndCase {
  const char* name;
  void (*act)(Conn&);
  const char* reason;  // null: the system's own text for a reset
};

// A close with a code but no words gives an empty reason, while a close with no payload at all
// gives a fixed text. The two must stay distinct.
const EndCase end_cases[] = {
    {"CloseWithReason", [](Conn& c) { close_from_server(c, 1000, "maintenance"); }, "maintenance"},
    {"CloseWithCodeOnly", [](Conn& c) { close_from_server(c, 4000, ""); }, ""},
    {"CloseWithoutPayload",
     [](Conn& c) {
       c.send_close_empty();
       EXPECT_TRUE(c.read_frame());
       c.end();
     },
     "server closed the connection"},
    // The server never ends the stream: the wait for it is bounded.
    {"CloseThenSilence", [](Conn& c) { c.send_close(1000, "quiet now"); }, "quiet now"},
    {"TcpEndWithoutClose", [](Conn& c) { c.end(); }, "connection closed"},
    {"Reset", [](Conn& c) { c.reset(); }, nullptr},
};

TEST_P(Link, EveryServerSideEndGivesItsReason) {
  for (const auto& k : end_cases) {
    SCOPED_TRACE(k.name);
    Server server(options());
    // The short close limit keeps CloseThenSilence quick, since there the server never ends the
    // stream. Limits not named here keep their defaults.
    Net net = Net::spawn(server.url(), Limits{.close = 300ms});
    Conn c = greeted(server, net);
    k.act(c);
    auto s = run_out(net);
    EXPECT_EQ(s.connected, 0);  // taken above
    ASSERT_TRUE(s.reason);
    if (k.reason) {
      EXPECT_EQ(*s.reason, k.reason);
    } else {
      // The text comes from the system and differs between platforms, so it is looked up and not
      // spelled out.
      EXPECT_EQ(*s.reason, std::system_category().message(ECONNRESET));
    }
  }
}

struct ServerFrame {
  uint8_t opcode;
  std::vector<uint8_t> payload;
  bool fin;
};

// One message in frames of these payloads, the first binary, the last final.
std::vector<ServerFrame> fragments(std::vector<std::vector<uint8_t>> payloads) {
  std::vector<ServerFrame> out;
  // Opcode and final bit follow from the position alone: three payloads become binary,
  // continuation and a final continuation, and a single one becomes a final binary frame, even
  // when it is empty.
  for (size_t i = 0; i < payloads.size(); ++i)
    out.push_back({i == 0 ? loopback::opcode::binary : loopback::opcode::continuation, std::move(payloads[i]),
                   i + 1 == payloads.size()});
  return out;
}

TEST_P(Link, MessageSizesAtAndAroundTheCap) {
  // Runs the decoder itself to get the expected text, so the wording is not repeated here. It may
  // be called only with bytes that fail to decode, since it reads the error without asking.
  const auto decode_error = [](std::vector<uint8_t> b) {
    return "bad message from server: " + protocol::text(protocol::decode<ServerMsg>(b).error());
  };
  struct Case {
    const char* name;
    std::vector<ServerFrame> frames;           // one message, possibly in several frames
    std::optional<std::string> reason;  // none: delivered, the link stays
  };
  using namespace loopback::opcode;
  // The cap is 65536 bytes, so over_cap is 65537. Both decode to the same notice, which leaves the
  // size as the only ground for refusing the second.
  const auto at_cap = bytes_of(notice("edge"), protocol::MAX_MESSAGE);
  auto over_cap = bytes_of(notice("edge"), protocol::MAX_MESSAGE + 1);
  // Cut at 40000, neither part is over the cap by itself: 40000 + 25537 = 65537. Only the running
  // sum can refuse the message.
  std::vector<uint8_t> over_head(over_cap.begin(), over_cap.begin() + 40000);
  std::vector<uint8_t> over_tail(over_cap.begin() + 40000, over_cap.end());
  const std::vector<uint8_t> cap_head(at_cap.begin(), at_cap.begin() + 40000);
  const std::vector<uint8_t> cap_tail(at_cap.begin() + 40000, at_cap.end());
  // The whole cap in two frames, the message not yet ended: the frames of each case follow.
  const auto at_cap_then = [&](std::vector<ServerFrame> rest) {
    std::vector<ServerFrame> f{{binary, cap_head, false}, {continuation, cap_tail, false}};
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
  };
  const std::string one_over = "bad message from server: frame too large (65537 bytes)";
  // The number in the reason is the sum announced so far, not the size of the last frame: five
  // bytes after a full cap give 65541. That frame is not final, so the refusal does not wait for
  // the message to end.
  const Case cases[] = {
      {"Empty", fragments({{}}), decode_error({})},
      {"Undecodable", fragments({{0xFF, 0xFF, 0xFF}}), decode_error({0xFF, 0xFF, 0xFF})},
      {"AtTheCap", fragments({at_cap}), std::nullopt},
      {"AtTheCapEndedByAnEmptyFrame", at_cap_then({{continuation, {}, true}}), std::nullopt},
      {"AtTheCapEndedByAnEmptyFrameAfterAPing", at_cap_then({{ping, {'p'}, true}, {continuation, {}, true}}),
       std::nullopt},
      {"OneOver", fragments({over_cap}), one_over},
      {"OneOverInTwoFrames", fragments({over_head, over_tail}), one_over},
      // The announced sum, whatever the cap leaves of the last frame.
      {"OneOverAfterTheCap", at_cap_then({{continuation, {0}, true}}), one_over},
      {"FiveOverAfterTheCap", at_cap_then({{continuation, {0, 0, 0, 0, 0}, false}}),
       "bad message from server: frame too large (65541 bytes)"},
      {"FarOver", fragments({std::vector<uint8_t>(1'000'000, 0)}),
       "bad message from server: frame too large (1000000 bytes)"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Server server(options());
    Net net = Net::spawn(server.url());
    Conn c = greeted(server, net);
    for (const auto& f : k.frames) {
      // A link that refuses the message may be gone before the rest of it is written.
      const bool sent = c.send_frame(f.opcode, f.payload, f.fin);
      if (!k.reason) {
        ASSERT_TRUE(sent);
      }
    }
    if (!k.reason) {
      auto e = next_event(net);
      ASSERT_TRUE(e);
      auto* m = std::get_if<NetEvent::Message>(&*e);
      ASSERT_TRUE(m) << (std::holds_alternative<NetEvent::Disconnected>(*e)
                             ? std::get<NetEvent::Disconnected>(*e).reason
                             : "not a message");
      EXPECT_EQ(m->message, notice("edge"));
      // A closing handshake with its own reason shows that the link survived the message and still
      // reads and answers.
      close_from_server(c, 1000, "done");
      EXPECT_EQ(run_out(net).reason, "done");
    } else {
      EXPECT_EQ(run_out(net).reason, k.reason);
    }
  }
}

TEST_P(Link, PartialMessageIsKeptAcrossReads) {
  Server server(options());
  Net net = Net::spawn(server.url());
  Conn c = greeted(server, net);
  const auto payload = bytes_of(notice(std::string(3000, 'x')));
  // Raw frame bytes split mid-header and mid-payload, with pauses longer than any read wait.
  std::vector<uint8_t> frame(4 + payload.size());
  frame[0] = 0x82;
  frame[1] = 126;
  frame[2] = static_cast<uint8_t>(payload.size() >> 8);
  frame[3] = static_cast<uint8_t>(payload.size());
  std::copy(payload.begin(), payload.end(), frame.begin() + 4);
  ASSERT_TRUE(c.write(std::span<const uint8_t>(frame.data(), 1)));
  std::this_thread::sleep_for(40ms);
  // The first write held one byte of the header. This one brings the other three and 997 bytes of
  // payload; the rest goes out from offset 1001.
  ASSERT_TRUE(c.write(std::span<const uint8_t>(frame.data() + 1, 1000)));
  std::this_thread::sleep_for(40ms);
  // Nothing may be reported while the message is incomplete.
  EXPECT_TRUE(net.poll().empty());
  ASSERT_TRUE(c.write(std::span<const uint8_t>(frame.data() + 1001, frame.size() - 1001)));
  auto e = next_event(net);
  ASSERT_TRUE(e);
  ASSERT_TRUE(std::holds_alternative<NetEvent::Message>(*e));
  EXPECT_EQ(std::get<NetEvent::Message>(*e).message, notice(std::string(3000, 'x')));
}

TEST_P(Link, PingsAreAnsweredAndTextAndPongIgnored) {
  Server server(options());
  Net net = Net::spawn(server.url());
  Conn c = greeted(server, net);
  ASSERT_TRUE(c.send_text("hello there"));
  ASSERT_TRUE(c.send_pong("unasked"));
  ASSERT_TRUE(c.send_ping("are you there"));
  // The first frame back has to be this pong. An answer to the text or to the unasked pong would
  // have arrived ahead of it.
  auto pong = c.read_frame();
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->opcode, loopback::opcode::pong);
  EXPECT_EQ(std::string(pong->payload.begin(), pong->payload.end()), "are you there");
  ASSERT_TRUE(c.send(notice("after")));
  auto e = next_event(net);
  ASSERT_TRUE(e);
  ASSERT_TRUE(std::holds_alternative<NetEvent::Message>(*e)) << "the text, ping or pong made an event";
  EXPECT_EQ(std::get<NetEvent::Message>(*e).message, notice("after"));
}

TEST_P(Link, DroppingTheLinkSendsAnEmptyCloseAndEndsTheStream) {
  Server server(options());
  // The Net is destroyed as the lambda returns, while the server's end of the connection is handed
  // out and lives on.
  Conn c = [&] {
    Net net = Net::spawn(server.url());
    Conn conn = greeted(server, net);
    return conn;
  }();
  auto close = c.read_frame();
  ASSERT_TRUE(close);
  EXPECT_EQ(close->opcode, loopback::opcode::close);
  EXPECT_TRUE(close->payload.empty());
  // The link sends its close and then waits for the server's. Answering lets it end the stream,
  // which wait_end sees.
  ASSERT_TRUE(c.send_close_empty());
  EXPECT_TRUE(c.wait_end());
}

TEST_P(Link, MessagesQueuedBeforeTheDropGoOutBeforeTheClose) {
  // Dropped while the upgrade is still unanswered: Hello, then the queue, then the close.
  {
    Server server(options());
    // Held in an optional so that reset destroys the Net at a chosen moment, here before the
    // upgrade is answered.
    std::optional<Net> net = Net::spawn(server.url());
    auto c = server.accept();
    ASSERT_TRUE(c);
    net->send(ClientMsg::ForgetToken{});
    net->send(chat("last words"));
    net.reset();
    ASSERT_TRUE(c->accept_upgrade());
    auto hello = c->read_frame();
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->payload, (std::vector<uint8_t>{0x00, 0x35}));
    auto tail = c->read_to_close();
    // The Hello was read apart, so what is left before the close is just the two queued commands,
    // in order.
    EXPECT_EQ(tail.messages, (std::vector<ClientMsg>{ClientMsg::ForgetToken{}, chat("last words")}));
    ASSERT_TRUE(tail.close);
    EXPECT_TRUE(tail.close->payload.empty());
  }
  // Dropped right after queueing on an open link, many times over: nothing may depend on timing.
  Server server(options());
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<ClientMsg> queued;
    // Each round queues one to four messages: in round 6, 6 % 4 = 2, so i runs from 0 to 2 and
    // three go out, "move 6.0" to "move 6.2".
    for (int i = 0; i <= round % 4; ++i) queued.push_back(chat("move " + std::to_string(round) + "." + std::to_string(i)));
    std::optional<Net> net = Net::spawn(server.url());
    Conn c = greeted(server, *net);
    for (const auto& m : queued) net->send(m);
    net.reset();
    auto tail = c.read_to_close();
    EXPECT_EQ(tail.messages, queued);
    ASSERT_TRUE(tail.close);
    EXPECT_TRUE(tail.close->payload.empty());
  }
}

TEST_P(Link, ServerThatStopsReadingEndsTheLinkByWriteTimeOut) {
  Server server(Options{.tls = GetParam(), .receive_buffer = 4096});
  Net net = Net::spawn(server.url(), Limits{.write = 300ms});
  Conn c = greeted(server, net);
  // About 24 MB in all, far more than the 4096-byte receive buffer and the system's send buffer
  // can be expected to absorb, so a write must stall and run into the 300 ms limit.
  for (int i = 0; i < 400; ++i) net.send(chat(std::string(60000, 'z')));
  EXPECT_EQ(run_out(net).reason, "send failed: timed out");
}

TEST_P(Link, PingFloodFromAServerThatNeverReadsEndsByWriteTimeOut) {
  Server server(Options{.tls = GetParam(), .receive_buffer = 4096});
  Net net = Net::spawn(server.url(), Limits{.write = 300ms});
  Conn c = greeted(server, net);
  // Every ping wants a pong, which this server never takes.
  std::vector<uint8_t> ping{0x89, 125};
  ping.resize(2 + 125, 'p');
  // The amount is only an upper bound: the sending is cut short when the link gives up, and how
  // far it got does not matter here.
  c.keep_sending(ping, uint64_t{1} << 30);
  EXPECT_EQ(run_out(net).reason, "send failed: timed out");
}

TEST_P(Link, FrameHeadersThatTakeAMessagePastTheCapEndTheLinkAtOnce) {
  struct Header {
    uint8_t opcode;
    uint64_t length;
    bool fin;
  };
  struct Case {
    const char* name;
    // PingBetweenFragments adds up to exactly the cap with 30000 + 30000 + 5536 = 65536, and the
    // last single byte takes it to 65537. Had the ping's 4 bytes been counted, the cap would have
    // been passed one frame earlier with another number.
    std::vector<Header> headers;  // each followed by its payload, up to 30,000 bytes of it
    std::string reason;
  };
  using namespace loopback::opcode;
  const std::string top_bit = "The WebSocket frame length had its top bit set";
  const Case cases[] = {
      {"OneOver", {{binary, 65537, true}}, "bad message from server: frame too large (65537 bytes)"},
      {"TwoToThe62", {{binary, uint64_t{1} << 62, true}},
       "bad message from server: frame too large (4611686018427387904 bytes)"},
      {"TopBit", {{binary, uint64_t{1} << 63, true}}, top_bit},
      {"AllOnes", {{binary, ~uint64_t{0}, true}}, top_bit},
      {"TopBitOnAPing", {{ping, uint64_t{1} << 63, true}}, top_bit},
      {"ContinuationsThatNeverEnd",
       {{binary, 30000, false}, {continuation, 30000, false}, {continuation, 30000, false}},
       "bad message from server: frame too large (90000 bytes)"},
      // A ping between the fragments counts for nothing.
      {"PingBetweenFragments",
       {{binary, 30000, false},
        {ping, 4, true},
        {continuation, 30000, false},
        {continuation, 5536, false},
        {continuation, 1, true}},
       "bad message from server: frame too large (65537 bytes)"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Server server(options());
    Net net = Net::spawn(server.url());
    Conn c = greeted(server, net);
    for (const auto& h : k.headers) {
      // A refused message may end the link while the server is still writing, so a failed write
      // just stops the sending and the reason is examined below.
      if (!c.send_header(h.opcode, h.length, h.fin)) break;
      const std::vector<uint8_t> payload(std::min<uint64_t>(h.length, 30000), 0);
      if (!c.write(std::span<const uint8_t>(payload))) break;
    }
    // More continuation frames for as long as the client takes them: it must have stopped
    // reading long before these add up.
    std::vector<uint8_t> more{0x00, 126, 0x40, 0x00};
    more.resize(4 + 0x4000, 0);
    constexpr uint64_t bound = uint64_t{256} << 20;
    // keep_sending must stop short of the bound of 256 MiB. Reaching it would mean that the client
    // went on reading a message it had already refused.
    EXPECT_LT(c.keep_sending(more, bound), bound);
    EXPECT_EQ(run_out(net).reason, k.reason);
  }
}

// However TCP cuts the stream: these bytes go out in one write, so they come in one read.
TEST_P(Link, WhatCameBeforeAnOffendingHeaderIsDeliveredFirst) {
  using namespace loopback::opcode;
  const auto cat = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const auto first = Conn::frame(binary, bytes_of(notice("first")));
  const auto second = Conn::frame(binary, bytes_of(notice("second")));
  const auto over_cap = Conn::header(binary, 65537);
  const std::string too_large = "bad message from server: frame too large (65537 bytes)";
  const std::string control = "The WebSocket control frame size was invalid";
  const std::string bye = "bye-garbage";
  // A close payload starts with the status code, high byte first: 0x03E8 is 1000. The reason text
  // follows directly.
  std::vector<uint8_t> close_payload{0x03, 0xE8};
  close_payload.insert(close_payload.end(), bye.begin(), bye.end());
  // Read as a header, these announce a control frame of 26,465 bytes.
  const std::vector<uint8_t> garbage{0xFF, 0xFE, 'g', 'a', 'r', 'b', 'a', 'g', 'e'};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool with_the_answer;  // written with the upgrade answer, before the Hello is read
    std::vector<ServerMsg> messages;
    std::string reason;
    // Set where a header is the offence. After a proper close frame the bytes that follow are to
    // be ignored, so there is nothing to flood.
    bool flood;  // the offending frame's payload is offered: the link must stop reading
  };
  const Case cases[] = {
      {"MessagesThenATooLargeHeader", cat({first, second, over_cap}), false, {notice("first"), notice("second")},
       too_large, true},
      {"MessageThenALongPingHeader", cat({first, Conn::header(ping, 126)}), false, {notice("first")}, control, true},
      {"WithTheUpgradeAnswer", cat({first, over_cap}), true, {notice("first")}, too_large, true},
      {"CloseThenGarbage", cat({Conn::frame(close, close_payload), garbage}), false, {}, bye, false},
      {"MessageCloseThenGarbage", cat({first, Conn::frame(close, close_payload), garbage}), true, {notice("first")},
       bye, false},
  };
  for (const auto& k : cases) {
    // Repeated because the result must not depend on how the reading and the writing threads
    // happen to interleave.
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(k.name) + " round " + std::to_string(round));
      Server server(options());
      Net net = Net::spawn(server.url(), Limits{.close = 300ms});
      // greeted is not used here: the bytes may have to go out with the upgrade answer, and
      // Connected is left in the queue so that run_out can check that it comes before the
      // messages.
      auto c = server.accept();
      ASSERT_TRUE(c);
      ASSERT_TRUE(c->accept_upgrade(5s, k.with_the_answer ? std::span<const uint8_t>(k.bytes)
                                                          : std::span<const uint8_t>()));
      ASSERT_TRUE(c->read_frame());  // the Hello
      if (!k.with_the_answer) {
        ASSERT_TRUE(c->write(std::span<const uint8_t>(k.bytes)));
      }
      if (k.flood) {
        const std::vector<uint8_t> zeros(0x4000, 0);
        constexpr uint64_t bound = uint64_t{256} << 20;
        EXPECT_LT(c->keep_sending(zeros, bound), bound);
      }
      auto s = run_out(net);
      // Connected must be reported even when the offending header arrives together with the
      // upgrade answer.
      EXPECT_EQ(s.connected, 1);
      EXPECT_EQ(s.messages, k.messages);
      EXPECT_EQ(s.reason, k.reason);
    }
  }
}

TEST_P(Link, TheServersCloseIsReportedWithoutWaitingForTheTcpEnd) {
  Server server(options());
  // A close limit far longer than the wait for the event below.
  Net net = Net::spawn(server.url(), Limits{.close = 60s});
  Conn c = greeted(server, net);
  ASSERT_TRUE(c.send(notice("before")));
  ASSERT_TRUE(c.send_close(1001, "going away"));
  // The server keeps its end open and says nothing more.
  auto e = next_event(net);
  ASSERT_TRUE(e);
  ASSERT_TRUE(std::holds_alternative<NetEvent::Message>(*e));
  e = next_event(net, 5s);
  ASSERT_TRUE(e) << "the close was not reported";
  ASSERT_TRUE(std::holds_alternative<NetEvent::Disconnected>(*e));
  EXPECT_EQ(std::get<NetEvent::Disconnected>(*e).reason, "going away");
  EXPECT_TRUE(net.poll().closed);
  // The close is still answered.
  auto answer = c.read_frame();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->opcode, loopback::opcode::close);
}

TEST_P(Link, HandshakeRefusals) {
  struct Case {
    const char* name;
    std::string answer;  // after the request
  };
  // Each answer fails the upgrade at a different point. WrongAcceptKey has the right status and
  // headers, so only comparing the accept key with the one sent can refuse it.
  const Case cases[] = {
      {"NotFound", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"},
      {"PlainOk", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"},
      {"WrongAcceptKey",
       "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
       "Sec-WebSocket-Accept: c29tZXRoaW5nIGVsc2UgZW50aXJlbHk=\r\n\r\n"},
      {"RedirectWithoutLocation", "HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"},
      {"ClosedAtOnce", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Server server(options());
    Net net = Net::spawn(server.url());
    auto c = server.accept();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->read_request());
    if (!k.answer.empty()) {
      ASSERT_TRUE(c->write(k.answer));
    }
    c->end();
    auto s = run_out(net);
    EXPECT_EQ(s.connected, 0);
    ASSERT_TRUE(s.reason);
    // rfind with position 0 looks only at the start, so this tests for a prefix. The wording after
    // it is left open but must not be empty.
    EXPECT_EQ(s.reason->rfind("could not connect: ", 0), 0u) << *s.reason;
    EXPECT_GT(s.reason->size(), std::string("could not connect: ").size());
  }
}

// Answers `n` upgrade requests with redirects to `next(i)` and returns the request lines seen.
std::vector<std::string> redirect(Server& server, int n, const std::function<std::string(int)>& next) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) {
    auto c = server.accept();
    if (!c) break;
    auto head = c->read_request();
    if (!head) break;
    lines.push_back(head->substr(0, head->find("\r\n")));
    c->write("HTTP/1.1 302 Found\r\nLocation: " + next(i) + "\r\nContent-Length: 0\r\n\r\n");
    c->end();
  }
  return lines;
}

TEST_P(Link, ThreeRedirectsAreFollowedAndAFourthFails) {
  {
    Server server(options());
    Net net = Net::spawn(server.url("/0"));
    // These targets are bare paths, which the client must resolve against the address it has just
    // used. The block below redirects to full addresses instead.
    auto lines = redirect(server, 3, [](int i) { return "/" + std::to_string(i + 1); });
    Conn c = open_conn(server);
    EXPECT_EQ(lines, (std::vector<std::string>{"GET /0 HTTP/1.1", "GET /1 HTTP/1.1", "GET /2 HTTP/1.1"}));
    auto hello = c.read_frame();
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->payload, (std::vector<uint8_t>{0x00, 0x35}));
    expect_connected(net);
  }
  {
    Server server(options());
    Net net = Net::spawn(server.url("/0"));
    // Four requests are seen: the first and the three that follow redirects. The fourth redirect
    // is received but not followed.
    auto lines = redirect(server, 4, [&](int i) { return server.url("/" + std::to_string(i + 1)); });
    EXPECT_EQ(lines.size(), 4u);
    auto s = run_out(net);
    EXPECT_EQ(s.connected, 0);
    EXPECT_EQ(s.reason, "could not connect: too many redirects");
  }
}

TEST(Redirect, FromWssToWsIsRefusedAndFromWsToWssFollowed) {
  loopback::trust_test_ca();
  Server plain;
  Server tls(Options{.tls = true});
  {
    Net net = Net::spawn(tls.url());
    // Following this would move the link from an encrypted to an open connection, so the client
    // has to stop here, and the plain server must see no connection at all.
    redirect(tls, 1, [&](int) { return plain.url(); });
    EXPECT_EQ(run_out(net).reason, "could not connect: redirect from wss to ws refused");
    EXPECT_FALSE(plain.accept(200ms));
  }
  {
    // The opposite direction gains encryption and is followed, with the path taken from the new
    // address.
    Net net = Net::spawn(plain.url());
    redirect(plain, 1, [&](int) { return tls.url("/secure"); });
    auto c = tls.accept();
    ASSERT_TRUE(c);
    auto head = c->read_request();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->substr(0, head->find("\r\n")), "GET /secure HTTP/1.1");
  }
}

TEST(CouldNotConnect, AddressesThatLeadNowhere) {
  // A port on which nothing listens, so a connection attempt is refused and does not wait for a
  // time-out.
  const std::string closed = std::to_string(loopback::closed_port());
  const std::string cases[] = {
      "ws://127.0.0.1:" + closed + "/",             // refused
      "http://127.0.0.1:" + closed + "/",           // not ws or wss
      "ws://secret-user:hunter2@127.0.0.1:" + closed,  // refused, with user information
      "not an address at all",
      "ws://",
      "ws://127.0.0.1:99999/",
      "",
  };
  for (const auto& url : cases) {
    SCOPED_TRACE(url);
    Net net = Net::spawn(url);
    // Sending on a link that will never open must do no harm; the command is dropped along with
    // it.
    net.send(chat("never sent"));
    auto s = run_out(net);
    EXPECT_EQ(s.connected, 0);
    ASSERT_TRUE(s.reason);
    EXPECT_EQ(s.reason->rfind("could not connect: ", 0), 0u) << *s.reason;
    // The reason may be shown or logged, so neither the user name nor the password from the
    // address may appear in it.
    EXPECT_EQ(s.reason->find("hunter2"), std::string::npos);
    EXPECT_EQ(s.reason->find("secret-user"), std::string::npos);
  }
}

TEST(Tls, CertificatesThatMustBeRefused) {
  loopback::trust_test_ca();
  struct Case {
    const char* name;
    Options options;
  };
  const Case cases[] = {
      {"Untrusted", Options{.tls = true, .cert = loopback::Cert::Untrusted}},
      {"Misnamed", Options{.tls = true, .cert = loopback::Cert::Misnamed}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Server server(k.options);
    Net net = Net::spawn(server.url());
    // accept covers the TLS handshake, so a client that rejects the certificate leaves the server
    // without a connection to hand out.
    EXPECT_FALSE(server.accept(5s));  // the handshake fails
    auto s = run_out(net);
    EXPECT_EQ(s.connected, 0);
    ASSERT_TRUE(s.reason);
    EXPECT_EQ(s.reason->rfind("could not connect: ", 0), 0u) << *s.reason;
  }
}

TEST(Tls, WssToAPlainServerFails) {
  loopback::trust_test_ca();
  Server server;
  // The address is put together by hand because the scheme has to disagree with the server, which
  // speaks plain TCP here.
  Net net = Net::spawn("wss://localhost:" + std::to_string(server.port()) + "/");
  auto c = server.accept();
  ASSERT_TRUE(c);
  // The client is waiting for a TLS reply and gets HTTP text, which cannot be read as one.
  c->write("HTTP/1.1 400 Bad Request\r\n\r\n");
  c->end();
  auto s = run_out(net);
  EXPECT_EQ(s.connected, 0);
  ASSERT_TRUE(s.reason);
  EXPECT_EQ(s.reason->rfind("could not connect: ", 0), 0u) << *s.reason;
}

TEST(StopAll, JoinsThreadsThatAreConnectedOrStillConnecting) {
  // live_threads counts for the whole process, and the exact count of 2 below would be wrong if an
  // earlier link were still winding down.
  stop_all(5s);  // threads of earlier tests in this process, if any
  Server server;
  Net connected = Net::spawn(server.url());
  Conn c = greeted(server, connected);
  Net connecting = Net::spawn(server.url());
  auto stuck = server.accept();  // accepted, the upgrade never answered
  ASSERT_TRUE(stuck);
  EXPECT_EQ(live_threads(), 2u);
  EXPECT_EQ(stop_all(5s), 0u);
  EXPECT_EQ(live_threads(), 0u);
  // Both ends see the end; sends are dropped silently.
  connected.send(chat("after"));
  // The Net objects outlive their threads. Events already queued can still be polled, and the
  // stream then ends with this reason.
  EXPECT_EQ(run_out(connected).reason, "disconnected");
  EXPECT_EQ(run_out(connecting).reason, "disconnected");
  // The open link was closed properly, though nobody had dropped it.
  auto tail = c.read_to_close();
  // Also shows that the message sent after the stop never reached the server.
  EXPECT_TRUE(tail.messages.empty());
  ASSERT_TRUE(tail.close);
  EXPECT_TRUE(tail.close->payload.empty());
}

TEST_P(Link, StoppingSendsWhatWasQueuedAndTheCloseFrame) {
  stop_all(5s);
  Server server(options());
  // Two links are stopped at once, one already dropped by its owner and one still held. Both owe
  // the server the same: the queued commands in order, then an empty close.
  std::optional<Net> dropped = Net::spawn(server.url(), Limits{.close = 300ms});
  Conn a = greeted(server, *dropped);
  Net kept = Net::spawn(server.url(), Limits{.close = 300ms});
  Conn b = greeted(server, kept);
  const std::vector<ClientMsg> queued{chat("one"), ClientMsg::ForgetToken{}, chat("three")};
  for (const auto& m : queued) {
    dropped->send(m);
    kept.send(m);
  }
  dropped.reset();
  // Neither server answers the close: each link is given its close limit, then let go.
  EXPECT_EQ(stop_all(5s), 0u);
  // Read only after the threads have gone, so what is found here was written before stop_all
  // returned.
  for (Conn* c : {&a, &b}) {
    auto tail = c->read_to_close();
    EXPECT_EQ(tail.messages, queued);
    ASSERT_TRUE(tail.close);
    EXPECT_TRUE(tail.close->payload.empty());
  }
}

TEST(QueuePair, CarriesBothWaysAndTellsTheFarEndGone) {
  // A Net without network or thread: the test holds the far end and plays the link, taking
  // commands and sending events itself.
  auto [net, far] = queue_pair();
  net.send(chat("up"));
  auto got = far.commands.take();
  ASSERT_TRUE(got.value);
  EXPECT_EQ(*got.value, chat("up"));
  far.events.send(NetEvent::Connected{});
  far.events.send(NetEvent::Message{notice("down")});
  EXPECT_TRUE(std::holds_alternative<NetEvent::Connected>(*net.poll().value));
  EXPECT_EQ(std::get<NetEvent::Message>(*net.poll().value).message, notice("down"));
  // Drained but still open, which differs from the closed state that follows once the far end lets
  // go.
  EXPECT_TRUE(net.poll().empty());
  far.events.close();
  EXPECT_TRUE(net.poll().closed);

  // Dropping the Net closes the far end's view of it.
  auto pair = queue_pair();
  { Net gone = std::move(pair.net); }
  // Both directions notice the drop: the command queue reports its end, and an event has nobody
  // left to take it.
  EXPECT_TRUE(pair.far.commands.take().closed);
  EXPECT_FALSE(pair.far.events.send(NetEvent::Connected{}));
}

}  // namespace
}  // namespace tarvoln::net
