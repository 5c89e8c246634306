// The item, pack, vault, armor, quest, talk and Nova methods as scripts call them: their rows,
// the messages each command puts on the link, and the local quest capture.
#include <gmock/gmock.h>

#include <cstdint>
#include <limits>

#include "../client/node_fixture.hpp"
#include "../views/view_check.hpp"
#include "protocol/protocol.hpp"

namespace tarvoln::testing {
namespace {

namespace c = views::check;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using quests::Status;
using values::Array;
using values::Dictionary;
using values::String;
using values::Type;
using values::Vector2i;
using Bytes = std::vector<uint8_t>;

// The ends of the script integer range, used to show that clamping and range checks also work on
// the most extreme arguments.
constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();

// Starts without a connection. A test that wants to see messages calls link() itself; the others
// check behaviour offline.
class ItemsMethods : public NodeTest {};

// How a method is registered. Mutating means neither static nor const, so a const view can't pass
// as a command or the other way round.
enum class Kind { Mutating, Const, Static };

// The expected registration of one method. Parameter names count as well as types, and the
// arguments stand in call order.
struct Shape {
  const char* name;
  Kind kind;
  std::vector<std::pair<const char*, Type>> args;
  Type result;  // Nil: nothing
};

TEST_F(ItemsMethods, RowsHaveTheirKindsParametersAndResults) {
  const Shape shapes[] = {
      {"stills", Kind::Static, {{"room", Type::Vector2i}}, Type::Array},
      {"deposit", Kind::Mutating, {{"pack_index", Type::Int}, {"count", Type::Int}}, Type::Nil},
      {"withdraw", Kind::Mutating, {{"vault_index", Type::Int}, {"count", Type::Int}}, Type::Nil},
      {"deposit_all", Kind::Mutating, {}, Type::Nil},
      {"vault_slots", Kind::Static, {}, Type::Int},
      {"nova_name", Kind::Static, {{"number", Type::Int}}, Type::String},
      {"first_stardust_xp", Kind::Static, {{"novas", Type::Int}}, Type::Int},
      {"go_nova", Kind::Mutating, {}, Type::Nil},
      {"buy_node", Kind::Mutating, {{"id", Type::Int}}, Type::Nil},
      {"ossuary_info", Kind::Const, {}, Type::Dictionary},
      {"accept_quest", Kind::Mutating, {{"quest", Type::Int}}, Type::Nil},
      {"turn_in_quest", Kind::Mutating, {{"quest", Type::Int}}, Type::Nil},
      {"track_quest", Kind::Mutating, {{"quest", Type::Int}}, Type::Nil},
      {"quest_info", Kind::Const, {{"quest", Type::Int}}, Type::Dictionary},
      {"quest_route", Kind::Const, {{"room", Type::Vector2i}, {"quest", Type::Int}}, Type::Dictionary},
      {"talk", Kind::Mutating, {{"npc", Type::Int}}, Type::Nil},
      {"equip", Kind::Mutating, {{"pack_index", Type::Int}}, Type::Nil},
      {"equip_to", Kind::Mutating, {{"pack_index", Type::Int}, {"slot_index", Type::Int}}, Type::Nil},
      {"compare_pack", Kind::Const, {{"pack_index", Type::Int}, {"slot_index", Type::Int}}, Type::Dictionary},
      {"ask", Kind::Mutating, {{"npc", Type::Int}, {"topic", Type::Int}}, Type::Nil},
      {"topics", Kind::Const, {{"npc", Type::Int}}, Type::Array},
      {"npc_plate", Kind::Static, {{"npc", Type::Int}}, Type::String},
      {"capture_quest",
       Kind::Mutating,
       {{"quest", Type::Int}, {"step", Type::Int}, {"progress", Type::Int}, {"ready", Type::Bool}},
       Type::Nil},
      {"unequip", Kind::Mutating, {{"slot_index", Type::Int}}, Type::Nil},
      {"drift_unlocked", Kind::Const, {}, Type::Bool},
      {"any_quest_taken", Kind::Const, {}, Type::Bool},
      {"armor_shop", Kind::Const, {}, Type::Array},
      {"armor_ladder_len", Kind::Const, {}, Type::Int},
      {"buy_armor", Kind::Mutating, {{"base", Type::Int}, {"count", Type::Int}}, Type::Nil},
      {"sell", Kind::Mutating, {{"pack_index", Type::Int}}, Type::Nil},
      {"item_info", Kind::Static, {{"base", Type::Int}, {"tier", Type::Int}, {"mark", Type::Int}}, Type::Dictionary},
      {"slot_names", Kind::Static, {}, Type::PackedStringArray},
      {"pack_slots", Kind::Const, {}, Type::Int},
      {"pack_powers", Kind::Const, {}, Type::Dictionary},
      {"lock", Kind::Mutating, {{"vault", Type::Bool}, {"index", Type::Int}, {"on", Type::Bool}}, Type::Nil},
      {"set_auto_deposit", Kind::Mutating, {{"base", Type::Int}, {"on", Type::Bool}}, Type::Nil},
      {"open_vault", Kind::Mutating, {}, Type::Nil},
      {"sell_from_vault", Kind::Mutating, {{"vault_index", Type::Int}}, Type::Nil},
      {"reliquary_info", Kind::Const, {}, Type::Dictionary},
  };
  // The check reads what was registered with the host, not the C++ declarations. It covers the
  // methods in the table; one registered in addition does not fail it.
  const host::ClassInfo* cls = host.class_info("TarvolnClient");
  ASSERT_NE(cls, nullptr);
  for (const Shape& s : shapes) {
    const host::MethodInfo* m = cls->method(s.name);
    // Stops at the first missing method, because the lines below read through the pointer.
    ASSERT_NE(m, nullptr) << s.name;
    EXPECT_EQ(m->is_static(), s.kind == Kind::Static) << s.name;
    EXPECT_EQ((m->flags & iface::METHOD_FLAG_CONST) != 0, s.kind == Kind::Const) << s.name;
    // The counts have to match before the loop may index both lists.
    ASSERT_EQ(m->args.size(), s.args.size()) << s.name;
    for (size_t i = 0; i < s.args.size(); ++i) {
      EXPECT_EQ(m->args[i].name, s.args[i].first) << s.name;
      EXPECT_EQ(m->args[i].type, s.args[i].second) << s.name;
    }
    // Nil in the table means that no result is registered at all, which differs from a result of
    // type Nil.
    EXPECT_EQ(m->result.has_value(), s.result != Type::Nil) << s.name;
    if (m->result) {
      EXPECT_EQ(m->result->type, s.result) << s.name;
    }
    // No method here has default arguments, so a script has to pass every one.
    EXPECT_EQ(m->default_count, 0u) << s.name;
  }
}

// One call and the message it must put on the link. Nothing in the optional means that the call is
// refused and sends nothing.
struct Command {
  const char* method;
  std::vector<Variant> args;
  std::optional<ClientMsg> sent;  // none: refused
};

// Turns one kind of message into a ClientMsg, so the optional in the table is filled with the
// general type.
ClientMsg msg(ClientMsg m) { return m; }

TEST_F(ItemsMethods, EachCommandSendsItsMessageOrNothing) {
  using items::Slot;
  // Three ways of treating a number occur. Counts are clamped: for deposit, -5 becomes 0 and 300
  // becomes 255, and for buy_armor the range is 1 to 24. Indices, topics, node ids and item bases
  // out of range are refused. Quest and npc ids are cut to 16 bits, so 65537 becomes 1 and -1
  // becomes 65535. track_quest looks at the sign first: any negative number there clears the
  // tracked quest, while 65536 is still cut to 0.
  const Command cases[] = {
      {"deposit", {3, -5}, msg(ClientMsg::Deposit{3, 0})},
      {"deposit", {3, 300}, msg(ClientMsg::Deposit{3, 255})},
      {"deposit", {0, 0}, msg(ClientMsg::Deposit{0, 0})},
      {"deposit", {256, 1}, std::nullopt},
      {"deposit", {-1, 1}, std::nullopt},
      {"withdraw", {255, I64_MAX}, msg(ClientMsg::Withdraw{255, 255})},
      {"withdraw", {7, 0}, msg(ClientMsg::Withdraw{7, 0})},
      {"withdraw", {I64_MIN, 1}, std::nullopt},
      {"deposit_all", {}, msg(ClientMsg::DepositAll{})},
      {"equip", {3}, msg(ClientMsg::Equip{3, std::nullopt})},
      {"equip", {256}, std::nullopt},
      {"equip", {-1}, std::nullopt},
      {"equip_to", {3, 2}, msg(ClientMsg::Equip{3, Slot::Helm})},
      {"equip_to", {0, 5}, msg(ClientMsg::Equip{0, Slot::OtherHand})},
      {"equip_to", {3, 6}, std::nullopt},
      {"equip_to", {3, -1}, std::nullopt},
      {"equip_to", {256, 0}, std::nullopt},
      {"unequip", {0}, msg(ClientMsg::Unequip{Slot::Weapon})},
      {"unequip", {6}, std::nullopt},
      {"unequip", {-1}, std::nullopt},
      {"buy_armor", {40, 0}, msg(ClientMsg::BuyArmor{ItemBaseId{40}, 1})},
      {"buy_armor", {40, 99}, msg(ClientMsg::BuyArmor{ItemBaseId{40}, 24})},
      {"buy_armor", {65535, -9}, msg(ClientMsg::BuyArmor{ItemBaseId{65535}, 1})},
      {"buy_armor", {65536, 1}, std::nullopt},
      {"buy_armor", {-1, 1}, std::nullopt},
      {"sell", {0}, msg(ClientMsg::Sell{0})},
      {"sell", {256}, std::nullopt},
      {"lock", {true, 7, true}, msg(ClientMsg::Lock{true, 7, true})},
      {"lock", {false, 255, false}, msg(ClientMsg::Lock{false, 255, false})},
      {"lock", {false, -1, true}, std::nullopt},
      {"lock", {true, 256, true}, std::nullopt},
      {"set_auto_deposit", {71, true}, msg(ClientMsg::AutoDeposit{ItemBaseId{71}, true})},
      {"set_auto_deposit", {65536, false}, std::nullopt},
      {"set_auto_deposit", {-1, true}, std::nullopt},
      {"open_vault", {}, msg(ClientMsg::OpenVault{})},
      {"sell_from_vault", {9}, msg(ClientMsg::SellFromVault{9})},
      {"sell_from_vault", {256}, std::nullopt},
      {"accept_quest", {65536}, msg(ClientMsg::AcceptQuest{QuestId{0}})},
      {"accept_quest", {65537}, msg(ClientMsg::AcceptQuest{QuestId{1}})},
      {"turn_in_quest", {-1}, msg(ClientMsg::TurnInQuest{QuestId{65535}})},
      {"track_quest", {-1}, msg(ClientMsg::TrackQuest{std::nullopt})},
      {"track_quest", {-7}, msg(ClientMsg::TrackQuest{std::nullopt})},
      {"track_quest", {I64_MIN}, msg(ClientMsg::TrackQuest{std::nullopt})},
      {"track_quest", {0}, msg(ClientMsg::TrackQuest{QuestId{0}})},
      {"track_quest", {65536}, msg(ClientMsg::TrackQuest{QuestId{0}})},
      {"track_quest", {65537}, msg(ClientMsg::TrackQuest{QuestId{1}})},
      {"talk", {-1}, msg(ClientMsg::Talk{NpcId{65535}})},
      {"talk", {65537}, msg(ClientMsg::Talk{NpcId{1}})},
      {"ask", {65537, 0}, msg(ClientMsg::Ask{NpcId{1}, 0})},
      {"ask", {2, 255}, msg(ClientMsg::Ask{NpcId{2}, 255})},
      {"ask", {1, 256}, std::nullopt},
      {"ask", {1, -1}, std::nullopt},
      {"go_nova", {}, msg(ClientMsg::GoNova{})},
      {"buy_node", {255}, msg(ClientMsg::BuyNode{NodeId{255}})},
      {"buy_node", {256}, std::nullopt},
      {"buy_node", {-1}, std::nullopt},
  };
  // One link serves all cases, so they also show that a refused call leaves the connection usable
  // for the next.
  FakeServer server = link();
  for (const Command& k : cases) {
    call(k.method, k.args);
    // The size checks below rely on this giving only the messages that came in since it was last
    // asked.
    const std::vector<ClientMsg> sent = server.sent();
    const std::string what = std::string(k.method) + ::testing::PrintToString(k.args);
    if (!k.sent) {
      EXPECT_THAT(sent, IsEmpty()) << what;
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << what;
    // Messages are compared by their encoded bytes, which covers every field that reaches the
    // server.
    EXPECT_EQ(protocol::encode(sent[0]), protocol::encode(*k.sent)) << what;
  }
  // Checked once after all cases: neither a sent command nor a refused one logs or emits anything.
  EXPECT_THAT(host.log(), IsEmpty());
  EXPECT_THAT(signals(), IsEmpty());
}

TEST_F(ItemsMethods, WireFormsOfTheItemCommands) {
  FakeServer server = link();
  call("equip", {3});
  call("equip_to", {3, 2});
  call("lock", {true, 7, true});
  call("track_quest", {-1});
  const std::vector<ClientMsg> sent = server.sent();
  ASSERT_EQ(sent.size(), 4u);
  // equip and equip_to send the same message, so their forms agree up to the pack index and part
  // where the optional slot is left out or given.
  EXPECT_THAT(protocol::encode(sent[0]), ElementsAreArray(Bytes{0x09, 0x03, 0x00}));
  EXPECT_THAT(protocol::encode(sent[1]), ElementsAreArray(Bytes{0x09, 0x03, 0x01, 0x02}));
  EXPECT_THAT(protocol::encode(sent[2]), ElementsAreArray(Bytes{0x2D, 0x01, 0x07, 0x01}));
  // Clearing the tracked quest is a message of its own form, with no quest id behind the marker
  // for an absent value.
  EXPECT_THAT(protocol::encode(sent[3]), ElementsAreArray(Bytes{0x24, 0x00}));
}

TEST_F(ItemsMethods, OfflineCommandsWarnOnlyWhenThereIsAMessage) {
  // Four calls but two warnings: arguments are checked before the connection, so a refused call
  // never gets as far as the warning.
  call("deposit_all");
  call("ask", {1, 256});   // refused: silent
  call("buy_node", {-1});  // refused: silent
  call("talk", {1});
  EXPECT_EQ(host.warnings(), (std::vector<std::string>{"TarvolnClient: not connected", "TarvolnClient: not connected"}));
}

TEST_F(ItemsMethods, VaultSlotsIsAlwaysAHundred) {
  EXPECT_EQ(call("vault_slots"), Variant(int64_t{100}));
  // An argument too many is turned down by the host as a failed call; it is not dropped silently.
  EXPECT_FALSE(host.call(node, "vault_slots", {1}).ok());
}

// ---- capture_quest ----

TEST_F(ItemsMethods, CaptureQuestCutsItsArgumentsAndTracksTheQuest) {
  // Each argument is cut to the width of its field. The quest keeps 16 bits, so 70000 becomes
  // 70000 - 65536 = 4464. The step keeps 8, so 300 becomes 44 and 258 becomes 2. Progress keeps
  // 32, so -1 becomes 4294967295, and the smallest 64-bit number becomes 0, since its low 32 bits
  // are all zero.
  struct Case {
    int64_t quest, step, progress;
    bool ready;
    QuestView stored;
  } cases[] = {
      {70000, 300, -1, true, {QuestId{4464}, Status::Ready, 44, 4294967295u}},
      {65537, 258, -1, false, {QuestId{1}, Status::Active, 2, 4294967295u}},
      {5, 0, 0, false, {QuestId{5}, Status::Active, 0, 0}},
      {-1, -1, I64_MIN, true, {QuestId{65535}, Status::Ready, 255, 0}},
  };
  for (const auto& k : cases) {
    host.clear_emissions();
    call("capture_quest", {k.quest, k.step, k.progress, k.ready});
    // Still one entry on every pass, as each capture replaces the log instead of adding to it.
    ASSERT_EQ(client().quests.size(), 1u);
    EXPECT_EQ(client().quests.begin()->second, k.stored);
    EXPECT_EQ(client().tracked_quest, k.stored.quest);
    ASSERT_EQ(signals(), (std::vector<std::string>{"quests_changed"}));
    const auto& args = last("quests_changed").args;
    // The second argument is the tracked quest, given as the cut id and not as the number the
    // script passed.
    EXPECT_EQ(args[1], Variant(static_cast<int64_t>(k.stored.quest.value)));
    ASSERT_EQ(args[0].get<Array>().size(), 1u);
    // An id the content does not know is announced as an empty dictionary.
    EXPECT_EQ(args[0].get<Array>()[0].get<Dictionary>().empty(), quests::quest(k.stored.quest) == nullptr);
  }
  EXPECT_THAT(host.log(), IsEmpty());  // offline, and still no warning
}

TEST_F(ItemsMethods, CaptureQuestReplacesTheLogAndKeepsTheRest) {
  // Fills the client from a server message first, so there is something to keep: an offered quest
  // and both open flags.
  FakeServer server = link();
  server.message(ServerMsg{ServerMsg::Quests{{QuestView{QuestId{1}, Status::Active, 0, 0},
                                              QuestView{QuestId{4}, Status::Done, 0, 20}},
                                             QuestId{1},
                                             {QuestId{6}},
                                             true,
                                             true}});
  // The client takes the message in while the host runs a frame; before that its fields are
  // unchanged.
  host.frame(0.016);
  host.clear_emissions();
  call("capture_quest", {5, 0, 3, false});
  // Both quests from the server are gone, the finished one too, and only the captured one is left.
  EXPECT_EQ(client().quests.size(), 1u);
  EXPECT_EQ(client().offered_quests, (std::vector<QuestId>{QuestId{6}}));
  EXPECT_TRUE(client().depths_open);
  EXPECT_TRUE(client().drift_open);
  const auto& args = last("quests_changed").args;
  // The third argument lists the offered quests, which a capture does not touch.
  ASSERT_EQ(args[2].get<Array>().size(), 1u);
  EXPECT_EQ(c::num(args[2].get<Array>()[0].get<Dictionary>(), "id"), 6);
  // Even with a link open, a capture stays local and tells the server nothing.
  EXPECT_THAT(server.sent(), IsEmpty());
}

TEST_F(ItemsMethods, HandlersDuringTheCaptureSeeTheNewLog) {
  Variant taken, info;
  // The handler calls back into the node while the signal is being sent, so the new log and the
  // tracked quest must be stored before the signal goes out.
  host.connect(node, "quests_changed", "probe", [&](Host& h, const std::vector<Variant>&) {
    taken = h.call(node, "any_quest_taken", {}).value;
    info = h.call(node, "quest_info", {5}).value;
  });
  EXPECT_EQ(call("any_quest_taken"), Variant(false));
  call("capture_quest", {5, 0, 0, false});
  EXPECT_EQ(signals(), (std::vector<std::string>{"quests_changed"}));
  EXPECT_EQ(taken, Variant(true));
  ASSERT_TRUE(info.is<Dictionary>());
  EXPECT_EQ(c::text(info.get<Dictionary>(), "status"), "active");
  EXPECT_TRUE(c::flag(info.get<Dictionary>(), "tracked"));
  EXPECT_EQ(call("any_quest_taken"), Variant(true));
  call("capture_quest", {5, 0, 0, true});
  // The handler is still connected, so the second capture has filled this variable anew; it is not
  // the dictionary from before.
  EXPECT_EQ(c::text(info.get<Dictionary>(), "status"), "ready");
}

TEST_F(ItemsMethods, NestedCapturesEachAnnounceBeforeTheOuterReturns) {
  std::vector<int64_t> order;
  int calls = 0;
  host.connect(node, "quests_changed", "probe", [&](Host& h, const std::vector<Variant>& args) {
    order.push_back(args[1].get<int64_t>());
    // Only the first run nests another capture. Without the counter each one would start the next.
    if (++calls == 1) h.call(node, "capture_quest", {7, 0, 0, false});
  });
  call("capture_quest", {5, 0, 0, false});
  // The handler notes 5 before it starts the inner capture, which then announces 7 while the outer
  // call is still running.
  EXPECT_EQ(order, (std::vector<int64_t>{5, 7}));
  EXPECT_EQ(client().tracked_quest, QuestId{7});  // the inner call stored last
}

TEST_F(ItemsMethods, EndlessNestedCapturesStopWithACallError) {
  int emitted = 0;
  bool refused = false;
  host.connect(node, "quests_changed", "again", [&](Host& h, const std::vector<Variant>&) {
    ++emitted;
    // Every nested capture emits again and so runs this handler again; the chain ends only when
    // the host refuses a call.
    if (!h.call(node, "capture_quest", {5, 0, 0, false}).ok()) refused = true;
  });
  // Goes through host.call so that the result can be examined, which is the point of this test.
  host::CallResult outer = host.call(node, "capture_quest", {5, 0, 0, false});
  EXPECT_TRUE(outer.ok());  // the innermost call fails; every other one completes
  EXPECT_TRUE(refused);
  // The signal gets out 100 times before a call is refused, and the refused call emits nothing.
  EXPECT_EQ(emitted, 100);
  EXPECT_FALSE(host.errors().empty());
  // Once unwound, announcing works again.
  host.disconnect(node, "quests_changed", 1);
  // The handler has to be gone by now, or the next capture would start the same chain again.
  host.clear_emissions();
  call("capture_quest", {6, 0, 0, false});
  EXPECT_EQ(signals(), (std::vector<std::string>{"quests_changed"}));
}

// ---- the static views through the calling rules ----

TEST_F(ItemsMethods, StaticViewsAnswerWithoutAConnection) {
  EXPECT_EQ(call("nova_name", {4}), Variant(String("Nova IV")));
  // The number is cut to 32 bits, which turns 4294967296 into 0, and zero is written as a digit
  // because it has no Roman numeral.
  EXPECT_EQ(call("nova_name", {int64_t{4294967296}}), Variant(String("Nova 0")));
  // This amount does not fit a signed 32-bit integer, so the result must stay 64 bits wide on its
  // way to the script.
  EXPECT_EQ(call("first_stardust_xp", {1}), Variant(int64_t{3'900'000'000}));
  EXPECT_EQ(call("npc_plate", {65537}), call("npc_plate", {1}));
  // A negative coordinate gives the same answer as 0.
  EXPECT_EQ(call("stills", {Vector2i{-5, 1}}), call("stills", {Vector2i{0, 1}}));
  // Makes sure that the comparison above was not between two empty lists.
  EXPECT_FALSE(call("stills", {Vector2i{0, 1}}).get<Array>().empty());
  EXPECT_TRUE(call("ossuary_info").get<Dictionary>().empty());  // no character
  // With no pack item at index 0 there is nothing to compare, and the answer is an empty
  // dictionary instead of a failed call.
  EXPECT_TRUE(call("compare_pack", {0, 0}).get<Dictionary>().empty());
  EXPECT_EQ(call("quest_route", {Vector2i{65536, 1}, 3}), Variant(Dictionary{}));  // not held
  EXPECT_EQ(call("slot_names").get<values::PackedStringArray>().size(), 6u);
  EXPECT_EQ(call("pack_slots"), Variant(int64_t{50}));
  // All seven top keys are there even without a character or any find, so a script can read them
  // without checking first.
  EXPECT_EQ(call("reliquary_info").get<Dictionary>().size(), 7u);
}

}  // namespace
}  // namespace tarvoln::testing
