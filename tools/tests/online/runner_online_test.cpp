// The built runner with the game's own extension (its default), connected from the command line
// to the loopback test server: a login, every signal printed as JSON.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "loopback_server.hpp"
#include "run_program.hpp"

namespace tarvoln {
namespace {

using namespace std::chrono_literals;
using protocol::ClientMsg;
using protocol::ServerMsg;
using ::testing::HasSubstr;

// The parameter switches TLS on in the loopback server; the script and the expected output are the
// same either way.
class RunnerOnline : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() { loopback::trust_test_ca(); }
};

TEST_P(RunnerOnline, ASessionConnectsLogsInAndPrintsEverySignal) {
  loopback::Server server(loopback::Options{.tls = GetParam()});
  // Written by the server thread and read here only after the join, so it needs no lock.
  std::string failure;
  // The server side needs its own thread because run_program blocks until the runner has exited.
  std::thread side([&] {
    auto conn = server.accept(20s);
    if (!conn || !conn->accept_upgrade(20s)) {
      failure = "no upgrade";
      return;
    }
    // Of the first message only its arrival is checked; the second must equal the login the script
    // calls, arguments included.
    auto hello = conn->read_message(20s);
    auto login = conn->read_message(20s);
    if (!hello || !login || *login != ClientMsg{ClientMsg::Login{"ann", "pw", false}}) {
      failure = "no login";
      return;
    }
    protocol::CharacterView you;
    you.player.name = "Ann";
    conn->send(ServerMsg{ServerMsg::LoginToken{"Ann", "tok"}});
    conn->send(ServerMsg{ServerMsg::Welcome{you, {}}});
    // The script's answer to the welcome, then the end.
    if (auto m = conn->read_message(20s); !m || !std::holds_alternative<ClientMsg::Restart>(*m)) {
      failure = "no restart";
    }
    // Also reached after "no restart", so that the session still gets the "disconnected" it waits
    // for.
    conn->send_close(1000, "bye");
    conn->read_frame(20s);
    conn->end();
  });
  testing::Outcome o = testing::run_program(RUNNER, {"session", "TarvolnClient", "--connect", server.url()},
                                            R"({"call": "login", "args": ["ann", "pw", false]}
{"until": "welcomed", "timeout_ms": 20000}
{"call": "can_choose_class"}
{"call": "restart"}
{"until": "disconnected", "timeout_ms": 20000}
{"call": "is_online"}
)");
  // Joined before any ASSERT, since returning with a joinable thread would end the whole test
  // program.
  side.join();
  ASSERT_EQ(failure, "");
  EXPECT_EQ(o.code, 0) << o.err;
  std::vector<std::string> lines;
  std::istringstream in(o.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Four calls give four results and the server's side causes four signals; an "until" prints no
  // line of its own. The login's null comes before "connected", so the call returns without
  // waiting for the connection.
  ASSERT_EQ(lines.size(), 8u) << o.out;
  EXPECT_EQ(lines[0], R"({"result":null})");
  EXPECT_EQ(lines[1], R"({"signal":"connected","args":[]})");
  EXPECT_EQ(lines[2], R"({"signal":"login_token","args":["Ann","tok"]})");
  EXPECT_THAT(lines[3], HasSubstr(R"({"signal":"welcomed","args":[{)"));
  EXPECT_THAT(lines[3], HasSubstr(R"("name":"Ann")"));
  EXPECT_EQ(lines[4], R"({"result":true})");
  EXPECT_EQ(lines[5], R"({"result":null})");
  EXPECT_EQ(lines[6], R"({"signal":"disconnected","args":["bye"]})");
  EXPECT_EQ(lines[7], R"({"result":false})");
}

INSTANTIATE_TEST_SUITE_P(Plain, RunnerOnline, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Tls, RunnerOnline, ::testing::Values(true));

}  // namespace
}  // namespace tarvoln
