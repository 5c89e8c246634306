// The world, cave, rift, farm and kitchen methods as the scripts call them.
#include <gmock/gmock.h>

#include <limits>

#include "../client/node_fixture.hpp"

namespace tarvoln::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using values::Array;
using values::Dictionary;
using values::PackedStringArray;
using values::String;
using values::Vector2i;
using Args = std::vector<Variant>;

// Starts from a node without a link. Tests that need a server call link() themselves, so the
// others show what works offline.
class Methods : public NodeTest {};

TEST_F(Methods, StaticAnswersNeedNoConnectionNorCharacter) {
  EXPECT_EQ(call("step_secs"), Variant(0.25));
  EXPECT_EQ(call("keepfield_room"), Variant(Vector2i{900, 0}));
  EXPECT_EQ(call("dir_names"), Variant(PackedStringArray{"up", "down", "left", "right"}));
  EXPECT_EQ(call("terrain_names"), Variant(PackedStringArray{"void", "cliff", "tree", "boulder", "water", "grass",
                                                             "flowers", "path", "bridge", "plank", "hut"}));
  EXPECT_EQ(call("cell_at", {Vector2i{5, 12}}), Variant(Vector2i{3, 15}));
  EXPECT_EQ(call("is_boss", {int64_t{7}}), Variant(true));
  // 65543 has the low 16 bits of creature 7, but is_boss does not cut it down and answers false.
  EXPECT_EQ(call("is_boss", {int64_t{65536 + 7}}), Variant(false));
  // The name lookup does narrow to 16 bits: -65536 + 7 wraps to 7, so both calls name the same
  // creature.
  EXPECT_EQ(call("creature_name", {int64_t{-65536 + 7}}), call("creature_name", {int64_t{7}}));
  // An unknown creature has level 0 and no error.
  EXPECT_EQ(call("creature_level", {int64_t{999}}), Variant(int64_t{0}));
  // Two equal tiles leave no step to take, which reads as -1.
  EXPECT_EQ(call("first_step", {Vector2i{0, 0}, Vector2i{3, 3}, Vector2i{3, 3}}), Variant(int64_t{-1}));
  // The room index makes no difference here: 7 and 0 in zone 1 give the same preview.
  EXPECT_EQ(call("hold_peek", {Vector2i{1, 7}}), call("hold_peek", {Vector2i{1, 0}}));
  EXPECT_TRUE(call("rift_info", {Vector2i{200, 0}}).get<Dictionary>().empty());
  // Coordinates are clamped and not refused: -5 becomes zone 0 and 300 becomes index 255.
  EXPECT_EQ(call("room_layout", {Vector2i{-5, 300}}), call("room_layout", {Vector2i{0, 255}}));
  EXPECT_EQ(call("keepfield_prices").get<Dictionary>().size(), 7u);
  // Static methods on the class itself, as scripts may call them.
  EXPECT_EQ(host.call_static("TarvolnClient", "step_secs", {}).value, Variant(0.25));
}

TEST_F(Methods, ViewsOfANewNodeStillGiveTheirFullRows) {
  // Ranks and recipes have their full rows before any character arrives, whereas field, cook and
  // meal stay empty until a message brings them.
  EXPECT_EQ(call("craft_ranks").get<Array>().size(), 3u);
  EXPECT_EQ(call("recipes_info").get<Array>().size(), 12u);
  EXPECT_TRUE(call("field_info").get<Dictionary>().empty());
  EXPECT_TRUE(call("cook_info").get<Dictionary>().empty());
  EXPECT_TRUE(call("meal_info").get<Dictionary>().empty());
  EXPECT_EQ(call("keep_up"), Variant(int64_t{-1}));
  EXPECT_EQ(call("material_count", {int64_t{-1}}), Variant(int64_t{0}));
  EXPECT_EQ(call("field_note"), Variant(Vector2i{0, 0}));
  const Dictionary materials = call("materials_info").get<Dictionary>();
  // The "pack" key is there even with nothing in it, so scripts can loop over it without a check.
  EXPECT_EQ(*materials.get(String("pack")), Variant(Array{}));
  EXPECT_TRUE(call("cave_info", {int64_t{256}}).get<Dictionary>().empty());
  EXPECT_FALSE(call("cave_info", {int64_t{1}}).get<Dictionary>().empty());
  EXPECT_FALSE(call("journal_info").get<Array>().empty());
  EXPECT_EQ(call("journal_book").get<Dictionary>().size(), 7u);
}

TEST_F(Methods, CommandsWhileOfflineWarnAndSendNothing) {
  host.clear_log();
  call("enter_rift");
  call("leave_hold");
  call("tend_all", {String("sow")});
  // One warning for each of the three commands, none of them swallowed as a repeat.
  EXPECT_THAT(host.warnings(), ElementsAre("TarvolnClient: not connected", "TarvolnClient: not connected",
                                           "TarvolnClient: not connected"));
  host.clear_log();
  call("tend_all", {String("till")});  // refused before anything is sent
  EXPECT_THAT(host.warnings(), IsEmpty());
}

// Wrapped in an optional because the table below uses nullopt for "nothing may be sent".
std::optional<ClientMsg> msg(auto m) { return ClientMsg{m}; }

TEST_F(Methods, EachCommandsNarrowingAndMessage) {
  using crafting::BatchMode;
  using crafting::BulkAction;
  using crafting::Crop;
  using crafting::TendAction;
  // Far above any count limit. It has to be clamped to 999; cut to a narrower integer it would
  // turn into -1 or the like.
  const int64_t big = std::numeric_limits<int64_t>::max();
  // Identifiers and counts are treated differently. An identifier out of range stops the command:
  // bed or cell 256, material 65536 or -1, recipe 300. A count is pulled into range instead: 5000
  // becomes 999, -7 becomes 1, and 20000 batches become 9999. Two commands fall back rather than
  // refuse: buy_grain takes any word other than the exact "pumpkin" here as wheat, and set_keep_up
  // sends an empty choice for -1 and 70000.
  const struct {
    const char* method;
    Args args;
    std::optional<ClientMsg> sent;
  } cases[] = {
      {"enter_rift", {}, msg(ClientMsg::EnterRift{})},
      {"leave_hold", {}, msg(ClientMsg::LeaveHold{})},
      {"tend", {int64_t{0}, int64_t{5}, String("sow")}, msg(ClientMsg::Tend{TendAction::Sow, 0, 5})},
      {"tend", {int64_t{255}, int64_t{255}, String("cut")}, msg(ClientMsg::Tend{TendAction::Cut, 255, 255})},
      {"tend", {int64_t{-1}, int64_t{0}, String("till")}, std::nullopt},
      {"tend", {int64_t{0}, int64_t{256}, String("cut")}, std::nullopt},
      {"tend", {int64_t{0}, int64_t{0}, String("Till")}, std::nullopt},  // no field: the cell cannot choose
      {"tend_all", {String("sow")}, msg(ClientMsg::TendAll{BulkAction::Sow})},
      {"tend_all", {String("water")}, msg(ClientMsg::TendAll{BulkAction::Water})},
      {"tend_all", {String("cut")}, msg(ClientMsg::TendAll{BulkAction::Cut})},
      {"tend_all", {String("till")}, std::nullopt},
      {"tend_all", {String(" sow")}, std::nullopt},
      {"buy_scythe", {}, msg(ClientMsg::BuyScythe{})},
      {"buy_grain", {String("pumpkin")}, msg(ClientMsg::BuyGrain{Crop::Pumpkin})},
      {"buy_grain", {String("Pumpkin")}, msg(ClientMsg::BuyGrain{Crop::Wheat})},
      {"buy_grain", {String("")}, msg(ClientMsg::BuyGrain{Crop::Wheat})},
      {"buy_staple", {int64_t{12}, int64_t{0}}, msg(ClientMsg::BuyStaple{MaterialId{12}, 1})},
      {"buy_staple", {int64_t{65536}, int64_t{1}}, std::nullopt},
      {"sell_material", {int64_t{4}, int64_t{5000}}, msg(ClientMsg::SellMaterial{MaterialId{4}, 999})},
      {"sell_material", {int64_t{-1}, int64_t{5}}, std::nullopt},
      {"move_material", {int64_t{4}, int64_t{-7}, true},
       msg(ClientMsg::MoveMaterial{MaterialId{4}, 1, Place::Vault})},
      {"move_material", {int64_t{65535}, big, false},
       msg(ClientMsg::MoveMaterial{MaterialId{65535}, 999, Place::Pack})},
      {"cook_start", {int64_t{2}, int64_t{0}}, msg(ClientMsg::CookStart{2, 1, BatchMode::Pack})},
      {"cook_start", {int64_t{2}, int64_t{20000}}, msg(ClientMsg::CookStart{2, 9999, BatchMode::Pack})},
      {"cook_start", {int64_t{300}, int64_t{1}}, std::nullopt},
      {"cook_stop", {}, msg(ClientMsg::CookStop{})},
      {"eat_dish", {int64_t{27}}, msg(ClientMsg::EatDish{MaterialId{27}})},
      {"eat_dish", {int64_t{-1}}, std::nullopt},
      {"set_keep_up", {int64_t{0}}, msg(ClientMsg::SetKeepUp{MaterialId{0}})},
      {"set_keep_up", {int64_t{-1}}, msg(ClientMsg::SetKeepUp{std::nullopt})},
      {"set_keep_up", {int64_t{70000}}, msg(ClientMsg::SetKeepUp{std::nullopt})},
  };
  FakeServer server = link();
  for (const auto& k : cases) {
    call(k.method, k.args);
    // The loop counts on sent() giving just what arrived since the previous call, so that a case
    // sees its own message alone.
    const std::vector<ClientMsg> sent = server.sent();
    if (k.sent)
      EXPECT_THAT(sent, ElementsAre(*k.sent)) << k.method;
    else
      EXPECT_THAT(sent, IsEmpty()) << k.method;
  }
}

TEST_F(Methods, TendWithoutAnActionFollowsTheCellsStage) {
  using crafting::Stage;
  using crafting::TendAction;
  FakeServer server = link();
  protocol::FieldView field{};
  field.beds.resize(1);
  for (Stage s : {Stage::Bare, Stage::Tilled, Stage::Seeded, Stage::Growing, Stage::Ripe})
    field.beds[0].cells.push_back(protocol::CellView{s, false, std::nullopt, 0, 0});
  // Put straight into the client, since the stage is looked up in the stored field when the action
  // is empty.
  client().field = field;
  // In the order the cells were added above: bare is tilled, tilled is sown, seeded and growing
  // are watered, ripe is cut.
  const TendAction want[] = {TendAction::Till, TendAction::Sow, TendAction::Water, TendAction::Water, TendAction::Cut};
  for (uint8_t cell = 0; cell < 5; ++cell) {
    call("tend", {int64_t{0}, int64_t{cell}, String("")});
    EXPECT_THAT(server.sent(), ElementsAre(ClientMsg{ClientMsg::Tend{want[cell], 0, cell}})) << int{cell};
  }
  // Cell 5 is one past the last and bed 1 one past the only bed, so there is no stage to follow
  // and nothing is sent. With a named action the field is not needed, as the "cut" of bed 255,
  // cell 255 in the table above shows.
  call("tend", {int64_t{0}, int64_t{5}, String("")});  // no such cell
  call("tend", {int64_t{1}, int64_t{0}, String("")});  // no such bed
  EXPECT_THAT(server.sent(), IsEmpty());
}

TEST_F(Methods, CookingDrawsOnTheVaultFromCourierWispRankTwo) {
  FakeServer server = link();
  const std::pair<std::optional<uint8_t>, crafting::BatchMode> cases[] = {
      {std::nullopt, crafting::BatchMode::Pack},
      {uint8_t{1}, crafting::BatchMode::Pack},
      {uint8_t{2}, crafting::BatchMode::PackAndVault},
      {uint8_t{3}, crafting::BatchMode::PackAndVault},
  };
  for (const auto& [rank, mode] : cases) {
    // Cleared each round, so the first case really has no entry for the node and no rank carries
    // over.
    client().ossuary_nodes.clear();
    // The rank is read when the command is called: none or 1 leaves cooking to the pack, 2 and 3
    // add the vault.
    if (rank) client().ossuary_nodes[NodeId{3}] = *rank;
    call("cook_start", {int64_t{2}, int64_t{1}});
    EXPECT_THAT(server.sent(), ElementsAre(ClientMsg{ClientMsg::CookStart{2, 1, mode}}));
  }
}

TEST_F(Methods, TheFieldNoteOutlivesTheLink) {
  FakeServer server = link();
  server.message(ServerMsg{ServerMsg::FieldNote{65535, 7}});
  // The frame lets the node take in the waiting message; before it the note is not stored.
  host.frame(0.016);
  EXPECT_EQ(call("field_note"), Variant(Vector2i{65535, 7}));
  call("disconnect_from_server");
  FakeServer again = link();
  // The new server sends no note. The frame gives the new link its chance to reset the value,
  // which must still be the old one.
  host.frame(0.016);
  EXPECT_EQ(call("field_note"), Variant(Vector2i{65535, 7}));
}

TEST_F(Methods, ConstViewsFollowTheRecord) {
  protocol::CharacterView you{};
  you.player.level = 25;
  you.craft.keep_up = MaterialId{27};
  // Set directly, with no message or link, because these methods read the stored record at the
  // time of the call.
  client().character = you;
  EXPECT_EQ(call("keep_up"), Variant(int64_t{27}));
  const Dictionary cinderwell = call("cave_info", {int64_t{8}}).get<Dictionary>();
  const Dictionary depth = cinderwell.get(String("depths"))->get<Array>()[0].get<Dictionary>();
  EXPECT_EQ(*depth.get(String("open")), Variant(true));
  // Changed after the first cave_info call, so the second call shows that no earlier answer is
  // reused.
  client().depths_open = true;
  EXPECT_EQ(*call("cave_info", {int64_t{8}}).get<Dictionary>().get(String("depths_open")), Variant(true));
}

}  // namespace
}  // namespace tarvoln::testing
