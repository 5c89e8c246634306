/*
 * Holds the fixed numbers of the abilities and answers what one costs, heals and reaches at a
 * given rank. A caller finds a row by id through an index built at compile time, by class for an
 * Ultimate, or walks the whole table, and then asks that row. Values that stay the same at each
 * rank sit in the row; those that change come from seven-entry lists indexed by rank 0 to 6,
 * chosen by the row's effect or, for cooldowns, linked from the row. The free functions at the end
 * work out amounts and chances. All data is constant, so calls may come in any order.
 */
#include "character/abilities.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/numeric.hpp"

namespace tarvoln::abilities {

namespace {

// The classes as plain bytes, the form in which a row's class_ is compared. A row can then name
// one class or, like Mend, use EVERY_CLASS.
constexpr uint8_t BULWARK = static_cast<uint8_t>(Class::Bulwark);
constexpr uint8_t SKIRMISHER = static_cast<uint8_t>(Class::Skirmisher);
constexpr uint8_t WINDCALLER = static_cast<uint8_t>(Class::Windcaller);

// Cooldowns are in tenths of a second and indexed by rank, so 50 at rank 1 is 5 s and 10 at rank 6
// is 1 s. Vault and Dash both link this list, so a change here alters both.
constexpr uint32_t LEAP_COOLDOWNS[] = {0, 50, 40, 30, 20, 15, 10};
// No cooldown up to rank 3, then 20 s at ranks 4 and 5, and 125 s at rank 6.
constexpr uint32_t SNARE_COOLDOWNS[] = {0, 0, 0, 0, 200, 200, 1250};
constexpr uint32_t DRAWBREATH_COOLDOWNS[] = {0, 260, 240, 220, 200, 180, 160};
constexpr uint32_t WINDSTEP_COOLDOWNS[] = {0, 50, 42, 34, 28, 22, 15};
// Shared by Kindle and Squall.
constexpr uint32_t KINDLE_COOLDOWNS[] = {0, 20, 18, 16, 14, 13, 12};
constexpr uint32_t HEX_COOLDOWNS[] = {0, 0, 0, 0, 0, 0, 50};

// Rows of one effect rather than one ability, ranks 0 to 6.
constexpr float MEND_COST_PERCENT[] = {0.1f, 0.13f, 0.16f, 0.19f, 0.22f, 0.24f, 0.25f};
// Snare's Mana cost. Its row in TABLE sets no cost, because cost_at picks this list by the Trap
// effect.
constexpr uint32_t TRAP_COST[] = {0, 20, 80, 200, 250, 400, 1200};
// Windstep's Mana cost, which falls with rank until the cast is free at 6.
constexpr uint32_t APPROACH_COST[] = {0, 30, 25, 20, 15, 10, 0};
// The floor under Mend's heal, read together with MEND_HEAL_SHARE. Unlike most lists here, the
// Mend ones do not start at 0, so Mend heals and costs something even at rank 0.
constexpr uint32_t MEND_HEAL_LEAST[] = {50, 95, 140, 185, 230, 255, 280};
// Fractions of max Health, so 0.01 is 1%. MEND_COST_PERCENT above is in percent instead, where
// 0.25 means a quarter of one percent; cost_at divides by 100 for that reason.
constexpr float MEND_HEAL_SHARE[] = {0.0018f, 0.0034f, 0.005f, 0.0066f, 0.0082f, 0.0092f, 0.01f};
// In tiles, for Vault and Dash alike. The rank 1 entry repeats the reach of 3 in their rows;
// reach_at reads only this list, so the two have to be changed together.
constexpr uint32_t LEAP_REACH[] = {0, 3, 4, 5, 6, 8, WHOLE_ROOM};
constexpr uint32_t AMBUSH_REACH[] = {0, 1, 2, 3, 4, 5, 6};
constexpr uint32_t APPROACH_REACH[] = {0, 10, 10, 10, 10, 10, WHOLE_ROOM};
// Fractions of max Mana returned for each creature: 3% at rank 1, 6% at rank 6.
constexpr float CHALLENGE_SHARE[] = {0, 0.03f, 0.035f, 0.04f, 0.045f, 0.05f, 0.06f};
constexpr float POISE_FACTOR[] = {0, 3, 6, 9, 12, 15, 18};
// The chance gained for each doubling of the amount above 320,000, as echo_chance works it out.
constexpr float ECHO_FACTOR[] = {0, 0.125f, 0.15f, 0.175f, 0.2f, 0.225f, 0.25f};

// One row per ability, in order of id, though lookups do not rely on the order. Designated
// initializers must follow the order in which AbilityDef declares its fields, and fields left out
// take their defaults. Descriptions are plain text that repeats numbers from the row and from the
// rank lists, such as Drawbreath's 26 s and 16 s for 260 and 160, so a change of balance has to be
// made in both places.
constexpr AbilityDef TABLE[] = {
    {.name = "Mend",
     .description = "A small heal, cast often. Casts itself whenever you're hurt (Skills sets how hurt).",
     .auto_price = 500, .gap_max = 40, .gap_min = 5,
     .id = {2}, .effect = Effect::Mend, .class_ = EVERY_CLASS, .kind = Kind::Heal},
    {.name = "Bastion",
     .description = "Your Ultimate, a whirling blow: three and a half times your max Health to every creature in the room. Free to cast.",
     .auto_price = 20000, .cooldown = 900, .max_health_mult = 3.5f, .gap_max = 1800, .gap_min = 900,
     .id = {13}, .effect = Effect::Ultimate, .class_ = BULWARK, .kind = Kind::Ultimate},
    {.name = "Shear",
     .description = "Your Ultimate, a shearing cut: 2.4 times your Health and seven times your Mana to every creature in the room, free to cast.",
     .auto_price = 3000, .cooldown = 900, .health_mult = 2.4f, .mana_mult = 7, .gap_max = 1800, .gap_min = 900,
     .id = {23}, .effect = Effect::Ultimate, .class_ = SKIRMISHER, .kind = Kind::Ultimate},
    {.name = "Eye of the Gale",
     .description = "Your Ultimate, the still eye of a storm: 2.49 times your max Mana to every creature in the room, free to cast.",
     .auto_price = 3000, .cooldown = 900, .max_mana_mult = 2.49f, .gap_max = 1800, .gap_min = 900,
     .id = {33}, .effect = Effect::Ultimate, .class_ = WINDCALLER, .kind = Kind::Ultimate},
    {.name = "Fury",
     .description = "Your swings hit twice as hard, up to four times at rank 6, for 30 Mana every 60 s.",
     .auto_price = 1500, .cooldown = 600, .cost = 30,
     .id = {40}, .effect = Effect::Fury, .class_ = BULWARK, .kind = Kind::Buff},
    {.name = "Challenge",
     .description = "Every creature within reach comes to your side, and each one (up to six) returns 3% of your max Mana, at least 15. Free, so it works at 0 Mana. Reach and Mana grow each rank; at 6, the room.",
     .auto_price = 1000, .cooldown = 50, .gap_max = 100, .gap_min = 50,
     .id = {41}, .effect = Effect::Taunt, .class_ = BULWARK, .kind = Kind::Utility},
    {.name = "Rend",
     .description = "A slash through a line of creatures, longer each rank and across the room at 6, for 10 Mana.",
     .auto_price = 2000, .cooldown = 10, .cost = 10, .reach = 1, .gap_max = 150, .gap_min = 20,
     .id = {42}, .effect = Effect::Slash, .class_ = BULWARK, .kind = Kind::Attack},
    {.name = "Vault", .cooldowns = LEAP_COOLDOWNS,
     .description = "Leap onto a creature up to 3 tiles off and strike it, farther and sooner each rank and anywhere in the room at 6, for 30 Mana.",
     .auto_price = 1500, .cost = 30, .reach = 3,
     .id = {43}, .effect = Effect::Leap, .class_ = BULWARK, .kind = Kind::Attack},
    {.name = "Bloodrush",
     .description = "A furious blow at the creature beside you for 2.25 times your max Health, nine times at rank 6, for 60 Mana.",
     .auto_price = 2000, .cooldown = 50, .cost = 60, .reach = 1, .gap_max = 150, .gap_min = 50,
     .id = {44}, .effect = Effect::Berserk, .class_ = BULWARK, .kind = Kind::Attack},
    {.name = "Might",
     .description = "Every swing deals 2 more damage, 12 more at rank 6, for 30 Mana.",
     .auto_price = 1500, .cost = 30,
     .id = {45}, .effect = Effect::Potence, .class_ = BULWARK, .kind = Kind::Buff},
    {.name = "Unbreakable",
     .description = "You turn immune for 5 seconds, 8 at rank 6, for 100 Mana every 15 s.",
     .auto_price = 2500, .cooldown = 150, .cost = 100,
     .id = {46}, .effect = Effect::Invincible, .class_ = BULWARK, .kind = Kind::Buff},
    {.name = "Fade",
     .description = "Slip out of sight and your next swing hits twice as hard, nine times at rank 6, free to cast.",
     .auto_price = 3000, .gap_max = 20, .gap_min = 5,
     .id = {50}, .effect = Effect::Invisible, .class_ = SKIRMISHER, .kind = Kind::Buff},
    {.name = "Waylay",
     .description = "Ambush a creature up to 1 tile off, a tile farther each rank, free to cast.",
     .auto_price = 2500, .cooldown = 10, .reach = 1,
     .id = {51}, .effect = Effect::Ambush, .class_ = SKIRMISHER, .kind = Kind::Attack},
    {.name = "Keen Fury",
     .description = "Your swings hit twice as hard, up to four times at rank 6, for 90 Mana every 60 s.",
     .auto_price = 1500, .cooldown = 600, .cost = 90,
     .id = {52}, .effect = Effect::Fury, .class_ = SKIRMISHER, .kind = Kind::Buff},
    {.name = "Shade",
     .description = "Wrap yourself in shadow for 50 seconds with +3 Finesse, more of both each rank, for 60 Mana.",
     .auto_price = 1500, .cooldown = 1000, .cost = 60, .gap_max = 2000, .gap_min = 1000,
     .id = {53}, .effect = Effect::Shadow, .class_ = SKIRMISHER, .kind = Kind::Buff},
    {.name = "Dash", .cooldowns = LEAP_COOLDOWNS,
     .description = "Dart onto a creature up to 3 tiles off and strike it, farther and sooner each rank and anywhere in the room at 6, for 30 Mana.",
     .auto_price = 1500, .cost = 30, .reach = 3,
     .id = {54}, .effect = Effect::Leap, .class_ = SKIRMISHER, .kind = Kind::Attack},
    {.name = "Snare", .cooldowns = SNARE_COOLDOWNS,
     .description = "Set 3 traps, up to 14 at rank 6, for more Mana each rank.",
     .auto_price = 2500, .gap_max = 200, .gap_min = 60,
     .id = {55}, .effect = Effect::Trap, .class_ = SKIRMISHER, .kind = Kind::Utility},
    {.name = "Venom Edge",
     .description = "Venom on your blade: 1% of max Health every 1.5 s and +10 AC, more each rank, for 150 Mana.",
     .auto_price = 2000, .cost = 150,
     .id = {56}, .effect = Effect::Venom, .class_ = SKIRMISHER, .kind = Kind::Buff},
    {.name = "Gamble",
     .description = "Roll the dice to win 50% of your max Mana or lose 10% of your Health, more of both each rank, free every 22 s.",
     .auto_price = 2000, .cooldown = 220,
     .id = {57}, .effect = Effect::Chance, .class_ = SKIRMISHER, .kind = Kind::Utility},
    {.name = "Starbomb",
     .description = "Scatter 2 bombs for half of max Health, up to 7 bombs for all of it at rank 6, for 1,520 Mana.",
     .auto_price = 3000, .cooldown = 200, .cost = 1520, .gap_max = 400, .gap_min = 200,
     .id = {58}, .effect = Effect::DeathTrap, .class_ = SKIRMISHER, .kind = Kind::Utility},
    {.name = "Drawbreath", .cooldowns = DRAWBREATH_COOLDOWNS,
     .description = "Draw the wind in, free every 26 s and every 16 s at rank 6.",
     .auto_price = 1500,
     .id = {60}, .effect = Effect::Invoke, .class_ = WINDCALLER, .kind = Kind::Utility},
    {.name = "Windstep", .cooldowns = WINDSTEP_COOLDOWNS,
     .description = "Ride the wind to a creature up to 10 tiles off, anywhere in the room at rank 6, cheaper and sooner each rank and free at 6.",
     .auto_price = 2000, .reach = 10, .gap_max = 100, .gap_min = 15,
     .id = {61}, .effect = Effect::Approach, .class_ = WINDCALLER, .kind = Kind::Utility},
    {.name = "Gust Bolt",
     .description = "A bolt of wind at a creature within 10 tiles for 0.75 times the Mana you have, 2.49 at rank 6, for 10% of your max Mana.",
     .auto_price = 3000, .cooldown = 190, .cost_share = 0.1f, .reach = 10,
     .id = {62}, .effect = Effect::Hellfire, .class_ = WINDCALLER, .kind = Kind::Attack},
    {.name = "Kindle", .cooldowns = KINDLE_COOLDOWNS,
     .description = "Set the creature beside you alight for 0.28 times your max Mana, spreading 2 tiles, more each rank, for 2% of max Mana.",
     .auto_price = 2500, .cost_share = 0.02f, .reach = 1, .gap_max = 100, .gap_min = 12,
     .id = {63}, .effect = Effect::Phoenix, .class_ = WINDCALLER, .kind = Kind::Attack},
    {.name = "Squall", .cooldowns = KINDLE_COOLDOWNS,
     .description = "Hail within 6 tiles for 0.66 times your max Mana over two, 2.21 and the whole room at rank 6, for 2% of max Mana.",
     .auto_price = 2500, .cost_share = 0.02f, .reach = 6, .gap_max = 100, .gap_min = 12,
     .id = {64}, .effect = Effect::Hail, .class_ = WINDCALLER, .kind = Kind::Attack},
    {.name = "Hex", .cooldowns = HEX_COOLDOWNS,
     .description = "Hex a creature within 10 tiles: +6 AC for 10 s, up to +30 for 20 s and everything near at rank 6, for 60 Mana.",
     .auto_price = 2500, .cost = 60, .reach = 10, .gap_max = 20, .gap_min = 10,
     .id = {65}, .effect = Effect::Vex, .class_ = WINDCALLER, .kind = Kind::Utility},
    {.name = "Downdraft",
     .description = "A downdraft that calls 2 to you, up to 8 at rank 6, for 30 Mana every 5 s.",
     .auto_price = 2500, .cooldown = 50, .cost = 30, .gap_max = 100, .gap_min = 50,
     .id = {66}, .effect = Effect::DeathCall, .class_ = WINDCALLER, .kind = Kind::Utility},
    {.name = "Brightedge",
     .description = "A stance that makes your weapon ×1.25 and sunders 10 AC, up to ×2 and 30 AC at rank 6, for 60 Mana.",
     .auto_price = 2000, .cooldown = 300, .cost = 60, .stance_gap = 1200, .stance_gap_extra = 1000,
     .id = {70}, .effect = Effect::Enchant, .class_ = BULWARK, .kind = Kind::Buff},
    {.name = "Wildfire",
     .description = "A stance that builds in stages to swings ×8 at rank 1 and ×81 at rank 6, with armor from rank 3, and takes a share of your Health when it ends, for 2,000 Mana.",
     .auto_price = 2000, .cooldown = 1200, .cost = 2000, .stance_gap = 9380, .stance_gap_extra = 3000,
     .id = {71}, .effect = Effect::Rage, .class_ = BULWARK, .kind = Kind::Buff},
    {.name = "Bowshock",
     .description = "Slam the creatures within 4 tiles for 0.75 times your max Health and shove them back, more each rank, for 40 Mana.",
     .auto_price = 1500, .cooldown = 200, .cost = 40,
     .id = {72}, .effect = Effect::Push, .class_ = BULWARK, .kind = Kind::Attack},
    {.name = "Gyre",
     .description = "Whirl through 4 creatures for 3.5 times your max Health, more and harder each rank, for 120 Mana and 90% of the Health you have.",
     .auto_price = 3000, .cooldown = 200, .cost = 120, .health_cost = 0.9f,
     .id = {73}, .effect = Effect::Whirlwind, .class_ = BULWARK, .kind = Kind::Attack},
    {.name = "Rally",
     .description = "A stance that calls a crewmate to fight at your side, a Deckhand at first and a Captain at rank 6, for 1,000 Mana.",
     .auto_price = 3000, .cooldown = 1800, .cost = 1000, .stance_gap = 1200, .stance_gap_extra = 2400,
     .id = {75}, .effect = Effect::Troop, .class_ = BULWARK, .kind = Kind::Utility},
    {.name = "Daunt",
     .description = "Daunt 3 creatures within 10 tiles: +6 AC for 10 s, up to 8 creatures and +30 for 20 s at rank 6, free to cast.",
     .auto_price = 20000, .cooldown = 200, .reach = 10,
     .id = {77}, .effect = Effect::Fear, .class_ = BULWARK, .kind = Kind::Utility},
    {.name = "Breakthrough",
     .description = "Break through for six times your max Health to each creature struck, twelve at rank 6, free to cast.",
     .auto_price = 20000, .cooldown = 400,
     .id = {78}, .effect = Effect::Assault, .class_ = BULWARK, .kind = Kind::Attack},
    {.name = "Onrush",
     .description = "Rampage within 8 tiles for up to 6 seconds, 11 at rank 6, free every 180 s.",
     .auto_price = 60000, .cooldown = 1800, .reach = 8,
     .id = {79}, .effect = Effect::Rampage, .class_ = BULWARK, .kind = Kind::Buff},
    {.name = "Poise",
     .description = "A stance that adds 2 to each swing, and a part drawn from your max Mana, more each rank, for 120 Mana.",
     .auto_price = 2000, .cost = 120, .stance_gap = 6250, .stance_gap_extra = 3000,
     .id = {80}, .effect = Effect::Fortitude, .class_ = SKIRMISHER, .kind = Kind::Buff},
    {.name = "Lurk",
     .description = "A stance that builds in stages to swings ×6 and hits on you ×0.6 at rank 1, ×14 and ×0.35 at rank 6, for 1,500 Mana.",
     .auto_price = 2000, .cooldown = 1500, .cost = 1500, .stance_gap = 9380, .stance_gap_extra = 3000,
     .id = {81}, .effect = Effect::Cunning, .class_ = SKIRMISHER, .kind = Kind::Buff},
    {.name = "Fletch",
     .description = "Carve an arrow and loose it at a creature within 8 tiles for half your max Mana, three arrows at 1.25 times by rank 6, for 90 Mana.",
     .auto_price = 2500, .cooldown = 60, .cost = 90, .reach = 8, .gap_max = 180, .gap_min = 60,
     .id = {82}, .effect = Effect::CarveArrow, .class_ = SKIRMISHER, .kind = Kind::Attack},
    {.name = "Siphon",
     .description = "Drain every creature in the room of 2% of its max Health (0.8% from a boss), more each rank, for 120 Mana.",
     .auto_price = 3000, .cooldown = 80, .cost = 120,
     .id = {83}, .effect = Effect::DrainRoom, .class_ = SKIRMISHER, .kind = Kind::Attack},
    {.name = "All In",
     .description = "Throw everything at the creature beside you, 1.6 times your Health and 3.5 times your Mana, more each rank, for 60 Mana.",
     .auto_price = 2500, .cooldown = 110, .cost = 60, .reach = 1, .gap_max = 300, .gap_min = 110,
     .id = {84}, .effect = Effect::Desperate, .class_ = SKIRMISHER, .kind = Kind::Attack},
    {.name = "Coup",
     .description = "A lethal blow at the creature beside you for half your Health and 1.25 times your Mana, 2.5 at rank 6, for 120 Mana.",
     .auto_price = 2500, .cooldown = 230, .cost = 120, .reach = 1, .gap_max = 450, .gap_min = 230,
     .id = {85}, .effect = Effect::Lethal, .class_ = SKIRMISHER, .kind = Kind::Attack},
    {.name = "Hardlight",
     .description = "A shell of hard light makes you immune for 7 seconds, 12 at rank 6, for 1,500 Mana.",
     .auto_price = 2500, .cooldown = 3000, .cost = 1500,
     .id = {86}, .effect = Effect::TreeBark, .class_ = SKIRMISHER, .kind = Kind::Buff},
    {.name = "Needlerun",
     .description = "Run through up to 5 creatures for 0.9 times your Health and 0.225 times your Mana, doubled by rank 6, for 45,000 Mana.",
     .auto_price = 20000, .cooldown = 1800, .cost = 45000,
     .id = {87}, .effect = Effect::Blitz, .class_ = SKIRMISHER, .kind = Kind::Attack},
    {.name = "Pall",
     .description = "A pall of +10 AC for 20 s, +20 at rank 6, for 10,000 Mana and 2% of the Health you have.",
     .auto_price = 60000, .cooldown = 80, .cost = 10000, .health_cost = 0.02f,
     .id = {88}, .effect = Effect::Misery, .class_ = SKIRMISHER, .kind = Kind::Utility},
    {.name = "Pinpoint",
     .description = "Pinpoint blows for twice your Health each, eight times at rank 6, for 3,000 Mana and two thirds of the Health you have.",
     .auto_price = 40000, .cooldown = 380, .cost = 3000, .health_cost = 2.0f / 3.0f,
     .id = {89}, .effect = Effect::FocusedBlow, .class_ = SKIRMISHER, .kind = Kind::Attack},
    {.name = "Updraft",
     .description = "Rise on an updraft and your fire hits twice as hard, four times at rank 6, while it draws on your max Mana each second, free to cast.",
     .auto_price = 3000, .cooldown = 100, .gap_max = 200, .gap_min = 100,
     .id = {90}, .effect = Effect::Ascent, .class_ = WINDCALLER, .kind = Kind::Buff},
    {.name = "Sunfall",
     .description = "Sunfire along a line for 0.33 times the Mana you have, longer and stronger each rank and the room at 6, for 15% of max Mana.",
     .auto_price = 3000, .cooldown = 450, .cost_share = 0.15f, .reach = 10, .gap_max = 900, .gap_min = 450,
     .id = {91}, .effect = Effect::Inferno, .class_ = WINDCALLER, .kind = Kind::Attack},
    {.name = "Rime",
     .description = "Frost a creature within 10 tiles for hit chance −20 and 1.9% of max Health every 1.5 s, more each rank and a chance to freeze from rank 4, for 1% of max Mana.",
     .auto_price = 2000, .cooldown = 10, .cost_share = 0.01f, .reach = 10, .gap_max = 50, .gap_min = 15,
     .id = {93}, .effect = Effect::Frostbite, .class_ = WINDCALLER, .kind = Kind::Utility},
    {.name = "Lull",
     .description = "A lull that heals 10% of your max Health, 20% at rank 6, for 2% of max Mana.",
     .auto_price = 20000, .cooldown = 300, .cost_share = 0.02f, .gap_max = 600, .gap_min = 300,
     .id = {96}, .effect = Effect::Solace, .class_ = WINDCALLER, .kind = Kind::Heal},
    {.name = "Wither",
     .description = "Wither a creature within 10 tiles: +15 AC for 3 s, 6 s at rank 6, for 3% of max Mana.",
     .auto_price = 30000, .cooldown = 450, .cost_share = 0.03f, .reach = 10, .gap_max = 900, .gap_min = 450,
     .id = {97}, .effect = Effect::SkarrowCurse, .class_ = WINDCALLER, .kind = Kind::Utility},
    {.name = "Last Light",
     .description = "A last blaze at a creature within 10 tiles for 4.5 times the Mana you have, nine times at rank 6, for 15% of your max Health.",
     .auto_price = 40000, .cooldown = 650, .reach = 10, .gap_max = 1300, .gap_min = 650, .max_health_cost = 0.15f,
     .id = {98}, .effect = Effect::DoomsFire, .class_ = WINDCALLER, .kind = Kind::Attack},
};
// The count changes with each row added or removed. It has to stay within what the int8_t
// positions in INDEX can hold, at most 128 rows.
static_assert(std::size(TABLE) == 51);

// The lowest and highest id in TABLE. They set the size of INDEX and the range that ability()
// accepts, so a row with an id outside them needs these widened first.
constexpr uint8_t FIRST_ID = 2, LAST_ID = 98;

// Position in TABLE by id − 2, −1 for an id without a row.
constexpr auto INDEX = [] {
  std::array<int8_t, LAST_ID - FIRST_ID + 1> index{};
  // Position 0 belongs to Mend, so a zeroed entry would turn every unused id into Mend.
  index.fill(-1);
  // Mend's id 2 lands in slot 0 and Last Light's id 98 in slot 96. As this runs at compile time,
  // an id outside the range stops the build instead of writing past the array. Two rows with the
  // same id would leave only the later one to be found.
  for (size_t i = 0; i < std::size(TABLE); ++i) index[TABLE[i].id.value - FIRST_ID] = static_cast<int8_t>(i);
  return index;
}();

// In the order of Kind's values, since kind_name uses the value as the position.
constexpr std::string_view KIND_NAMES[] = {"Attack", "Buff", "Utility", "Heal", "Ultimate"};
constexpr std::string_view EFFECT_NAMES[] = {
    "Mend", "Ultimate", "Fury", "Taunt", "Slash", "Leap", "Berserk", "Potence", "Invincible", "Invisible",
    "Ambush", "Shadow", "Trap", "Venom", "Chance", "DeathTrap", "Invoke", "Approach", "Hellfire", "Phoenix",
    "Hail", "Vex", "DeathCall", "Enchant", "Rage", "Push", "Whirlwind", "Troop", "Fear", "Assault",
    "Rampage", "Fortitude", "Cunning", "CarveArrow", "DrainRoom", "Desperate", "Lethal", "TreeBark", "Blitz", "Misery",
    "FocusedBlow", "Ascent", "Inferno", "Frostbite", "Solace", "SkarrowCurse", "DoomsFire",
};
// Catches a missing or extra name when an effect is added, but not two names in the wrong order;
// the list has to follow the order of Effect.
static_assert(std::size(EFFECT_NAMES) == EFFECT_COUNT);

// Takes the list by reference to an array, so its length is kept and goes along in the span. The
// lookup itself is the same at() that cooldown_at uses for a linked list, so both treat a rank
// alike.
template <class T, size_t N>
T row_at(const T (&row)[N], uint8_t rank) {
  return at(std::span<const T>(row), rank);
}

// Rounds halves up, so 2.5 gives 3. The saturating cast turns a negative or NaN into 0 and
// anything too large into 4,294,967,295, where a plain cast would be undefined.
uint32_t round_u32(float v) { return num::sat_cast<uint32_t>(num::round_half_away(v)); }

}  // namespace

// A value outside the list gives "?" instead of reading past its end.
std::string_view kind_name(Kind k) {
  auto i = static_cast<size_t>(k);
  return i < std::size(KIND_NAMES) ? KIND_NAMES[i] : std::string_view("?");
}

std::string_view effect_name(Effect e) {
  auto i = static_cast<size_t>(e);
  return i < std::size(EFFECT_NAMES) ? EFFECT_NAMES[i] : std::string_view("?");
}

// The span views the constant table itself, so it and pointers to its rows stay valid for the
// whole run.
std::span<const AbilityDef> all() { return TABLE; }

const AbilityDef* ability(AbilityId id) {
  // Has to come before the lookup, because INDEX has slots only for ids 2 to 98.
  if (id.value < FIRST_ID || id.value > LAST_ID) return nullptr;
  int8_t i = INDEX[id.value - FIRST_ID];
  // An unused id within the range, such as 3, holds -1 and gives null just like one outside it. Id
  // 13 finds position 1, Bastion.
  return i < 0 ? nullptr : &TABLE[i];
}

// Scans for the first Ultimate row of the class and gives null for a class that has none, so a
// caller has to check the result.
const AbilityDef* ultimate(Class c) {
  for (const auto& a : TABLE)
    if (a.kind == Kind::Ultimate && a.class_ == static_cast<uint8_t>(c)) return &a;
  return nullptr;
}

// A linked list wins over the single number. Vault goes from 50 at rank 1 to 10 at rank 6, while
// Fury links no list and stays at 600.
uint32_t AbilityDef::cooldown_at(uint8_t rank) const { return cooldowns.empty() ? cooldown : at(cooldowns, rank); }

// Tenths of a second to seconds: Unbreakable's 150 gives 15.
float AbilityDef::cooldown_secs(uint8_t rank) const { return static_cast<float>(cooldown_at(rank)) / 10.0f; }

// The Mana cost only. What an ability takes from Health is held in health_cost and max_health_cost
// and is not part of this result: Gyre gives 120 here, without its 90% of Health.
uint32_t AbilityDef::cost_at(uint8_t rank, uint32_t max_mana) const {
  switch (effect) {
    case Effect::Mend: {
      // Rank 1 with 10,000 max Mana: 10,000 × 0.13 / 100 = 13.
      uint32_t c = round_u32(static_cast<float>(max_mana) * row_at(MEND_COST_PERCENT, rank) / 100.0f);
      // The least cost is 5: with 1,000 max Mana the rounded share at rank 1 is 1, and 5 is
      // charged.
      return c < 6 ? 5 : c;
    }
    case Effect::Trap: return row_at(TRAP_COST, rank);
    case Effect::Approach: return row_at(APPROACH_COST, rank);
    // A row sets a flat cost, a share of max Mana, or neither, and the larger of the two is the
    // one that was set. Gust Bolt's share of 0.1 with 5,000 max Mana costs 500; Fury has no share
    // and costs its flat 30.
    default: return std::max(cost, round_u32(static_cast<float>(max_mana) * cost_share));
  }
}

// Answers for Mend alone. Lull is of Kind::Heal too but has another effect, so it gives 0 here.
uint32_t AbilityDef::heal_at(uint8_t rank, uint32_t max_health) const {
  if (effect != Effect::Mend) return 0;
  float share = std::ceil(static_cast<float>(max_health) * row_at(MEND_HEAL_SHARE, rank));
  // The floor rules at low Health and the share at high Health. With 10,000 max Health at rank 1
  // the share is about 34, so the heal is 95; with 50,000 at rank 6 the share of 500 beats the
  // floor of 280.
  return std::max(row_at(MEND_HEAL_LEAST, rank), num::sat_cast<uint32_t>(share));
}

// Ultimates cover the whole room whatever their row says, and three effects grow by rank through
// their own lists. The rest keep the reach of their row at every rank.
uint32_t AbilityDef::reach_at(uint8_t rank) const {
  switch (effect) {
    case Effect::Ultimate: return WHOLE_ROOM;
    case Effect::Leap: return row_at(LEAP_REACH, rank);
    case Effect::Ambush: return row_at(AMBUSH_REACH, rank);
    case Effect::Approach: return row_at(APPROACH_REACH, rank);
    default: return reach;
  }
}

// The Mana one challenged creature returns, rounded up and never below 15. At rank 1, 1,000 max
// Mana gives 30, while 400 would give 12 and is raised to 15. The floor also holds at rank 0 and
// with no max Mana at all.
uint32_t challenge_mana_each(uint8_t rank, uint32_t max_mana) {
  uint32_t each = num::sat_cast<uint32_t>(std::ceil(static_cast<float>(max_mana) * row_at(CHALLENGE_SHARE, rank)));
  return each < 16 ? 15 : each;
}

// Only the first six creatures count: eight of them at 30 Mana each return 180, and none return 0.
// The product is formed in 64 bits and then clamped, so a huge max Mana cannot wrap it round to a
// small number.
uint32_t challenge_mana(uint8_t rank, uint32_t max_mana, uint64_t challenged) {
  uint64_t n = std::min<uint64_t>(challenged, 6);
  return num::clamp_to<uint32_t>(static_cast<uint64_t>(challenge_mana_each(rank, max_mana)) * n);
}

// The part that max Mana adds to Poise. At 1,800 max Mana the power term is 1, so the result is
// the rank's factor itself: 3 at rank 1, 18 at rank 6. The exponent is above 1, so doubling max
// Mana gives about 2.4 times as much, until the cap of 5,000,000.
float poise_mana(uint8_t rank, uint32_t max_mana) {
  if (rank == 0) return 0;
  float v = std::floor(std::pow(static_cast<float>(max_mana) / 1800.0f, 1.27f) * row_at(POISE_FACTOR, rank));
  return std::min(v, 5000000.0f);
}

// The chance grows with each doubling of the amount beyond 320,000 and stops at one half. At rank
// 6, 640,000 is one doubling and gives 0.25; 1,280,000 is two and reaches the cap of 0.5.
float echo_chance(uint8_t rank, uint32_t amount) {
  float l = std::log2(static_cast<float>(amount) / 320000.0f);
  // Amounts up to 320,000 have a logarithm of 0 or less and give no chance. An amount of 0 ends
  // here too, since its logarithm is minus infinity.
  if (!(l > 0)) return 0;
  return std::min(l * row_at(ECHO_FACTOR, rank), 0.5f);
}

// True when the threshold made from the value lies above the roll, so a higher value lets more
// rolls through. Value 0 gives a threshold of 70: a roll of 69.5 is true, a roll of exactly 70 is
// false.
bool immunity_fails(int32_t value, float roll) {
  // Keeps the threshold between 30 and 105, so a roll below 30 is true for every value. Clamping
  // first also keeps the addition below from overflowing.
  int32_t a = std::clamp(value, -80, 70);
  return static_cast<float>(a + 140) * 0.5f > roll;
}

}  // namespace tarvoln::abilities
