/*
 * Holds the compiled-in item rows and drop tables and answers lookups on them, though the lookups
 * read the registry's copies and not the arrays below. Registry::build copies the base rows first
 * and the rows of the modules it is given after them, and a search takes the first match, so an id
 * must stay unique across the arrays. Each drop table points at one of the DROPS arrays through a
 * span, so a copied table still refers to the entries here. The rows are constexpr and therefore
 * ready before any run-time initialisation that might build the registry.
 */
#include "world/item_bases.hpp"

#include "world/registry.hpp"

namespace tarvoln::items {

std::string_view slot_name(Slot slot) {
  // There is no default case, so a compiler that warns about unhandled enumerators will point here
  // when a slot is added. The returned views refer to string literals and stay valid for the whole
  // run.
  switch (slot) {
    case Slot::Weapon: return "Weapon";
    case Slot::Shield: return "Shield";
    case Slot::Helm: return "Helm";
    case Slot::Armor: return "Armor";
    case Slot::Hand: return "Hand";
    case Slot::OtherHand: return "Other hand";
  }
  // Reached only by a value outside the six enumerators, such as Slot{6}, which the uint8_t
  // underlying type can hold.
  return "?";
}

// The search is linear and the pointer leads into the registry's own vector, so callers neither
// own nor free it. An id that belongs to an absent module yields nullptr, so a stored id needs a
// check before use.
const ItemBase* item_base(ItemBaseId id) { return registry::registry().item_base(id); }

std::span<const ItemBase> bases() { return registry::registry().item_bases; }

// The Morrow Raider shows the effect of the cave: its one table below is bound to cave 1, so
// creature 2 with cave 1 finds DROPS_1, while creature 2 with cave 3 or with no cave finds
// nothing. An unbound table, such as the Reedmother's, is found in all three cases.
const DropTable* drop_table(CreatureId creature, std::optional<CaveId> cave) {
  return registry::registry().drop_table(creature, cave);
}

std::span<const DropTable> drop_tables() { return registry::registry().drop_tables; }

namespace {
// Drop entries, one array per table in table order; chances are the floats nearest the decimals.
constexpr DropEntry DROPS_1[] = {{ItemBaseId{24}, 0.05f}};
// Base 10 heads a shield family, which Registry::variants lists as 10, 11 and 12; the other four
// bases stand for themselves. At 0.01, base 71 is ten times rarer than 70, 78 or 4.
constexpr DropEntry DROPS_2[] = {{ItemBaseId{10}, 0.05f}, {ItemBaseId{70}, 0.1f}, {ItemBaseId{71}, 0.01f}, {ItemBaseId{78}, 0.1f}, {ItemBaseId{4}, 0.1f}};
// The five bases of DROPS_2 plus 24 from DROPS_1, at lower chances. Bases 70, 78, 4 and 71 fall to
// a twentieth, for example 0.1 to 0.005, but 10 and 24 only to a tenth, 0.05 to 0.005. Base 71 has
// moved to the end, so positions do not match those in DROPS_2.
constexpr DropEntry DROPS_3[] = {{ItemBaseId{10}, 0.005f}, {ItemBaseId{70}, 0.005f}, {ItemBaseId{78}, 0.005f}, {ItemBaseId{4}, 0.005f}, {ItemBaseId{24}, 0.005f}, {ItemBaseId{71}, 0.0005f}};
constexpr DropEntry DROPS_4[] = {{ItemBaseId{77}, 0.01f}};
// Like DROPS_3, but without 10 and with 77 from DROPS_4 added, whose 0.01 becomes 0.0005.
constexpr DropEntry DROPS_5[] = {{ItemBaseId{70}, 0.005f}, {ItemBaseId{78}, 0.005f}, {ItemBaseId{4}, 0.005f}, {ItemBaseId{24}, 0.005f}, {ItemBaseId{71}, 0.0005f}, {ItemBaseId{77}, 0.0005f}};
// Base 71 stands at 0.005 here, ten times its chance in DROPS_3 and DROPS_5 but half the 0.01 of
// DROPS_2.
constexpr DropEntry DROPS_6[] = {{ItemBaseId{71}, 0.005f}};
constexpr DropEntry DROPS_7[] = {{ItemBaseId{79}, 0.05f}};
constexpr DropEntry DROPS_8[] = {{ItemBaseId{21}, 0.08f}, {ItemBaseId{72}, 0.01f}};
// Gathers 71 from DROPS_6, 79 from DROPS_7, and 21 and 72 from DROPS_8. No single divisor gives
// these numbers: 71 keeps its 0.005, 79 falls to a tenth, 21 to a sixteenth (0.08 to 0.005) and 72
// to a twentieth.
constexpr DropEntry DROPS_9[] = {{ItemBaseId{21}, 0.005f}, {ItemBaseId{71}, 0.005f}, {ItemBaseId{79}, 0.005f}, {ItemBaseId{72}, 0.0005f}};
// Base 5 heads the pair 5 and 6. Base 80 has 0.08 here but 0.1 in DROPS_11 and DROPS_17; chances
// belong to the table and not to the item, so changing one leaves the others as they are.
constexpr DropEntry DROPS_10[] = {{ItemBaseId{5}, 0.1f}, {ItemBaseId{74}, 0.1f}, {ItemBaseId{80}, 0.08f}, {ItemBaseId{73}, 0.01f}};
constexpr DropEntry DROPS_11[] = {{ItemBaseId{74}, 0.1f}, {ItemBaseId{80}, 0.1f}, {ItemBaseId{73}, 0.01f}, {ItemBaseId{32}, 0.1f}};
// Joins DROPS_10 and DROPS_11, with the bases they share, 74, 80 and 73, entered once.
constexpr DropEntry DROPS_12[] = {{ItemBaseId{5}, 0.005f}, {ItemBaseId{74}, 0.005f}, {ItemBaseId{80}, 0.005f}, {ItemBaseId{32}, 0.005f}, {ItemBaseId{73}, 0.0005f}};
constexpr DropEntry DROPS_13[] = {{ItemBaseId{76}, 0.75f}, {ItemBaseId{75}, 0.01f}};
// The common entry is cut far more than the rare one: 76 goes from 0.75 to 0.005, a
// hundred-and-fiftieth, and 75 from 0.01 to 0.0005, a twentieth.
constexpr DropEntry DROPS_14[] = {{ItemBaseId{76}, 0.005f}, {ItemBaseId{75}, 0.0005f}};
constexpr DropEntry DROPS_15[] = {{ItemBaseId{81}, 0.75f}, {ItemBaseId{82}, 0.01f}};
// The same cut as from DROPS_13 to DROPS_14: 81 from 0.75 to 0.005 and 82 from 0.01 to 0.0005.
constexpr DropEntry DROPS_16[] = {{ItemBaseId{81}, 0.005f}, {ItemBaseId{82}, 0.0005f}};
// Base 80 is a row of BASE, while the other five are the rows of CINDERWELL, so the table needs
// both sets in the registry for its ids to resolve.
constexpr DropEntry DROPS_17[] = {{ItemBaseId{83}, 0.1f}, {ItemBaseId{84}, 0.1f}, {ItemBaseId{85}, 0.1f}, {ItemBaseId{86}, 0.01f}, {ItemBaseId{80}, 0.1f}, {ItemBaseId{87}, 0.1f}};
constexpr DropEntry DROPS_18[] = {{ItemBaseId{83}, 0.005f}, {ItemBaseId{84}, 0.005f}, {ItemBaseId{85}, 0.005f}, {ItemBaseId{86}, 0.0005f}, {ItemBaseId{80}, 0.005f}, {ItemBaseId{87}, 0.005f}};
constexpr DropEntry DROPS_19[] = {{ItemBaseId{88}, 0.01f}, {ItemBaseId{89}, 0.1f}, {ItemBaseId{90}, 0.1f}, {ItemBaseId{91}, 0.1f}};
// DROPS_19 in the same order, each chance at a twentieth, with the rare base 88 again in front.
constexpr DropEntry DROPS_20[] = {{ItemBaseId{88}, 0.0005f}, {ItemBaseId{89}, 0.005f}, {ItemBaseId{90}, 0.005f}, {ItemBaseId{91}, 0.005f}};
}  // namespace

namespace rows {

// Columns: id, name, slot, class, value, wear level, swing, boss swing, bonus, armor, hit, dam,
// healing, requirements.
constexpr std::array<ItemBase, 45> BASE{{
    {ItemBaseId{1}, "Driftwood Staff", Slot::Weapon, std::nullopt, 1, 0, {2, 6}, {1, 4}, {0, 0, 0, 0, 0}, 0, 1, 0, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{2}, "Mossbranch Club", Slot::Weapon, std::nullopt, 1, 0, {2, 6}, {1, 4}, {0, 0, 0, 0, 0}, 0, 1, 0, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{3}, "Thornpin Dagger", Slot::Weapon, std::nullopt, 2, 0, {2, 6}, {1, 4}, {0, 0, 0, 0, 0}, 0, 1, 0, 0, {0, 0, 2, 0, 0}},
    {ItemBaseId{4}, "Galeglass Wand", Slot::Weapon, std::nullopt, 8, 0, {5, 15}, {5, 15}, {0, 4, 0, 0, 200}, 0, 0, 0, 0, {0, 7, 0, 0, 0}},
    {ItemBaseId{5}, "Barkcleaver", Slot::Weapon, std::nullopt, 8, 0, {18, 34}, {19, 36}, {0, 0, 0, 0, 0}, 0, 0, 0, 0, {6, 0, 0, 0, 0}},
    {ItemBaseId{6}, "Reedquill Blade", Slot::Weapon, std::nullopt, 11, 0, {18, 34}, {19, 36}, {0, 0, 0, 0, 0}, 0, 0, 0, 0, {0, 0, 7, 0, 0}},
    {ItemBaseId{10}, "Bark Buckler", Slot::Shield, std::nullopt, 3, 0, {0, 0}, {0, 0}, {0, 0, 0, 100, 0}, 10, 0, 0, 0, {2, 0, 0, 0, 0}},
    {ItemBaseId{11}, "Omenfire Lantern", Slot::Shield, std::nullopt, 5, 0, {0, 0}, {0, 0}, {0, 0, 0, 100, 0}, 10, 0, 0, 0, {0, 4, 0, 0, 0}},
    {ItemBaseId{12}, "Parrying Thorn", Slot::Shield, std::nullopt, 6, 0, {0, 0}, {0, 0}, {0, 0, 0, 100, 0}, 10, 0, 0, 0, {0, 0, 5, 0, 0}},
    {ItemBaseId{20}, "Moss Cap", Slot::Helm, std::nullopt, 1, 0, {0, 0}, {0, 0}, {0, 0, 0, 0, 0}, 2, 0, 0, 11, {0, 0, 0, 0, 0}},
    {ItemBaseId{21}, "Barkplate Helm", Slot::Helm, std::nullopt, 9, 0, {0, 0}, {0, 0}, {2, 2, 0, 100, 100}, 8, 0, 0, 10, {5, 0, 0, 0, 0}},
    {ItemBaseId{22}, "Woven Reed Vest", Slot::Armor, std::nullopt, 2, 0, {0, 0}, {0, 0}, {0, 0, 0, 125, 0}, 28, 1, 0, 2, {0, 0, 0, 0, 0}},
    {ItemBaseId{23}, "Buckhide Jerkin", Slot::Armor, std::nullopt, 8, 8, {0, 0}, {0, 0}, {0, 0, 0, 250, 0}, 36, 2, 0, 3, {0, 0, 0, 0, 0}},
    {ItemBaseId{24}, "Orchard Gloves", Slot::Hand, std::nullopt, 4, 0, {0, 0}, {0, 0}, {0, 0, 0, 60, 120}, 0, 0, 0, 5, {0, 0, 0, 0, 0}},
    {ItemBaseId{31}, "Lanternbrass Ring", Slot::Hand, std::nullopt, 6, 0, {0, 0}, {0, 0}, {0, 0, 0, 60, 120}, 0, 0, 0, 5, {0, 0, 0, 0, 0}},
    {ItemBaseId{32}, "Cairn Signet", Slot::Hand, std::nullopt, 14, 14, {0, 0}, {0, 0}, {0, 0, 0, 0, 0}, 4, 3, 0, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{33}, "Homespun Mail", Slot::Armor, Class::Bulwark, 1, 1, {0, 0}, {0, 0}, {0, 0, 0, 10, 0}, 24, 0, 0, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{34}, "Homespun Leathers", Slot::Armor, Class::Skirmisher, 1, 1, {0, 0}, {0, 0}, {0, 0, 0, 0, 50}, 12, 2, 1, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{35}, "Homespun Robe", Slot::Armor, Class::Windcaller, 1, 1, {0, 0}, {0, 0}, {0, 1, 0, 0, 0}, 8, 0, 0, 2, {0, 0, 0, 0, 0}},
    {ItemBaseId{40}, "Kindling Mail", Slot::Armor, Class::Bulwark, 1, 1, {0, 0}, {0, 0}, {0, 0, 0, 100, 0}, 24, 1, 0, 1, {0, 0, 0, 0, 0}},
    {ItemBaseId{41}, "Kindling Leathers", Slot::Armor, Class::Skirmisher, 1, 1, {0, 0}, {0, 0}, {0, 0, 0, 100, 25}, 16, 1, 0, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{42}, "Kindling Robe", Slot::Armor, Class::Windcaller, 1, 1, {0, 0}, {0, 0}, {0, 1, 0, 0, 20}, 12, 0, 0, 3, {0, 0, 0, 0, 0}},
    {ItemBaseId{43}, "Bramble Mail", Slot::Armor, Class::Bulwark, 6, 6, {0, 0}, {0, 0}, {0, 0, 0, 200, 0}, 36, 2, 0, 1, {0, 0, 0, 0, 0}},
    {ItemBaseId{44}, "Bramble Leathers", Slot::Armor, Class::Skirmisher, 6, 6, {0, 0}, {0, 0}, {0, 0, 0, 200, 50}, 28, 1, 0, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{45}, "Bramble Robe", Slot::Armor, Class::Windcaller, 6, 6, {0, 0}, {0, 0}, {0, 2, 0, 0, 50}, 22, 0, 0, 5, {0, 0, 0, 0, 0}},
    {ItemBaseId{46}, "Orchard Mail", Slot::Armor, Class::Bulwark, 16, 16, {0, 0}, {0, 0}, {0, 0, 0, 400, 0}, 42, 2, 0, 1, {0, 0, 0, 0, 0}},
    {ItemBaseId{47}, "Orchard Leathers", Slot::Armor, Class::Skirmisher, 16, 16, {0, 0}, {0, 0}, {0, 0, 0, 400, 100}, 34, 2, 1, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{48}, "Orchard Robe", Slot::Armor, Class::Windcaller, 16, 16, {0, 0}, {0, 0}, {0, 3, 0, 0, 100}, 24, 0, 0, 8, {0, 0, 0, 0, 0}},
    {ItemBaseId{49}, "Ember Mail", Slot::Armor, Class::Bulwark, 26, 26, {0, 0}, {0, 0}, {0, 0, 0, 800, 0}, 52, 2, 0, 1, {0, 0, 0, 0, 0}},
    {ItemBaseId{50}, "Ember Leathers", Slot::Armor, Class::Skirmisher, 26, 26, {0, 0}, {0, 0}, {0, 0, 0, 800, 200}, 44, 2, 1, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{51}, "Ember Robe", Slot::Armor, Class::Windcaller, 26, 26, {0, 0}, {0, 0}, {0, 4, 0, 0, 200}, 38, 0, 0, 11, {0, 0, 0, 0, 0}},
    {ItemBaseId{52}, "Cinder Mail", Slot::Armor, Class::Bulwark, 36, 36, {0, 0}, {0, 0}, {0, 0, 0, 1000, 0}, 56, 3, 0, 1, {0, 0, 0, 0, 0}},
    {ItemBaseId{53}, "Cinder Leathers", Slot::Armor, Class::Skirmisher, 36, 36, {0, 0}, {0, 0}, {0, 0, 0, 1000, 350}, 48, 2, 1, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{54}, "Cinder Robe", Slot::Armor, Class::Windcaller, 36, 36, {0, 0}, {0, 0}, {0, 5, 0, 0, 350}, 42, 0, 0, 14, {0, 0, 0, 0, 0}},
    {ItemBaseId{70}, "Reedcutter", Slot::Weapon, std::nullopt, 3, 3, {18, 24}, {17, 23}, {0, 0, 0, 0, 0}, 0, 0, 1, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{71}, "Coldwater Saber", Slot::Weapon, std::nullopt, 8, 8, {50, 78}, {52, 82}, {0, 0, 0, 0, 0}, 0, 0, 1, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{72}, "Dawnmarch Blade", Slot::Weapon, std::nullopt, 9, 9, {42, 70}, {44, 72}, {0, 0, 0, 200, 50}, 4, 1, 1, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{73}, "Morrow Edge", Slot::Weapon, std::nullopt, 15, 15, {48, 78}, {50, 82}, {1, 0, 0, 0, 0}, 20, 0, 1, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{74}, "Raider's Fork", Slot::Weapon, std::nullopt, 18, 18, {34, 52}, {36, 55}, {0, 0, 0, 0, 0}, 0, 0, 0, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{75}, "Thistledown Blade", Slot::Weapon, std::nullopt, 20, 20, {45, 73}, {59, 82}, {0, 0, 2, 250, 350}, 4, 2, 1, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{76}, "Graftwood Blade", Slot::Weapon, std::nullopt, 35, 35, {76, 108}, {76, 108}, {0, 0, 3, 0, 0}, 8, 0, 6, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{77}, "Hammerhide Helm", Slot::Helm, std::nullopt, 6, 6, {0, 0}, {0, 0}, {0, 1, 0, 120, 60}, 6, 0, 0, 6, {0, 0, 0, 0, 0}},
    {ItemBaseId{78}, "Rootstone", Slot::Hand, std::nullopt, 11, 11, {0, 0}, {0, 0}, {1, 1, 1, 50, 50}, 0, 1, 1, 1, {0, 0, 0, 0, 0}},
    {ItemBaseId{79}, "Stillfrost Shard", Slot::Hand, std::nullopt, 11, 11, {0, 0}, {0, 0}, {0, 0, 0, 0, 0}, 10, 1, 1, 4, {0, 0, 0, 0, 0}},
    {ItemBaseId{80}, "Cairnheart", Slot::Hand, std::nullopt, 20, 20, {0, 0}, {0, 0}, {3, 3, 3, 350, 0}, 4, 2, 2, 8, {0, 0, 0, 0, 0}},
}};

// The columns are those of BASE: Dunefang has value 35, wear level 35, a swing of 55 to 80 and a
// boss swing of 50 to 70. The extern declaration in the header gives the array external linkage
// despite constexpr, and the row count must match there too.
constexpr std::array<ItemBase, 2> SUNWARD{{
    {ItemBaseId{81}, "Dunefang", Slot::Weapon, std::nullopt, 35, 35, {55, 80}, {50, 70}, {0, 0, 0, 0, 0}, 0, 0, 0, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{82}, "Sunward Pike", Slot::Weapon, std::nullopt, 20, 20, {50, 80}, {60, 90}, {3, 0, 0, 400, 100}, 0, 0, 1, 0, {0, 0, 0, 0, 0}},
}};

// Ids run on from SUNWARD without a gap, 83 to 87. Wear levels are not uniform: four rows need
// level 25, but Pilgrim's Crown needs 66. The two swings can also lie far apart, as in Oracle's
// Lance with 42 to 70 against a boss swing of 17 to 32.
constexpr std::array<ItemBase, 5> CINDERWELL{{
    {ItemBaseId{83}, "Oracle's Coin", Slot::Hand, std::nullopt, 25, 25, {0, 0}, {0, 0}, {0, 0, 2, 50, 50}, 10, 2, 2, 10, {0, 0, 0, 0, 0}},
    {ItemBaseId{84}, "Ashbitten Blade", Slot::Weapon, std::nullopt, 25, 25, {40, 66}, {40, 66}, {0, 0, 0, 0, 0}, 0, 0, 3, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{85}, "Oracle's Lance", Slot::Weapon, std::nullopt, 25, 25, {42, 70}, {17, 32}, {0, 5, 0, 150, 800}, 0, 0, 1, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{86}, "Sandpsalm", Slot::Weapon, std::nullopt, 25, 25, {74, 110}, {78, 116}, {0, 4, 0, 0, 600}, 0, 0, 2, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{87}, "Pilgrim's Crown", Slot::Helm, std::nullopt, 66, 66, {0, 0}, {0, 0}, {0, 0, 0, 0, 0}, 18, 0, 0, 20, {0, 0, 0, 0, 0}},
}};

// Ids 88 to 91, again following on directly, so that no id is defined by two of the arrays.
constexpr std::array<ItemBase, 4> KILNHEART{{
    {ItemBaseId{88}, "Kilnknife", Slot::Weapon, std::nullopt, 35, 35, {73, 100}, {73, 100}, {0, 0, 0, 0, 0}, 0, 0, 5, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{89}, "Kilnring", Slot::Hand, std::nullopt, 32, 32, {0, 0}, {0, 0}, {4, 0, 1, 250, 0}, 10, 3, 3, 0, {0, 0, 0, 0, 0}},
    {ItemBaseId{90}, "Clinker Gauntlet", Slot::Hand, std::nullopt, 50, 50, {0, 0}, {0, 0}, {0, 3, 0, 500, 1000}, 10, 0, 0, 2, {0, 0, 0, 0, 0}},
    {ItemBaseId{91}, "Ashveil", Slot::Helm, std::nullopt, 32, 32, {0, 0}, {0, 0}, {0, 3, 0, 0, 300}, 10, 0, 0, 8, {0, 0, 0, 0, 0}},
}};

// Each creature has one table here. If one were given both an unbound and a cave-bound table, the
// bound one would have to come first, because the lookup stops at the first that fits and an
// unbound table fits every cave.
constexpr std::array<DropTable, 14> BASE_DROPS{{
    {DROPS_1, CreatureId{2}, CaveId{1}},  // Morrow Raider
    {DROPS_2, CreatureId{7}, std::nullopt},  // Reedmother
    {DROPS_3, CreatureId{13}, std::nullopt},  // Root Wraith
    {DROPS_4, CreatureId{8}, std::nullopt},  // Old Hammer
    {DROPS_5, CreatureId{14}, std::nullopt},  // Wallow Wraith
    {DROPS_6, CreatureId{11}, std::nullopt},  // Hollow Wraith
    {DROPS_7, CreatureId{5}, CaveId{3}},  // Bloomhorn
    {DROPS_8, CreatureId{9}, std::nullopt},  // Bloomqueen
    {DROPS_9, CreatureId{15}, std::nullopt},  // Petal Wraith
    {DROPS_10, CreatureId{65}, std::nullopt},  // the Last Cairn
    {DROPS_11, CreatureId{10}, std::nullopt},  // the First Cairn
    {DROPS_12, CreatureId{16}, std::nullopt},  // Cairn Wraith
    {DROPS_13, CreatureId{66}, std::nullopt},  // the Grafted Cairn
    {DROPS_14, CreatureId{12}, std::nullopt},  // Orchard Wraith
}};

// Both tables are unbound, so they are found with any cave or none. They name only bases 81 and
// 82, the two rows of SUNWARD.
constexpr std::array<DropTable, 2> SUNWARD_DROPS{{
    {DROPS_15, CreatureId{21}, std::nullopt},  // the Dunemaw
    {DROPS_16, CreatureId{32}, std::nullopt},  // Maze Wraith
}};

constexpr std::array<DropTable, 2> CINDERWELL_DROPS{{
    {DROPS_17, CreatureId{29}, std::nullopt},  // the Lamp Oracle
    {DROPS_18, CreatureId{33}, std::nullopt},  // Well Wraith
}};

// Names only the four KILNHEART bases, unlike CINDERWELL_DROPS, which also draws on BASE.
constexpr std::array<DropTable, 2> KILNHEART_DROPS{{
    {DROPS_19, CreatureId{31}, std::nullopt},  // the Kiln Colossus
    {DROPS_20, CreatureId{34}, std::nullopt},  // Kiln Wraith
}};

}  // namespace rows

}  // namespace tarvoln::items
