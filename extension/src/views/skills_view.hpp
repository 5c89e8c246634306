#pragma once
// The skill screen: the class's whole tree with what each node does and may do now, and the count
// of skill points that can be spent now.
#include <cstdint>
#include <span>

#include "character/ossuary.hpp"
#include "character/skills.hpp"
#include "protocol/messages.hpp"
#include "views/view.hpp"

namespace tarvoln::views {

// What the skill rules read of the character.
skills::Standing standing_of(const protocol::CharacterView& you, const ossuary::Nodes& nova);

// `kit` gives the nodes their hotbar key labels.
Dictionary skills_info(const protocol::CharacterView& you, const skills::LearnedMap& learned,
                       const ossuary::Nodes& nova, std::span<const skills::KitEntry> kit);
// The points left when some node may take a rank now, else 0.
int64_t skills_to_learn(const protocol::CharacterView& you, const skills::LearnedMap& learned,
                        const ossuary::Nodes& nova);

}  // namespace tarvoln::views
