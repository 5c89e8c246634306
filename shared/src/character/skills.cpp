/*
 * Answers skill questions from the node table and a character's LearnedMap: which node may be
 * ranked, what auto-cast costs, and which abilities fill the kit. The map belongs to the caller;
 * learn, buy_auto and seed change it in place, while spread, spread_with and sanitized build a new
 * one. Changes are gated by a read-only check first: learn asks can_rank, and buy_auto asks
 * auto_cost. A replaced skill is one whose replacing node holds a rank, and that single test
 * steers joining, ranking, sanitizing and the kit. The order list from reorder feeds back into
 * kit, which assigns the slots.
 */
#include "character/skills.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <limits>

#include "base/numeric.hpp"

namespace tarvoln::skills {

using abilities::AbilityDef;

namespace {

constexpr uint8_t FIRST_ID = 2, LAST_ID = 99;

// Position in the node table by id − 2, −1 for an id without a node.
const std::array<int8_t, LAST_ID - FIRST_ID + 1>& index() {
  // Built on the first call and then shared. Positions are held as int8_t, so a row past position
  // 127 would not fit.
  static const auto table = [] {
    std::array<int8_t, LAST_ID - FIRST_ID + 1> idx{};
    idx.fill(-1);
    auto rows = all();
    for (size_t i = 0; i < rows.size(); ++i) {
      uint8_t id = rows[i].id.value;
      // On a duplicate id the first row wins, and an id outside the range is left out, so node()
      // returns null for it.
      if (id >= FIRST_ID && id <= LAST_ID && idx[id - FIRST_ID] < 0) idx[id - FIRST_ID] = static_cast<int8_t>(i);
    }
    return idx;
  }();
  return table;
}

bool is_starter(const AbilityDef* a) { return a != nullptr && a->id == abilities::STARTER; }

// The class's node with this id.
const Node* class_node(Class c, SkillId id) {
  const Node* n = node(id);
  return n != nullptr && n->class_ == c ? n : nullptr;
}

// The first node of the class, in table order, that replaces `id` and has been learned.
const Node* replacer(Class c, const LearnedMap& learned, SkillId id) {
  for (const auto& n : nodes(c))
    if (n.replaces == id && rank(learned, n.id) > 0) return &n;
  return nullptr;
}

// A node that already has a rank passes at once, so later ranks need no neighbour. Links count in
// both directions: the second loop accepts a learned node that lists this one, even if this one
// does not list it back.
bool joined_rule_met(Class c, const LearnedMap& learned, const Node& n) {
  if (rank(learned, n.id) > 0) return true;
  for (SkillId j : n.joined) {
    if (j.value == 0 || rank(learned, j) > 0) return true;
    // A replaced skill still joins through the node that took its place.
    if (replacer(c, learned, j) != nullptr) return true;
  }
  for (const auto& other : nodes(c)) {
    if (rank(learned, other.id) == 0) continue;
    if (std::find(other.joined.begin(), other.joined.end(), n.id) != other.joined.end()) return true;
  }
  return false;
}

// Needs auto_value of at least 1, which both callers check; 0 would become −1 and wrap to 255.
uint8_t power_of(uint8_t auto_value) { return static_cast<uint8_t>(std::min<int>(auto_value - 1, MAX_POWER)); }

uint32_t round_to_u32(float v) { return num::sat_cast<uint32_t>(num::round_half_away(v)); }

std::string_view wick_word(uint8_t n) {
  switch (n) {
    case 1: return "First";
    case 2: return "Second";
    case 3: return "Third";
    default: return "Fourth";
  }
}

}  // namespace

// ---- Node ----

const AbilityDef* Node::ability() const {
  // A passive's grant is a passive number, not an AbilityId, so looking it up could return an
  // unrelated ability.
  if (kind == SkillKind::Passive) return nullptr;
  return abilities::ability(AbilityId{grant});
}

std::string_view Node::display_name() const {
  const AbilityDef* a = ability();
  return a != nullptr ? a->name : name;
}

std::string_view Node::description() const {
  const AbilityDef* a = ability();
  return a != nullptr ? a->description : blurb;
}

std::optional<uint64_t> Node::auto_price() const {
  const AbilityDef* a = ability();
  if (a == nullptr || is_starter(a)) return std::nullopt;
  return a->auto_price;
}

// Half the base price times 1.7 to the power n, rounded up and never below 1. With a base price of
// 100, step 2 costs 2.89 × 50 = 144.5, so 145.
uint64_t Node::auto_rank_price(uint8_t n) const {
  const AbilityDef* a = ability();
  double p = a != nullptr ? static_cast<double>(a->auto_price) : 0.0;
  double price = std::ceil(std::pow(1.7, static_cast<double>(n)) * (p * 0.5));
  return std::max<uint64_t>(num::sat_cast<uint64_t>(price), 1);
}

// ---- Lookups ----

const Node* node(SkillId id) {
  if (id.value < FIRST_ID || id.value > LAST_ID) return nullptr;
  int8_t i = index()[id.value - FIRST_ID];
  return i < 0 ? nullptr : &all()[static_cast<size_t>(i)];
}

// Returns the first unbroken run of the class's rows, so the table must keep each class together.
// A class without rows gives an empty span.
std::span<const Node> nodes(Class c) {
  auto rows = all();
  auto first = std::find_if(rows.begin(), rows.end(), [c](const Node& n) { return n.class_ == c; });
  auto last = std::find_if(first, rows.end(), [c](const Node& n) { return n.class_ != c; });
  return rows.subspan(static_cast<size_t>(first - rows.begin()), static_cast<size_t>(last - first));
}

uint8_t rank(const LearnedMap& learned, SkillId id) {
  auto it = learned.find(id);
  return it == learned.end() ? 0 : it->second.rank;
}

bool active(const LearnedMap& learned, const Node& n) { return n.innate || rank(learned, n.id) > 0; }

std::optional<SkillId> replaced_by(Class c, const LearnedMap& learned, SkillId id) {
  const Node* n = replacer(c, learned, id);
  if (n == nullptr) return std::nullopt;
  return n->id;
}

uint8_t passive_rank(Class c, const LearnedMap& learned, uint8_t passive) {
  for (const auto& n : nodes(c))
    if (n.kind == SkillKind::Passive && n.grant == passive) return rank(learned, n.id);
  return 0;
}

// Unlike passive_rank, this gives 0 while the character holds fewer Wicks than the node asks for,
// even if it is learned.
uint8_t passive_acting(Class c, const LearnedMap& learned, uint8_t wicks, uint8_t passive) {
  for (const auto& n : nodes(c))
    if (n.kind == SkillKind::Passive && n.grant == passive) return wicks < n.wick ? 0 : rank(learned, n.id);
  return 0;
}

// Stored values are one above the power, so 3 reads as power 2. The starter ability has power 0
// without a purchase; other nodes give nullopt until one is made.
std::optional<uint8_t> auto_rank(const LearnedMap& learned, const Node& n) {
  auto it = learned.find(n.id);
  if (it != learned.end() && it->second.auto_ > 0) return power_of(it->second.auto_);
  if (is_starter(n.ability())) return uint8_t{0};
  return std::nullopt;
}

// ---- Points ----

uint32_t points_at(uint32_t level) {
  uint32_t l = std::clamp<uint32_t>(level, 1, 99);
  // Integer division adds a point at every odd level from 7: level 5 gives 5, 6 still 5, 7 gives
  // 6, and 99 gives 52.
  return l < 6 ? l : (l - 5) / 2 + 5;
}

uint32_t Standing::points() const { return num::sat_add(points_at(level), bonus); }

// Spending is recomputed from the ranks rather than stored, so setting a rank to 0 refunds its
// points. The starter rank given by seed counts as well.
uint32_t points_spent(Class c, const LearnedMap& learned) {
  uint32_t spent = 0;
  for (const auto& n : nodes(c)) spent += rank(learned, n.id);
  return spent;
}

uint32_t points_left(Class c, uint32_t level, const LearnedMap& learned) {
  return num::sat_sub(points_at(level), points_spent(c, learned));
}

uint32_t points_left_with(Class c, const Standing& standing, const LearnedMap& learned) {
  return num::sat_sub(standing.points(), points_spent(c, learned));
}

// ---- Rules ----

Result<Unit, SkillError> can_rank(Class c, const Standing& standing, const LearnedMap& learned, SkillId id) {
  // The order of these checks decides which error the player sees when several apply; missing
  // points are reported last.
  const Node* n = class_node(c, id);
  if (n == nullptr) return SkillError{SkillError::NotYours{}};
  if (n->kind == SkillKind::Ultimate) return SkillError{SkillError::Maxed{}};
  uint8_t r = rank(learned, id);
  if (r >= MAX_RANK) return SkillError{SkillError::Maxed{}};
  if (const Node* by = replacer(c, learned, id)) return SkillError{SkillError::Replaced{by->id}};
  if (standing.level < n->level) return SkillError{SkillError::NeedsLevel{n->level}};
  if (standing.wicks < n->wick) return SkillError{SkillError::NeedsWick{n->wick}};
  if (n->max_mana) {
    // Indexed by the rank being bought. r is below MAX_RANK here, so the index stays within 1 to 6
    // of the seven entries.
    uint32_t need = (*n->max_mana)[r + 1];
    if (standing.max_mana < need) return SkillError{SkillError::NeedsMana{need}};
  }
  // The Windcaller's tree is open: any node may be taken once its level and Wicks allow.
  if (c != Class::Windcaller && !joined_rule_met(c, learned, *n)) return SkillError{SkillError::NotJoined{}};
  if (points_left_with(c, standing, learned) == 0) return SkillError{SkillError::NoPoints{}};
  return Unit{};
}

Result<uint8_t, SkillError> learn(Class c, const Standing& standing, LearnedMap& learned, SkillId id) {
  auto ok = can_rank(c, standing, learned, id);
  if (!ok) return ok.error();
  const Node* n = class_node(c, id);
  Learned& entry = learned[id];
  entry.rank = static_cast<uint8_t>(entry.rank + 1);
  uint8_t new_rank = entry.rank;
  // Zeroing the old skill's rank returns its points, but its auto_ value stays, so the purchased
  // auto-cast is not lost from the map.
  if (n->replaces) {
    auto it = learned.find(*n->replaces);
    if (it != learned.end()) it->second.rank = 0;
  }
  return new_rank;
}

Result<uint64_t, SkillError> auto_cost(Class c, const LearnedMap& learned, SkillId id) {
  const Node* n = class_node(c, id);
  if (n == nullptr) return SkillError{SkillError::NotYours{}};
  const AbilityDef* a = n->ability();
  if (a == nullptr) return SkillError{SkillError::AlwaysOn{}};
  if (n->kind == SkillKind::Ultimate) return SkillError{SkillError::UltimateNoAuto{}};
  auto it = learned.find(id);
  Learned held = it == learned.end() ? Learned{} : it->second;
  if (!n->innate && held.rank == 0) return SkillError{SkillError::NoRank{}};
  // A stored 11 means power 10, the last one, hence the strict comparison with MAX_POWER.
  if (held.auto_ > MAX_POWER) return SkillError{SkillError::Maxed{}};
  // The stored value equals the next power: 3 means power 2 is held, so step 3 is priced. A first
  // purchase costs the ability's own price, except for the starter, which already has power 0 and
  // pays for step 1.
  if (held.auto_ > 0) return n->auto_rank_price(held.auto_);
  return is_starter(a) ? n->auto_rank_price(1) : a->auto_price;
}

Result<uint8_t, SkillError> buy_auto(Class c, uint64_t& motes, LearnedMap& learned, SkillId id) {
  auto price = auto_cost(c, learned, id);
  if (!price) return price.error();
  if (motes < *price) return SkillError{SkillError::CantAfford{*price}};
  auto it = learned.find(id);
  uint8_t held = it == learned.end() ? 0 : it->second.auto_;
  // The starter ability counts as power 0 before any purchase, so its first purchase is power 1.
  uint8_t power = held > 0 ? held : (is_starter(node(id)->ability()) ? 1 : 0);
  // Reached only after the price and balance checks, so a refused purchase leaves both motes and
  // learned unchanged. The function returns the new power, while the map stores that power plus
  // one.
  motes -= *price;
  learned[id].auto_ = static_cast<uint8_t>(power + 1);
  return power;
}

// Gives the class's first starter node at least rank 1 and auto-cast power 1, stored as 2. Values
// are only ever raised, so seeding an existing map again does no harm to higher ones.
void seed(Class c, LearnedMap& learned) {
  for (const auto& n : nodes(c)) {
    if (n.kind == SkillKind::Passive || !is_starter(n.ability())) continue;
    Learned& entry = learned[n.id];
    entry.rank = std::max<uint8_t>(entry.rank, 1);
    entry.auto_ = std::max<uint8_t>(entry.auto_, 2);
    return;
  }
}

LearnedMap spread(Class c, uint32_t level) {
  // Unlimited Mana keeps the Mana rule from blocking a rank, and four Wicks are granted only from
  // level 99.
  return spread_with(c, Standing{level, std::numeric_limits<uint32_t>::max(), 0, uint8_t(level >= 99 ? 4 : 0)});
}

LearnedMap spread_with(Class c, const Standing& standing) {
  LearnedMap learned;
  seed(c, learned);
  std::vector<SkillId> candidates;
  for (const auto& n : nodes(c))
    if (n.kind != SkillKind::Ultimate && !n.innate) candidates.push_back(n.id);
  if (candidates.empty()) return learned;
  uint32_t target = standing.points();
  // Each pass offers every candidate one rank in table order, which spreads points evenly. Passes
  // repeat because a node refused for lack of a joined skill may qualify once a neighbour is
  // learned; a pass without any success ends the loop.
  for (;;) {
    bool learned_any = false;
    for (SkillId id : candidates) {
      if (learn(c, standing, learned, id)) learned_any = true;
      if (points_spent(c, learned) >= target) return learned;
    }
    if (!learned_any) return learned;
  }
}

LearnedMap sanitized(Class c, uint32_t level, uint32_t bonus, const LearnedMap& learned) {
  LearnedMap out;
  uint32_t budget = num::sat_add(points_at(level), bonus);
  // Points are handed out in SkillId order, the order of the map. With a budget of 5 and held
  // ranks 4 and 3, the first keeps 4 and the second 1.
  for (const auto& [id, held] : learned) {
    const Node* n = class_node(c, id);
    if (n == nullptr || n->kind == SkillKind::Ultimate) continue;
    uint8_t kept = std::min<uint32_t>({held.rank, budget, 255u, MAX_RANK});
    // Looks at the input map, not at out, so the result does not depend on whether the replacing
    // node was visited yet.
    if (replacer(c, learned, id) != nullptr) kept = 0;
    if (n->kind == SkillKind::Passive) {
      if (kept > 0) out[id] = Learned{kept, 0};
    } else {
      uint8_t auto_value = n->ability() != nullptr ? std::min<uint8_t>(held.auto_, MAX_POWER + 1) : 0;
      // An entry with rank 0 is kept if auto-cast was bought, which preserves the purchase on a
      // replaced skill.
      if (kept > 0 || auto_value > 0) out[id] = Learned{kept, auto_value};
    }
    // Cannot wrap below zero, since kept was capped by the budget above.
    budget -= kept;
  }
  return out;
}

// ---- Kit ----

std::vector<KitEntry> kit(Class c, const LearnedMap& learned, uint8_t wicks, std::span<const AbilityId> order) {
  // A Wayfarer has just the starter ability, in slot 0 with auto-cast on at power 0, whatever the
  // other arguments say.
  if (c == Class::Wayfarer) return {KitEntry{abilities::ability(abilities::STARTER), SkillId{0}, 0, 0, true, 0}};

  auto entry_of = [&](const Node& n, const AbilityDef* a) {
    KitEntry e{a, n.id, rank(learned, n.id), 0, false, 0};
    auto it = learned.find(n.id);
    if (it != learned.end() && it->second.auto_ > 0) {
      e.auto_on = true;
      e.auto_rank = power_of(it->second.auto_);
    } else {
      e.auto_on = is_starter(a);
    }
    return e;
  };

  std::vector<KitEntry> out;
  std::optional<KitEntry> ult;
  for (const auto& n : nodes(c)) {
    if (n.kind == SkillKind::Passive) continue;
    const AbilityDef* a = n.ability();
    if (a == nullptr) continue;
    // Handled before the rank, Wick and replacement filters, so the class's first Ultimate with an
    // ability enters the kit regardless of them.
    if (n.kind == SkillKind::Ultimate) {
      if (!ult) ult = entry_of(n, a);
      continue;
    }
    if (!n.innate && rank(learned, n.id) == 0) continue;
    if (wicks < n.wick) continue;
    if (replacer(c, learned, n.id) != nullptr) continue;
    out.push_back(entry_of(n, a));
  }

  auto position = [&](const KitEntry& e) {
    auto it = std::find(order.begin(), order.end(), e.ability->id);
    return static_cast<size_t>(it - order.begin());  // order.size() when absent: after every listed one
  };
  // Abilities missing from order all tie, and the stable sort leaves them in table order. For
  // nodes A, B, C and an order of just C, the result is C, A, B.
  std::stable_sort(out.begin(), out.end(),
                   [&](const KitEntry& x, const KitEntry& y) { return position(x) < position(y); });
  // Capped at 254 because 255 marks the Ultimate; reorder relies on that value to leave it out.
  for (size_t i = 0; i < out.size(); ++i) out[i].slot = static_cast<uint8_t>(std::min<size_t>(i, 254));

  if (ult) {
    // can_rank refuses Ultimates, so the learned map holds no earned rank for one and the kit sets
    // 1 itself. Adding it after the sort keeps it last.
    ult->rank = 1;
    ult->slot = ULTIMATE_SLOT;
    out.push_back(*ult);
  }
  return out;
}

// The slot counts positions after the ability has been taken out: moving A to slot 1 in A, B, C
// gives B, A, C. A slot past the end means last place, and an ability not in the list, the
// Ultimate included, leaves the order as it was.
std::vector<AbilityId> reorder(std::span<const KitEntry> kit, AbilityId ability, uint8_t slot) {
  std::vector<AbilityId> ids;
  for (const auto& e : kit)
    if (e.slot != ULTIMATE_SLOT) ids.push_back(e.ability->id);
  auto it = std::find(ids.begin(), ids.end(), ability);
  if (it == ids.end()) return ids;
  ids.erase(it);
  ids.insert(ids.begin() + static_cast<ptrdiff_t>(std::min<size_t>(slot, ids.size())), ability);
  return ids;
}

uint32_t auto_gap(const AbilityDef& a, uint8_t rank, uint8_t power) {
  // The list is indexed by rank itself, starting at rank 0; ranks beyond its end use the last
  // entry.
  uint32_t cd = a.cooldowns.empty() ? a.cooldown : a.cooldowns[std::min<size_t>(rank, a.cooldowns.size() - 1)];
  cd = std::max<uint32_t>(cd, 1);
  // Here the base gap is fixed and only the extra part shrinks, by 0.7 per power. With stance_gap
  // 100, extra 50 and cooldown 20, power 1 gives 100 + 35 = 135.
  if (a.stance_gap > 0) {
    float p = static_cast<float>(std::min<uint8_t>(power, MAX_POWER));
    uint32_t shrinking = round_to_u32(std::pow(0.7f, p) * static_cast<float>(a.stance_gap_extra));
    return num::sat_add(std::max(a.stance_gap, cd), shrinking);
  }
  uint32_t slow = a.gap_max != 0 ? a.gap_max : num::sat_mul<uint32_t>(cd, 2);
  uint32_t fast = std::max(a.gap_min, cd);
  // Keeps top − fast from wrapping when gap_max is below the fast gap. With cooldown 1000 and no
  // gap limits, power 0 gives 2000, power 1 gives 0.75 × 1000 + 1000 = 1750, and power 10 gives
  // 1000.
  uint32_t top = std::max(slow, fast);
  if (power == 0) return top;
  if (power >= MAX_POWER) return fast;
  float gap = std::pow(0.75f, static_cast<float>(power)) * static_cast<float>(top - fast) + static_cast<float>(fast);
  return round_to_u32(gap);
}

// With auto-cast off the gap is that of power 0. The skills:: prefix is needed because the
// member's name hides the free function.
uint32_t KitEntry::auto_gap() const { return skills::auto_gap(*ability, rank, auto_on ? auto_rank : 0); }

// ---- Errors ----

std::string SkillError::text() const {
  // std::visit needs an overload for every alternative of Value, so a new error type will not
  // compile until it has a text here.
  struct Visitor {
    std::string operator()(NotYours) const { return "That isn't one of your skills."; }
    std::string operator()(Maxed) const { return "That's as high as it goes."; }
    std::string operator()(NotJoined) const { return "Take a skill joined to it first."; }
    std::string operator()(NoPoints) const {
      return "You have no skill points left. You get one each level to 5, then one every second level.";
    }
    std::string operator()(NoRank) const { return "Put a rank in it first."; }
    std::string operator()(AlwaysOn) const { return "That's always on: it has no auto-cast."; }
    std::string operator()(const CantAfford& e) const { return fmt::format("That costs {} motes.", e.price); }
    std::string operator()(UltimateNoAuto) const { return "Your Ultimate has no auto-cast to buy."; }
    std::string operator()(const NeedsLevel& e) const { return fmt::format("That opens at level {}.", e.level); }
    std::string operator()(const NeedsWick& e) const {
      return fmt::format("That needs the {} Wick.", wick_word(e.wicks));
    }
    std::string operator()(const NeedsMana& e) const {
      return fmt::format("You need {} max Mana for this rank.", e.max_mana);
    }
    std::string operator()(const Replaced& e) const {
      const Node* n = node(e.by);
      return fmt::format("{} has taken its place.", n != nullptr ? n->display_name() : "Another skill");
    }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace tarvoln::skills
