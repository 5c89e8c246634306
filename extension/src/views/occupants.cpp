/*
 * Turns protocol records into dictionaries for scripts, without keeping any state between calls. A
 * room entry starts from the room's static layout and gains lists made by the player, creature,
 * ally and buried builders, while a combat event is dispatched on the type it holds. Names are
 * looked up in the content tables by id, and a failed lookup still yields a complete dictionary
 * with a substitute name. The last function turns the own character into a wearer for the tier
 * gate check.
 */
#include "views/occupants.hpp"

#include <type_traits>

#include "character/formulas.hpp"
#include "craft/materials.hpp"
#include "views/layout.hpp"
#include "world/caves.hpp"
#include "world/content.hpp"
#include "world/rooms.hpp"

namespace tarvoln::views {

namespace {

// The Motebelly: the one roaming creature.
constexpr CreatureId ROAMER{18};

// An empty hand becomes a default Variant, which scripts can tell apart from an item's dictionary.
Variant hand(const std::optional<items::Item>& item) { return item ? Variant(item_dict(*item)) : Variant(); }

int64_t facing(Dir d) { return static_cast<int64_t>(d); }

}  // namespace

Dictionary player_dict(const protocol::PlayerView& p) {
  return dict({
      {"id", bits(p.id)},
      {"name", p.name},
      {"class", interned(class_name(p.class_))},
      {"level", p.level},
      {"pos", vec(p.pos)},
      {"facing", facing(p.facing)},
      {"health", p.health},
      {"max_health", p.max_health},
      {"flying", p.flying},
      {"main_hand", hand(p.main_hand)},
      {"off_hand", hand(p.off_hand)},
  });
}

Dictionary creature_dict(const protocol::CreatureView& c) {
  // The lookup gives null for a kind the table does not hold. The name is the one key that reads
  // the definition, so such a creature still gets its full row.
  const CreatureDef* def = content::creature(c.kind);
  return dict({
      {"id", c.id},
      {"kind", id(c.kind)},
      {"name", interned(def ? def->name : UNKNOWN)},
      {"level", c.level},
      {"boss", content::is_boss(c.kind)},
      {"warden", c.warden},
      {"roamer", c.kind == ROAMER},
      {"pos", vec(c.pos)},
      {"facing", facing(c.facing)},
      {"health", c.health},
      {"max_health", c.max_health},
  });
}

Dictionary ally_dict(const protocol::AllyView& a) {
  return dict({
      {"id", a.id},
      {"owner", bits(a.owner)},
      {"name", a.name},
      {"husk_of", or_none(a.husk_of)},
      {"shadow", a.shadow},
      {"pos", vec(a.pos)},
      {"facing", facing(a.facing)},
  });
}

Array buried_array(std::span<const protocol::BuriedView> buried) {
  return array_of(buried, [](const protocol::BuriedView& b) { return dict({{"kind", b.kind}, {"pos", vec(b.pos)}}); });
}

Dictionary room_dict(const protocol::RoomView& view) {
  const Room* room = rooms::room(view.room);
  // An unknown room contributes no layout keys, but the four lists are added either way, so its
  // occupants still reach the scripts.
  Dictionary d = room ? layout_dict(*room) : Dictionary();
  extend(d, {
                {"players", array_of(view.players, player_dict)},
                {"creatures", array_of(view.creatures, creature_dict)},
                {"allies", array_of(view.allies, ally_dict)},
                {"buried", buried_array(view.buried)},
            });
  return d;
}

Dictionary combat_dict(const protocol::CombatEvent& event) {
  using E = protocol::CombatEvent;
  // The event is passed as its variant base, which is what std::visit works on. The explicit
  // return type makes the branches agree, and `if constexpr` compiles each branch for its own
  // alternative alone, so a branch may read fields the others lack.
  return std::visit(
      [](const auto& e) -> Dictionary {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, E::Victory>) {
          return dict({{"kind", "victory"},
                       {"creature", id(e.creature)},
                       {"xp", bits(e.xp)},
                       {"motes", bits(e.motes)},
                       {"levels_gained", e.levels_gained},
                       {"charm", bits(e.charm)}});
        } else if constexpr (std::is_same_v<T, E::Defeated>) {
          return dict({{"kind", "defeated"}, {"respawn_in_secs", e.respawn_in_secs}});
        } else if constexpr (std::is_same_v<T, E::Recovered>) {
          return dict({{"kind", "recovered"}});
        } else if constexpr (std::is_same_v<T, E::Loot>) {
          return dict({{"kind", "loot"}, {"item", item_dict(e.item)}, {"kept", e.kept}});
        } else if constexpr (std::is_same_v<T, E::Gathered>) {
          // An unknown material gets an empty name here rather than UNKNOWN; its id is still sent.
          const MaterialDef* m = materials::material(e.material);
          return dict({{"kind", "gathered"},
                       {"material", id(e.material)},
                       {"name", m ? m->name : std::string_view()},
                       {"kept", e.kept}});
        } else if constexpr (std::is_same_v<T, E::Filed>) {
          return dict({{"kind", "filed"}, {"item", item_dict(e.item)}});
        } else {
          // The final branch takes whatever type is left. If the variant gains another
          // alternative, this assertion stops the build instead of letting it be read as a tithe.
          static_assert(std::is_same_v<T, E::Tithe>);
          // `for_item` is optional, and its key is present even without one, holding an empty
          // dictionary.
          return dict({{"kind", "tithe"},
                       {"sold", item_dict(e.sold)},
                       {"motes", bits(e.motes)},
                       {"for_item", e.for_item ? item_dict(*e.for_item) : Dictionary()}});
        }
      },
      static_cast<const wire::variant_base_t<E>&>(event));
}

Dictionary cave_run_dict(const std::optional<protocol::CaveRun>& run, bool depths_open) {
  if (!run) return {};
  const CaveDef* cave = caves::cave(run->cave);
  const char* depth_name = !depths_open ? "" : run->depth == Depth::I ? "Depth I" : "Depth II";
  return dict({
      {"cave", id(run->cave)},
      {"name", cave ? cave->name : UNKNOWN},
      {"depth", static_cast<int64_t>(run->depth)},
      {"depth_name", depth_name},
  });
}

bool wears_rank(const items::Item& item, const protocol::CharacterView* character) {
  // Passing nullopt selects the overload that takes an optional wearer. Before the character
  // arrives, an item without a gate therefore passes and a gated one fails.
  if (!character) return wears_rank(item, std::nullopt);
  const protocol::PlayerView& p = character->player;
  return wears_rank(item, formulas::wearer(p.class_, p.level, character->bought));
}

}  // namespace tarvoln::views
