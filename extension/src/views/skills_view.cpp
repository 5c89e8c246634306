/*
 * Builds the skill screen: one row for each node of the character's class, plus the points and
 * limits that apply to them all. The learned ranks, the key bindings and a standing made from
 * character and tree bonuses feed every row, so rank checks and the points total rest on the same
 * figures. A separate function reduces this to a single number, the points that can be put to use
 * now.
 */
#include "views/skills_view.hpp"

#include <algorithm>
#include <string>

#include "views/character.hpp"

namespace tarvoln::views {
namespace {

std::string_view kind_name(skills::SkillKind k) {
  switch (k) {
    case skills::SkillKind::Active: return "active";
    case skills::SkillKind::Passive: return "passive";
    case skills::SkillKind::Ultimate: return "ultimate";
  }
  return {};
}

std::string_view name_of(std::optional<SkillId> id) {
  if (!id) return {};
  const skills::Node* n = skills::node(*id);
  return n ? n->display_name() : std::string_view{};
}

// Id 0 means the core and is handled before the node lookup. An id with no node is written as
// UNKNOWN, so the list still shows that a link exists.
std::string joins_text(const skills::Node& n) {
  std::string out;
  for (SkillId j : n.joined) {
    if (!out.empty()) out += ", ";
    if (j.value == 0) {
      out += "the core";
    } else if (const skills::Node* other = skills::node(j)) {
      out += other->display_name();
    } else {
      out += UNKNOWN;
    }
  }
  return out;
}

// The first entry holding the skill wins, and a skill outside the kit has an empty key.
std::string_view key_of(std::span<const skills::KitEntry> kit, SkillId id) {
  for (const auto& e : kit)
    if (e.skill == id) return key_label(e.slot);
  return {};
}

Dictionary node_row(const protocol::CharacterView& you, const skills::LearnedMap& learned,
                    const skills::Standing& standing, std::span<const skills::KitEntry> kit, const skills::Node& n) {
  const Class c = you.player.class_;
  const uint8_t rank = skills::rank(learned, n.id);
  // An unlearned skill shows its cost, cooldown and gaps as they would be at rank 1: rank 0
  // becomes 1, rank 3 stays 3.
  const uint8_t r1 = std::max<uint8_t>(rank, 1);
  const abilities::AbilityDef* a = n.ability();
  const bool ultimate = n.kind == skills::SkillKind::Ultimate;
  const auto can = skills::can_rank(c, standing, learned, n.id);
  const std::optional<uint8_t> power = skills::auto_rank(learned, n);

  // Both defaults hold when the node has no ability or no auto price is returned, so the button
  // stays off without a price.
  int64_t auto_cost = NONE;
  bool can_buy_auto = false;
  if (a != nullptr) {
    if (const auto cost = skills::auto_cost(c, learned, n.id)) {
      auto_cost = bits(cost.value());
      can_buy_auto = you.motes >= cost.value();
    }
  }
  double gap = 0.0, next_gap = 0.0;
  if (a != nullptr) {
    if (power) gap = skills::auto_gap(*a, r1, *power) / 10.0;
    // Without a power yet, the next one is 0; otherwise it is one higher, up to the maximum. Power
    // 2 leads to 3, and at the maximum both gaps come out equal.
    const uint8_t next_power = power ? std::min<uint8_t>(*power + 1, skills::MAX_POWER) : 0;
    // The gap is counted in tenths, so 25 becomes 2.5 seconds. Dividing by 10.0 rather than 10
    // keeps the fraction.
    next_gap = skills::auto_gap(*a, r1, next_power) / 10.0;
  }

  // The core is left out here although the `joins` text names it, so the two lists can differ in
  // length.
  Array join_ids;
  for (SkillId j : n.joined)
    if (j.value != 0) join_ids.push_back(id(j));

  // An innate node has a `now` text even at rank 0. `next` is blank at the top rank, and for an
  // ultimate at any rank.
  return dict({
      {"id", id(n.id)},
      {"ability", a ? id(a->id) : NONE},
      {"name", n.display_name()},
      {"branch", n.branch},
      {"kind", kind_name(n.kind)},
      {"rank", rank},
      {"innate", n.innate},
      {"can_rank", can.ok()},
      {"why", can ? std::string{} : can.error().text()},
      {"now", rank > 0 || n.innate ? skills::rank_text(n, rank) : std::string{}},
      {"next", rank >= skills::MAX_RANK || ultimate ? std::string{} : skills::rank_text(n, rank + 1)},
      {"joins", joins_text(n)},
      {"join_ids", std::move(join_ids)},
      {"key", key_of(kit, n.id)},
      {"blurb", n.description()},
      {"has_auto", a != nullptr},
      {"auto_rank", power ? int64_t{*power} : NONE},
      {"auto_cost", auto_cost},
      {"ultimate", ultimate},
      {"cost", a ? int64_t{a->cost_at(r1, you.max_mana)} : NONE},
      {"cooldown_secs", a ? static_cast<double>(a->cooldown_secs(r1)) : 0.0},
      {"can_buy_auto", can_buy_auto},
      {"gap_secs", gap},
      {"next_gap_secs", next_gap},
      {"opens", n.level},
      {"wick", n.wick},
      {"locked", you.player.level < n.level || you.wick < n.wick},
      {"replaced_by", name_of(skills::replaced_by(c, learned, n.id))},
      {"replaces", name_of(n.replaces)},
      {"improves", name_of(n.improves)},
  });
}

}  // namespace

// Both public functions take their standing from here, so the screen and the count of points to
// learn cannot disagree about the bonus points.
skills::Standing standing_of(const protocol::CharacterView& you, const ossuary::Nodes& nova) {
  return {you.player.level, you.max_mana, ossuary::skill_bonus(nova), you.wick};
}

Dictionary skills_info(const protocol::CharacterView& you, const skills::LearnedMap& learned,
                       const ossuary::Nodes& nova, std::span<const skills::KitEntry> kit) {
  const Class c = you.player.class_;
  const skills::Standing standing = standing_of(you, nova);
  Array nodes;
  for (const auto& n : skills::all())
    if (n.class_ == c) nodes.push_back(node_row(you, learned, standing, kit, n));
  return dict({
      {"level", you.player.level},
      {"motes", bits(you.motes)},
      {"points", skills::points_left_with(c, standing, learned)},
      {"max_rank", skills::MAX_RANK},
      {"auto_ranks", skills::MAX_POWER},
      {"wick", you.wick},
      {"wicks_branch", "Wicks"},
      {"nodes", std::move(nodes)},
  });
}

int64_t skills_to_learn(const protocol::CharacterView& you, const skills::LearnedMap& learned,
                        const ossuary::Nodes& nova) {
  const Class c = you.player.class_;
  const skills::Standing standing = standing_of(you, nova);
  // One node that can be ranked is enough to report all the points left. With 3 points left but no
  // node open to them, the result is 0.
  for (const auto& n : skills::all())
    if (n.class_ == c && skills::can_rank(c, standing, learned, n.id)) return skills::points_left_with(c, standing, learned);
  return 0;
}

}  // namespace tarvoln::views
