/*
 * Holds the Nova tree as one constant table and answers from it what a rank costs, who may buy it
 * and what it says to the player. A purchase runs can_buy, then the material check, and only then
 * takes payment and stores the rank, so a refusal leaves everything untouched. Ranks live in the
 * caller's Nodes map, where a missing id means rank 0. The rest is arithmetic on XP and ranks:
 * when Stardust comes, Nova names, and the effects of some nodes, which rank_text quotes where it
 * can.
 */
#include "character/ossuary.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "character/formulas.hpp"
#include "base/numeric.hpp"

namespace tarvoln {

namespace {

constexpr uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();

// Any number outside 1 to 3 reads as "Fourth", 0 included.
std::string_view wick_word(uint32_t n) {
  switch (n) {
    case 1: return "First";
    case 2: return "Second";
    case 3: return "Third";
    default: return "Fourth";
  }
}

// round(x × 100) in 32-bit floats, as a whole percent.
std::string percent(float x) { return fmt::format("{}%", num::sat_cast<int64_t>(num::round_half_away(x * 100.0f))); }

std::string one_decimal(float x) { return num::fixed(static_cast<double>(x), 1); }

// Tenths of a second by rank from 1: 1800 is 180 seconds.
constexpr uint32_t WAKING_GALE_TICKS[5] = {1800, 1500, 1250, 1050, 900};

// In these price lists the first element is rank 1, and the length of an SD list is the node's
// highest rank. Adding an element therefore opens a new rank, which also needs its effect and its
// rank_text. A MOTES list should be as long as its SD list, since a rank past its end costs no
// motes.
constexpr uint32_t SD_WAKING_GALE[] = {5, 6, 7, 8, 9};
constexpr uint64_t MOTES_WAKING_GALE[] = {500000, 1000000, 1500000, 2000000, 2500000};
constexpr uint32_t SD_HOLLOW_BONES[] = {2, 4, 5, 6, 8};
constexpr uint32_t SD_COURIER_WISP[] = {1, 3, 5, 7};
constexpr uint32_t SD_PYRE_TITHE[] = {10, 3, 4, 5, 6, 10};
constexpr uint32_t SD_KNUCKLEBONES[] = {1, 3, 4, 5, 6};
constexpr uint32_t SD_QUICKMARROW[] = {1, 1, 1, 1, 1};
constexpr uint64_t MOTES_QUICKMARROW[] = {125000, 250000, 500000, 1000000, 2000000};
constexpr uint32_t SD_LIGHT_BONES[] = {1, 1, 1};
constexpr uint32_t SD_BRIMMING_MARROW[] = {1, 2, 4, 6, 8, 12, 16, 22, 30, 40, 52, 66, 82, 100, 120};
constexpr uint32_t SD_OLD_SCARS[] = {1, 3, 4, 5, 6, 8, 10, 12};
constexpr uint32_t SD_LONG_MEMORY[] = {2, 6, 8, 10, 20, 26, 32, 38};
constexpr uint32_t SD_BEACON_CALL[] = {1, 3, 4, 5, 6};
constexpr uint32_t SD_UNSHUT_SOCKET[] = {10, 3, 4, 5, 6, 8, 10};
constexpr uint32_t SD_KEEPERS_NOTICE[] = {4, 6, 8};
constexpr uint32_t SD_STEADY_HANDS[] = {1, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24};
// The first ten match Stardust × 125000, as in 3 × 125000 = 375000; the last rank asks 10000000
// where that rule would give 3000000, hence a list of its own.
constexpr uint64_t MOTES_STEADY_HANDS[] = {125000,  375000,  500000,  625000,  750000,  1000000,
                                           1250000, 1500000, 2000000, 2500000, 10000000};
constexpr uint32_t SD_KINDLED_COLORS[] = {1};
constexpr uint32_t SD_REMEMBERED_ARMOR[] = {1, 2, 3, 4, 12};

constexpr std::string_view SENTRIES = "Sentries aren't in the world yet.";

constexpr NodeGate OPEN{};
// As a node's mote prices this means "worked out from the Stardust price", not "free".
constexpr auto no_motes = std::nullopt;
constexpr auto no_note = std::nullopt;

}  // namespace

namespace ossuary {

// The rows are filled by position, in NodeDef's field order, and their spans point at the constant
// lists above. Ids skip 10, so a row's position is not its id; look rows up through node(). The
// craft cost list is empty in all sixteen rows, so no rank here takes a material. The extern
// declaration in the header is what lets other sources link to this constexpr array.
constexpr std::array<NodeDef, 16> NODES{{
    {OPEN, "Waking Gale",
     "The wind that never stopped blowing wakes for you: your Ultimate and Frenzy fire on their own.", SD_WAKING_GALE,
     {}, MOTES_WAKING_GALE, no_note, NodeId{1}},
    {OPEN, "Hollow Bones", "Room where there was none: more pack slots.", SD_HOLLOW_BONES, {}, no_motes, no_note,
     NodeId{2}},
    {OPEN, "Courier Wisp", "A wisp that knows the way to the Vault and carries for you.", SD_COURIER_WISP, {},
     no_motes, no_note, NodeId{3}},
    {OPEN, "Pyre Tithe", "What a full pack can't hold burns to motes instead of being left behind.", SD_PYRE_TITHE,
     {}, no_motes, no_note, NodeId{4}},
    {OPEN, "Lucky Knucklebones", "Drops of every kind come more often, the plain ones and the rare.",
     SD_KNUCKLEBONES, {}, no_motes, no_note, NodeId{5}},
    {OPEN, "Quickmarrow", "All the XP you earn comes quicker.", SD_QUICKMARROW, {}, MOTES_QUICKMARROW, no_note,
     NodeId{6}},
    {OPEN, "Light Bones", "A lighter step between fights. Changes nothing in the fight itself.", SD_LIGHT_BONES, {},
     no_motes, no_note, NodeId{7}},
    {OPEN, "Brimming Marrow", "Bank more XP before it brims over and is lost.", SD_BRIMMING_MARROW, {}, no_motes,
     no_note, NodeId{8}},
    {NodeGate{NodeGate::Wick, 5, 0}, "Old Scars", "What your body learned once, it remembers: more skill points.",
     SD_OLD_SCARS, {}, no_motes, no_note, NodeId{9}},
    {NodeGate{NodeGate::Novas, 3, 2}, "Long Memory", "Re-form further along after a Nova.", SD_LONG_MEMORY, {},
     no_motes, no_note, NodeId{11}},
    {OPEN, "Beacon Call", "Sentries come more often and stay longer.", SD_BEACON_CALL, {}, no_motes, SENTRIES,
     NodeId{12}},
    {OPEN, "Unshut Socket", "An eye that never closes claims sentries for you.", SD_UNSHUT_SOCKET, {}, no_motes,
     SENTRIES, NodeId{13}},
    {OPEN, "Keeper's Notice", "Word of your long hunts travels: Wardens check on you more often.",
     SD_KEEPERS_NOTICE, {}, no_motes, "Wardens' visits aren't in the world yet.", NodeId{14}},
    {NodeGate{NodeGate::Legendary, 11, 0}, "Steady Hands", "Every craft goes quicker under your hands.",
     SD_STEADY_HANDS, {}, MOTES_STEADY_HANDS, "Crafting's speed comes with a later crafting build.", NodeId{15}},
    {OPEN, "Kindled Colors", "A dyer opens shop, ready to recolor your armor.", SD_KINDLED_COLORS, {}, no_motes,
     "The dyer isn't in the world yet.", NodeId{16}},
    {OPEN, "Remembered Armor", "After a Nova, the armor questline comes back caught up.", SD_REMEMBERED_ARMOR, {},
     no_motes, no_note, NodeId{17}},
}};

// The pointer leads into the constant table, so it stays valid and nobody frees it. An id without
// a row, such as 10, gives nullptr.
const NodeDef* node(NodeId id) {
  for (const auto& n : NODES)
    if (n.id == id) return &n;
  return nullptr;
}

uint8_t rank(const Nodes& nodes, NodeId id) {
  auto it = nodes.find(id);
  return it == nodes.end() ? 0 : it->second;
}

// Refusals come in a fixed order and the first one wins: no Nova yet, unknown node, node with a
// note, full, gate, Stardust, motes. It only reads, so it can also serve to show a price;
// materials are left to craft_cost_check.
Result<Price, BuyError> can_buy(const Nodes& nodes, NodeId id, const Buyer& buyer, uint64_t stardust,
                                uint64_t motes) {
  if (buyer.novas == 0) return BuyError{BuyError::NotOpen{}};
  const NodeDef* def = node(id);
  if (!def) return BuyError{BuyError::NoSuchNode{}};
  if (def->note) return BuyError{BuyError::NotInWorld{*def->note}};

  // Wide, so a stored rank of 255 reads as full rather than wrapping to 0.
  const uint32_t next = uint32_t{rank(nodes, id)} + 1;
  // Past this check `next` lies within the Stardust list, which the price lookup below relies on.
  if (next > def->max_rank()) return BuyError{BuyError::Full{}};

  const NodeGate& g = def->gate;
  // Ranks below `from` skip the gate: Old Scars sells ranks 1 to 4 without a Wick.
  if (g.kind != NodeGate::Open && next >= g.from) {
    switch (g.kind) {
      case NodeGate::Wick: {
        // Old Scars is gated from rank 5, so rank 5 needs 1 Wick and rank 8 needs 8 - 5 + 1 = 4.
        const uint32_t need = next - g.from + 1;
        if (buyer.wicks < need) return BuyError{BuyError::NeedsWick{num::clamp_to<uint8_t>(need)}};
        break;
      }
      case NodeGate::Novas:
        if (buyer.novas < g.novas) return BuyError{BuyError::NeedsNovas{g.novas}};
        break;
      case NodeGate::Legendary:
        if (!buyer.legendary) return BuyError{BuyError::NeedsLegendary{}};
        break;
      // The condition above keeps Open out; the case is here so that the switch names each kind.
      case NodeGate::Open: break;
    }
  }

  Price price;
  price.stardust = def->stardust[next - 1];
  // Without a list of its own a node follows the common rate: Hollow Bones rank 3 costs 5 Stardust
  // and 5 × 125000 = 625000 motes.
  if (def->motes)
    price.motes = next <= def->motes->size() ? (*def->motes)[next - 1] : 0;
  else
    price.motes = price.stardust * MOTES_PER_STARDUST;

  if (stardust < price.stardust) return BuyError{BuyError::NeedsStardust{price.stardust, stardust}};
  if (motes < price.motes) return BuyError{BuyError::NeedsMotes{price.motes, motes}};
  return price;
}

// A shortage is the error; a rank that takes no material succeeds with an empty optional. Callers
// must test both layers before reading the cost.
Result<std::optional<std::pair<uint32_t, MaterialId>>, BuyError> craft_cost_check(const NodeDef& def, uint8_t rank,
                                                                                   const Stock& stock) {
  auto cost = def.craft_cost_at(rank);
  if (!cost) return std::optional<std::pair<uint32_t, MaterialId>>{};
  const uint32_t held = stock.count(cost->second);
  if (held < cost->first) return BuyError{BuyError::NeedsMaterial{cost->second, cost->first, held}};
  return cost;
}

Result<uint8_t, BuyError> buy(Nodes& nodes, NodeId id, const Buyer& buyer, Purse& purse) {
  // The sum saturates, so a huge reserve can't wrap round and make a rich buyer look poor.
  auto price = can_buy(nodes, id, buyer, purse.stardust, num::sat_add(purse.motes, purse.reserve));
  if (!price) return price.error();
  // can_buy has refused unknown ids by now, so the pointer is not null.
  const NodeDef& def = *node(id);
  // can_buy has seen that the next rank exists, so it fits in eight bits.
  const auto next = static_cast<uint8_t>(rank(nodes, id) + 1);

  // The last step that can refuse; it has to stay ahead of the first change for a refusal to leave
  // the purse and ranks alone.
  auto cost = craft_cost_check(def, next, purse.stock);
  if (!cost) return cost.error();
  if (*cost) purse.stock.take((*cost)->second, (*cost)->first);

  purse.stardust -= price->stardust;
  // Motes go first and the reserve pays the rest: a price of 625000 with 400000 motes takes 225000
  // from the reserve. can_buy saw that both together cover the price, so neither subtraction goes
  // below zero.
  const uint64_t from_motes = std::min(purse.motes, price->motes);
  purse.motes -= from_motes;
  purse.reserve -= price->motes - from_motes;

  nodes[id] = next;
  return next;
}

// Builds a new map and leaves the input alone. A Light Bones rank of 9 comes out as 3, its
// highest. Gates are not looked at, so a rank whose gate is no longer met stays.
Nodes sanitized(const Nodes& nodes) {
  Nodes out;
  for (const auto& [id, r] : nodes) {
    const NodeDef* def = node(id);
    if (!def) continue;
    const uint8_t capped = std::min(r, def->max_rank());
    if (capped > 0) out.emplace(id, capped);
  }
  return out;
}

uint64_t NM(uint32_t n, uint32_t novas) {
  if (n == 0) return 0;
  // Past Novas raise only the first Stardust. The cap of 18 puts it at 26000000000 at most, below
  // the second's 37000000000, so the thresholds keep rising.
  if (n == 1) return 2600000000ull + 1300000000ull * std::min<uint32_t>(novas, 18);
  if (n == 2) return 37000000000ull;
  using U128 = unsigned __int128;
  // For n ≥ 3 both factors are positive.
  const U128 a = U128{11} * n - 8;
  // At n = 2 this would fall below zero, which an unsigned type can't hold, so smaller numbers
  // return earlier. For n = 3 the result is 25 × 2400000000 + 32000000000 = 92000000000.
  const U128 b = U128{4400000000ull} * n - 10800000000ull;
  const U128 v = a * b + 32000000000ull;
  // The product is taken in 128 bits so that an overflow shows here and is cut to the 64-bit
  // maximum instead of wrapping to a low threshold.
  return v > U64_MAX ? U64_MAX : static_cast<uint64_t>(v);
}

// Counts upwards until a threshold exceeds the XP, which works because NM never falls as n grows.
// With no Novas, 40000000000 XP passes 2600000000 and 37000000000 but not 92000000000, so the
// answer is 2.
uint32_t stardust_for(uint64_t xp, uint32_t novas) {
  uint32_t count = 0;
  for (uint32_t n = 1;; ++n) {
    const uint64_t at = NM(n, novas);
    if (at > xp) break;
    count = n;
    // Once NM saturates, later thresholds stay at the maximum too; with XP also at the maximum the
    // test above would never end the loop.
    if (at == U64_MAX) break;
  }
  return count;
}

NextStardust next_stardust(uint64_t xp, uint32_t novas) {
  const uint32_t i = stardust_for(xp, novas);
  return {xp, NM(i + 1, novas), i + 1};
}

std::string nova_name(uint32_t n) {
  // Roman numerals have no zero, and the loop below would leave the name blank after "Nova".
  if (n == 0) return "Nova 0";
  // The order matters: values run from high to low with the subtractive pairs in between, so
  // taking the largest that fits turns 14 into X and then IV.
  static constexpr std::pair<uint32_t, std::string_view> NUMERALS[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string roman;
  for (const auto& [value, letters] : NUMERALS)
    for (; n >= value; n -= value) roman += letters;
  return fmt::format("Nova {}", roman);
}

// Ten points a rank for the first four, then six: rank 4 gives 40, rank 5 gives 46 and rank 8
// gives 64.
uint32_t old_scars_points(uint8_t rank) {
  const uint32_t r = rank;
  return 6 * r + 4 * std::min<uint32_t>(r, 4);
}

uint32_t skill_bonus(const Nodes& nodes) { return old_scars_points(rank(nodes, NodeId{9})); }

std::optional<uint32_t> waking_gale_ticks(uint8_t rank) {
  if (rank == 0) return std::nullopt;
  // Ranks above 5 read as 5, which keeps the index inside the table even for ranks that were never
  // sanitized.
  return WAKING_GALE_TICKS[std::min<uint8_t>(rank, 5) - 1];
}

// Ranks 1 to 3 raise only the level; from rank 4 the level stays at 99 and the bought Health and
// Mana double with each rank. Ranks above 8 read as 8.
std::optional<Reform> long_memory(uint8_t rank) {
  static constexpr Reform FORMS[8] = {{50, 0, 0},         {75, 0, 0},          {99, 0, 0},
                                      {99, 80000, 40000}, {99, 160000, 80000}, {99, 320000, 160000},
                                      {99, 640000, 320000}, {99, 1280000, 640000}};
  if (rank == 0) return std::nullopt;
  return FORMS[std::min<uint8_t>(rank, 8) - 1];
}

uint8_t remembered_armor_tier(uint8_t rank) {
  static constexpr uint8_t TIERS[5] = {0, 5, 7, 8, 10};
  // Rank 5 and up is answered before the lookup, since the table ends at rank 4. A result of 0
  // belongs to rank 0.
  return rank >= 5 ? 10 : TIERS[rank];
}

}  // namespace ossuary

// If a rank were listed twice, only the first entry would be charged.
std::optional<std::pair<uint32_t, MaterialId>> NodeDef::craft_cost_at(uint8_t rank) const {
  for (const auto& c : craft_costs)
    if (c.rank == rank) return std::pair{c.amount, c.material};
  return std::nullopt;
}

// Chosen by node id, with an empty text for an id without a case. Many numbers here are written
// out again rather than read from the rule, so a changed effect needs its text changed as well.
std::string NodeDef::rank_text(uint8_t r) const {
  const float rf = static_cast<float>(r);
  switch (id.value) {
    case 1: {
      // waking_gale_ticks is empty at rank 0, so that rank must not reach the dereference.
      // Dividing by 10 turns 1250 ticks into 125 s.
      const uint32_t secs = r == 0 ? 0 : *ossuary::waking_gale_ticks(r) / 10;
      return fmt::format("Casts your Ultimate and Frenzy every {} s while a creature is near.", secs);
    }
    // Counts from 50 slots, so rank 1 shows 62 in all.
    case 2: return fmt::format("+12 pack slots ({} in all).", 50 + 12 * uint32_t{r});
    case 3:
      switch (r) {
        case 1: return "Send pack items to the Vault from anywhere.";
        case 2: return "Crafting draws on the Vault.";
        case 3: return "Open the Vault anywhere to browse and deposit.";
        default: return "Mark an item and each one you loot is sent to the Vault.";
      }
    case 4: {
      static constexpr float SHARE[5] = {0.5f, 0.6f, 0.7f, 0.85f, 1.0f};
      // Pyre Tithe has six ranks: the first five read the share table, the sixth gets its own
      // sentence.
      if (r >= 1 && r <= 5)
        return fmt::format("Gear with no room in a full pack sells for {} of its price.", percent(SHARE[r - 1]));
      return "Sell what's in the Vault without fetching it first.";
    }
    case 5: {
      // Rank 3 gives 0.6, shown as 60% and ×1.6.
      const float more = rf * 0.2f;
      return fmt::format("Every drop rolls {} more often (×{}).", percent(more), one_decimal(more + 1.0f));
    }
    case 6: return fmt::format("+10% XP from everything (+{}% in all).", 10 * uint32_t{r});
    case 7: return fmt::format("Move {}% faster.", 10 * uint32_t{r});
    case 8: return fmt::format("Banked XP holds {}.", num::group(formulas::xp_wallet_cap(r)));
    case 9:
      if (r >= 1 && r <= 4) return fmt::format("+10 skill points (+{} in all).", 10 * uint32_t{r});
      // The 16 is what the first four ranks give beyond six each, so the total agrees with
      // old_scars_points. The Wick named follows can_buy's gate: First at rank 5, Fourth at rank
      // 8.
      return fmt::format("+6 skill points (+{} in all). Needs the {} Wick.", 6 * uint32_t{r} + 16,
                         wick_word(r >= 5 && r <= 7 ? r - 4u : 4u));
    case 11:
      switch (r) {
        case 1: return "Re-form after a Nova at level 50.";
        case 2: return "Re-form after a Nova at level 75.";
        case 3: return "Re-form after a Nova at level 99. Needs 2 Novas.";
        default: {
          // Ranks 1 to 3 have their own cases, so the fallback to zeros serves rank 0, where
          // long_memory is empty.
          const ossuary::Reform f = ossuary::long_memory(r).value_or(ossuary::Reform{});
          return fmt::format("Re-form at 99 with {} Health and {} Mana bought. Needs 2 Novas.", num::group(f.health),
                             num::group(f.mana));
        }
      }
    case 12:
      // Rank 1 reads 32% and 38 s.
      return fmt::format("Sentries come {} more often and stay {} s.", percent(rf * 0.32f), 30 + 8 * uint32_t{r});
    case 13: {
      static constexpr float MISS[5] = {0.3f, 0.24f, 0.18f, 0.12f, 0.06f};
      if (r >= 1 && r <= 5) return fmt::format("Sentries are claimed for you; {} miss.", percent(MISS[r - 1]));
      if (r == 6) return "A second try 10 s after a miss.";
      return "A third try 10 s after a miss.";
    }
    // The three ranks read 67%, 83% and 100%.
    case 14: return fmt::format("A Warden comes at {} of checks (from 50%).", percent(rf * 0.5f / 3.0f + 0.5f));
    case 15: {
      static constexpr uint32_t STRIKES[5] = {3, 4, 6, 8, 10};
      if (r >= 1 && r <= 5) {
        const float faster = rf * 0.2f;
        return fmt::format("Craft {} faster (×{}).", percent(faster), one_decimal(faster + 1.0f));
      }
      // Strike counts start at rank 6, hence the shift: rank 7 reads the second entry, 4.
      if (r >= 6 && r <= 10) return fmt::format("Each strike crafts {}.", STRIKES[r - 6]);
      return "Hire an apprentice. Needs a legendary crafter.";
    }
    case 16: return "Opens the dyer.";
    case 17: {
      const uint8_t t = ossuary::remembered_armor_tier(r);
      // The bracket appears above tier 5, so rank 2 reads "tier 7 (tier 5 until more of it is
      // built)".
      return fmt::format("Re-form holding the armor questline's pieces through tier {}{}, the next step open.{}", t,
                         t > 5 ? fmt::format(" (tier {} until more of it is built)", 5) : std::string(),
                         r >= 5 ? " The line stays open past it." : "");
    }
    default: return "";
  }
}

// One overload for each alternative of the variant; an added refusal without its overload won't
// compile.
std::string BuyError::text() const {
  struct Texts {
    std::string operator()(NoSuchNode) const { return "There's no such node."; }
    std::string operator()(NotOpen) const { return "That isn't open to you yet."; }
    std::string operator()(NotInWorld e) const { return std::string(e.note); }
    std::string operator()(Full) const { return "That node is full."; }
    std::string operator()(NeedsWick e) const {
      return fmt::format("That rank needs the {} Wick.", wick_word(e.wicks));
    }
    std::string operator()(NeedsNovas e) const { return fmt::format("That rank needs {} Novas gone.", e.novas); }
    std::string operator()(NeedsLegendary) const { return "That rank needs a legendary crafter."; }
    std::string operator()(NeedsMaterial e) const {
      return fmt::format("That rank asks for {} {}. You carry {}.", e.amount, materials::lower_name(e.material),
                         e.held);
    }
    std::string operator()(NeedsStardust e) const {
      return fmt::format("That rank costs {} Stardust. You have {}.", e.price, e.held);
    }
    std::string operator()(NeedsMotes e) const {
      return fmt::format("That rank costs {} motes. You have {}, reserve included.", num::group(e.price),
                         num::group(e.held));
    }
  };
  return std::visit(Texts{}, value);
}

std::string NovaRefusal::text() const { return fmt::format("You can go Nova at level {}.", level); }

}  // namespace tarvoln
