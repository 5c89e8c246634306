#include "views/occupants.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "view_check.hpp"
#include "views/layout.hpp"
#include "world/content.hpp"
#include "world/rooms.hpp"

namespace tarvoln::views {
namespace {

namespace c = check;
using items::Item;
using items::Tier;
using protocol::CombatEvent;

// Both hands are left unset, so a test that needs an item there has to add it.
protocol::PlayerView player(uint64_t id) {
  protocol::PlayerView p;
  p.id = id;
  p.name = "Wren";
  p.class_ = Class::Skirmisher;
  p.level = 12;
  p.pos = {-3, 7};
  p.facing = Dir::Left;
  p.health = 40;
  p.max_health = 90;
  p.flying = true;
  return p;
}

TEST(PlayerDict, HandsAndNumbers) {
  protocol::PlayerView p = player(uint64_t{1} << 63);
  p.off_hand = Item{ItemBaseId{71}, Tier::Tempered};
  Dictionary d = player_dict(p);
  // Ids keep their bits when they become signed, so 2^63 turns into the lowest int64 value.
  // Scripts can still compare ids for equality, but not by size.
  EXPECT_EQ(c::num(d, "id"), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(c::text(d, "class"), "Skirmisher");
  EXPECT_EQ(c::at(d, "pos"), Variant(Vector2i{-3, 7}));
  EXPECT_EQ(c::num(d, "facing"), 2);
  EXPECT_TRUE(c::flag(d, "flying"));
  // An empty hand is nil, not an empty dictionary, and its key is still there.
  EXPECT_TRUE(c::at(d, "main_hand").is_nil());
  EXPECT_EQ(c::sub(d, "off_hand"), item_dict(*p.off_hand));
  EXPECT_EQ(c::sub(d, "off_hand").size(), 23u);

  struct Case {
    Class cls;
    const char* name;
  } classes[] = {{Class::Wayfarer, "Wayfarer"}, {Class::Windcaller, "Windcaller"}, {Class::Bulwark, "Bulwark"},
                 {Class::Skirmisher, "Skirmisher"}};
  for (const auto& k : classes) {
    p.class_ = k.cls;
    EXPECT_EQ(c::text(player_dict(p), "class"), k.name);
  }
}

TEST(CreatureDict, NamesBossesAndTheRoamer) {
  // The first boss is taken from the content table instead of a fixed id. If there were none, the
  // default id would remain and the assert after the loop would stop the test.
  CreatureId boss{};
  for (const CreatureDef& def : content::creatures())
    if (content::is_boss(def.id)) {
      boss = def.id;
      break;
    }
  ASSERT_TRUE(content::is_boss(boss));
  struct Case {
    CreatureId kind;
    bool roamer;
  } cases[] = {{CreatureId{18}, true}, {CreatureId{1}, false}, {boss, false}, {CreatureId{65535}, false}};
  // Kind 65535 has no definition and still yields a full dictionary, with "?" as its name. Of
  // these kinds only 18 is the roamer, and being a boss does not make a creature one.
  for (const auto& k : cases) {
    protocol::CreatureView v;
    // Above 2147483647, so passing through a signed 32-bit number would make this id negative.
    v.id = 4000000000u;
    v.kind = k.kind;
    v.warden = true;
    v.facing = Dir::Right;
    Dictionary d = creature_dict(v);
    const CreatureDef* def = content::creature(k.kind);
    EXPECT_EQ(c::text(d, "name"), def ? std::string(def->name) : "?");
    EXPECT_EQ(c::flag(d, "roamer"), k.roamer) << k.kind.value;
    EXPECT_EQ(c::flag(d, "boss"), content::is_boss(k.kind));
    EXPECT_TRUE(c::flag(d, "warden"));
    EXPECT_EQ(c::num(d, "id"), 4000000000);
    EXPECT_EQ(c::num(d, "facing"), 3);
  }
}

TEST(AllyDict, HuskAndOwner) {
  protocol::AllyView a;
  a.id = 9;
  a.owner = ~uint64_t{0};
  a.name = "Shade";
  a.shadow = true;
  Dictionary none = ally_dict(a);
  EXPECT_EQ(c::num(none, "husk_of"), -1);
  EXPECT_EQ(c::num(none, "owner"), -1);
  // The highest 16-bit id must stay apart from "no husk": read as signed 16 bits it would be -1,
  // the very value used for none.
  a.husk_of = CreatureId{65535};
  EXPECT_EQ(c::num(ally_dict(a), "husk_of"), 65535);
}

TEST(RoomDict, LayoutThenOccupantsInOrder) {
  protocol::RoomView v;
  v.room = RoomId{0, 1};
  // Ids are out of order on purpose of the check below: the list keeps the order of the view and
  // is not sorted by id.
  v.players = {player(2), player(1)};
  protocol::CreatureView cr;
  cr.id = 77;
  v.creatures = {cr};
  v.buried = {{7, {1, 2}}, {3, {4, 5}}};
  Dictionary d = room_dict(v);
  Dictionary layout = layout_dict(*rooms::room(v.room));
  ASSERT_EQ(d.size(), layout.size() + 4);
  // The layout entries come first and unchanged, followed by the four occupant lists, which
  // account for the + 4 above.
  for (size_t i = 0; i < layout.size(); ++i) EXPECT_EQ(d.entries()[i], layout.entries()[i]);
  EXPECT_EQ(c::keys(d).back(), "buried");
  Array players = c::list(d, "players");
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(c::num(players[0].get<Dictionary>(), "id"), 2);
  EXPECT_EQ(c::num(players[1].get<Dictionary>(), "id"), 1);
  EXPECT_TRUE(c::list(d, "allies").empty());
  EXPECT_EQ(c::list(d, "buried"), buried_array(v.buried));

  // An unknown room has no layout to copy, but its occupants are still handed over.
  v.room = RoomId{6000, 0};
  Dictionary unknown = room_dict(v);
  EXPECT_EQ(c::keys(unknown), (std::vector<std::string>{"players", "creatures", "allies", "buried"}));
  EXPECT_EQ(c::list(unknown, "creatures").size(), 1u);
}

TEST(BuriedArray, KindAndPosInOrder) {
  std::vector<protocol::BuriedView> list{{65535, {-1, -2}}, {0, {3, 4}}};
  EXPECT_EQ(buried_array(list), (Array{Variant(dict({{"kind", 65535}, {"pos", Vector2i{-1, -2}}})),
                                       Variant(dict({{"kind", 0}, {"pos", Vector2i{3, 4}}}))}));
  EXPECT_TRUE(buried_array({}).empty());
}

// Unknown material 999 keeps its id and gets an empty name. A tithe with no item to pay for
// carries an empty dictionary under "for_item", so the key is present either way. The experience
// value 2^63 wraps to the lowest int64, as ids do.
TEST(CombatDict, EveryVariant) {
  const Item saber{ItemBaseId{71}};
  const Item plain{ItemBaseId{1}};
  struct Case {
    CombatEvent event;
    Dictionary want;
  } cases[] = {
      {CombatEvent::Victory{CreatureId{5}, uint64_t{1} << 63, 12, 2, 3},
       dict({{"kind", "victory"},
             {"creature", 5},
             {"xp", std::numeric_limits<int64_t>::min()},
             {"motes", 12},
             {"levels_gained", 2},
             {"charm", 3}})},
      {CombatEvent::Defeated{30}, dict({{"kind", "defeated"}, {"respawn_in_secs", 30}})},
      {CombatEvent::Recovered{}, dict({{"kind", "recovered"}})},
      {CombatEvent::Loot{saber, true}, dict({{"kind", "loot"}, {"item", item_dict(saber)}, {"kept", true}})},
      {CombatEvent::Gathered{MaterialId{1}, false},
       dict({{"kind", "gathered"}, {"material", 1}, {"name", materials::material(MaterialId{1})->name}, {"kept", false}})},
      {CombatEvent::Gathered{MaterialId{999}, true},
       dict({{"kind", "gathered"}, {"material", 999}, {"name", ""}, {"kept", true}})},
      {CombatEvent::Filed{plain}, dict({{"kind", "filed"}, {"item", item_dict(plain)}})},
      {CombatEvent::Tithe{plain, 40, saber},
       dict({{"kind", "tithe"}, {"sold", item_dict(plain)}, {"motes", 40}, {"for_item", item_dict(saber)}})},
      {CombatEvent::Tithe{plain, 40, std::nullopt},
       dict({{"kind", "tithe"}, {"sold", item_dict(plain)}, {"motes", 40}, {"for_item", Dictionary()}})},
  };
  for (const auto& k : cases) EXPECT_EQ(combat_dict(k.event), k.want);
}

// "depth" counts from 0, so Depth::II is 1 while its name reads "Depth II". With the depths closed
// only the name goes blank and the number stays. No run gives an empty dictionary, and an unknown
// cave keeps its id under the name "?".
TEST(CaveRunDict, DepthNamesOnlyWhenTheDepthsAreOpen) {
  struct Case {
    std::optional<protocol::CaveRun> run;
    bool open;
    Dictionary want;
  } cases[] = {
      {std::nullopt, true, Dictionary()},
      {protocol::CaveRun{CaveId{1}, Depth::II}, true,
       dict({{"cave", 1}, {"name", "Rootdeep"}, {"depth", 1}, {"depth_name", "Depth II"}})},
      {protocol::CaveRun{CaveId{1}, Depth::II}, false,
       dict({{"cave", 1}, {"name", "Rootdeep"}, {"depth", 1}, {"depth_name", ""}})},
      {protocol::CaveRun{CaveId{1}, Depth::I}, true,
       dict({{"cave", 1}, {"name", "Rootdeep"}, {"depth", 0}, {"depth_name", "Depth I"}})},
      {protocol::CaveRun{CaveId{250}, Depth::I}, false, dict({{"cave", 250}, {"name", "?"}, {"depth", 0}, {"depth_name", ""}})},
  };
  for (const auto& k : cases) EXPECT_EQ(cave_run_dict(k.run, k.open), k.want);
}

TEST(WearsRank, OwnCharacter) {
  protocol::CharacterView me;
  me.player.class_ = Class::Bulwark;
  me.player.level = 99;
  // Worked out before any health is bought, so it serves only the first check, whose result
  // depends on what the formulas give a level 99 Bulwark.
  const items::Wearer w = formulas::wearer(Class::Bulwark, 99, me.bought);
  const Item tempered{ItemBaseId{71}, Tier::Tempered};
  EXPECT_EQ(wears_rank(tempered, &me), w.max_health >= 80000 || w.max_mana >= 40000);
  // Either pool is enough, so 80000 bought health meets the rank without the 40000 mana.
  me.bought.health = 80000;
  EXPECT_TRUE(wears_rank(tempered, &me));
  // The bought health is unchanged, so this refusal comes from the level alone.
  me.player.level = 98;
  EXPECT_FALSE(wears_rank(tempered, &me));
  // Without a character a Tempered item is refused, while an item of the default tier passes
  // because it asks for no rank.
  EXPECT_FALSE(wears_rank(tempered, nullptr));
  EXPECT_TRUE(wears_rank(Item{ItemBaseId{71}}, nullptr));
}

}  // namespace
}  // namespace tarvoln::views
