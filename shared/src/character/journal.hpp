#pragma once
// The bestiary: the ordering key of a cave depth, a creature's card (the numbers of one kill),
// its drop rows and its chance of any drop.
#include <cstdint>
#include <optional>
#include <vector>

#include "world/registry.hpp"
#include "world/world.hpp"

namespace tarvoln::journal {

struct Card {
  uint64_t xp = 0;
  uint32_t level = 0;
  uint32_t health = 0;
  uint32_t damage = 0;  // the high end of the swing when the creature has one
  uint32_t armor = 0;

  friend bool operator==(const Card&, const Card&) = default;
};

struct DropRow {
  ItemBaseId base;
  double rate = 0;  // the chance per kill, a fraction of 1

  friend bool operator==(const DropRow&, const DropRow&) = default;
};

// Lowest level plus 4 a depth, raised to a level gate; a bought gate sorts after level 99.
uint32_t depth_order(const CaveDef& cave, Depth depth);

// `level` overrides the creature's own level, `extra` is added to it (4 at Depth II); none when
// the registry has no such creature.
std::optional<Card> card(CreatureId creature, std::optional<CaveId> cave, std::optional<uint32_t> level,
                         uint32_t extra);

// `deep`: the Depth II rates, every chance raised by half.
std::vector<DropRow> drops(CreatureId creature, std::optional<CaveId> cave, bool deep);
double any_drop(CreatureId creature, std::optional<CaveId> cave, bool deep);

}  // namespace tarvoln::journal
