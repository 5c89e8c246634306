// The frame step over a thread-less link: events in order, the ends of a link, and script
// handlers that disconnect, reconnect or free the node while a frame runs.
#include <gmock/gmock.h>

#include "node_fixture.hpp"

namespace tarvoln::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Feeds events into the far end of a link, runs host frames by hand and compares the signals that
// come out, in order. Nothing is handled until a frame runs, so a test can queue a whole
// conversation first. Script handlers run inside the frame, while a signal is being emitted, and
// may drop the link, replace it, send commands or ask for the node to be freed. The tests pin down
// what the rest of that frame then does, and how much work one frame may take on.
ServerMsg auth_failed(std::string reason) { return ServerMsg{ServerMsg::AuthFailed{std::move(reason)}}; }

// at() throws when the argument is missing, so a signal with too few arguments fails its test
// instead of reading past the end.
std::string text_arg(const host::Emission& e, size_t i = 0) { return e.args.at(i).get<values::String>().utf8(); }

TEST_F(NodeTest, ANewNodeIsOfflineAndItsFramesEmitNothing) {
  EXPECT_FALSE(call("is_online").get<bool>());
  host.frames(3, 0.016);
  EXPECT_THAT(signals(), IsEmpty());
}

TEST_F(NodeTest, EveryWaitingEventIsHandledInOneFrameInOrder) {
  FakeServer server = link();
  EXPECT_TRUE(call("is_online").get<bool>());
  server.connected();
  server.message(auth_failed("one"));
  server.message(ServerMsg{ServerMsg::LoginToken{"Ann", "t"}});
  server.message(ServerMsg{ServerMsg::TokenRejected{}});
  server.disconnected("server closed the connection");
  host.frame(0.016);
  EXPECT_THAT(signals(), ElementsAre("connected", "auth_failed", "login_token", "token_rejected", "disconnected"));
  EXPECT_EQ(text_arg(last("auth_failed")), "one");
  EXPECT_EQ(text_arg(last("disconnected")), "server closed the connection");
  EXPECT_FALSE(call("is_online").get<bool>());
  // Being offline is more than a flag: the client has let go of its end of the queue, which is how
  // the other side learns that nobody listens.
  EXPECT_FALSE(server.client_listening());
  host.clear_emissions();
  // A further frame shows that the end of a link is reported once and not on every frame after it.
  host.frame(0.016);
  EXPECT_THAT(signals(), IsEmpty());
}

TEST_F(NodeTest, AFrameWithNothingWaitingEmitsNothingAndStaysOnline) {
  FakeServer server = link();
  host.frame(0.016);
  EXPECT_THAT(signals(), IsEmpty());
  EXPECT_TRUE(call("is_online").get<bool>());
  server.connected();
  host.frame(0.016);
  EXPECT_THAT(signals(), ElementsAre("connected"));
}

TEST_F(NodeTest, ALinkWhoseEventsEndWithoutItsLastWordIsADisconnect) {
  FakeServer server = link();
  server.connected();
  server.message(auth_failed("x"));
  // Closes the queue without a Disconnected event. What was queued before is still delivered
  // first, then the client supplies its own reason, "connection closed".
  server.vanish();
  host.frame(0.016);
  EXPECT_THAT(signals(), ElementsAre("connected", "auth_failed", "disconnected"));
  EXPECT_EQ(text_arg(last("disconnected")), "connection closed");
  EXPECT_FALSE(call("is_online").get<bool>());
  host.frames(2, 0.016);
  EXPECT_EQ(signals().size(), 3u);
}

TEST_F(NodeTest, DisconnectingEmitsNothingAndLeavesTheStateAlone) {
  FakeServer server = link();
  server.message(ServerMsg{ServerMsg::Welcome{}});
  host.frame(0.016);
  // Set after the Welcome has been handled, because a Welcome clears it as well. The false further
  // down can then only come from disconnecting.
  client().journal_primed = true;
  host.clear_emissions();
  // Still waiting when the script disconnects, so this event is lost with the link and no
  // "connected" goes out.
  server.connected();
  call("disconnect_from_server");
  host.frame(0.016);
  EXPECT_THAT(signals(), IsEmpty());
  EXPECT_FALSE(call("is_online").get<bool>());
  EXPECT_FALSE(client().journal_primed);
  EXPECT_TRUE(client().character.has_value());
  EXPECT_FALSE(server.client_listening());
  // And again while offline: no error, nothing printed.
  call("disconnect_from_server");
  EXPECT_THAT(host.log(), IsEmpty());
}

TEST_F(NodeTest, ASecondLinkReplacesTheFirstWithoutASignal) {
  FakeServer first = link();
  first.connected();
  // The first link's events are queued but not yet handled when the second link takes its place,
  // so neither its "connected" nor its "disconnected" may show up.
  first.disconnected("first");
  FakeServer second = link();
  EXPECT_FALSE(first.client_listening());
  second.connected();
  host.frame(0.016);
  EXPECT_THAT(signals(), ElementsAre("connected"));
}

TEST_F(NodeTest, AVersionMismatchEndsTheLinkWithItsOwnReasonOnce) {
  FakeServer server = link();
  server.connected();
  // Version 54 against this client's 53 ends the link at once. The two events behind it are
  // dropped, or scripts would hear a second "disconnected" with another reason.
  server.message(ServerMsg{ServerMsg::VersionMismatch{54}});
  server.message(auth_failed("never"));
  server.disconnected("never either");
  host.frame(0.016);
  EXPECT_THAT(signals(), ElementsAre("connected", "disconnected"));
  EXPECT_EQ(text_arg(last("disconnected")), "server speaks protocol v54, this client v53 — update the game");
  EXPECT_FALSE(call("is_online").get<bool>());
  EXPECT_FALSE(server.client_listening());
}

TEST_F(NodeTest, AHandlerThatDisconnectsStopsTheFrame) {
  FakeServer server = link();
  // The handler runs in the middle of the frame and removes the link the frame is reading from.
  // The frame therefore has to look at the link again after each signal before it takes another
  // event.
  host.connect(node, "connected", "leave", [this](Host& h, const std::vector<Variant>&) {
    EXPECT_TRUE(h.call(node, "disconnect_from_server", {}).ok());
  });
  server.connected();
  server.message(auth_failed("never"));
  server.disconnected("never");
  host.frame(0.016);
  EXPECT_THAT(signals(), ElementsAre("connected"));
  EXPECT_FALSE(call("is_online").get<bool>());
}

TEST_F(NodeTest, AHandlersReconnectIsFollowedByTheNewLinksEventsInTheSameFrame) {
  std::optional<FakeServer> second;
  host.connect(node, "disconnected", "again", [&](Host& h, const std::vector<Variant>&) {
    // The client is already offline when "disconnected" goes out, so a handler can open a new link
    // without the old one's cleanup removing it afterwards.
    EXPECT_FALSE(h.call(node, "is_online", {}).value.get<bool>());
    // Reconnects only once, which keeps this case to two links; endless reconnecting has its own
    // test below.
    if (!second) {
      second = link();
      second->connected();
      second->message(auth_failed("from the second"));
    }
  });
  FakeServer first = link();
  first.disconnected("first gone");
  host.frame(0.016);
  EXPECT_THAT(signals(), ElementsAre("disconnected", "connected", "auth_failed"));
  EXPECT_EQ(text_arg(last("auth_failed")), "from the second");
  EXPECT_TRUE(call("is_online").get<bool>());
}

// Every "disconnected" makes the handler open another link that is already dead. A frame that
// followed each new link to its end would not return, so one or two signals per frame are
// accepted, and the second frame must emit as many as the first. The node still counts as online
// because the newest link has not been read yet.
TEST_F(NodeTest, HandlersThatKeepReconnectingToDeadLinksCannotHoldOneFrame) {
  std::vector<FakeServer> links;
  host.connect(node, "disconnected", "again", [&](Host&, const std::vector<Variant>&) {
    links.push_back(link());
    links.back().disconnected("refused at once");
  });
  links.push_back(link());
  links.back().disconnected("refused at once");
  host.frame(0.016);
  const size_t per_frame = signals().size();
  EXPECT_GE(per_frame, 1u);
  EXPECT_LE(per_frame, 2u);
  host.frame(0.016);
  EXPECT_EQ(signals().size(), 2 * per_frame);
  EXPECT_TRUE(call("is_online").get<bool>());
}

TEST_F(NodeTest, EventsThatArriveWhileAFrameRunsWaitForTheNextFrame) {
  FakeServer server = link();
  int seen = 0;
  host.connect(node, "auth_failed", "flood", [&](Host&, const std::vector<Variant>&) {
    ++seen;
    // Each handled message adds one more. The frame may take only what was waiting when it began:
    // 100 in the first, then the 100 added meanwhile in the second. Without that limit the first
    // frame would go on forever.
    server.message(auth_failed("more"));  // a server that answers every message at once
  });
  for (int i = 0; i < 100; ++i) server.message(auth_failed(std::to_string(i)));
  host.frame(0.016);
  EXPECT_EQ(seen, 100);
  EXPECT_EQ(text_arg(last("auth_failed")), "99");
  host.frame(0.016);
  EXPECT_EQ(seen, 200);
  EXPECT_EQ(text_arg(last("auth_failed")), "more");
}

TEST_F(NodeTest, AHandlerMayCallACommandThatGoesOutBeforeTheNextMessage) {
  FakeServer server = link();
  std::vector<size_t> sent_when_seen;
  host.connect(node, "auth_failed", "retry", [&](Host& h, const std::vector<Variant>&) {
    EXPECT_TRUE(h.call(node, "restart", {}).ok());
    // sent() empties the queue, so 1 and 1 mean that each handler found exactly its own restart
    // already on the link. A command held back until the end of the frame would give 0 here.
    sent_when_seen.push_back(server.sent().size());
  });
  server.message(auth_failed("a"));
  server.message(auth_failed("b"));
  host.frame(0.016);
  EXPECT_THAT(sent_when_seen, ElementsAre(1u, 1u));
}

TEST_F(NodeTest, AHandlerMayFreeTheNodeAndTheFreeWaitsForTheFrame) {
  FakeServer server = link();
  // queue_free only marks the node. The frame goes on with the message behind "connected", and the
  // node is gone once host.frame returns.
  host.connect(node, "connected", "bye", [&](Host& h, const std::vector<Variant>&) { h.queue_free(node); });
  server.connected();
  server.message(auth_failed("still handled"));
  host.frame(0.016);
  EXPECT_THAT(signals(), ElementsAre("connected", "auth_failed"));
  EXPECT_FALSE(host.alive(node));
  // Freeing dropped the link: the network thread would close and end.
  EXPECT_FALSE(server.client_listening());
  EXPECT_THAT(host.errors(), IsEmpty());
}

TEST_F(NodeTest, FreeingAConnectedNodeDropsItsLinkWithoutASignal) {
  FakeServer server = link();
  server.connected();
  host.frame(0.016);
  host.clear_emissions();
  // Freed directly, outside a frame, so dropping the link is left to the node's own teardown and
  // no script hears about it.
  EXPECT_TRUE(host.free(node));
  EXPECT_FALSE(server.client_listening());
  EXPECT_THAT(signals(), IsEmpty());
}

TEST_F(NodeTest, CommandsQueuedBeforeConnectedWaitOnTheLink) {
  FakeServer server = link();
  // Commands are accepted as soon as a link exists, even before its Connected event, and keep
  // their order on it.
  call("restart");
  call("resume", {"tok"});
  server.connected();
  host.frame(0.016);
  std::vector<ClientMsg> sent = server.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<ClientMsg::Restart>(sent[0]));
  EXPECT_TRUE(std::holds_alternative<ClientMsg::Resume>(sent[1]));
}

// The warning belongs to a valid command that finds no link. Arguments are checked first, so the
// two refused calls print nothing and the log holds two lines for four calls.
TEST_F(NodeTest, EachCommandDroppedOfflinePrintsTheFixedWarningOnce) {
  call("resume", {"secret-token"});
  call("login", {"ann", "hunter2", true});
  call("choose_class", {"Wayfarer"});  // refused: nothing to drop, nothing printed
  call("buy_pool", {"Health"});        // refused too
  std::vector<host::LogEntry> log = host.log();
  ASSERT_EQ(log.size(), 2u);
  for (const auto& entry : log) {
    EXPECT_EQ(entry.level, host::LogLevel::Warning);
    EXPECT_EQ(entry.text, "TarvolnClient: not connected");
  }
  // A link whose thread is gone drops commands without a word.
  FakeServer server = link();
  // The client still holds a link here, only its command queue is closed at the far end. That is
  // not the offline case, so the warning count stays at 2.
  server.far.commands.close();
  call("restart");
  EXPECT_EQ(host.log().size(), 2u);
}

TEST_F(NodeTest, TheConnectionSignalsGoOutThroughTheEngineObject) {
  FakeServer server = link();
  std::vector<std::string> heard;
  // Recording the argument count shows that "connected" carries none, while "disconnected" carries
  // its reason as the first argument.
  host.connect(node, "connected", "h", [&](Host&, const std::vector<Variant>& args) {
    heard.push_back("connected/" + std::to_string(args.size()));
  });
  host.connect(node, "disconnected", "h", [&](Host&, const std::vector<Variant>& args) {
    heard.push_back("disconnected:" + args.at(0).get<values::String>().utf8());
  });
  server.connected();
  server.disconnected("could not connect: refused");
  host.frame(0.016);
  EXPECT_THAT(heard, ElementsAre("connected/0", "disconnected:could not connect: refused"));
}

}  // namespace
}  // namespace tarvoln::testing
