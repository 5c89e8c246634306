// The movement, combat, hunting, character, skill, kit and charm methods as the engine sees them:
// kind, parameters and result of each row, the constant and static answers with no node or no
// character, and the level range of the XP table.
#include <gmock/gmock.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "../client/node_fixture.hpp"
#include "character/formulas.hpp"

namespace tarvoln::testing {
namespace {

using values::Array;
using values::Dictionary;
using values::PackedStringArray;
using values::String;
using values::Type;
using values::Vector2i;

// CONST is 1 + 4 and STATIC is 1 + 32, so both contain the bit of MUTATING. Flags are therefore
// compared as whole values; a test for the single bit would accept all three kinds.
constexpr uint32_t MUTATING = 1, CONST = 5, STATIC = 33;

// The expected registration of one method. Parameters are listed in call order with their names,
// and an empty result means that the method returns nothing.
struct Row {
  std::string name;
  uint32_t flags;
  std::vector<std::pair<std::string, Type>> params;
  std::optional<Type> result;
};

// Built once on first use and handed out by reference. The test walks this list, so a new method
// is covered once it has a row here.
const std::vector<Row>& rows() {
  static const std::vector<Row> r{
      {"enter_cave", MUTATING, {{"cave", Type::Int}, {"depth", Type::Int}}, {}},
      {"cross", MUTATING, {{"area_id", Type::Int}}, {}},
      {"windgate", MUTATING, {{"room", Type::Vector2i}}, {}},
      {"windgate_cave", MUTATING, {{"cave", Type::Int}}, {}},
      {"frenzy", MUTATING, {}, {}},
      {"frenzy_info", STATIC, {}, Type::Dictionary},
      {"set_hunt_rules", MUTATING, {{"changes", Type::Dictionary}}, {}},
      {"target_rules", STATIC, {}, Type::Array},
      {"ranking_line", STATIC, {{"codes", Type::Array}}, Type::String},
      {"cycle_target", STATIC, {{"codes", Type::Array}}, Type::Array},
      {"reset_meters", MUTATING, {}, {}},
      {"set_mend_below", MUTATING, {{"percent", Type::Int}}, {}},
      {"set_advance", MUTATING,
       {{"on", Type::Bool}, {"kills", Type::Int}, {"stop_for_boss", Type::Bool}, {"wait_for_rift", Type::Bool}}, {}},
      {"advance_info", STATIC, {}, Type::Dictionary},
      {"step", MUTATING, {{"dir", Type::Int}}, {}},
      {"attack", MUTATING, {}, {}},
      {"cast", MUTATING, {{"ability", Type::Int}, {"target", Type::Int}}, {}},
      {"character_sheet", CONST, {}, Type::Dictionary},
      {"stat_names", STATIC, {}, Type::PackedStringArray},
      {"learn", MUTATING, {{"skill", Type::Int}}, {}},
      {"buy_auto", MUTATING, {{"skill", Type::Int}}, {}},
      {"skills_to_learn", CONST, {}, Type::Int},
      {"skills_info", CONST, {}, Type::Dictionary},
      {"move_slot", MUTATING, {{"ability", Type::Int}, {"slot", Type::Int}}, {}},
      {"offer", MUTATING, {{"trial", Type::Int}}, {}},
      {"hotbar_page", STATIC, {}, Type::Int},
      {"set_auto", MUTATING, {{"ability", Type::Int}, {"on", Type::Bool}}, {}},
      {"kit", CONST, {}, Type::Array},
      {"charm_price", STATIC, {}, Type::Int},
      {"charm_full", STATIC, {}, Type::Int},
      {"charm_bonus_percent", STATIC, {}, Type::Int},
      {"buy_charm", MUTATING, {}, {}},
      {"class_names", STATIC, {}, Type::PackedStringArray},
      {"class_info", STATIC, {}, Type::Array},
      {"stat_help", STATIC, {{"class_name", Type::String}, {"stat", Type::String}}, Type::String},
      {"attack_range", STATIC, {{"class_name", Type::String}}, Type::Int},
      {"attack_secs", STATIC, {{"class_name", Type::String}}, Type::Float},
      {"xp_to_next", STATIC, {{"level", Type::Int}}, Type::Int},
  };
  return r;
}

class Methods : public NodeTest {};

// Compares the class's registration data with the table and calls none of the methods, so it needs
// no server and no character.
TEST_F(Methods, EachRowHasItsKindParametersAndResult) {
  const host::ClassInfo* info = host.class_info("TarvolnClient");
  // Fatal, because the loop reads through this pointer; the lookup of each method below is guarded
  // the same way.
  ASSERT_NE(info, nullptr);
  for (const Row& want : rows()) {
    SCOPED_TRACE(want.name);
    const host::MethodInfo* got = info->method(want.name);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->flags, want.flags);
    // Parameter counts must agree before the loop indexes both lists.
    ASSERT_EQ(got->args.size(), want.params.size());
    for (size_t i = 0; i < want.params.size(); ++i) {
      EXPECT_EQ(got->args[i].name, want.params[i].first);
      EXPECT_EQ(got->args[i].type, want.params[i].second);
    }
    // First both sides must agree on whether there is a result at all; the types are compared only
    // when both have one, so no empty optional is read.
    EXPECT_EQ(got->result.has_value(), want.result.has_value());
    if (got->result && want.result) {
      EXPECT_EQ(got->result->type, *want.result);
    }
  }
}

// Each constant is asked for on the class, on a node that was never linked, and through ptrcall.
// All three must give the same integer.
TEST_F(Methods, ConstantsAreIntsOnTheClassAndOnANeverConnectedNode) {
  const std::pair<std::string, int64_t> constants[] = {
      {"hotbar_page", 10}, {"charm_price", 50000}, {"charm_full", 125000000}, {"charm_bonus_percent", 250}};
  for (const auto& [name, value] : constants) {
    SCOPED_TRACE(name);
    const host::CallResult on_class = host.call_static("TarvolnClient", name, {});
    ASSERT_TRUE(on_class.ok()) << on_class.message;
    EXPECT_EQ(on_class.value, Variant(value));
    EXPECT_EQ(call(name), Variant(value));
    EXPECT_EQ(host.ptrcall_static("TarvolnClient", name, {}).value, Variant(value));
    // A surplus argument must make the call fail instead of being ignored.
    EXPECT_FALSE(host.call(node, name, {Variant(int64_t{1})}).ok());  // no argument taken
  }
}

// No server is linked here, so no character has arrived. Each query must still return an empty
// value of its usual type, which lets a script call it at any time.
TEST_F(Methods, QueriesWithoutACharacterGiveTheirEmptyAnswers) {
  EXPECT_EQ(call("character_sheet"), Variant(Dictionary{}));
  EXPECT_EQ(call("skills_info"), Variant(Dictionary{}));
  EXPECT_EQ(call("kit"), Variant(Array{}));
  EXPECT_EQ(call("skills_to_learn"), Variant(int64_t{0}));
  EXPECT_TRUE(client().my_kit().empty());
  EXPECT_TRUE(client().compare_pack(0, 0).empty());
}

TEST_F(Methods, XpToNextReadsLevelsOneToNinetyEight) {
  // Level n is read from index n - 1, so index 97 is the entry for level 98, the last one that a
  // level reaches here.
  const uint64_t top = formulas::XP_TO_NEXT[97];
  // Levels below 1 get the answer of level 1, and levels above 98 that of level 98. The clamp has
  // to happen on the full 64-bit value: cut to 32 bits, 2^32 + 4 would turn into 4 and give 1200
  // instead of the top entry.
  const std::pair<int64_t, int64_t> cases[] = {
      {std::numeric_limits<int64_t>::min(), 300},
      {-1, 300},
      {0, 300},
      {1, 300},
      {4, 1200},
      {98, static_cast<int64_t>(top)},
      {99, static_cast<int64_t>(top)},
      {int64_t{1} << 32, static_cast<int64_t>(top)},  // never the low 32 bits (level 0)
      {(int64_t{1} << 32) + 4, static_cast<int64_t>(top)},
      {std::numeric_limits<int64_t>::max(), static_cast<int64_t>(top)},
  };
  // Pins the table's top entry itself, since the cases above would follow any value it took.
  EXPECT_EQ(top, 230'000'000u);
  for (auto [level, xp] : cases) {
    EXPECT_EQ(host.call_static("TarvolnClient", "xp_to_next", {Variant(level)}).value, Variant(xp)) << level;
  }
}

TEST_F(Methods, StaticViewsAnswerThroughTheClass) {
  // Calls a static method on the class without a node and records a failure with the method's
  // name. It still returns the value, so the comparison at the call site is reported as well.
  const auto s = [&](std::string_view m, std::vector<Variant> args = {}) {
    const host::CallResult r = host.call_static("TarvolnClient", m, args);
    EXPECT_TRUE(r.ok()) << m << ": " << r.message;
    return r.value;
  };
  // Known codes are put into words in the order given and joined with an arrow.
  EXPECT_EQ(s("ranking_line", {Variant(Array{int64_t{0}, int64_t{2}})}), Variant(String("Boss first > Toughest")));
  // Nothing in this list is usable: 1.0 and "0" are not integers, and 7 and -1 lie outside the
  // five rules. What remains is an empty ranking, which reads as Nearest.
  EXPECT_EQ(s("ranking_line", {Variant(Array{1.0, "0", int64_t{7}, int64_t{-1}})}), Variant(String("Nearest")));
  EXPECT_EQ(s("cycle_target", {Variant(Array{int64_t{3}, int64_t{0}})}), Variant(Array{int64_t{4}}));
  EXPECT_EQ(s("target_rules").get<Array>().size(), 5u);
  EXPECT_EQ(s("class_names"), Variant(PackedStringArray{"Windcaller", "Bulwark", "Skirmisher"}));
  // Capitals in the class name make no difference to this method.
  EXPECT_EQ(s("attack_range", {Variant(String("BULWARK"))}), Variant(int64_t{1}));
  EXPECT_EQ(s("attack_range", {Variant(String(""))}), Variant(int64_t{8}));
  // This name is not among the class names above, and the method still answers with a number
  // instead of failing.
  EXPECT_EQ(s("attack_secs", {Variant(String("wayfarer"))}), Variant(0.8));
  // The capitalised pair gives an empty text and the lower-case pair below gives the help, so
  // stat_help does not ignore case in both of its arguments.
  EXPECT_EQ(s("stat_help", {Variant(String("Bulwark")), Variant(String("Force"))}), Variant(String("")));
  EXPECT_THAT(s("stat_help", {Variant(String("bulwark")), Variant(String("force"))}).get<String>().utf8(),
              ::testing::EndsWith("Your class's main stat: it grows every level."));
  // Kept in a variable because get() returns a pointer, which is followed on the next line.
  const Dictionary frenzy = s("frenzy_info").get<Dictionary>();
  EXPECT_EQ(*frenzy.get(Variant(String("secs"))), Variant(3.0));
  const Dictionary advance = s("advance_info").get<Dictionary>();
  EXPECT_EQ(*advance.get(Variant(String("default"))), Variant(int64_t{25}));
}

// The handler calls back into the node while the node is still emitting, once to read and once to
// send. Both must work on the character that has just arrived.
TEST_F(Methods, AScriptHandlerCanQueryAndCommandDuringAnEmission) {
  FakeServer server = link();
  protocol::CharacterView you;
  you.player.class_ = Class::Skirmisher;
  you.player.level = 12;
  // Starts below any real answer, so the check for more than 0 also fails if the handler never
  // runs.
  int64_t points = -1;
  host.connect(node, "character_changed", "h", [&](Host& h, const std::vector<Variant>&) {
    points = h.call(node, "skills_to_learn", {}).value.get<int64_t>();
    // Sends a message from within the emission; exactly one must have reached the server after the
    // frame.
    h.call(node, "learn", {Variant(int64_t{50})});
  });
  server.message(ServerMsg{ServerMsg::Character{you}});
  host.frame(0.016);
  EXPECT_GT(points, 0);
  const auto sent = server.sent();
  ASSERT_EQ(sent.size(), 1u);
  // Comparing the encoded bytes checks the message's kind and its content at once; the second byte
  // is the 50 passed to learn.
  EXPECT_EQ(protocol::encode(sent[0]), (std::vector<uint8_t>{15, 50}));
}

}  // namespace
}  // namespace tarvoln::testing
