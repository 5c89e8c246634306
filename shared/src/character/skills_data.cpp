// The node table of the skill tree: 21 nodes a class, Bulwark, then Skirmisher, then Windcaller.
#include "character/skills.hpp"

namespace tarvoln::skills {

namespace {

using K = SkillKind;
constexpr Class BUL = Class::Bulwark;
constexpr Class SKI = Class::Skirmisher;
constexpr Class WIN = Class::Windcaller;

// Joined lists; SkillId 0 is the root.
constexpr SkillId J_ROOT[] = {{0}};
// Nodes hold a span onto these arrays, so the arrays must outlive the table; at namespace scope
// they last for the whole program. The digits in each name repeat the ids in the list, and rows
// with the same links share one array.
constexpr SkillId J_2[] = {{2}};
constexpr SkillId J_2_41[] = {{2}, {41}};
constexpr SkillId J_40[] = {{40}};
// Apart from J_2_41, a two-id list names both level-0 nodes of one branch and is joined by a
// level-50 node of that branch. Here 47 and 48, both Shadowstep, lead to node 70.
constexpr SkillId J_47_48[] = {{47}, {48}};
constexpr SkillId J_70[] = {{70}};
constexpr SkillId J_43_44[] = {{43}, {44}};
constexpr SkillId J_72[] = {{72}};
constexpr SkillId J_45_46[] = {{45}, {46}};
constexpr SkillId J_74[] = {{74}};
constexpr SkillId J_3[] = {{3}};
constexpr SkillId J_50[] = {{50}};
constexpr SkillId J_51[] = {{51}};
constexpr SkillId J_53_54[] = {{53}, {54}};
constexpr SkillId J_80[] = {{80}};
constexpr SkillId J_55_56[] = {{55}, {56}};
constexpr SkillId J_82[] = {{82}};
constexpr SkillId J_57_58[] = {{57}, {58}};
constexpr SkillId J_84[] = {{84}};
constexpr SkillId J_4[] = {{4}};
constexpr SkillId J_67[] = {{67}};
constexpr SkillId J_60[] = {{60}};
constexpr SkillId J_62_63[] = {{62}, {63}};
constexpr SkillId J_90[] = {{90}};
constexpr SkillId J_66_68[] = {{66}, {68}};
constexpr SkillId J_94[] = {{94}};
constexpr SkillId J_64_65[] = {{64}, {65}};
constexpr SkillId J_92[] = {{92}};

// Seven values, the exact length with_max_mana takes; an array of another length would not compile
// there. Only node 71 uses this row.
constexpr std::array<uint32_t, 7> WILDFIRE_MANA = {0, 2000, 7200, 18050, 33800, 72200, 145800};
constexpr std::array<uint32_t, 7> LURK_MANA = {0, 1500, 4200, 15634, 46658, 117667, 265000};

// Sets no name and no blurb, so an active node keeps Node's defaults for both. Grant equals id in
// each active row but three: nodes 2, 3 and 4, the first of each class, all carry grant 2. A grant
// can therefore belong to several nodes, while an id belongs to one.
constexpr Node active_node(Class c, uint8_t id, uint8_t grant, std::string_view branch, uint32_t level,
                      std::span<const SkillId> joined, uint8_t wick = 0, bool innate = false) {
  // Designated initialisers must follow the order in which Node declares its fields, not the order
  // of the parameters. Reordering Node means reordering the fields here and in the two builders
  // below.
  return Node{.branch = branch, .joined = joined, .level = level, .kind = K::Active, .grant = grant,
              .id = SkillId{id}, .wick = wick, .class_ = c, .innate = innate};
}

// The number goes into grant, the field active nodes use too, so a grant has to be read together
// with kind: Spark has 2 as a passive, node 2 has 2 as an active. Passive numbers run from 0 to 9
// over the whole table, not per class, without a repeat.
constexpr Node passive_node(Class c, uint8_t id, std::string_view name, uint8_t number, std::string_view branch,
                       uint32_t level, std::span<const SkillId> joined, std::string_view blurb, uint8_t wick = 0,
                       bool innate = false) {
  return Node{.name = name, .branch = branch, .joined = joined, .blurb = blurb, .level = level,
              .kind = K::Passive, .grant = number, .id = SkillId{id}, .wick = wick, .class_ = c, .innate = innate};
}

// Takes no joined list, level or wick, so those fields keep Node's defaults; the node is always
// innate.
constexpr Node ultimate_node(Class c, uint8_t id, uint8_t grant) {
  return Node{.branch = "Ultimate", .kind = K::Ultimate, .grant = grant, .id = SkillId{id}, .class_ = c,
              .innate = true};
}

// Changes its own copy and returns it, so the with_ helpers can wrap a builder inside the
// constexpr table. Each sets a different field, so nesting order does not matter: node 71 gets
// replaces = 40 first and its mana row after.
constexpr Node with_replaces(Node n, uint8_t replaced) {
  n.replaces = SkillId{replaced};
  return n;
}
constexpr Node with_improves(Node n, uint8_t improved) {
  n.improves = SkillId{improved};
  return n;
}
constexpr Node with_max_mana(Node n, const std::array<uint32_t, 7>& row) {
  n.max_mana = row;
  return n;
}

// Rows are not sorted by id, so a position says nothing about an id: 41 stands before 40, and 13
// closes the Bulwark rows. Apart from the root, each id named in a joined list, in replaces or in
// improves belongs to an earlier row of the same class; 40 joins 2 and 41, so both come first. The
// four Wicks rows of each class need level 99 and carry wick 1 to 4 in turn.
constexpr Node TABLE[] = {
    // Bulwark
    active_node(BUL, 2, 2, "Core", 0, J_ROOT, 0, true),
    active_node(BUL, 41, 41, "Core", 0, J_ROOT),
    active_node(BUL, 40, 40, "Core", 0, J_2_41),
    active_node(BUL, 42, 42, "Core", 0, J_40),
    passive_node(BUL, 47, "Blindside", 0, "Shadowstep", 0, J_2,
            "Your swings also hit creatures behind you, + 20% a rank."),
    passive_node(BUL, 48, "Flanker", 1, "Shadowstep", 0, J_2,
            "Your swings also hit creatures at your sides, + 20% a rank."),
    active_node(BUL, 43, 43, "Breaker", 0, J_2),
    active_node(BUL, 44, 44, "Breaker", 0, J_2),
    active_node(BUL, 45, 45, "Warden", 0, J_2),
    active_node(BUL, 46, 46, "Warden", 0, J_2),
    active_node(BUL, 70, 70, "Shadowstep", 50, J_47_48),
    with_max_mana(with_replaces(active_node(BUL, 71, 71, "Shadowstep", 75, J_70), 40), WILDFIRE_MANA),
    active_node(BUL, 72, 72, "Breaker", 50, J_43_44),
    active_node(BUL, 73, 73, "Breaker", 75, J_72),
    passive_node(BUL, 74, "Keel", 4, "Warden", 50, J_45_46,
            "You set yourself like a ship's keel: every hit on you is cut by half or more, and your Healing rises "
            "(faster regen, stronger heals)."),
    active_node(BUL, 75, 75, "Warden", 75, J_74),
    with_improves(passive_node(BUL, 76, "Searing Edge", 5, "Wicks", 99, J_70,
                          "Brightedge burns hotter: while it's up, your swings hit harder still.", 1),
                  70),
    active_node(BUL, 77, 77, "Wicks", 99, J_ROOT, 2),
    active_node(BUL, 78, 78, "Wicks", 99, J_ROOT, 3),
    active_node(BUL, 79, 79, "Wicks", 99, J_72, 4),
    ultimate_node(BUL, 13, 13),
    // Skirmisher
    active_node(SKI, 3, 2, "Core", 0, J_ROOT, 0, true),
    active_node(SKI, 50, 50, "Core", 0, J_3),
    active_node(SKI, 51, 51, "Core", 0, J_50),
    active_node(SKI, 52, 52, "Core", 0, J_51),
    active_node(SKI, 53, 53, "Phantom", 0, J_3),
    active_node(SKI, 54, 54, "Phantom", 0, J_3),
    active_node(SKI, 55, 55, "Trapper", 0, J_3),
    active_node(SKI, 56, 56, "Trapper", 0, J_3),
    active_node(SKI, 57, 57, "Chancer", 0, J_3),
    active_node(SKI, 58, 58, "Chancer", 0, J_3),
    active_node(SKI, 80, 80, "Phantom", 50, J_53_54),
    with_max_mana(with_replaces(active_node(SKI, 81, 81, "Phantom", 50, J_80), 52), LURK_MANA),
    active_node(SKI, 82, 82, "Trapper", 50, J_55_56),
    active_node(SKI, 83, 83, "Trapper", 75, J_82),
    active_node(SKI, 84, 84, "Chancer", 50, J_57_58),
    active_node(SKI, 85, 85, "Chancer", 75, J_84),
    active_node(SKI, 86, 86, "Wicks", 99, J_ROOT, 1),
    active_node(SKI, 87, 87, "Wicks", 99, J_ROOT, 2),
    active_node(SKI, 88, 88, "Wicks", 99, J_ROOT, 3),
    active_node(SKI, 89, 89, "Wicks", 99, J_ROOT, 4),
    ultimate_node(SKI, 23, 23),
    // Windcaller
    active_node(WIN, 4, 2, "Core", 0, J_ROOT, 0, true),
    passive_node(WIN, 67, "Spark", 2, "Core", 0, J_4,
            "A zap of your Mana at the nearest creature within 8, on its own. Quicker and stronger each rank.", 0,
            true),
    active_node(WIN, 60, 60, "Core", 0, J_67),
    active_node(WIN, 61, 61, "Core", 0, J_60),
    active_node(WIN, 62, 62, "Seer", 0, J_4),
    active_node(WIN, 63, 63, "Seer", 0, J_4),
    passive_node(WIN, 68, "Husk Burst", 3, "Gravecaller", 0, J_4,
            "Creatures that fall near you pile up; at 8, then every 20 s, the pile bursts, each husk hitting what's "
            "near it for a share of its own max Health."),
    active_node(WIN, 66, 66, "Gravecaller", 0, J_4),
    active_node(WIN, 64, 64, "Stormward", 0, J_4),
    active_node(WIN, 65, 65, "Stormward", 0, J_4),
    active_node(WIN, 90, 90, "Seer", 50, J_62_63),
    active_node(WIN, 91, 91, "Seer", 75, J_90),
    passive_node(WIN, 94, "Gleaning", 7, "Gravecaller", 50, J_66_68,
            "Creatures that fall near you leave a soul behind; each spell you cast spends one to hit harder."),
    passive_node(WIN, 95, "Wake", 8, "Gravecaller", 75, J_94,
            "Your kills may rise again as husks that fight for you a few seconds, striking for a share of your max "
            "Mana."),
    passive_node(WIN, 92, "Becalm", 6, "Stormward", 50, J_64_65,
            "The air goes still around you: hits on you are cut by a third or more, and while you stand still your "
            "Squall builds strength."),
    active_node(WIN, 93, 93, "Stormward", 75, J_92),
    active_node(WIN, 96, 96, "Wicks", 99, J_ROOT, 1),
    active_node(WIN, 97, 97, "Wicks", 99, J_ROOT, 2),
    active_node(WIN, 98, 98, "Wicks", 99, J_ROOT, 3),
    passive_node(WIN, 99, "Resound", 9, "Wicks", 99, J_ROOT,
            "Your spells may ring out again: a strike may land twice, a storm go off twice, each repeat rolling "
            "again. Stronger the more Mana you were born with.",
            4),
    ultimate_node(WIN, 33, 33),
};
// Three classes of 21 rows. Only the total is held here; the split between classes and the
// uniqueness of ids rest on the rows themselves.
static_assert(std::size(TABLE) == 63);

}  // namespace

// The table has internal linkage, so other files reach it through this span, which points at
// static storage and stays valid for the whole run.
std::span<const Node> all() { return TABLE; }

}  // namespace tarvoln::skills
