#include "protocol/messages.hpp"

#include <gtest/gtest.h>

using namespace tarvoln;
using namespace tarvoln::protocol;
using Bytes = std::vector<uint8_t>;

TEST(Messages, HelloRoundTrips) {
  ClientMsg m = ClientMsg::Hello{PROTOCOL_VERSION};
  EXPECT_EQ(encode(m), (Bytes{0x00, 0x35}));
  auto back = decode<ClientMsg>(encode(m));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, m);
}

TEST(Messages, WelcomeRoundTrips) {
  ServerMsg::Welcome w;
  w.you.player.name = "Ann";
  w.you.born = -1;
  CreatureView c;
  c.id = 5;
  c.kind = CreatureId{3};
  w.room.creatures.push_back(c);
  ServerMsg m = w;
  auto back = decode<ServerMsg>(encode(m));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, m);
  EXPECT_EQ(std::get<ServerMsg::Welcome>(*back).you.player.name, "Ann");
}

TEST(Messages, VisitSeesTheVariant) {
  ServerMsg m = ServerMsg::CreatureDied{5};
  auto id = std::visit(
      [](const auto& v) -> uint32_t {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, ServerMsg::CreatureDied>) return v.id;
        return 0;
      },
      m);
  EXPECT_EQ(id, 5u);
  EXPECT_TRUE(std::holds_alternative<ServerMsg::CreatureDied>(m));
}
