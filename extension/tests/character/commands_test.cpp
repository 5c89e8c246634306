// Every movement, combat, hunting, skill, kit and charm command at the edges of its arguments,
// called as a script calls it: the bytes that go on the link, or that nothing goes.
#include <gmock/gmock.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../client/node_fixture.hpp"

namespace tarvoln::testing {
namespace {

using values::Array;
using values::Dictionary;
using values::String;
using values::Vector2i;
using Bytes = std::vector<uint8_t>;

// A table drives most of this: each row names a command and its arguments, the fixture calls it
// against a fake server, and whatever arrives is encoded again and compared byte for byte. The
// hunting rules have a table of their own, because their result also depends on the character the
// client holds, which must be delivered first. Two further tests run offline and fix which check
// comes first, the one on the arguments or the one on the connection. Both limits of the 64-bit
// range appear throughout, since a script can pass any integer of that size.
constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
constexpr int64_t MAX = std::numeric_limits<int64_t>::max();

// One call and its outcome. An absent value in sent means the command was refused, which is not
// the same as an empty message.
struct Case {
  std::string method;
  std::vector<Variant> args;
  std::optional<Bytes> sent;  // none: nothing is sent
};

// Makes a 64-bit integer Variant, the type a script integer has, so plain literals in the table
// are not taken for another type.
Variant i(int64_t v) { return Variant(v); }

// The first byte is the command's tag and the fields follow. Byte-sized fields are written as they
// are, so 255 is one byte. Wider numbers go in groups of seven bits, lowest first, with the high
// bit set while more follow: 900 = 7 x 128 + 4 becomes 0x84 0x07, and 10000 = 78 x 128 + 16
// becomes 0x90 0x4E. An optional field has a byte in front, 1 when present and 0 when not.
std::vector<Case> cases() {
  const auto none = std::nullopt;
  // Values outside the range meet one of three answers, and the rows fix which command gives
  // which. Ids and directions are refused, since a cut-down id would name something else:
  // 4294967298 is 2^32 + 2 and would turn into direction 2. Percentages, kill counts and rooms are
  // clamped to the nearest allowed value. A cast keeps its ability and loses only its target.
  return {
      // step: Dir 0..3 or nothing
      {"step", {i(-1)}, none},
      {"step", {i(0)}, Bytes{6, 0}},
      {"step", {i(3)}, Bytes{6, 3}},
      {"step", {i(4)}, none},
      {"step", {i(MIN)}, none},
      {"step", {i(MAX)}, none},
      {"step", {i(4294967298)}, none},  // low bits 2: never cut
      {"attack", {}, Bytes{7}},
      // cast: ability refused outside a byte, any target outside u32 drops the target
      {"cast", {i(-1), i(0)}, none},
      {"cast", {i(0), i(0)}, Bytes{14, 0, 1, 0}},
      {"cast", {i(255), i(-1)}, Bytes{14, 255, 0}},
      {"cast", {i(256), i(5)}, none},
      {"cast", {i(MIN), i(5)}, none},
      {"cast", {i(MAX), i(5)}, none},
      {"cast", {i(3), i(4294967295)}, Bytes{14, 3, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {"cast", {i(3), i(4294967296)}, Bytes{14, 3, 0}},
      {"cast", {i(3), i(MIN)}, Bytes{14, 3, 0}},
      {"cast", {i(3), i(MAX)}, Bytes{14, 3, 0}},
      // enter_cave: cave a byte, depth 0 or 1
      {"enter_cave", {i(0), i(0)}, Bytes{27, 0, 0}},
      {"enter_cave", {i(255), i(1)}, Bytes{27, 255, 1}},
      {"enter_cave", {i(-1), i(0)}, none},
      {"enter_cave", {i(256), i(0)}, none},
      {"enter_cave", {i(MIN), i(0)}, none},
      {"enter_cave", {i(MAX), i(0)}, none},
      {"enter_cave", {i(3), i(-1)}, none},
      {"enter_cave", {i(3), i(2)}, none},
      {"enter_cave", {i(3), i(MIN)}, none},
      {"enter_cave", {i(3), i(MAX)}, none},
      // cross: an area 0..65535
      {"cross", {i(-1)}, none},
      {"cross", {i(0)}, Bytes{22, 0}},
      {"cross", {i(65535)}, Bytes{22, 0xFF, 0xFF, 0x03}},
      {"cross", {i(65536)}, none},
      {"cross", {i(MIN)}, none},
      {"cross", {i(MAX)}, none},
      // windgate: the room clamped, never refused
      {"windgate", {Variant(Vector2i{-5, 300})}, Bytes{26, 0, 0, 255}},
      {"windgate", {Variant(Vector2i{70000, 1})}, Bytes{26, 0, 0xFF, 0xFF, 0x03, 1}},
      {"windgate", {Variant(Vector2i{INT32_MIN, INT32_MAX})}, Bytes{26, 0, 0, 255}},
      {"windgate", {Variant(Vector2i{900, 0})}, Bytes{26, 0, 0x84, 0x07, 0}},
      {"windgate_cave", {i(-1)}, none},
      {"windgate_cave", {i(0)}, Bytes{26, 1, 0}},
      {"windgate_cave", {i(255)}, Bytes{26, 1, 255}},
      {"windgate_cave", {i(256)}, none},
      {"windgate_cave", {i(MIN)}, none},
      {"windgate_cave", {i(MAX)}, none},
      {"frenzy", {}, Bytes{28}},
      {"reset_meters", {}, Bytes{41}},
      // set_mend_below: clamped to 5..100
      {"set_mend_below", {i(-1)}, Bytes{21, 5}},
      {"set_mend_below", {i(0)}, Bytes{21, 5}},
      {"set_mend_below", {i(100)}, Bytes{21, 100}},
      {"set_mend_below", {i(101)}, Bytes{21, 100}},
      {"set_mend_below", {i(MIN)}, Bytes{21, 5}},
      {"set_mend_below", {i(MAX)}, Bytes{21, 100}},
      {"set_mend_below", {i(300)}, Bytes{21, 100}},  // clamped, not cut to 44
      // set_advance: kills clamped to 1..10000, the flags in order
      {"set_advance", {Variant(true), i(-1), Variant(false), Variant(true)}, Bytes{29, 1, 1, 0, 1}},
      {"set_advance", {Variant(false), i(0), Variant(true), Variant(false)}, Bytes{29, 0, 1, 1, 0}},
      {"set_advance", {Variant(true), i(10000), Variant(false), Variant(false)}, Bytes{29, 1, 0x90, 0x4E, 0, 0}},
      {"set_advance", {Variant(true), i(10001), Variant(false), Variant(false)}, Bytes{29, 1, 0x90, 0x4E, 0, 0}},
      {"set_advance", {Variant(true), i(MIN), Variant(false), Variant(false)}, Bytes{29, 1, 1, 0, 0}},
      {"set_advance", {Variant(true), i(MAX), Variant(false), Variant(false)}, Bytes{29, 1, 0x90, 0x4E, 0, 0}},
      // one-byte ids: refused outside 0..255
      {"learn", {i(-1)}, none},
      {"learn", {i(0)}, Bytes{15, 0}},
      {"learn", {i(255)}, Bytes{15, 255}},
      {"learn", {i(256)}, none},
      {"learn", {i(MIN)}, none},
      {"learn", {i(MAX)}, none},
      {"buy_auto", {i(-1)}, none},
      {"buy_auto", {i(0)}, Bytes{16, 0}},
      {"buy_auto", {i(255)}, Bytes{16, 255}},
      {"buy_auto", {i(256)}, none},
      {"buy_auto", {i(MIN)}, none},
      {"buy_auto", {i(MAX)}, none},
      {"offer", {i(-1)}, none},
      {"offer", {i(0)}, Bytes{33, 0}},
      {"offer", {i(255)}, Bytes{33, 255}},
      {"offer", {i(256)}, none},
      {"offer", {i(MIN)}, none},
      {"offer", {i(MAX)}, none},
      {"set_auto", {i(-1), Variant(true)}, none},
      {"set_auto", {i(0), Variant(false)}, Bytes{18, 0, 0}},
      {"set_auto", {i(255), Variant(true)}, Bytes{18, 255, 1}},
      {"set_auto", {i(256), Variant(true)}, none},
      {"set_auto", {i(MIN), Variant(true)}, none},
      {"set_auto", {i(MAX), Variant(true)}, none},
      {"move_slot", {i(-1), i(0)}, none},
      {"move_slot", {i(0), i(0)}, Bytes{32, 0, 0}},
      {"move_slot", {i(255), i(255)}, Bytes{32, 255, 255}},
      {"move_slot", {i(256), i(0)}, none},
      {"move_slot", {i(3), i(256)}, none},
      {"move_slot", {i(3), i(-1)}, none},
      {"move_slot", {i(MIN), i(0)}, none},
      {"move_slot", {i(3), i(MAX)}, none},
      {"buy_charm", {}, Bytes{17}},
  };
}

class Commands : public NodeTest {
 protected:
  void SetUp() override {
    // The base fixture has to be set up first, because link() works on the client and host it
    // prepares.
    NodeTest::SetUp();
    server = link();
  }
  // The fake server hands out messages as objects, so they are encoded again here to compare the
  // exact bytes.
  std::vector<Bytes> sent_bytes() {
    std::vector<Bytes> out;
    for (const auto& m : server.sent()) out.push_back(protocol::encode(m));
    return out;
  }
  FakeServer server;
};

TEST_F(Commands, ArgumentEdgesGiveTheseBytesOrNothing) {
  // All rows share one connection. The counts below hold only because server.sent() gives just the
  // messages that arrived since it was last asked; a row that sent too much would otherwise show
  // up in the next.
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.method + " " + ::testing::PrintToString(c.args));
    call(c.method, c.args);
    const auto sent = sent_bytes();
    if (!c.sent) {
      EXPECT_TRUE(sent.empty());
    } else {
      // This must be an ASSERT, since the next line reads the first element.
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], *c.sent);
    }
  }
  // Checked once after all rows: while connected, a refused argument leaves no warning behind
  // either.
  EXPECT_TRUE(host.warnings().empty());
}

TEST_F(Commands, OfflineARefusalIsSilentAndAValidCommandWarnsOnce) {
  client().disconnect_from_server();
  // Clears whatever the disconnect itself logged, so that the checks below count only warnings
  // from the commands.
  host.clear_log();
  // Arguments are checked before the connection. These two are refused at that first step and
  // never get as far as the "not connected" warning, while learn with 3 passes it and warns
  // exactly once.
  call("learn", {i(256)});
  call("step", {i(-1)});
  EXPECT_TRUE(host.warnings().empty());
  call("learn", {i(3)});
  EXPECT_THAT(host.warnings(), ::testing::ElementsAre(::testing::HasSubstr("TarvolnClient: not connected")));
}

// Rules that are deliberately untidy: one target twice and a floor above its cap. Cleaned up they
// are the targets 1, 0 and the values 40, 50, then the flags 1, 0, 1, which is the baseline for
// every row of the table below.
protocol::CharacterView hunter() {
  protocol::CharacterView v;
  v.player.class_ = Class::Skirmisher;
  v.player.level = 30;
  v.hunt.targets = {hunt::TargetRule::Weakest, hunt::TargetRule::Weakest, hunt::TargetRule::BossFirst};
  v.hunt.invoke_below = 40;
  v.hunt.invoke_floor = 70;  // above the cap: sanitizing lowers it
  v.hunt.pause_in_town = true;
  v.hunt.show_target = false;
  v.hunt.show_meters = true;
  return v;
}

TEST_F(Commands, HuntRulesStartFromTheCharactersAndTakeOnlyKnownTypedKeys) {
  // Tag 39; then the target list (count, codes), invoke_below, invoke_floor and the three flags.
  struct HuntCase {
    std::string name;
    Dictionary changes;
    Bytes sent;
  };
  // Only known integer codes survive, each at its first place: 9 is no known code, the text and
  // the float 1.0 have the wrong type, and the second 4 is a repeat. What is left is 4, 0.
  Array mixed{int64_t{4}, int64_t{9}, "text", int64_t{0}, int64_t{4}, 1.0};
  // An array typed as Int is not accepted as a target list, even though its content would be
  // valid. The row that uses it expects the character's own targets, 1 and 0.
  Array typed = Array::typed(values::Type::Int);
  typed.push_back(int64_t{2});
  // Each row starts from the hunter's rules and lays its changes over them. A value of the wrong
  // type and an unknown key are ignored, so the old value stays; an empty list is a valid choice
  // and clears the targets. Numbers are clamped, not refused: below -5 becomes 0 and a floor of 80
  // becomes 50, while a floor of 20 is left alone.
  const HuntCase cases[] = {
      {"nothing changed: sanitized", Dictionary{}, Bytes{39, 2, 1, 0, 40, 50, 1, 0, 1}},
      {"targets and floor", Dictionary{{String("target"), mixed}, {String("invoke_floor"), int64_t{80}}},
       Bytes{39, 2, 4, 0, 40, 50, 1, 0, 1}},
      {"empty list", Dictionary{{String("target"), Array{}}}, Bytes{39, 0, 40, 50, 1, 0, 1}},
      {"text for the list", Dictionary{{String("target"), "2"}}, Bytes{39, 2, 1, 0, 40, 50, 1, 0, 1}},
      {"typed list", Dictionary{{String("target"), typed}}, Bytes{39, 2, 1, 0, 40, 50, 1, 0, 1}},
      {"repeats", Dictionary{{String("target"), Array{int64_t{2}, int64_t{2}, int64_t{0}}}},
       Bytes{39, 2, 2, 0, 40, 50, 1, 0, 1}},
      {"percent edges",
       Dictionary{{String("invoke_below"), int64_t{-5}}, {String("invoke_floor"), std::numeric_limits<int64_t>::max()}},
       Bytes{39, 2, 1, 0, 0, 50, 1, 0, 1}},
      {"very negative below", Dictionary{{String("invoke_below"), std::numeric_limits<int64_t>::min() + 1},
                                    {String("invoke_floor"), int64_t{20}}},
       Bytes{39, 2, 1, 0, 0, 20, 1, 0, 1}},
      {"int for a bool, float for an int", Dictionary{{String("pause_in_town"), int64_t{0}}, {String("invoke_below"), 7.0}},
       Bytes{39, 2, 1, 0, 40, 50, 1, 0, 1}},
      {"flags", Dictionary{{String("pause_in_town"), false}, {String("show_target"), true}, {String("show_meters"), false},
                           {String("unknown"), true}},
       Bytes{39, 2, 1, 0, 40, 50, 0, 1, 0}},
  };

  // The message always carries the full set of rules, and without a character there is nothing to
  // fill in the unchanged ones, so the call sends nothing.
  call("set_hunt_rules", {Variant(Dictionary{})});
  EXPECT_TRUE(sent_bytes().empty());  // no character yet

  server.message(ServerMsg{ServerMsg::Character{hunter()}});
  // The client needs a frame to take in the character before the first row runs.
  host.frame(0.016);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    call("set_hunt_rules", {Variant(c.changes)});
    const auto sent = sent_bytes();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], c.sent);
  }
  // The stored rules are the server's to change.
  EXPECT_EQ(client().character->hunt, hunter().hunt);
}

// The character is looked for before the connection. The change is valid and the client is
// offline, but with no character there is no message to send, so no warning appears either.
TEST_F(Commands, HuntRulesWithoutACharacterSayNothingEvenOffline) {
  client().disconnect_from_server();
  host.clear_log();
  call("set_hunt_rules", {Variant(Dictionary{{String("invoke_below"), int64_t{3}}})});
  EXPECT_TRUE(host.warnings().empty());
}

}  // namespace
}  // namespace tarvoln::testing
