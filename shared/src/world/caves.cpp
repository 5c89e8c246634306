#include "world/caves.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "world/cindral.hpp"
#include "base/numeric.hpp"

namespace tarvoln {

namespace {
// The level at which max Health and Mana can be bought.
constexpr uint32_t BUY_LEVEL = 99;
}  // namespace

std::string Gate::text() const {
  if (const auto* g = std::get_if<Gate::Level>(this)) return fmt::format("Level {}", g->level);
  return fmt::format("{} max Health or Mana bought at level {}", std::get<Gate::Bought>(*this).amount, BUY_LEVEL);
}

std::string GateError::text() const {
  struct Text {
    std::string operator()(const GateError::NovaLevel& e) const {
      return fmt::format("Opens after your first Nova, and needs level {}.", e.level);
    }
    std::string operator()(const GateError::NovaBought& e) const {
      return fmt::format("Opens after your first Nova, and needs {} max Health or Mana bought at level {} (you have {}).",
                         e.need, BUY_LEVEL, e.have);
    }
    std::string operator()(const GateError::Nova&) const { return "Opens after your first Nova."; }
    std::string operator()(const GateError::NotOpen&) const { return "That depth isn't open in this cave yet."; }
    std::string operator()(const GateError::Level& e) const { return fmt::format("Needs level {}.", e.level); }
    std::string operator()(const GateError::Bought& e) const {
      return fmt::format("Needs {} max Health or Mana bought at level {} (you have {}).", e.need, BUY_LEVEL, e.have);
    }
  };
  return std::visit(Text{}, static_cast<const GateError::variant&>(*this));
}

LevelRange CaveDef::levels() const { return registry::reg_levels(registry::registry(), *this); }

std::optional<uint32_t> CaveDef::level_of(CreatureId creature) const {
  for (const auto& [id, level] : creatures)
    if (id == creature) return level;
  if (creature == boss || second_boss == creature) {
    const CreatureDef* def = registry::registry().creature(creature);
    return def != nullptr ? def->level : 1;
  }
  return std::nullopt;
}

std::vector<CreatureId> CaveDef::bosses() const {
  std::vector<CreatureId> out{boss};
  if (second_boss) out.push_back(*second_boss);
  return out;
}

std::vector<CreatureId> CaveDef::journal() const {
  std::vector<CreatureId> out;
  for (const auto& [id, level] : creatures) out.push_back(id);
  out.push_back(boss);
  if (second_boss) out.push_back(*second_boss);
  return out;
}

bool CaveDef::has_depth(Depth depth) const { return depth == Depth::I || !deeper_gates.empty(); }

std::vector<CreatureId> BossRoom::bosses(BossRoom room, const CaveDef& cave) {
  switch (room.value) {
    case 1: return {cave.boss};
    case 2: return cave.bosses();
    default: return {};
  }
}

namespace caves {

std::span<const CaveDef> all() { return registry::registry().caves; }

const CaveDef* cave(CaveId id) { return registry::registry().cave(id); }

std::vector<const CaveDef*> caves_on(AreaId area) {
  std::vector<const CaveDef*> out;
  for (const CaveDef& c : all())
    if (c.area == area) out.push_back(&c);
  return out;
}

const CaveDef* cave_for_area(uint16_t area_id) {
  for (const CaveDef& c : all())
    if (c.area_id == area_id) return &c;
  return nullptr;
}

const CaveDef* cave_of_boss(CreatureId creature) {
  for (const CaveDef& c : all())
    if (c.boss == creature || c.second_boss == creature) return &c;
  return nullptr;
}

std::optional<BossRatios> boss_ratios(CreatureId creature) { return registry::registry().boss_ratios(creature); }

std::optional<uint32_t> hold_xp(CreatureId creature) { return registry::registry().hold_xp(creature); }

const Twin* twin(CreatureId creature, std::optional<CaveId> cave) {
  return registry::registry().twin(creature, cave);
}

std::vector<CreatureId> journal_creatures() { return registry::registry().journal_creatures(); }

std::optional<std::string_view> cave_name(CaveId id) {
  if (const CaveDef* c = cave(id)) return c->name;
  if (const cindral::Slot* s = cindral::slot(id)) return s->name;
  return std::nullopt;
}

std::optional<std::pair<std::string_view, MouthShape>> mouth_art(CaveId id) {
  if (const CaveDef* c = cave(id)) return std::pair(c->mouth_image, c->mouth_shape);
  if (const cindral::Slot* s = cindral::slot(id)) return std::pair(s->mouth_image, s->mouth_shape);
  return std::nullopt;
}

std::optional<LevelRange> area_levels(AreaId area) {
  std::optional<LevelRange> out;
  auto take = [&](LevelRange r) {
    if (!out) out = r;
    else out = LevelRange{std::min(out->first, r.first), std::max(out->second, r.second)};
  };
  for (const CaveDef* c : caves_on(area)) take(c->levels());
  for (const cindral::Slot& s : cindral::SLOTS)
    if (s.area == area && cave(s.id) == nullptr) take({s.low, s.high});
  return out;
}

uint64_t rungs_passed(uint64_t value, uint64_t total) {
  if (total == 0) return 0;
  const float t = static_cast<float>(total);
  const float v = static_cast<float>(value);
  const float marks[5] = {std::ceil(0.2f * t), std::ceil(0.4f * t), std::ceil(0.6f * t), std::ceil(0.8f * t), t};
  uint64_t passed = 0;
  for (float m : marks)
    if (v >= m - 0.001f) ++passed;
  return passed;
}

Result<Unit, GateError> check_gate(const CaveDef& cave, Depth depth, uint32_t level, const Stats& bought,
                                   uint32_t novas) {
  if (depth == Depth::I) {
    const auto* g = std::get_if<Gate::Level>(&cave.gate);
    const uint32_t need = g != nullptr ? g->level : BUY_LEVEL;
    if (level < need) return GateError{GateError::Level{need}};
    return Unit{};
  }
  if (cave.deeper_gates.empty()) return GateError{GateError::NotOpen{}};
  const Gate& gate = cave.deeper_gates.front();
  const bool nova = novas > 0;
  // Bought points come from the server and may be anything: the sum must not wrap.
  const uint32_t have = num::sat_add(bought.health, bought.mana);
  if (const auto* g = std::get_if<Gate::Level>(&gate)) {
    if (level >= g->level) {
      if (nova) return Unit{};
      return GateError{GateError::Nova{}};
    }
    if (nova) return GateError{GateError::Level{g->level}};
    return GateError{GateError::NovaLevel{g->level}};
  }
  const uint32_t need = std::get<Gate::Bought>(gate).amount;
  if (level >= BUY_LEVEL && have >= need) {
    if (nova) return Unit{};
    return GateError{GateError::Nova{}};
  }
  if (nova) return GateError{GateError::Bought{need, have}};
  return GateError{GateError::NovaBought{need, have}};
}

}  // namespace caves

}  // namespace tarvoln
