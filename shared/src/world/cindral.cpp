#include "world/cindral.hpp"

namespace tarvoln::cindral {

namespace {

constexpr CreatureId SUNWARD_IDS[] = {CreatureId{21}, CreatureId{25}, CreatureId{32}};
constexpr CreatureId CINDERWELL_IDS[] = {CreatureId{28}, CreatureId{29}, CreatureId{33}};
constexpr CreatureId KILNHEART_IDS[] = {CreatureId{24}, CreatureId{26}, CreatureId{27},
                                        CreatureId{30}, CreatureId{31}, CreatureId{34}};

// The twins of each module stand for the creatures of its cave where they stand (its list, its
// bosses, its Warden Rift), bound to the cave; the shared kinds differ from cave to cave.
// ---- Sunward
namespace sunward_rows {
constexpr CaveCreature CAVE_CREATURES[] = {{CreatureId{20}, 20}, {CreatureId{22}, 20}, {CreatureId{25}, 20}};
constexpr std::string_view CAVE_ROOM_NAMES[] = {"Bright Stair", "Linen Hall", "Bowing Court", "Gilt Turnings", "Altar Sands", "the Dunemaw's Hollow"};
constexpr RoomSpawn CAVE_ROOM_1[] = {{0, 24}};
constexpr RoomSpawn CAVE_ROOM_2[] = {{0, 18}, {1, 6}};
constexpr RoomSpawn CAVE_ROOM_3[] = {{0, 12}, {1, 12}};
constexpr RoomSpawn CAVE_ROOM_4[] = {{0, 6}, {1, 18}};
constexpr RoomSpawn CAVE_ROOM_5[] = {{1, 24}};
constexpr RoomSpawn CAVE_ROOM_6[] = {{2, 18}};
constexpr std::span<const RoomSpawn> CAVE_SPAWNS[] = {CAVE_ROOM_1, CAVE_ROOM_2, CAVE_ROOM_3, CAVE_ROOM_4, CAVE_ROOM_5, CAVE_ROOM_6};

constexpr CreatureDef CREATURES[] = {
    {"the Dunemaw",
     "It swims the dunes in one long dive that never surfaces. Except for you.",
     30, CreatureId{21}},
    {"Gildjackal",
     "The Sunjackals who were nearest the altar when the answer came. It gilded them, and they have been bowing ever since.",
     20, CreatureId{25}},
    {"Maze Wraith",
     "The labyrinth's pilgrims as they were before the heat found them.",
     20, CreatureId{32}},
};
constexpr CreatureId BOSSES[] = {CreatureId{21}};
constexpr Twin TWINS[] = {
    {"ashwrapped@sunward", CreatureId{20}, CaveId{7}, 20, 2369, 80, {26, 37}, 20, 20, 1291},
    {"sunjackal@sunward", CreatureId{22}, CaveId{7}, 20, 2369, 80, {26, 37}, 20, 20, 1291},
    {"gildjackal@sunward", CreatureId{25}, CaveId{7}, 20, 2369, 80, {26, 37}, 20, 20, 1291},
    {"dunemaw@sunward", CreatureId{21}, CaveId{7}, 30, 65256, 70, {195, 265}, 30, 30, 41804},
    {"maze-wraith@sunward", CreatureId{32}, CaveId{7}, 20, 7107, 80, {48, 67}, 20, 20, 9450},
};
constexpr BossRatioPair BOSS_RATIOS[] = {
    {CreatureId{21}, {15.92f, 3.03f, 13.33f, 0.75f}},
};
constexpr TwinDrop REF_DROPS_1[] = {{"dunefang", 75.0f}, {"sunward-pike", 1.0f}};
constexpr TwinDrop REF_DROPS_2[] = {{"dunefang", 0.5f}, {"sunward-pike", 0.05f}};
constexpr TwinRow TWIN_ROWS[] = {
    TwinRow::Monster{20, 2369, 80, 1291, 26, 37, "ashwrapped@sunward"},
    TwinRow::Monster{20, 2369, 80, 1291, 26, 37, "sunjackal@sunward"},
    TwinRow::Monster{20, 2369, 80, 1291, 26, 37, "gildjackal@sunward"},
    TwinRow::Monster{30, 65256, 70, 41804, 195, 265, "dunemaw@sunward"},
    TwinRow::Monster{20, 7107, 80, 9450, 48, 67, "maze-wraith@sunward"},
    TwinRow::Base{ItemBaseId{81}, {{0, 0, 0, 0, 0}, {55, 80, 50, 70}, 0, 0, 0, 0}, "dunefang"},
    TwinRow::Base{ItemBaseId{82}, {{3, 0, 0, 400, 100}, {50, 80, 60, 90}, 0, 0, 1, 0}, "sunward-pike"},
    TwinRow::Creature{CreatureId{21}, std::nullopt, "dunemaw@sunward", REF_DROPS_1},
    TwinRow::Creature{CreatureId{32}, std::nullopt, "maze-wraith@sunward", REF_DROPS_2},
    TwinRow::BossRatios{CreatureId{21}, 65256, 36578, 75, 4099, 2744, 100, {19574, 26482}, {6460, 8740}},
    TwinRow::RiftPay{CreatureId{32}, 12600, 7, 1.75f},
};
constexpr HoldDef HOLD{"Sunward Warden Rift", 107, CreatureId{32}, 206};
}  // namespace sunward_rows

constexpr CaveDef SUNWARD_CAVE =
{CaveId{7}, "Sunward",
 "A sun temple the dunes swallowed. Its halls turn and turn, and something swims under the floor.",
 AreaId{6}, 107, Gate::Level{1}, {}, sunward_rows::CAVE_CREATURES, CreatureId{21}, std::nullopt,
 0, 6, 0, 0x73756E776172, sunward_rows::CAVE_ROOM_NAMES, sunward_rows::CAVE_SPAWNS, "sunward.png", {8, 6, 3, 2, 1}, "sunward"};

// ---- Cinderwell
namespace cinderwell_rows {
constexpr CaveCreature CAVE_CREATURES[] = {{CreatureId{20}, 25}, {CreatureId{22}, 25}, {CreatureId{23}, 25}};
constexpr std::string_view CAVE_ROOM_NAMES[] = {"Sand Stair", "Pilgrim Steps", "Dry Throat", "Glass Ledge", "Ember Seep", "Lamp Hollow", "Oracle's Floor"};
constexpr RoomSpawn CAVE_ROOM_1[] = {{0, 9}};
constexpr RoomSpawn CAVE_ROOM_2[] = {{0, 8}, {1, 6}};
constexpr RoomSpawn CAVE_ROOM_3[] = {{0, 8}, {1, 6}, {2, 4}};
constexpr RoomSpawn CAVE_ROOM_4[] = {{0, 10}, {1, 7}, {2, 4}};
constexpr RoomSpawn CAVE_ROOM_5[] = {{0, 10}, {1, 7}, {2, 4}};
constexpr RoomSpawn CAVE_ROOM_6[] = {{0, 10}, {1, 7}, {2, 4}};
constexpr RoomSpawn CAVE_ROOM_7[] = {{0, 11}, {1, 6}};
constexpr std::span<const RoomSpawn> CAVE_SPAWNS[] = {CAVE_ROOM_1, CAVE_ROOM_2, CAVE_ROOM_3, CAVE_ROOM_4, CAVE_ROOM_5, CAVE_ROOM_6, CAVE_ROOM_7};

constexpr CreatureDef CREATURES[] = {
    {"the First Pilgrim",
     "The first to walk toward the light. It got the closest, and it's still walking.",
     25, CreatureId{28}},
    {"the Lamp Oracle",
     "She asked the Lamp how long it would burn. It's still answering.",
     25, CreatureId{29}},
    {"Well Wraith",
     "What climbs up Cinderwell when nobody's looking down it.",
     25, CreatureId{33}},
};
constexpr CreatureId BOSSES[] = {CreatureId{28}, CreatureId{29}};
constexpr Twin TWINS[] = {
    {"ashwrapped@cinderwell", CreatureId{20}, CaveId{8}, 25, 3184, 75, {34, 47}, 25, 25, 1995},
    {"sunjackal@cinderwell", CreatureId{22}, CaveId{8}, 25, 3184, 75, {34, 47}, 25, 25, 1995},
    {"cinderimp@cinderwell", CreatureId{23}, CaveId{8}, 25, 3184, 75, {34, 47}, 25, 25, 1995},
    {"first-pilgrim@cinderwell", CreatureId{28}, CaveId{8}, 25, 13879, 75, {92, 125}, 25, 25, 16040},
    {"lamp-oracle@cinderwell", CreatureId{29}, CaveId{8}, 25, 17146, 75, {106, 145}, 25, 25, 19510},
    {"well-wraith@cinderwell", CreatureId{33}, CaveId{8}, 25, 9552, 75, {62, 85}, 25, 25, 17100},
};
constexpr BossRatioPair BOSS_RATIOS[] = {
    {CreatureId{28}, {4.359f, 2.667f, 8.043f, 0.9f}},
    {CreatureId{29}, {5.385f, 3.083f, 9.783f, 0.8f}},
};
constexpr TwinDrop REF_DROPS_1[] = {{"oracles-coin", 10.0f}, {"ashbitten-blade", 10.0f}, {"oracles-lance", 10.0f}, {"sandpsalm", 1.0f}, {"cairnheart", 10.0f}, {"pilgrims-crown", 10.0f}};
constexpr TwinDrop REF_DROPS_2[] = {{"oracles-coin", 0.5f}, {"ashbitten-blade", 0.5f}, {"oracles-lance", 0.5f}, {"sandpsalm", 0.05f}, {"cairnheart", 0.5f}, {"pilgrims-crown", 0.5f}};
constexpr TwinRow TWIN_ROWS[] = {
    TwinRow::Monster{25, 3184, 75, 1995, 34, 47, "ashwrapped@cinderwell"},
    TwinRow::Monster{25, 3184, 75, 1995, 34, 47, "sunjackal@cinderwell"},
    TwinRow::Monster{25, 3184, 75, 1995, 34, 47, "cinderimp@cinderwell"},
    TwinRow::Monster{25, 13879, 75, 16040, 92, 125, "first-pilgrim@cinderwell"},
    TwinRow::Monster{25, 17146, 75, 19510, 106, 145, "lamp-oracle@cinderwell"},
    TwinRow::Monster{25, 9552, 75, 17100, 62, 85, "well-wraith@cinderwell"},
    TwinRow::Base{ItemBaseId{83}, {{0, 0, 2, 50, 50}, {0, 0, 0, 0}, 10, 2, 2, 10}, "oracles-coin"},
    TwinRow::Base{ItemBaseId{84}, {{0, 0, 0, 0, 0}, {40, 66, 40, 66}, 0, 0, 3, 0}, "ashbitten-blade"},
    TwinRow::Base{ItemBaseId{85}, {{0, 5, 0, 150, 800}, {42, 70, 17, 32}, 0, 0, 1, 0}, "oracles-lance"},
    TwinRow::Base{ItemBaseId{86}, {{0, 4, 0, 0, 600}, {74, 110, 78, 116}, 0, 0, 2, 0}, "sandpsalm"},
    TwinRow::Base{ItemBaseId{87}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0}, 18, 0, 0, 20}, "pilgrims-crown"},
    TwinRow::Creature{CreatureId{29}, std::nullopt, "lamp-oracle@cinderwell", REF_DROPS_1},
    TwinRow::Creature{CreatureId{33}, std::nullopt, "well-wraith@cinderwell", REF_DROPS_2},
    TwinRow::BossRatios{CreatureId{28}, 13879, 14035, 90, 3184, 1745, 100, {9294, 12575}, {3485, 4715}},
    TwinRow::BossRatios{CreatureId{29}, 17146, 17071, 80, 3184, 1745, 100, {10744, 14536}, {3485, 4715}},
    TwinRow::RiftPay{CreatureId{33}, 22800, 7, 1.75f},
};
constexpr HoldDef HOLD{"Cinderwell Warden Rift", 108, CreatureId{33}, 207};
}  // namespace cinderwell_rows

constexpr CaveDef CINDERWELL_CAVE =
{CaveId{8}, "Cinderwell",
 "A dry well under the dunes that goes down until the sand turns to embers.",
 AreaId{6}, 108, Gate::Level{25}, {}, cinderwell_rows::CAVE_CREATURES, CreatureId{28}, CreatureId{29},
 0, 7, 0, 0x63696E6477656C6C, cinderwell_rows::CAVE_ROOM_NAMES, cinderwell_rows::CAVE_SPAWNS, "cinderwell.png", {6, 4, 2, 2, 1}, "cinderwell"};

// ---- Kilnheart
namespace kilnheart_rows {
constexpr CaveCreature CAVE_CREATURES[] = {{CreatureId{23}, 32}, {CreatureId{24}, 32}, {CreatureId{26}, 32}, {CreatureId{27}, 32}};
constexpr std::string_view CAVE_ROOM_NAMES[] = {"Ash Stair", "Clinker Run", "Cooling Floor", "Bellows Hall", "Flue Walk", "Glaze Gallery", "Spark Rows", "Banked Fire", "The Kiln's Heart"};
constexpr RoomSpawn CAVE_ROOM_1[] = {{0, 30}};
constexpr RoomSpawn CAVE_ROOM_2[] = {{0, 15}, {1, 15}};
constexpr RoomSpawn CAVE_ROOM_3[] = {{0, 15}, {1, 15}};
constexpr RoomSpawn CAVE_ROOM_4[] = {{0, 15}, {1, 15}};
constexpr RoomSpawn CAVE_ROOM_5[] = {{1, 15}, {2, 15}};
constexpr RoomSpawn CAVE_ROOM_6[] = {{1, 15}, {2, 15}};
constexpr RoomSpawn CAVE_ROOM_7[] = {{1, 15}, {2, 15}};
constexpr RoomSpawn CAVE_ROOM_8[] = {{2, 20}, {3, 10}};
constexpr RoomSpawn CAVE_ROOM_9[] = {{3, 30}};
constexpr std::span<const RoomSpawn> CAVE_SPAWNS[] = {CAVE_ROOM_1, CAVE_ROOM_2, CAVE_ROOM_3, CAVE_ROOM_4, CAVE_ROOM_5, CAVE_ROOM_6, CAVE_ROOM_7, CAVE_ROOM_8, CAVE_ROOM_9};

constexpr CreatureDef CREATURES[] = {
    {"Clinkerback",
     "Cooled lava that remembers being a river.",
     32, CreatureId{24}},
    {"Flareling",
     "A spark that fell out of the Lamp and kept burning. It doesn't know it should have gone out.",
     32, CreatureId{26}},
    {"Cindermaul",
     "A Clinkerback with the river still running inside it. It's in a hurry to cool down and never does.",
     32, CreatureId{27}},
    {"Flarebound",
     "Fire held to one shape. It wants to spread and can't, which makes it angry.",
     50, CreatureId{30}},
    {"the Kiln Colossus",
     "Something enormous, half out of the lava, mid-rise. It has been about to stand up for three hundred years.",
     50, CreatureId{31}},
    {"Kiln Wraith",
     "The cold the Kiln remembers.",
     32, CreatureId{34}},
};
constexpr CreatureId BOSSES[] = {CreatureId{30}, CreatureId{31}};
constexpr Twin TWINS[] = {
    {"cinderimp@kilnheart", CreatureId{23}, CaveId{9}, 32, 4493, 68, {77, 106}, 32, 32, 3308},
    {"clinkerback@kilnheart", CreatureId{24}, CaveId{9}, 32, 4493, 68, {77, 106}, 32, 32, 3308},
    {"flareling@kilnheart", CreatureId{26}, CaveId{9}, 32, 4493, 68, {77, 106}, 32, 32, 3308},
    {"cindermaul@kilnheart", CreatureId{27}, CaveId{9}, 32, 4493, 68, {77, 106}, 32, 32, 3308},
    {"flarebound@kilnheart", CreatureId{30}, CaveId{9}, 50, 14908, 50, {416, 565}, 50, 50, 11693},
    {"kiln-colossus@kilnheart", CreatureId{31}, CaveId{9}, 50, 20776, 50, {503, 682}, 50, 50, 12860},
    {"kiln-wraith@kilnheart", CreatureId{34}, CaveId{9}, 32, 13479, 68, {140, 191}, 32, 32, 74250},
};
constexpr BossRatioPair BOSS_RATIOS[] = {
    {CreatureId{30}, {1.702f, 1.344f, 2.174f, 0.5f}},
    {CreatureId{31}, {2.372f, 1.625f, 2.391f, 0.5f}},
};
constexpr TwinDrop REF_DROPS_1[] = {{"kilnknife", 1.0f}, {"kilnring", 10.0f}, {"clinker-gauntlet", 10.0f}, {"ashveil", 10.0f}};
constexpr TwinDrop REF_DROPS_2[] = {{"kilnknife", 0.05f}, {"kilnring", 0.5f}, {"clinker-gauntlet", 0.5f}, {"ashveil", 0.5f}};
constexpr TwinRow TWIN_ROWS[] = {
    TwinRow::Monster{32, 4493, 68, 3308, 77, 106, "cinderimp@kilnheart"},
    TwinRow::Monster{32, 4493, 68, 3308, 77, 106, "clinkerback@kilnheart"},
    TwinRow::Monster{32, 4493, 68, 3308, 77, 106, "flareling@kilnheart"},
    TwinRow::Monster{32, 4493, 68, 3308, 77, 106, "cindermaul@kilnheart"},
    TwinRow::Monster{50, 14908, 50, 11693, 416, 565, "flarebound@kilnheart"},
    TwinRow::Monster{50, 20776, 50, 12860, 503, 682, "kiln-colossus@kilnheart"},
    TwinRow::Monster{32, 13479, 68, 74250, 140, 191, "kiln-wraith@kilnheart"},
    TwinRow::Base{ItemBaseId{88}, {{0, 0, 0, 0, 0}, {73, 100, 73, 100}, 0, 0, 5, 0}, "kilnknife"},
    TwinRow::Base{ItemBaseId{89}, {{4, 0, 1, 250, 0}, {0, 0, 0, 0}, 10, 3, 3, 0}, "kilnring"},
    TwinRow::Base{ItemBaseId{90}, {{0, 3, 0, 500, 1000}, {0, 0, 0, 0}, 10, 0, 0, 2}, "clinker-gauntlet"},
    TwinRow::Base{ItemBaseId{91}, {{0, 3, 0, 0, 300}, {0, 0, 0, 0}, 10, 0, 0, 8}, "ashveil"},
    TwinRow::Creature{CreatureId{31}, std::nullopt, "kiln-colossus@kilnheart", REF_DROPS_1},
    TwinRow::Creature{CreatureId{34}, std::nullopt, "kiln-wraith@kilnheart", REF_DROPS_2},
    TwinRow::BossRatios{CreatureId{30}, 14908, 10231, 50, 8759, 4706, 100, {41698, 56414}, {31025, 41975}},
    TwinRow::BossRatios{CreatureId{31}, 20776, 11252, 50, 8759, 4706, 100, {50416, 68209}, {31025, 41975}},
    TwinRow::RiftPay{CreatureId{34}, 99000, 7, 1.75f},
};
constexpr HoldDef HOLD{"Kilnheart Warden Rift", 109, CreatureId{34}, 208};
}  // namespace kilnheart_rows

constexpr CaveDef KILNHEART_CAVE =
{CaveId{9}, "Kilnheart",
 "The ground is warm all the way down, and at the bottom something is still trying to stand.",
 AreaId{3}, 109, Gate::Level{32}, {}, kilnheart_rows::CAVE_CREATURES, CreatureId{30}, CreatureId{31},
 0, 9, 0, 0x6B696C6E6872, kilnheart_rows::CAVE_ROOM_NAMES, kilnheart_rows::CAVE_SPAWNS, "kilnheart.png", {8, 6, 3, 2, 1}, "kilnheart"};


constexpr Habit SUNWARD_HABITS[] = {
    {CreatureId{21}, "Waits under the sand. Surfaces when you come close, and hits hard once."}};
constexpr CreatureId SUNWARD_ROOTED[] = {CreatureId{21}};
constexpr Habit KILNHEART_HABITS[] = {
    {CreatureId{31}, "Half sunk in its own lava. It can't climb out, but anything that comes within reach gets hit."}};
constexpr CreatureId KILNHEART_ROOTED[] = {CreatureId{31}};

constexpr CaveContent SUNWARD_MODULE{SUNWARD_CAVE,           sunward_rows::CREATURES,  sunward_rows::BOSSES,
                                     sunward_rows::TWINS,         sunward_rows::BOSS_RATIOS, sunward_rows::HOLD,
                                     items::rows::SUNWARD,   items::rows::SUNWARD_DROPS,
                                     SUNWARD_HABITS,         SUNWARD_ROOTED,      sunward_rows::TWIN_ROWS,
                                     9450};
constexpr CaveContent CINDERWELL_MODULE{CINDERWELL_CAVE,         cinderwell_rows::CREATURES,  cinderwell_rows::BOSSES,
                                        cinderwell_rows::TWINS,       cinderwell_rows::BOSS_RATIOS, cinderwell_rows::HOLD,
                                        items::rows::CINDERWELL, items::rows::CINDERWELL_DROPS,
                                        {},                      {},                     cinderwell_rows::TWIN_ROWS,
                                        17100};
constexpr CaveContent KILNHEART_MODULE{KILNHEART_CAVE,         kilnheart_rows::CREATURES,  kilnheart_rows::BOSSES,
                                       kilnheart_rows::TWINS,       kilnheart_rows::BOSS_RATIOS, kilnheart_rows::HOLD,
                                       items::rows::KILNHEART, items::rows::KILNHEART_DROPS,
                                       KILNHEART_HABITS,       KILNHEART_ROOTED,      kilnheart_rows::TWIN_ROWS,
                                       74250};

}  // namespace

constexpr std::array<Slot, 3> SLOTS{{
    {"Sunward", "sunward", SUNWARD_IDS, "sunward.png", {8, 6, 3, 2, 1}, 20, 30, 1, {ItemBaseId{81}, ItemBaseId{82}},
     AreaId{6}, 107, 206, CaveId{7}},
    {"Cinderwell", "cinderwell", CINDERWELL_IDS, "cinderwell.png", {6, 4, 2, 2, 1}, 25, 25, 25,
     {ItemBaseId{83}, ItemBaseId{87}}, AreaId{6}, 108, 207, CaveId{8}},
    {"Kilnheart", "kilnheart", KILNHEART_IDS, "kilnheart.png", {8, 6, 3, 2, 1}, 32, 50, 32,
     {ItemBaseId{88}, ItemBaseId{91}}, AreaId{3}, 109, 208, CaveId{9}},
}};

const Slot* slot(CaveId id) {
  for (const Slot& s : SLOTS)
    if (s.id == id) return &s;
  return nullptr;
}

constexpr std::array<const CaveContent*, 3> MODULES{&SUNWARD_MODULE, &CINDERWELL_MODULE, &KILNHEART_MODULE};

std::vector<const CaveContent*> filled() {
  std::vector<const CaveContent*> out;
  for (const CaveContent* m : MODULES)
    if (m != nullptr) out.push_back(m);
  return out;
}

namespace sunward {

std::optional<Ambush> ambush(CreatureId creature) {
  if (creature == CreatureId{21}) return Ambush{6, 0.55f, 3};
  return std::nullopt;
}

}  // namespace sunward

}  // namespace tarvoln::cindral
