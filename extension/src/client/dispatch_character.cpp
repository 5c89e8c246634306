// Handlers of the own character, room occupants and combat. Each stores what its message carries
// before its first emission and builds every payload from the message it owns, so a script
// handler that calls back into the node sees the new state and cannot pull the payload away.
#include <limits>
#include <string>
#include <variant>

#include "base/numeric.hpp"
#include "character/abilities.hpp"
#include "character/formulas.hpp"
#include "character/procs.hpp"
#include "client/client.hpp"
#include "views/character.hpp"
#include "views/occupants.hpp"
#include "views/records.hpp"
#include "views/view.hpp"

namespace tarvoln::client {

namespace {

using views::bits;
using views::dict;
using values::Variant;

// Feeds the scripts from the messages about the own character, the occupants of its room and
// fighting. The handlers of the character, kit, skills, Ossuary and combat messages also keep
// state in the client; the others repack their message and emit. Small helpers reduce an actor to
// two flags and an id, and an ability to the name of its effect. A victory inside a cave raises
// the kill counts here, between the full counts that journal messages bring. A knock-out is
// answered by the client itself when no script listens.
int64_t facing(Dir d) { return static_cast<int64_t>(d); }

// An actor reduced to what scripts get. Both flags are false for an actor that is neither player
// nor ally, so the id has to be read together with them.
struct ActorSide {
  bool player = false;
  bool ally = false;
  int64_t id = 0;
};

ActorSide side_of(const protocol::Actor& a) {
  // The visitor is generic, so each alternative of Actor needs an id member, or this does not
  // compile.
  return std::visit(
      [](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // T has lost the const and the reference of v. Comparing decltype(v) directly would match
        // neither type and leave both flags false.
        return ActorSide{std::is_same_v<T, protocol::Actor::Player>, std::is_same_v<T, protocol::Actor::Ally>,
                         static_cast<int64_t>(v.id)};
      },
      a);
}

// Takes a failed lookup as it is: null gives an empty string, so callers need no check of their
// own.
String effect_of(const abilities::AbilityDef* a) {
  return a ? views::interned(abilities::effect_name(a->effect)) : String();
}

Dictionary knockout_dict(const protocol::KnockedOutView& k) {
  std::string_view depth;
  if (k.depth) depth = *k.depth == Depth::I ? "Depth I" : "Depth II";
  return dict({{"room_name", k.room_name}, {"depth", depth}, {"by", k.by}, {"level", k.level}, {"kills", k.kills}});
}

}  // namespace

// ---- The own character, its kit, skills and Nova tree ------------------------------------

void TarvolnClient::on(ServerMsg::EnteredRoom&& m) {
  // Copied, not moved, because the payload below is still built from m.you.
  character = m.you;
  Dictionary you = views::character_dict(m.you);
  Dictionary room = views::room_dict(m.room);
  emit("room_entered", you, room);
}

void TarvolnClient::on(ServerMsg::Character&& m) {
  character = m.you;
  emit("character_changed", views::character_dict(m.you));
}

void TarvolnClient::on(ServerMsg::Kit&& m) {
  ability_states = std::move(m.abilities);
  // Stamped before kit() runs, so the states and their time of arrival belong to the same message.
  kit_received_at = clock_secs();
  emit("kit_changed", kit());
}

void TarvolnClient::on(ServerMsg::Skills&& m) {
  skills::LearnedMap learned;
  for (const auto& [id, l] : m.skills) learned[id] = l;  // a later entry replaces an earlier one
  // Built aside and swapped in whole, so a skill that is absent from the message is forgotten.
  skills = std::move(learned);
  emit("skills_changed");
  // kit() is called only here, after the handlers of skills_changed have returned, so the kit is
  // built from the new skills.
  emit("kit_changed", kit());
}

void TarvolnClient::on(ServerMsg::Ossuary&& m) {
  ossuary::Nodes nodes;
  for (const auto& [id, rank] : m.ossuary.nodes) nodes[id] = rank;
  ossuary_nodes = std::move(nodes);
  ossuary_reserve = m.ossuary.reserve;
  // The signal carries no data. A listener has to ask the client, which by now holds both the
  // nodes and the reserve of this message.
  emit("ossuary_changed");
}

// ---- Announcements -----------------------------------------------------------------------

void TarvolnClient::on(ServerMsg::Chat&& m) {
  // Any channel other than Global is reported as local.
  const String channel(m.channel == protocol::ChatChannel::Global ? "global" : "local");
  emit("chat_received", channel, String(m.from), String(m.text));
}

void TarvolnClient::on(ServerMsg::Notice&& m) { emit("notice", String(m.text)); }

void TarvolnClient::on(ServerMsg::RestartSoon&& m) { emit("restart_soon", int64_t{m.seconds}); }

void TarvolnClient::on(ServerMsg::XpFull&&) { emit("xp_full_chime"); }

void TarvolnClient::on(ServerMsg::NovaScene&& m) {
  emit("nova_scene", int64_t{m.number}, bits(m.stardust), m.first);
}

// ---- Room occupants ------------------------------------------------------------------------

void TarvolnClient::on(ServerMsg::PlayerJoined&& m) { emit("player_joined", views::player_dict(m.player)); }

void TarvolnClient::on(ServerMsg::PlayerLeft&& m) { emit("player_left", bits(m.id)); }

void TarvolnClient::on(ServerMsg::PlayerMoved&& m) {
  emit("player_moved", bits(m.id), views::vec(m.pos), facing(m.facing));
}

void TarvolnClient::on(ServerMsg::PlayerChanged&& m) { emit("player_changed", views::player_dict(m.player)); }

void TarvolnClient::on(ServerMsg::CreatureSpawned&& m) {
  emit("creature_spawned", views::creature_dict(m.creature));
}

void TarvolnClient::on(ServerMsg::CreatureMoved&& m) {
  emit("creature_moved", int64_t{m.id}, views::vec(m.pos), facing(m.facing));
}

void TarvolnClient::on(ServerMsg::CreatureDied&& m) { emit("creature_died", int64_t{m.id}); }

void TarvolnClient::on(ServerMsg::Buried&& m) { emit("buried", views::buried_array(m.buried)); }

void TarvolnClient::on(ServerMsg::AllySpawned&& m) { emit("ally_spawned", views::ally_dict(m.ally)); }

void TarvolnClient::on(ServerMsg::AllyMoved&& m) {
  emit("ally_moved", int64_t{m.id}, views::vec(m.pos), facing(m.facing));
}

void TarvolnClient::on(ServerMsg::AllyGone&& m) { emit("ally_gone", int64_t{m.id}); }

void TarvolnClient::on(ServerMsg::Traps&& m) {
  emit("traps_changed", views::array_of(m.traps, [](Pos p) { return Variant(views::vec(p)); }));
}

void TarvolnClient::on(ServerMsg::RoomCleared&&) { emit("room_cleared"); }

// ---- Fighting ------------------------------------------------------------------------------

void TarvolnClient::on(ServerMsg::Hit&& m) {
  const ActorSide attacker = side_of(m.attacker);
  const ActorSide target = side_of(m.target);
  // Null in two cases, a hit without an ability and an id that the lookup does not know. Scripts
  // get empty strings for name and effect in both.
  const abilities::AbilityDef* a = m.ability ? abilities::ability(*m.ability) : nullptr;
  emit("hit", dict({
                  {"attacker_is_player", attacker.player},
                  {"attacker_is_ally", attacker.ally},
                  {"attacker", attacker.id},
                  {"target_is_player", target.player},
                  {"target", target.id},
                  {"damage", m.damage},
                  {"crit", m.crit},
                  {"health_left", m.health_left},
                  {"ranged", m.ranged},
                  {"ability", a ? views::interned(a->name) : String()},
                  {"effect", effect_of(a)},
                  {"breakdown", views::breakdown_text(m.breakdown)},
              }));
}

void TarvolnClient::on(ServerMsg::Miss&& m) {
  const ActorSide attacker = side_of(m.attacker);
  const ActorSide target = side_of(m.target);
  emit("miss", dict({
                   {"attacker_is_player", attacker.player},
                   {"attacker_is_ally", attacker.ally},
                   {"attacker", attacker.id},
                   {"target_is_player", target.player},
                   {"target", target.id},
                   {"ranged", m.ranged},
               }));
}

void TarvolnClient::on(ServerMsg::Cast&& m) {
  // A cast has an ability by definition, so an unknown one is shown with the UNKNOWN name and
  // kind, where a hit leaves the name empty. The effect is empty in both.
  const abilities::AbilityDef* a = abilities::ability(m.ability);
  emit("ability_cast", dict({
                           {"caster", bits(m.caster)},
                           {"ability", views::id(m.ability)},
                           {"name", views::interned(a ? a->name : views::UNKNOWN)},
                           {"kind", views::interned(a ? abilities::kind_name(a->kind) : views::UNKNOWN)},
                           {"effect", effect_of(a)},
                       }));
}

void TarvolnClient::on(ServerMsg::Healed&& m) {
  emit("healed", bits(m.id), int64_t{m.amount}, int64_t{m.health});
}

void TarvolnClient::on(ServerMsg::Combat&& m) {
  // A victory counts only while a cave message has set current_cave; outside caves the map stays
  // as it is.
  if (const auto* win = std::get_if<protocol::CombatEvent::Victory>(&m.event); win && current_cave) {
    // The lookup creates a missing entry with zero, so the first victory over a creature at this
    // cave and depth makes it 1. The next journal message replaces the count.
    uint64_t& count = kills[KillKey{win->creature, current_cave->first, current_cave->second}];
    // Saturating: at the largest value the count stays there and does not wrap round to zero.
    count = num::sat_add<uint64_t>(count, 1);
  }
  Dictionary event = views::combat_dict(m.event);
  // combat_dict sees only the event, while gate_met is answered by the client. The item's row is
  // therefore built here and set on the finished event, under the key "item".
  if (const auto* loot = std::get_if<protocol::CombatEvent::Loot>(&m.event)) {
    Dictionary item = views::item_dict(loot->item);
    views::set(item, "gate_met", wears_rank(loot->item));
    views::set(event, "item", std::move(item));
  }
  emit("combat", event);
}

void TarvolnClient::on(ServerMsg::Buffs&& m) {
  // The signal carries the whole list, so a buff that is missing from it is over. Times arrive in
  // tenths: 125 goes out as 12.5.
  emit("buffs_changed", views::array_of(m.buffs, [](const protocol::BuffView& b) {
         const abilities::AbilityDef* a = abilities::ability(b.ability);
         return Variant(dict({
             {"id", views::id(b.ability)},
             {"name", a ? a->name : views::UNKNOWN},
             {"effect", effect_of(a)},
             {"left", b.left / 10.0},
             {"total", b.total / 10.0},
         }));
       }));
}

void TarvolnClient::on(ServerMsg::Proc&& m) {
  // The two lookups are independent and either may be null. Each then yields empty strings, so the
  // signal still goes out for a base without a proc or an item entry.
  const procs::ProcDef* def = procs::proc_of(m.base);
  const items::ItemBase* base = items::item_base(m.base);
  // The wild flag wins over the proc's own name, while the effect below still comes from the proc.
  // With neither flag nor proc the name is empty.
  std::string_view name = m.wild ? std::string_view("Wildflare") : def ? def->name : std::string_view{};
  emit("item_proc",
       dict({
           {"player", bits(m.player)},
           {"base", views::id(m.base)},
           {"name", name},
           {"item", base ? base->name : std::string_view{}},
           {"effect", def ? def->effect.name() : std::string_view{}},
           {"targets", views::array_of(m.targets, [](uint32_t t) { return Variant(int64_t{t}); })},
           {"healed", m.healed},
           {"mana", m.mana},
           {"finished", m.finished},
           {"lucky", m.lucky},
           {"wild", m.wild},
           {"line", procs::log_line(m.base, m.targets.size(), m.healed, m.mana, m.finished, m.lucky, m.wild)},
       }));
}

void TarvolnClient::on(ServerMsg::KnockedOut&& m) {
  Dictionary info = knockout_dict(m.knockout);
  // Nobody to ask: get up at once rather than lie knocked out for ever.
  if (!base.has_connections("knocked_out")) {
    send(ClientMsg::Restart{});
    return;
  }
  emit("knocked_out", info);
}

}  // namespace tarvoln::client
