// The connection, login and local state methods as scripts call them: the bytes each command
// puts on the link, the refusals, the local captures and the two questions.
#include <gmock/gmock.h>

#include <cstdint>
#include <limits>
#include <map>

#include "node_fixture.hpp"
#include "protocol/protocol.hpp"

namespace tarvoln::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using values::Array;
using values::PackedStringArray;
using values::String;
using values::Vector2i;
using Bytes = std::vector<uint8_t>;

// Drives the account methods by name through the host and compares the encoded message left on a
// thread-less link with expected bytes, or expects none. A table covers the plain commands. The
// quest tests first search the loaded content for a fitting step and write the quest log into the
// client record directly. Captures and questions are checked on that same record, without traffic.
// Reading the sent messages empties the queue, so each check sees only what was queued since the
// last one.
PackedStringArray tokens(int n) {
  PackedStringArray a;
  for (int i = 0; i < n; ++i) a.push_back(String(std::string(1, static_cast<char>('a' + i))));
  return a;
}

// The bytes of CheckTokens with the first n of tokens(...).
Bytes check_tokens_bytes(int n) {
  // The count is one byte, then each token is its length 1 and its letter: n = 3 gives 05 03 01 61
  // 01 62 01 63.
  Bytes b{0x05, static_cast<uint8_t>(n)};
  for (int i = 0; i < n; ++i) b.insert(b.end(), {0x01, static_cast<uint8_t>('a' + i)});
  return b;
}

// An empty sent means that the call itself succeeds but leaves nothing on the link; what only
// labels a failure.
struct Command {
  const char* what;
  const char* method;
  std::vector<Variant> args;
  std::optional<Bytes> sent;  // none: refused
};

class AccountCommands : public NodeTest {};

TEST_F(AccountCommands, EachCommandSendsItsBytesOrNothing) {
  // The first byte names the command, and texts follow with their length in front. Class names
  // match in any case but not with blanks around them, while pool names match exactly. An unknown
  // chat channel is not refused: "Global" goes out as 0, where "global" is 1. Numbers use seven
  // bits per byte, lowest first, so 300 is AC 02: 0x2C + 2 * 128 = 44 + 256. Twenty tokens go out
  // as the first sixteen.
  const Command cases[] = {
      {"register, class in capitals", "register", {"ann", "pw", "WINDCALLER", true},
       Bytes{0x01, 0x03, 'a', 'n', 'n', 0x02, 'p', 'w', 0x01, 0x01}},
      {"register, mixed case", "register", {"b", "", "bUlWaRk", false}, Bytes{0x01, 0x01, 'b', 0x00, 0x02, 0x00}},
      {"register, empty name and password", "register", {"", "", "skirmisher", false},
       Bytes{0x01, 0x00, 0x00, 0x03, 0x00}},
      {"register, Wayfarer", "register", {"ann", "pw", "wayfarer", true}, std::nullopt},
      {"register, no class", "register", {"ann", "pw", "Knight", true}, std::nullopt},
      {"register, a blank after", "register", {"ann", "pw", "Bulwark ", true}, std::nullopt},
      {"login", "login", {"ann", "pw", true}, Bytes{0x02, 0x03, 'a', 'n', 'n', 0x02, 'p', 'w', 0x01}},
      {"login, empty texts", "login", {"", "", false}, Bytes{0x02, 0x00, 0x00, 0x00}},
      {"resume", "resume", {"tok"}, Bytes{0x03, 0x03, 't', 'o', 'k'}},
      {"forget_token", "forget_token", {"tok"}, Bytes{0x04, 0x03, 't', 'o', 'k'}},
      {"check_tokens, empty", "check_tokens", {PackedStringArray{}}, Bytes{0x05, 0x00}},
      {"check_tokens, three", "check_tokens", {tokens(3)}, check_tokens_bytes(3)},
      {"check_tokens, sixteen", "check_tokens", {tokens(16)}, check_tokens_bytes(16)},
      {"check_tokens, twenty", "check_tokens", {tokens(20)}, check_tokens_bytes(16)},
      {"choose_class", "choose_class", {"Skirmisher"}, Bytes{0x0C, 0x03}},
      {"choose_class, capitals", "choose_class", {"BULWARK"}, Bytes{0x0C, 0x02}},
      {"choose_class, Wayfarer", "choose_class", {"WayFarer"}, std::nullopt},
      {"choose_class, a blank before", "choose_class", {" Bulwark"}, std::nullopt},
      {"choose_class, empty", "choose_class", {""}, std::nullopt},
      {"buy_pool, health", "buy_pool", {"health"}, Bytes{0x0D, 0x00}},
      {"buy_pool, mana", "buy_pool", {"mana"}, Bytes{0x0D, 0x01}},
      {"buy_pool, Mana", "buy_pool", {"Mana"}, std::nullopt},
      {"buy_pool, a blank after", "buy_pool", {"health "}, std::nullopt},
      {"chat, global", "chat", {"global", "hi"}, Bytes{0x08, 0x01, 0x02, 'h', 'i'}},
      {"chat, Global", "chat", {"Global", "hi"}, Bytes{0x08, 0x00, 0x02, 'h', 'i'}},
      {"chat, empty channel", "chat", {"", ""}, Bytes{0x08, 0x00, 0x00}},
      {"inspect 0", "inspect", {0}, Bytes{0x3C, 0x00}},
      {"inspect 300", "inspect", {300}, Bytes{0x3C, 0xAC, 0x02}},
      {"inspect, largest", "inspect", {std::numeric_limits<int64_t>::max()},
       Bytes{0x3C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"inspect -1", "inspect", {-1}, std::nullopt},
      {"inspect, smallest", "inspect", {std::numeric_limits<int64_t>::min()}, std::nullopt},
      {"restart", "restart", {}, Bytes{0x28}},
      {"mark_seen", "mark_seen", {"map"}, Bytes{0x2A, 0x03, 'm', 'a', 'p'}},
      {"mark_seen, empty", "mark_seen", {""}, Bytes{0x2A, 0x00}},
      {"quest_ui, nothing waits", "quest_ui", {"opened_options"}, std::nullopt},
      {"quest_ui, another text", "quest_ui", {"Opened_Options"}, std::nullopt},
  };
  // One link serves all rows. That works because sent() takes the messages off the queue, so a row
  // that sends too much fails by itself and leaves nothing to the next.
  FakeServer server = link();
  for (const Command& c : cases) {
    call(c.method, c.args);
    std::vector<ClientMsg> sent = server.sent();
    if (!c.sent) {
      EXPECT_THAT(sent, IsEmpty()) << c.what;
      continue;
    }
    // An assertion rather than an expectation, since sent[0] below needs an element to exist.
    ASSERT_EQ(sent.size(), 1u) << c.what;
    EXPECT_THAT(protocol::encode(sent[0]), ElementsAreArray(*c.sent)) << c.what;
  }
  // Refusals are silent too: with a link in place, no row may print anything.
  EXPECT_THAT(host.log(), IsEmpty());
}

TEST_F(AccountCommands, RestartIsSentOnEveryCall) {
  FakeServer server = link();
  for (int i = 0; i < 3; ++i) call("restart");
  EXPECT_EQ(server.sent().size(), 3u);
}

// The first quest of the content with an Event step of count 1 for the event E, as Active at
// that step.
template <class E>
std::optional<QuestView> active_at_event() {
  // The counter is wider than the id. A uint16_t would wrap from 65535 to 0 and the loop would not
  // end when no quest matches.
  for (uint32_t q = 0; q <= 0xFFFF; ++q) {
    const QuestDef* def = quests::quest(QuestId{static_cast<uint16_t>(q)});
    if (!def) continue;
    for (size_t s = 0; s < def->steps.size(); ++s) {
      const StepDef& step = def->steps[s];
      // Count 1 is part of the match, so a quest whose step wants the event several times is
      // passed over.
      if (step.kind == StepDef::Event && step.count == 1 && std::holds_alternative<E>(step.event.value)) {
        return QuestView{def->id, Status::Active, static_cast<uint8_t>(s), 0};
      }
    }
  }
  return std::nullopt;
}

TEST_F(AccountCommands, QuestUiSendsOnlyForAnActiveQuestWaitingForTheOptions) {
  FakeServer server = link();
  // Replaces the whole quest log, makes the call and drains the link, so one expectation cannot
  // see quests or messages of the one before.
  auto sent_with = [&](std::map<QuestId, QuestView> log) {
    client().quests = std::move(log);
    call("quest_ui", {"opened_options"});
    return server.sent();
  };
  // Another event of count 1 does not count, nor does a step past the quest's last, nor a
  // quest the content does not know.
  std::optional<QuestView> drift = active_at_event<QuestEvent::DriftOn>();
  // This test needs a DriftOn step in the content and fails without one. The OpenedOptions part
  // further down is skipped instead when the content has no such step.
  ASSERT_TRUE(drift);
  EXPECT_THAT(sent_with({{drift->quest, *drift}}), IsEmpty());
  QuestView past = *drift;
  past.step = 250;
  EXPECT_THAT(sent_with({{past.quest, past}}), IsEmpty());
  // Relies on the content leaving id 65535 undefined.
  QuestView unknown{QuestId{65535}, Status::Active, 0, 0};
  EXPECT_THAT(sent_with({{unknown.quest, unknown}}), IsEmpty());

  // Where the content has such a step, one message goes out, however many quests wait.
  if (std::optional<QuestView> waiting = active_at_event<QuestEvent::OpenedOptions>()) {
    QuestView ready = *waiting;
    // The step is the same and only the status differs, so this shows that a quest must be Active
    // and not merely at the right step.
    ready.status = Status::Ready;
    EXPECT_THAT(sent_with({{ready.quest, ready}}), IsEmpty());
    QuestView twin = *waiting;
    twin.quest = QuestId{static_cast<uint16_t>(waiting->quest.value + 1)};
    // Both entries carry the same waiting view under different keys, so a client that sent once
    // per match would put two messages on the link.
    std::vector<ClientMsg> sent = sent_with({{waiting->quest, *waiting}, {twin.quest, *waiting}});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_THAT(protocol::encode(sent[0]), ElementsAre(0x25, 0x00));
  }
}

// No link is made here, so each call gets as far as the offline drop. The class must be a valid
// one: a refused register prints nothing, and the log would then hold four lines. Both the
// password and the token contain "secret", so one search covers them.
TEST_F(AccountCommands, NoCredentialReachesTheLogWhenOffline) {
  call("register", {"ann", "pw-secret", "Bulwark", true});
  call("login", {"ann", "pw-secret", true});
  call("resume", {"tok-secret"});
  call("forget_token", {"tok-secret"});
  call("check_tokens", {PackedStringArray{"tok-secret"}});
  std::vector<host::LogEntry> log = host.log();
  ASSERT_EQ(log.size(), 5u);
  for (const auto& e : log) {
    EXPECT_EQ(e.text, "TarvolnClient: not connected");
    EXPECT_EQ(e.text.find("secret"), std::string::npos);
  }
}

TEST_F(AccountCommands, CaptureLevelStoresALevelThatFitsAndClearsOtherwise) {
  struct Case {
    int64_t level;
    std::optional<uint32_t> stored;
  };
  const Case cases[] = {
      {0, 0u},
      {7, 7u},
      {4294967295, 4294967295u},
      {4294967296, std::nullopt},
      {-1, std::nullopt},
      {std::numeric_limits<int64_t>::min(), std::nullopt},
  };
  for (const Case& c : cases) {
    // A known value goes in before each case; otherwise a level left empty by one case could pass
    // for a clear in the next. 4294967296 is one past the uint32_t range and must clear the level,
    // not wrap to 0.
    client().captured_level = 99;
    call("capture_level", {c.level});
    EXPECT_EQ(client().captured_level, c.stored) << c.level;
  }
  EXPECT_THAT(signals(), IsEmpty());
}

TEST_F(AccountCommands, CaptureAttuneKeepsRoomsAndCavesOfTheirTypesInOrder) {
  // Rooms are clamped while caves are dropped. Vector2i{70000, -3} becomes room (65535, 0), and
  // the Vector2 and the 5 are skipped for their type. Of the caves, 300 and -1 do not fit a byte,
  // and 2.0 and "7" are not ints, which leaves 3, 3, 255, 0. Duplicates stay in both lists.
  call("capture_attune", {Array{Vector2i{70000, -3}, values::Vector2{1, 2}, 5, Vector2i{3, 1}, Vector2i{3, 1}},
                          Array{3, 300, -1, 2.0, "7", 3, 255, 0}});
  EXPECT_THAT(client().attuned_rooms, ElementsAre(RoomId{65535, 0}, RoomId{3, 1}, RoomId{3, 1}));
  EXPECT_THAT(client().attuned_caves, ElementsAre(CaveId{3}, CaveId{3}, CaveId{255}, CaveId{0}));
  // A capture replaces the earlier one, so empty arrays clear both lists.
  call("capture_attune", {Array{}, Array{}});
  EXPECT_THAT(client().attuned_rooms, IsEmpty());
  EXPECT_THAT(client().attuned_caves, IsEmpty());
  EXPECT_THAT(signals(), IsEmpty());
  // A typed array is refused by the calling rules, and nothing changes.
  client().attuned_caves = {CaveId{1}};
  // Goes to the host directly because the fixture's call() counts a refused call as a test
  // failure.
  host::CallResult r = host.call(node, "capture_attune", {Array::typed(values::Type::Int), Array{}});
  EXPECT_FALSE(r.ok());
  EXPECT_THAT(client().attuned_caves, ElementsAre(CaveId{1}));
}

TEST_F(AccountCommands, CanChooseClassFollowsTheHeldCharacter) {
  // Without a character the answer is false, not an error.
  EXPECT_FALSE(call("can_choose_class").get<bool>());
  FakeServer server = link();
  protocol::CharacterView you;
  you.player.class_ = Class::Wayfarer;
  server.message(ServerMsg{ServerMsg::Welcome{you, {}}});
  // The Welcome only waits in the queue until a frame handles it, so the question would still be
  // answered with false before this line.
  host.frame(0.016);
  EXPECT_TRUE(call("can_choose_class").get<bool>());
  // The character outlives the link.
  call("disconnect_from_server");
  EXPECT_TRUE(call("can_choose_class").get<bool>());
  // Changes the record behind the client's back, which shows that the answer is worked out from
  // the held character on each call and not remembered from the Welcome.
  client().character->player.class_ = Class::Bulwark;
  EXPECT_FALSE(call("can_choose_class").get<bool>());
}

TEST_F(AccountCommands, QuestionsTakeNoArguments) {
  for (const char* m : {"is_online", "can_choose_class"}) {
    host::CallResult r = host.call(node, m, {1});
    EXPECT_FALSE(r.ok()) << m;
  }
  // The opposite mistake: a method that needs an argument is refused when it gets none.
  EXPECT_FALSE(host.call(node, "capture_level", {}).ok());
}

}  // namespace
}  // namespace tarvoln::testing
