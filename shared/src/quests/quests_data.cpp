// The quest table, in story order.
#include <array>

#include "quests/quests.hpp"

namespace tarvoln::quests {

namespace {

// Leaves count at 0 on purpose: StepDef::needed() answers 1 for a Talk step without reading it.
// The hint is a view and not a copy, so here and in the helpers below it must point at text that
// lives as long as the table, as string literals do.
constexpr StepDef talk(NpcId npc, std::string_view hint) {
  StepDef s;
  s.kind = StepDef::Talk;
  s.npc = npc;
  s.hint = hint;
  return s;
}

// The id isn't checked against the creature content here. One that content::creature can't find
// still compiles, and target_name then shows "?" in the step's title.
constexpr KillTarget creature(uint16_t id) { return KillTarget{KillTarget::Creature{CreatureId{id}}}; }
// Carries no creature id, so a step with this target can't tell one creature from another; being
// inside a Warden Rift is the whole condition.
constexpr KillTarget IN_RIFT{KillTarget::InRift{}};

// Shared body of hunt and slay. The kind must be one of those two, because target is read for no
// other kind; with Talk, for example, needed() would also ignore the count.
constexpr StepDef kill(StepDef::Kind kind, KillTarget target, uint32_t count, std::string_view hint) {
  StepDef s;
  s.kind = kind;
  s.target = target;
  s.count = count;
  s.hint = hint;
  return s;
}
// Differs from slay in nothing but the kind, which also picks the verb step_title puts before the
// target's name.
constexpr StepDef hunt(KillTarget target, uint32_t count, std::string_view hint) {
  return kill(StepDef::Hunt, target, count, hint);
}
constexpr StepDef slay(KillTarget target, uint32_t count, std::string_view hint) {
  return kill(StepDef::Slay, target, count, hint);
}

// Takes a complete QuestEvent, so what the event carries is part of the step: a FirstStep names
// which first step is meant, a Sailed which area. Kinds without fields, such as Tilled, leave the
// count as the one thing to tune.
constexpr StepDef event(QuestEvent event, uint32_t count, std::string_view hint) {
  StepDef s;
  s.kind = StepDef::Event;
  s.event = event;
  s.count = count;
  s.hint = hint;
  return s;
}

// With take set, turn_in adds the count to its demand for the material, refuses as Missing when
// the stock holds less, and removes exactly that amount on success. Two taken steps for the same
// material add up, so 10 and 5 need 15 in stock. With take false, turn_in passes over the step and
// removes nothing for it.
constexpr StepDef bring(MaterialId material, uint32_t count, bool take, std::string_view hint) {
  StepDef s;
  s.kind = StepDef::Bring;
  s.material = material;
  s.count = count;
  s.take = take;
  s.hint = hint;
  return s;
}

// The armor line: one base per class, stored Bulwark, Skirmisher, Windcaller.
#define TARVOLN_ARMOR_SET(Name, First)                                       \
  constexpr ClassItem Name[] = {{Class::Bulwark, ItemBaseId{First}},         \
                                {Class::Skirmisher, ItemBaseId{First + 1}},  \
                                {Class::Windcaller, ItemBaseId{First + 2}}}; \
  constexpr ItemRef HAND_IN_##Name[] = {ItemRef{ItemRef::PerClass{Name}}};   \
  constexpr Reward REWARD_##Name[] = {Reward{ItemRef{ItemRef::PerClass{Name}}, 1}};
// Each use defines three names: the set itself, a HAND_IN_ list and a REWARD_ list of one item.
// The number is the Bulwark base and the next two follow from it, so HOMESPUN covers 33 to 35,
// KINDLING 40 to 42 and CINDER 52 to 54. The three bases of a set must therefore be consecutive
// and in that class order. Ranges must not overlap either: turn_in records grants per base, so a
// base shared by two reward sets would be withheld the second time within a Nova.
TARVOLN_ARMOR_SET(HOMESPUN, 33)
TARVOLN_ARMOR_SET(KINDLING, 40)
TARVOLN_ARMOR_SET(BRAMBLE, 43)
TARVOLN_ARMOR_SET(ORCHARD, 46)
TARVOLN_ARMOR_SET(EMBER, 49)
TARVOLN_ARMOR_SET(CINDER, 52)
#undef TARVOLN_ARMOR_SET

constexpr StepDef STEPS_3[] = {
    talk(NpcId{1}, "Talk to Nell on Wickhaven dock."),
};
// The number in a STEPS_ name is the id of the quest that uses the list. WearNew comes before the
// sailing step, unlike in the FirstStep enum, because quest 3 has just handed out the armor its
// hint speaks of. ChooseClass has no step: quest 3 already requires a chosen class, and this quest
// waits for quest 3.
constexpr StepDef STEPS_11[] = {
    event(QuestEvent{QuestEvent::FirstStep{FirstStep::WearNew}}, 1,
          "Wear the armor Nell gave you: open your Pack (B) and click it."),
    event(QuestEvent{QuestEvent::FirstStep{FirstStep::SailToMossreach}}, 1,
          "Walk to the end of the pier and step aboard the ship to Mossreach."),
    event(QuestEvent{QuestEvent::FirstStep{FirstStep::StrikeCreature}}, 1,
          "Reedfins nip, but only a little. Walk up to a creature and click it."),
    event(QuestEvent{QuestEvent::FirstStep{FirstStep::LearnSkill}}, 1,
          "Open Skills (K), learn a skill, then press its key on your hotbar in a fight."),
    event(QuestEvent{QuestEvent::FirstStep{FirstStep::UseUltimate}}, 1,
          "Your Ultimate fills as you fight. When it glows, press U."),
    event(QuestEvent{QuestEvent::FirstStep{FirstStep::PickUpLoot}}, 1,
          "Creatures drop things. Keep hunting until something lands in your Pack."),
};
// The count stands twice, once as the number that is checked and once in the hint's words. Nothing
// ties the two together, so change both, here and in the other lists.
constexpr StepDef STEPS_4[] = {
    hunt(creature(1), 20, "Hunt 20 Reedfins in Rootdeep."),
};
// What the hint says about 25 kills in a cave room is text for the player and no condition of the
// step, which asks for a single DriftOn event.
constexpr StepDef STEPS_1[] = {
    event(
        QuestEvent{QuestEvent::DriftOn{}}, 1,
        "Turn Drift on: press X, or tick it in Options (Esc), Hunting. After 25 kills in a cave room the wind carries you on to the next."),
};
// Steps are done in order, so the ten kills come up after both the Drift setting and the entry
// into a Rift. The last step's target is IN_RIFT and names no particular Rift, in keeping with the
// hint that kills in the next one count too.
constexpr StepDef STEPS_2[] = {
    event(
        QuestEvent{QuestEvent::DriftWaitsByRift{}}, 1,
        "In Options (Esc), tell Drift to wait by a Warden Rift, so the wind doesn't carry you away from one."),
    event(QuestEvent{QuestEvent::EnteredRift{}}, 1,
          "Hunt in a cave until a Warden Rift opens near you. You have 30 seconds: click it."),
    hunt(
        IN_RIFT, 10,
        "Inside, defeat 10 creatures. The red ones are Wardens: leave them be unless you're sure. If the Rift closes first, kills in the next one count too."),
};
// Same creature as STEPS_4 but a separate quest with its own progress in the log, so these ten
// come on top of the earlier twenty.
constexpr StepDef STEPS_5[] = {
    hunt(creature(1), 10, "Hunt 10 more Reedfins in Rootdeep."),
};
// Ends the Rootdeep stretch. The quest that uses it swaps armor at turn-in, taking a Kindling
// piece and giving the Bramble one.
constexpr StepDef STEPS_6[] = {
    slay(creature(7), 1, "Slay the Reedmother, deep in Rootdeep."),
};
constexpr StepDef STEPS_7[] = {
    hunt(creature(5), 20, "Hunt 20 Bloomhorns in Cairnfall."),
};
// Repeats the creature of STEPS_7 with a smaller count, in the same way as STEPS_5 repeats
// STEPS_4; keep the two ids equal if the creature ever changes.
constexpr StepDef STEPS_8[] = {
    hunt(creature(5), 10, "Hunt 10 more Bloomhorns in Cairnfall."),
};
constexpr StepDef STEPS_9[] = {
    slay(creature(65), 1, "Slay the Last Cairn, deep in Cairnfall."),
};
// Two steps: reach area 6, then return to NPC 1. step_title builds its "Sail to" text from the
// area's own name while the hint spells out Glasswake, so a different AreaId needs a new hint as
// well.
constexpr StepDef STEPS_12[] = {
    event(QuestEvent{QuestEvent::Sailed{AreaId{6}}}, 1,
          "Sail to Glasswake: stand on any dock and pick it on the map."),
    talk(NpcId{1}, "Go back and tell Nell on Wickhaven dock."),
};
// The places in the hint are advice. KillTarget has a creature id but no area, so the step itself
// can't limit where the kills happen.
constexpr StepDef STEPS_13[] = {
    hunt(creature(22), 20, "Hunt 20 Sunjackals in Sunward or Cinderwell, on Glasswake."),
};
// Taken at turn-in: a stock of 9 is refused as Missing and one of 12 is left with 2. The check
// runs before anything is removed, so a refused turn-in costs the player no cuts.
constexpr StepDef STEPS_14[] = {
    bring(MaterialId{6}, 10, true,
          "Bring Nell 10 wild cuts. Cinderwell's creatures drop them into your Pack's Materials."),
};
constexpr StepDef STEPS_15[] = {
    slay(creature(29), 1, "Slay the Lamp Oracle, deep in Cinderwell."),
};
// As with the Sunjackals, the two caves are named for the player's sake and the creature id is the
// whole target.
constexpr StepDef STEPS_16[] = {
    hunt(creature(23), 20, "Hunt 20 Cinderimps in Cinderwell or Kilnheart."),
};
// Last fight of the armor line. Its quest takes the Ember piece, bases 49 to 51, and gives the
// Cinder one, bases 52 to 54.
constexpr StepDef STEPS_17[] = {
    slay(creature(30), 1, "Slay Flarebound, deep in Kilnheart."),
};
// PickedDepth has no fields, so neither the cave nor the chosen depth can matter to the step.
constexpr StepDef STEPS_10[] = {
    event(QuestEvent{QuestEvent::PickedDepth{}}, 1,
          "Stand in any cave's mouth: it now asks how deep. Pick a depth and go in."),
};
// The step knows a material and an amount, not where the wheat came from. turn_in takes one unit
// of material 1 from the stock however it got there.
constexpr StepDef STEPS_30[] = {
    bring(MaterialId{1}, 1, true,
          "Go through the orchard gate behind Wickhaven, grow wheat in the Keepfield, and bring Nell one."),
};
// Tilled and Sowed don't say which cell was worked, so a step can't ask for four different ones.
// Tilling comes first because sowing needs tilled cells.
constexpr StepDef STEPS_31[] = {
    event(QuestEvent{QuestEvent::Tilled{}}, 4, "Click bare Keepfield cells to till four of them."),
    event(QuestEvent{QuestEvent::Sowed{}}, 4, "Click tilled cells to sow four. Each takes one grain."),
};
constexpr StepDef STEPS_32[] = {
    event(QuestEvent{QuestEvent::Harvested{}}, 4, "Cut four ripe crops with a scythe (Hollis sells one)."),
};
// The hint accepts dishes and ingredients alike, and Cooked doesn't say what was made, so the step
// can't tell them apart.
constexpr StepDef STEPS_33[] = {
    event(QuestEvent{QuestEvent::Cooked{}}, 5,
          "Stand by Odile's fire and make five dishes or ingredients (Crafting, F)."),
};
constexpr StepDef STEPS_34[] = {
    event(QuestEvent{QuestEvent::Ate{}}, 1, "Eat a dish from the Materials tab of your Pack."),
};

// The number in an AFTER_ name is the quest that waits, and the value is the quest it waits for:
// quest 11 needs quest 3 Done. A list may hold several ids, and then each of them must be Done.
constexpr QuestId AFTER_11[] = {QuestId{3}};
// Quests 4 and 1 both wait for quest 11, so the line forks here: 4 leads on through the armor
// swaps, while 1 leads to 2 and ends there.
constexpr QuestId AFTER_4[] = {QuestId{11}};
constexpr QuestId AFTER_1[] = {QuestId{11}};
// One of two links in this list that also carry a level: quest 2 needs quest 1 Done and has a
// Level requirement of 5.
constexpr QuestId AFTER_2[] = {QuestId{1}};
constexpr QuestId AFTER_5[] = {QuestId{4}};
constexpr QuestId AFTER_6[] = {QuestId{5}};
constexpr QuestId AFTER_7[] = {QuestId{6}};
constexpr QuestId AFTER_8[] = {QuestId{7}};
constexpr QuestId AFTER_9[] = {QuestId{8}};
// The main chain goes from quest 9 to quest 12, since 10 and 11 belong elsewhere, and quest 12
// adds a Level requirement of 20. From there it runs on in id order to 17.
constexpr QuestId AFTER_12[] = {QuestId{9}};
constexpr QuestId AFTER_13[] = {QuestId{12}};
constexpr QuestId AFTER_14[] = {QuestId{13}};
constexpr QuestId AFTER_15[] = {QuestId{14}};
constexpr QuestId AFTER_16[] = {QuestId{15}};
constexpr QuestId AFTER_17[] = {QuestId{16}};
// Within the Keepfield line, quests 32 and 34 are the ones with a prerequisite. Quests 30, 31 and
// 33 have just their Novas requirement, so none of them holds back another.
constexpr QuestId AFTER_32[] = {QuestId{31}};
constexpr QuestId AFTER_34[] = {QuestId{33}};

// Row order is visible to players, as the quest log and the lists of offered quests follow it, so
// place a new quest by story and not by id. Omitted fields keep their QuestDef defaults: no
// requirement, no prerequisites, nothing handed in or given. Designated initializers must keep the
// order in which QuestDef declares its fields. The array size must match the rows: one row too
// many doesn't compile, and one too few leaves a default row with id 0, which build_index rejects.
constexpr std::array<QuestDef, 22> QUEST_ROWS{{
    {
        .id = QuestId{3},
        .title = "Something Warmer",
        .giver = NpcId{1},
        .line = LineId{2},
        .requirement = {Requirement::ClassChosen, 0},
        .steps = STEPS_3,
        .hand_in = HAND_IN_HOMESPUN,
        .rewards = REWARD_KINDLING,
        .motes = 100,
        .xp_levels = 0,
        .ember_charm = false,
        .kept_through_nova = false,
        .drop_on_turn_in = false,
        .offer = "That homespun won't keep a Reedfin off you. Give it here, I've something warmer.",
        .lore = "Nell keeps a chest of armor under the bait nets. Nobody has ever seen her fill it.",
        .turn_in_text = "There. Fits like it was made for you. Wear it, mind, don't just carry it.",
    },
    {
        .id = QuestId{11},
        .title = "Off the Wind",
        .giver = NpcId{1},
        .line = LineId{2},
        .prerequisites = AFTER_11,
        .steps = STEPS_11,
        .motes = 250,
        .xp_levels = 1,
        .ember_charm = true,
        .kept_through_nova = false,
        .drop_on_turn_in = false,
        .offer =
            "Warmer, isn't it? Now go and earn it. Mossreach is one crossing east, past the end of this pier.",
        .lore =
            "Everyone who washes up on the dock gets the same advice. Nell has never once been thanked for it.",
        .turn_in_text = "There you are. Not dead, and better dressed. The wind picked well.",
    },
    {
        .id = QuestId{4},
        .title = "Thin the Shallows",
        .giver = NpcId{1},
        .line = LineId{2},
        .prerequisites = AFTER_4,
        .steps = STEPS_4,
        .motes = 250,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = false,
        .drop_on_turn_in = false,
        .offer =
            "Reedfins are into the nets again. Go down into Rootdeep and thin them out. Twenty should do.",
        .lore = "Rootdeep floods and drains every morning, and every morning the same Reedfins are in it.",
        .turn_in_text = "Twenty? The nets'll thank you. I won't, I'm too old to start.",
    },
    {
        .id = QuestId{1},
        .title = "Let the Wind Take You",
        .giver = NpcId{1},
        .line = LineId{2},
        .prerequisites = AFTER_1,
        .steps = STEPS_1,
        .motes = 250,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = true,
        .drop_on_turn_in = false,
        .offer = "Tired of walking? Let the wind do it. It's been doing it for me for years.",
        .lore =
            "The wind between the islands always goes the same way round. Nobody on the dock remembers it doing otherwise.",
        .turn_in_text = "See? The wind knows the way. Mostly.",
    },
    {
        .id = QuestId{2},
        .title = "Mind the Rifts",
        .giver = NpcId{1},
        .line = LineId{2},
        .requirement = {Requirement::Level, 5},
        .prerequisites = AFTER_2,
        .steps = STEPS_2,
        .motes = 250,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = true,
        .drop_on_turn_in = false,
        .offer =
            "Now and then a Warden Rift opens in a cave. Don't stand there gawping. Step through and thin out whatever's on the other side.",
        .lore =
            "Where the air wears thin a Warden Rift opens, and something on the far side holds it open a while.",
        .turn_in_text = "Back in one piece. The Rift didn't want you to leave, did it?",
    },
    {
        .id = QuestId{5},
        .title = "Mend the Nets",
        .giver = NpcId{1},
        .line = LineId{2},
        .prerequisites = AFTER_5,
        .steps = STEPS_5,
        .motes = 250,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = false,
        .drop_on_turn_in = false,
        .offer = "They're back in the nets already. Ten more, and make them remember it this time.",
        .lore = "Nell mends the same tear in the same net every evening. By morning it's always there again.",
        .turn_in_text = "Quiet nets. Quiet the whole night through. Every night.",
    },
    {
        .id = QuestId{6},
        .title = "The Reedmother",
        .giver = NpcId{1},
        .line = LineId{2},
        .prerequisites = AFTER_6,
        .steps = STEPS_6,
        .hand_in = HAND_IN_KINDLING,
        .rewards = REWARD_BRAMBLE,
        .motes = 600,
        .xp_levels = 2,
        .ember_charm = false,
        .kept_through_nova = false,
        .drop_on_turn_in = false,
        .offer =
            "Something keeps making Reedfins down there. Find her at the bottom of Rootdeep. Bring your old armor back after.",
        .lore = "The Reedmother lays at dawn. By the next dawn, the same brood is waiting to hatch again.",
        .turn_in_text =
            "She'll be back, they always are. Here, swap me that old piece for this. Bramble-tough.",
    },
    {
        .id = QuestId{7},
        .title = "Antlers in the Ruins",
        .giver = NpcId{1},
        .line = LineId{2},
        .prerequisites = AFTER_7,
        .steps = STEPS_7,
        .motes = 400,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = false,
        .drop_on_turn_in = false,
        .offer =
            "Bloomhorns are trampling the old wall in Cairnfall. Twenty of them, and they'll get the message.",
        .lore = "Cairnfall was a wall once. Then the stones got up, and the Bloomhorns moved into the gaps.",
        .turn_in_text = "That'll quiet them. For a morning, anyway.",
    },
    {
        .id = QuestId{8},
        .title = "Off the Wall",
        .giver = NpcId{1},
        .line = LineId{2},
        .prerequisites = AFTER_8,
        .steps = STEPS_8,
        .motes = 400,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = false,
        .drop_on_turn_in = false,
        .offer = "Bloomhorns are back at the wall already. Ten more, if you would.",
        .lore =
            "Moss grows on the Bloomhorns' antlers, and it glows. In the dark of the ruins you can count them by it.",
        .turn_in_text = "Ten. The wall'll stand till morning. It always does.",
    },
    {
        .id = QuestId{9},
        .title = "The Last Cairn",
        .giver = NpcId{1},
        .line = LineId{2},
        .prerequisites = AFTER_9,
        .steps = STEPS_9,
        .hand_in = HAND_IN_BRAMBLE,
        .rewards = REWARD_ORCHARD,
        .motes = 1000,
        .xp_levels = 2,
        .ember_charm = false,
        .kept_through_nova = false,
        .drop_on_turn_in = false,
        .offer =
            "There's a cairn in the deep of Cairnfall that won't lie down. Put it down. Bring your Bramble back.",
        .lore =
            "The Last Cairn walks a step behind the First. Where one falls, the other is already standing up.",
        .turn_in_text = "Orchard-grown, this. Wove it from the trees that never fruit. Wear it well.",
    },
    {
        .id = QuestId{12},
        .title = "Past the Last Dock",
        .giver = NpcId{1},
        .line = LineId{2},
        .requirement = {Requirement::Level, 20},
        .prerequisites = AFTER_12,
        .steps = STEPS_12,
        .motes = 500,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = true,
        .drop_on_turn_in = false,
        .offer =
            "Wind goes past Verdance now, all the way to Cindral. Hot place. Go see if the Lamp's still where they left it.",
        .lore =
            "Cindral is the island nearest the Lamp. Folk there say the heat comes up out of the ground now, not down.",
        .turn_in_text = "Still burning, is it? ...Good. Good. That's good.",
    },
    {
        .id = QuestId{13},
        .title = "Jackals at the Well",
        .giver = NpcId{1},
        .line = LineId{2},
        .prerequisites = AFTER_13,
        .steps = STEPS_13,
        .motes = 500,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = false,
        .drop_on_turn_in = false,
        .offer =
            "Cindral's got jackals that pray. Down in Cinderwell, on Glasswake. Twenty of them, and don't let them convert you.",
        .lore =
            "Cinderwell was dug to reach the Lamp's oil. The priests stayed to guard it after the oil stopped coming.",
        .turn_in_text = "Twenty. Quiet sort of creature, for one that howls.",
    },
    {
        .id = QuestId{14},
        .title = "Something Besides Fish",
        .giver = NpcId{1},
        .line = LineId{2},
        .prerequisites = AFTER_14,
        .steps = STEPS_14,
        .motes = 500,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = false,
        .drop_on_turn_in = false,
        .offer =
            "Those jackals are good eating, believe it or not. Bring me ten wild cuts. The dock's sick of fish.",
        .lore =
            "Nothing in Cinderwell spoils. Meat from its jackals keeps as long as you like, like everything else.",
        .turn_in_text = "Jackal stew tonight. Don't tell anyone what's in it.",
    },
    {
        .id = QuestId{15},
        .title = "The Lamp Oracle",
        .giver = NpcId{1},
        .line = LineId{2},
        .prerequisites = AFTER_15,
        .steps = STEPS_15,
        .hand_in = HAND_IN_ORCHARD,
        .rewards = REWARD_EMBER,
        .motes = 2000,
        .xp_levels = 2,
        .ember_charm = false,
        .kept_through_nova = false,
        .drop_on_turn_in = false,
        .offer =
            "There's one at the bottom of Cinderwell who says she speaks for the Lamp. Ask her to stop. Bring your Orchard back.",
        .lore =
            "Pilgrims still bring the Lamp Oracle questions. She gives every one of them the same answer.",
        .turn_in_text = "Ember, this. Still warm. Don't ask me where it's been.",
    },
    {
        .id = QuestId{16},
        .title = "Sparks in the Kiln",
        .giver = NpcId{1},
        .line = LineId{2},
        .prerequisites = AFTER_16,
        .steps = STEPS_16,
        .motes = 900,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = false,
        .drop_on_turn_in = false,
        .offer =
            "Emberfall's kiln is full of imps flicking sparks. Twenty of them. Keep your eyebrows if you can.",
        .lore =
            "Kilnheart fired the pots Cindral ate from. The fires never went out, even after the cooks did.",
        .turn_in_text = "Twenty. You smell like singed hair, you know.",
    },
    {
        .id = QuestId{17},
        .title = "Flarebound",
        .giver = NpcId{1},
        .line = LineId{2},
        .prerequisites = AFTER_17,
        .steps = STEPS_17,
        .hand_in = HAND_IN_EMBER,
        .rewards = REWARD_CINDER,
        .motes = 3000,
        .xp_levels = 2,
        .ember_charm = false,
        .kept_through_nova = false,
        .drop_on_turn_in = false,
        .offer =
            "Something in the heart of the kiln wants out, and it's angry about it. Put it out. Bring me that Ember piece.",
        .lore = "Flarebound was a fire someone meant to keep. It was kept too well.",
        .turn_in_text = "Cinder. Earned where it burns hottest. Wear it, and don't come back smoking.",
    },
    {
        .id = QuestId{10},
        .title = "Deeper Down",
        .giver = NpcId{1},
        .line = LineId{2},
        .requirement = {Requirement::Novas, 1},
        .steps = STEPS_10,
        .motes = 250,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = true,
        .drop_on_turn_in = false,
        .offer =
            "The caves go further than you've been. Same mouth, deeper rooms. Pick how far down at the door.",
        .lore =
            "Every cave runs deeper than its first rooms. The deeper rooms hold the same kin, older and harder.",
        .turn_in_text = "Further down, the air's older. You'll get used to it.",
    },
    {
        .id = QuestId{30},
        .title = "The First Fruit",
        .giver = NpcId{1},
        .line = LineId{3},
        .requirement = {Requirement::Novas, 1},
        .steps = STEPS_30,
        .motes = 250,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = true,
        .drop_on_turn_in = false,
        .offer =
            "One tree in the orchard kept its fruit. The gate's open now. Grow me something, would you? Just the one.",
        .lore =
            "Behind Wickhaven the orchard blooms and never fruits. Since your Nova, one patch of it keeps time.",
        .turn_in_text = "Wheat. Real wheat, grown here. I'd almost forgotten the smell.",
    },
    {
        .id = QuestId{31},
        .title = "Break Ground",
        .giver = NpcId{4},
        .line = LineId{3},
        .requirement = {Requirement::Novas, 1},
        .steps = STEPS_31,
        .motes = 250,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = true,
        .drop_on_turn_in = false,
        .offer = "That bed's yours. Turn the soil, put grain in it. I'll show you the rest when it's up.",
        .lore =
            "The Keepfield's ground keeps time only while someone tends it. Left alone, it holds still like everything else.",
        .turn_in_text = "Good. Water speeds it. Dry, it takes twice as long, but it never spoils.",
    },
    {
        .id = QuestId{32},
        .title = "The First Cut",
        .giver = NpcId{4},
        .line = LineId{3},
        .requirement = {Requirement::Novas, 1},
        .prerequisites = AFTER_32,
        .steps = STEPS_32,
        .motes = 250,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = true,
        .drop_on_turn_in = false,
        .offer =
            "When it's ripe it'll shine a little. Bring a scythe and cut it. What you cut, you can sow again.",
        .lore = "Hollis keeps the Keepfield. Nobody remembers who gave it him.",
        .turn_in_text = "There. Ground that keeps time. The more you work it, the more of it I'll give you.",
    },
    {
        .id = QuestId{33},
        .title = "Light the Hearth",
        .giver = NpcId{5},
        .line = LineId{3},
        .requirement = {Requirement::Novas, 1},
        .steps = STEPS_33,
        .motes = 250,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = true,
        .drop_on_turn_in = false,
        .offer =
            "This hearth is where dishes are made. Stand by me and make five. Flour will do, or a bit of meat.",
        .lore = "Odile's fire burns the way a fire should. Nobody asks where she found the wood.",
        .turn_in_text = "Five. Not all of them, I'd guess, but five. You'll get steadier.",
    },
    {
        .id = QuestId{34},
        .title = "Something Warm",
        .giver = NpcId{5},
        .line = LineId{3},
        .requirement = {Requirement::Novas, 1},
        .prerequisites = AFTER_34,
        .steps = STEPS_34,
        .motes = 250,
        .xp_levels = 1,
        .ember_charm = false,
        .kept_through_nova = true,
        .drop_on_turn_in = false,
        .offer = "Now eat one. A good dish keeps you going: more Health, more Mana, for a while.",
        .lore = "A meal lasts while you're out in the world. It waits, like the crops, while you're away.",
        .turn_in_text = "Better? Set one to keep up when you hunt, and you won't have to think of it.",
    },
}};

// Rows must stand in id order without gaps, because line() turns an id straight into a position.
// The ids are the ones the quests above carry in their line field.
constexpr std::array<LineDef, 2> LINE_ROWS{{
    {"Kindled's Armor", LineId{2}},
    {"The Keepfield", LineId{3}},
}};
// Line ids start here, so 0 and 1 belong to no line and line() answers nullptr for both.
constexpr uint8_t FIRST_LINE = 2;
// Stops the build when the rows and the id arithmetic in line() drift apart. Each row is checked
// by name, so a third line needs a further condition here.
static_assert(LINE_ROWS[0].id.value == FIRST_LINE && LINE_ROWS[1].id.value == FIRST_LINE + 1);

// Row position + 1 of each quest id 1..34, 0 where no quest has the id.
constexpr size_t INDEXED = 34;
// Storing position + 1 leaves 0 free to mean "no quest", which a plain position couldn't do
// because row 0 is a real quest. Quest 3 is in row 0 and gets 1, quest 11 in row 1 gets 2, and
// quest 34 in row 21 gets 22. Ids 18 to 29 are unused and stay 0. The extra array element lets an
// id serve as the subscript without an offset.
constexpr std::array<uint8_t, INDEXED + 1> build_index() {
  std::array<uint8_t, INDEXED + 1> index{};
  for (size_t i = 0; i < QUEST_ROWS.size(); ++i) {
    uint16_t id = QUEST_ROWS[i].id.value;
    // A throw reached during constant evaluation is a compile error, so a bad id stops the build.
    // The range tests must come before index[id] is read, or a large id would reach past the
    // array. Id 0 is refused because quest() treats that slot as empty.
    if (id == 0 || id > INDEXED || index[id] != 0) throw "quest ids are 1..34 and unique";
    // The cast loses nothing up to 255 rows.
    index[id] = static_cast<uint8_t>(i + 1);
  }
  return index;
}
// Being constexpr is what forces build_index to run in the compiler; as an ordinary variable it
// could be filled at startup, and a bad id would then throw in the running program.
constexpr auto QUEST_INDEX = build_index();

}  // namespace

// constinit rules out setup at program start, so static initializers in other source files can
// read the table whatever order they run in. The span points at the rows and copies nothing.
constinit const std::span<const QuestDef> QUESTS{QUEST_ROWS};
constinit const std::span<const LineDef> LINES{LINE_ROWS};

// Answers nullptr for an id without a quest, so callers with ids from outside must check. Quest 11
// finds 2 in the index and yields row 1; quest 20 finds 0, and quest 35 is stopped by the bound
// before the index is read. The pointer refers to static data, so it stays valid for the whole run
// and nobody has to free it.
const QuestDef* quest(QuestId id) {
  if (id.value > INDEXED || QUEST_INDEX[id.value] == 0) return nullptr;
  return &QUEST_ROWS[QUEST_INDEX[id.value] - 1];
}

const LineDef* line(LineId id) {
  if (id.value < FIRST_LINE || static_cast<size_t>(id.value - FIRST_LINE) >= LINE_ROWS.size()) return nullptr;
  return &LINE_ROWS[id.value - FIRST_LINE];
}

}  // namespace tarvoln::quests
