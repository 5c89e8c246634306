/*
 * Checks that whether an item's rank can be worn is worked out from the character the client holds
 * at that moment.
 */
#include <gtest/gtest.h>

#include "../client/node_fixture.hpp"

namespace tarvoln::testing {
namespace {

using items::Item;
using items::Tier;

class ClientViews : public NodeTest {};

TEST_F(ClientViews, WearsRankReadsTheOwnCharacter) {
  const Item plain{ItemBaseId{71}};
  const Item tempered{ItemBaseId{71}, Tier::Tempered};
  EXPECT_TRUE(client().wears_rank(plain));
  EXPECT_FALSE(client().wears_rank(tempered));

  // The Tempered item was refused with no character set; with this one it passes at level 99 and
  // fails at 98.
  protocol::CharacterView me;
  me.player.class_ = Class::Windcaller;
  me.player.level = 99;
  me.bought.mana = 40000;
  client().character = me;
  EXPECT_TRUE(client().wears_rank(tempered));
  client().character->player.level = 98;
  EXPECT_FALSE(client().wears_rank(tempered));
  EXPECT_TRUE(client().wears_rank(plain));
}

}  // namespace
}  // namespace tarvoln::testing
