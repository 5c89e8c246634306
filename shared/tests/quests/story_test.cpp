/*
 * Pins the story tables of NPCs, topics and stills to their content and checks how lookups treat
 * ids and indexes outside them. A topic is found by its position in the whole table, with the NPC
 * id acting as a check on who owns it. Stills refer to their speaker by NPC id, which must resolve
 * through the same NPC table.
 */
#include "quests/story.hpp"

#include <gtest/gtest.h>

using namespace tarvoln;

TEST(Story, NpcByIdAndOutsideTheTable) {
  ASSERT_NE(story::npc(NpcId{1}), nullptr);
  EXPECT_EQ(story::npc(NpcId{1})->name, "Nell");
  EXPECT_EQ(story::npc(NpcId{6})->name, "Teo");
  EXPECT_EQ(story::npc(NpcId{6})->id, NpcId{6});
  for (uint16_t id : {0, 7, 65535}) EXPECT_EQ(story::npc(NpcId{id}), nullptr) << id;
}

TEST(Story, TopicIndexIsGlobalOverTheTable) {
  const story::Topic* teo = story::topic(NpcId{6}, 3);
  ASSERT_NE(teo, nullptr);
  EXPECT_EQ(teo->question, "Who are you?");
  ASSERT_EQ(teo->pages.size(), 2u);
  EXPECT_EQ(teo->pages[0],
            "Teo Hallard. Kindled, same as you. The wind set me down in Wickhaven a while before it set you "
            "down.");

  EXPECT_EQ(story::topic(NpcId{6}, 0), nullptr);  // Nell's
  EXPECT_EQ(story::topic(NpcId{1}, 6), nullptr);  // past the table
  // The largest index guards the bounds check: one written as index + 1 would wrap to 0 and pass.
  EXPECT_EQ(story::topic(NpcId{1}, SIZE_MAX), nullptr);
  ASSERT_NE(story::topic(NpcId{1}, 1), nullptr);
  EXPECT_EQ(story::topic(NpcId{1}, 1)->pages.size(), 1u);
}

TEST(Story, NoTopicWaitsOnAQuest) {
  ASSERT_EQ(story::TOPICS.size(), 6u);
  for (const auto& t : story::TOPICS) EXPECT_FALSE(t.quest.has_value()) << t.question;
}

TEST(Story, StillsCarryTheirRoomTileAndSpeaker) {
  ASSERT_EQ(story::STILLS.size(), 3u);
  const story::Still& geyser = story::STILLS[2];
  EXPECT_EQ(geyser.key, "geyser");
  EXPECT_EQ(geyser.room, (RoomId{0, 4}));
  EXPECT_EQ(geyser.pos, (Pos{16, 3}));
  EXPECT_EQ(geyser.reach, 6u);
  EXPECT_EQ(geyser.npc, NpcId{6});
  for (const auto& s : story::STILLS) EXPECT_EQ(s.lines.size(), 1u) << s.key;
  // Follows the still's npc id back into the NPC table, so a renumbered NPC is caught here.
  ASSERT_NE(story::npc(story::STILLS[1].npc), nullptr);
  EXPECT_EQ(story::npc(story::STILLS[1].npc)->name, "Tobin");
}
