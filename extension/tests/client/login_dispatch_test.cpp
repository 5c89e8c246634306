// The server's answers around a login, as the scripts receive them.
#include <gmock/gmock.h>

#include "node_fixture.hpp"

namespace tarvoln::testing {
namespace {

using ::testing::ElementsAre;
using values::Array;
using values::Dictionary;
using values::String;

// Delivers server answers one at a time, each followed by a frame, and checks the signal arguments
// as scripts see them. Token checks must turn into an array of dictionaries, and a Welcome must
// update the client's own state before its signal goes out. Key lists are compared in the order of
// the dictionary's entries, so the order in which the client fills a row is part of what is
// tested.
std::vector<std::string> keys(const Dictionary& d) {
  std::vector<std::string> out;
  for (const auto& [k, v] : d.entries()) out.push_back(k.get<String>().utf8());
  return out;
}

class LoginDispatch : public LinkedNodeTest {};

TEST_F(LoginDispatch, TheAnswersCarryTheirTextsUnchanged) {
  // The dash in this text lies outside ASCII, so a conversion that treated the bytes as single
  // characters would change it and fail here.
  deliver(ServerMsg{ServerMsg::AuthFailed{"name taken – try another"}});
  deliver(ServerMsg{ServerMsg::LoginToken{"Ann", "t0k"}});
  deliver(ServerMsg{ServerMsg::TokenRejected{}});
  ASSERT_EQ(host.emissions().size(), 3u);
  EXPECT_THAT(host.emissions()[0].args, ElementsAre(Variant(String("name taken – try another"))));
  EXPECT_EQ(host.emissions()[1].signal, "login_token");
  EXPECT_THAT(host.emissions()[1].args, ElementsAre(Variant(String("Ann")), Variant(String("t0k"))));
  EXPECT_EQ(host.emissions()[2].signal, "token_rejected");
  EXPECT_TRUE(host.emissions()[2].args.empty());
}

TEST_F(LoginDispatch, TokenAnswersBecomeOneRowEachInOrder) {
  using protocol::TokenCheck;
  deliver(ServerMsg{ServerMsg::TokensChecked{
      "Tarvoln", {TokenCheck{TokenCheck::Character{"Ann", Class::Skirmisher, 12}}, TokenCheck{TokenCheck::Gone{}},
                  TokenCheck{TokenCheck::Unknown{}}, TokenCheck{TokenCheck::Character{"Bo", Class::Wayfarer, 1}}}}});
  // This reference and the rows below point into the host's recorded emissions. Another deliver
  // adds to that record, so the signal is looked up afresh afterwards.
  const host::Emission& e = last("tokens_checked");
  ASSERT_EQ(e.args.size(), 2u);
  EXPECT_EQ(e.args[0], Variant(String("Tarvoln")));
  const Array& rows = e.args[1].get<Array>();
  ASSERT_EQ(rows.size(), 4u);
  const Dictionary& ann = rows[0].get<Dictionary>();
  EXPECT_THAT(keys(ann), ElementsAre("status", "name", "class", "level"));
  EXPECT_EQ(*ann.get("status"), Variant(String("character")));
  EXPECT_EQ(*ann.get("name"), Variant(String("Ann")));
  EXPECT_EQ(*ann.get("class"), Variant(String("Skirmisher")));
  EXPECT_EQ(*ann.get("level"), Variant(int64_t{12}));
  // A row without a character has the status key alone, so scripts must check status before they
  // read name, class or level.
  EXPECT_THAT(keys(rows[1].get<Dictionary>()), ElementsAre("status"));
  EXPECT_EQ(*rows[1].get<Dictionary>().get("status"), Variant(String("gone")));
  EXPECT_EQ(*rows[2].get<Dictionary>().get("status"), Variant(String("unknown")));
  EXPECT_EQ(*rows[3].get<Dictionary>().get("class"), Variant(String("Wayfarer")));

  deliver(ServerMsg{ServerMsg::TokensChecked{"", {}}});
  // An empty answer still sends the signal with an empty array, not a missing argument.
  EXPECT_TRUE(last("tokens_checked").args[1].get<Array>().empty());
}

TEST_F(LoginDispatch, AWelcomeStoresTheCharacterBeforeItIsAnnounced) {
  protocol::CharacterView you;
  you.player.class_ = Class::Wayfarer;
  you.player.name = "Ann";
  protocol::RoomView room;
  room.players.push_back(you.player);
  bool could_choose = false;
  // The handler asks its question while the signal is being emitted. A client that stored the
  // character only afterwards would answer false, although every check made after the frame would
  // still pass.
  host.connect(node, "welcomed", "check", [&](Host& h, const std::vector<Variant>& args) {
    EXPECT_EQ(args.size(), 2u);
    could_choose = h.call(node, "can_choose_class", {}).value.get<bool>();
  });
  // Set to true first, so that the false below proves the Welcome cleared it.
  client().journal_primed = true;
  deliver(ServerMsg{ServerMsg::Welcome{you, room}});
  EXPECT_TRUE(could_choose);
  EXPECT_FALSE(client().journal_primed);
  ASSERT_TRUE(client().character);
  EXPECT_EQ(*client().character, you);
  const Dictionary& you_dict = last("welcomed").args[0].get<Dictionary>();
  const Dictionary& room_dict = last("welcomed").args[1].get<Dictionary>();
  // get() gives a null pointer for a missing key, so this has to stop the test before the pointer
  // is read.
  ASSERT_NE(you_dict.get("name"), nullptr);
  EXPECT_EQ(*you_dict.get("name"), Variant(String("Ann")));
  ASSERT_NE(room_dict.get("players"), nullptr);
  EXPECT_EQ(room_dict.get("players")->get<Array>().size(), 1u);
}

}  // namespace
}  // namespace tarvoln::testing
