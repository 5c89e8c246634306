/*
 * Defines the messages the server sends as plain data structs gathered in one tagged variant,
 * ServerMsg. Each struct lists its fields in TARVOLN_WIRE, and its place in the variant's type
 * list decides its tag. Outcomes of fights and loot form a second variant, CombatEvent, which
 * travels inside the Combat message and so is picked out by two tags, the outer one and its own.
 * Static asserts pin the size and every index of both lists, so adding a message means editing the
 * struct, the type list, the alias, the count and the asserts together.
 */
#pragma once
// The server's message set and the combat event it carries.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "character/armor.hpp"
#include "character/formulas.hpp"
#include "character/hunt.hpp"
#include "character/items.hpp"
#include "character/reliquary.hpp"
#include "character/skills.hpp"
#include "craft/crafting.hpp"
#include "protocol/client.hpp"
#include "protocol/records.hpp"
#include "quests/quests.hpp"
#include "wire/wire.hpp"
#include "world/grid.hpp"
#include "world/world.hpp"

namespace tarvoln::protocol {

namespace combat_event {
// Names the creature by CreatureId, the id type quest kill targets use, and not by the uint32_t id
// that CreatureMoved and CreatureDied carry. As the first alternative, this is what a
// default-constructed CombatEvent holds.
struct Victory {
  CreatureId creature;
  uint64_t xp = 0;
  uint64_t motes = 0;
  // A count and not a flag, so one victory can report several levels at once.
  uint32_t levels_gained = 0;
  uint64_t charm = 0;
  TARVOLN_NAMED(Victory)
  TARVOLN_WIRE(creature, xp, motes, levels_gained, charm)
};
struct Defeated {
  // A wait in seconds and not a clock time, so the receiver needs no clock in step with the
  // server's.
  uint32_t respawn_in_secs = 0;
  TARVOLN_NAMED(Defeated)
  TARVOLN_WIRE(respawn_in_secs)
};
// Has no fields: the variant index alone carries the meaning.
struct Recovered {
  TARVOLN_NAMED(Recovered)
  TARVOLN_WIRE()
};
struct Loot {
  items::Item item;
  // The item is sent in full whether this is true or false, so a receiver must test the flag
  // before treating the item as owned.
  bool kept = false;
  TARVOLN_NAMED(Loot)
  TARVOLN_WIRE(item, kept)
};
// Same shape as Loot, but for a material. There is no amount field, so a quantity cannot be
// expressed in one event.
struct Gathered {
  MaterialId material;
  bool kept = false;
  TARVOLN_NAMED(Gathered)
  TARVOLN_WIRE(material, kept)
};
struct Filed {
  items::Item item;
  TARVOLN_NAMED(Filed)
  TARVOLN_WIRE(item)
};
struct Tithe {
  items::Item sold;
  uint64_t motes = 0;
  // Empty when no other item is tied to the sale, so test it before reading.
  std::optional<items::Item> for_item;
  TARVOLN_NAMED(Tithe)
  TARVOLN_WIRE(sold, motes, for_item)
};
}  // namespace combat_event

// The result of a fight or of a loot step.
struct CombatEvent : std::variant<
    combat_event::Victory,
    combat_event::Defeated,
    combat_event::Recovered,
    combat_event::Loot,
    combat_event::Gathered,
    combat_event::Filed,
    combat_event::Tithe> {
  using Victory = combat_event::Victory;
  using Defeated = combat_event::Defeated;
  using Recovered = combat_event::Recovered;
  using Loot = combat_event::Loot;
  using Gathered = combat_event::Gathered;
  using Filed = combat_event::Filed;
  using Tithe = combat_event::Tithe;
  using variant::variant;
  static constexpr std::string_view debug_name() { return "CombatEvent"; }
};

// Kept by hand: it must change with the type list, or the next line stops the build.
inline constexpr size_t COMBATEVENT_VARIANTS = 7;
// std::variant_size is not defined for a class derived from std::variant, so the base type is
// taken out first.
static_assert(std::variant_size_v<wire::variant_base_t<CombatEvent>> == COMBATEVENT_VARIANTS);
// The variant index is the wire tag: pinned here so a reordering cannot slip through.
static_assert(tag_of<CombatEvent, CombatEvent::Victory>() == 0);
// Tags follow list order from 0. An alternative inserted before Defeated would push it to 2 and
// fail here. One appended after Tithe takes tag 7, raises the count to 8 and leaves the existing
// tags as they are.
static_assert(tag_of<CombatEvent, CombatEvent::Defeated>() == 1);
static_assert(tag_of<CombatEvent, CombatEvent::Recovered>() == 2);
static_assert(tag_of<CombatEvent, CombatEvent::Loot>() == 3);
static_assert(tag_of<CombatEvent, CombatEvent::Gathered>() == 4);
static_assert(tag_of<CombatEvent, CombatEvent::Filed>() == 5);
static_assert(tag_of<CombatEvent, CombatEvent::Tithe>() == 6);

namespace server_msg {
// First in ServerMsg, so a default-constructed ServerMsg holds this message with server at 0.
struct VersionMismatch {
  uint32_t server = 0;
  TARVOLN_NAMED(VersionMismatch)
  TARVOLN_WIRE(server)
};
struct AuthFailed {
  // Free text and not a code, so the wording can change without changing the wire format, but a
  // receiver has nothing stable to branch on.
  std::string reason;
  TARVOLN_NAMED(AuthFailed)
  TARVOLN_WIRE(reason)
};
struct LoginToken {
  std::string name;
  std::string token;
  TARVOLN_NAMED(LoginToken)
  TARVOLN_WIRE(name, token)
};
// Does not say which token was refused, so the receiver has to know what it last sent.
struct TokenRejected {
  TARVOLN_NAMED(TokenRejected)
  TARVOLN_WIRE()
};
// One world string covers the whole list of answers.
struct TokensChecked {
  std::string world;
  std::vector<TokenCheck> answers;
  TARVOLN_NAMED(TokensChecked)
  TARVOLN_WIRE(world, answers)
};
// Has the same fields as EnteredRoom. Only the tag, 5 here and 6 there, tells the two apart.
struct Welcome {
  CharacterView you;
  RoomView room;
  TARVOLN_NAMED(Welcome)
  TARVOLN_WIRE(you, room)
};
// Carries whole views and not changes, so a receiver can replace its character and room together.
struct EnteredRoom {
  CharacterView you;
  RoomView room;
  TARVOLN_NAMED(EnteredRoom)
  TARVOLN_WIRE(you, room)
};
// Brings the full view of the player, while PlayerLeft and PlayerMoved refer to a player by id
// alone.
struct PlayerJoined {
  PlayerView player;
  TARVOLN_NAMED(PlayerJoined)
  TARVOLN_WIRE(player)
};
struct PlayerLeft {
  uint64_t id = 0;
  TARVOLN_NAMED(PlayerLeft)
  TARVOLN_WIRE(id)
};
// Gives the position itself and not a step, so a receiver can set it without knowing the previous
// one.
struct PlayerMoved {
  uint64_t id = 0;
  Pos pos;
  // Up is only the value of a message nobody filled in. The sender has to set the real direction.
  Dir facing = Dir::Up;
  TARVOLN_NAMED(PlayerMoved)
  TARVOLN_WIRE(id, pos, facing)
};
// Resends the whole PlayerView, so the message does not say which part of it changed.
struct PlayerChanged {
  PlayerView player;
  TARVOLN_NAMED(PlayerChanged)
  TARVOLN_WIRE(player)
};
struct CreatureSpawned {
  CreatureView creature;
  TARVOLN_NAMED(CreatureSpawned)
  TARVOLN_WIRE(creature)
};
// Creature ids are 32 bits wide while player ids are 64, so the two must not share a variable or a
// lookup table by accident.
struct CreatureMoved {
  uint32_t id = 0;
  Pos pos;
  Dir facing = Dir::Up;
  TARVOLN_NAMED(CreatureMoved)
  TARVOLN_WIRE(id, pos, facing)
};
// Says nothing about XP or loot, which are reported through CombatEvent.
struct CreatureDied {
  uint32_t id = 0;
  TARVOLN_NAMED(CreatureDied)
  TARVOLN_WIRE(id)
};
struct Buried {
  std::vector<BuriedView> buried;
  TARVOLN_NAMED(Buried)
  TARVOLN_WIRE(buried)
};
struct AllySpawned {
  AllyView ally;
  TARVOLN_NAMED(AllySpawned)
  TARVOLN_WIRE(ally)
};
// Has the same fields and id width as CreatureMoved. Nothing in the number tells an ally id from a
// creature id, so the message type must decide which set to look in.
struct AllyMoved {
  uint32_t id = 0;
  Pos pos;
  Dir facing = Dir::Up;
  TARVOLN_NAMED(AllyMoved)
  TARVOLN_WIRE(id, pos, facing)
};
struct AllyGone {
  uint32_t id = 0;
  TARVOLN_NAMED(AllyGone)
  TARVOLN_WIRE(id)
};
// Both sides are Actor values and not bare ids, because a plain number would not say what kind of
// combatant it belongs to.
struct Hit {
  Actor attacker;
  Actor target;
  uint32_t damage = 0;
  bool crit = false;
  // Sent beside damage so a receiver can show the result directly, without subtracting from a
  // value that may be out of date.
  uint32_t health_left = 0;
  bool ranged = false;
  // Empty when the hit names no ability.
  std::optional<AbilityId> ability;
  // Optional detail: a receiver must cope with a hit that has none.
  std::optional<formulas::HitBreakdown> breakdown;
  TARVOLN_NAMED(Hit)
  TARVOLN_WIRE(attacker, target, damage, crit, health_left, ranged, ability, breakdown)
};
// Has no ability field, unlike Hit, so a miss cannot tell which ability was used.
struct Miss {
  Actor attacker;
  Actor target;
  bool ranged = false;
  TARVOLN_NAMED(Miss)
  TARVOLN_WIRE(attacker, target, ranged)
};
struct Cast {
  // A bare 64-bit id, as in PlayerMoved, and not an Actor as in Hit.
  uint64_t caster = 0;
  AbilityId ability;
  TARVOLN_NAMED(Cast)
  TARVOLN_WIRE(caster, ability)
};
// Holds both the change and the resulting health, so a receiver can show the amount and set the
// total without adding them up itself.
struct Healed {
  uint64_t id = 0;
  uint32_t amount = 0;
  uint32_t health = 0;
  TARVOLN_NAMED(Healed)
  TARVOLN_WIRE(id, amount, health)
};
struct Kit {
  std::vector<AbilityState> abilities;
  TARVOLN_NAMED(Kit)
  TARVOLN_WIRE(abilities)
};
struct Skills {
  // A list of pairs and not a map: order is kept, and the type itself does not rule out the same
  // skill twice.
  std::vector<std::pair<SkillId, skills::Learned>> skills;
  TARVOLN_NAMED(Skills)
  TARVOLN_WIRE(skills)
};
// Traps are bare positions without ids, so no later message here can refer to a single one. A
// change has to be sent as a new list.
struct Traps {
  std::vector<Pos> traps;
  TARVOLN_NAMED(Traps)
  TARVOLN_WIRE(traps)
};
// The same CharacterView as in Welcome and EnteredRoom, sent without a room.
struct Character {
  CharacterView you;
  TARVOLN_NAMED(Character)
  TARVOLN_WIRE(you)
};
// Pack and worn equipment travel together, so an item moving between them never appears in both or
// in neither on the receiving side because of two separate messages.
struct Inventory {
  std::vector<items::Item> pack;
  items::Equipment equipped;
  TARVOLN_NAMED(Inventory)
  TARVOLN_WIRE(pack, equipped)
};
// Wraps a CombatEvent, so reading it takes two steps. A loot result has ServerMsg index 27 and,
// inside it, CombatEvent index 3.
struct Combat {
  CombatEvent event;
  TARVOLN_NAMED(Combat)
  TARVOLN_WIRE(event)
};
struct Chat {
  // A message left unfilled goes to Local, so other channels must be set explicitly.
  ChatChannel channel = ChatChannel::Local;
  std::string from;
  std::string text;
  TARVOLN_NAMED(Chat)
  TARVOLN_WIRE(channel, from, text)
};
// Text without a sender or a channel, unlike Chat.
struct Notice {
  std::string text;
  TARVOLN_NAMED(Notice)
  TARVOLN_WIRE(text)
};
struct RestartSoon {
  // Time remaining and not a clock time, as in Defeated.
  uint32_t seconds = 0;
  TARVOLN_NAMED(RestartSoon)
  TARVOLN_WIRE(seconds)
};
struct XpFull {
  TARVOLN_NAMED(XpFull)
  TARVOLN_WIRE()
};
struct NovaScene {
  uint32_t number = 0;
  uint64_t stardust = 0;
  bool first = false;
  TARVOLN_NAMED(NovaScene)
  TARVOLN_WIRE(number, stardust, first)
};
struct Speech {
  NpcId npc;
  // Separate strings whose order in the vector is the order of the speech.
  std::vector<std::string> lines;
  TARVOLN_NAMED(Speech)
  TARVOLN_WIRE(npc, lines)
};
struct Vault {
  std::vector<items::Item> items;
  TARVOLN_NAMED(Vault)
  TARVOLN_WIRE(items)
};
struct AutoDeposits {
  // Holds item bases and not items, so an entry stands for every item of that base.
  std::vector<ItemBaseId> bases;
  TARVOLN_NAMED(AutoDeposits)
  TARVOLN_WIRE(bases)
};
// Rooms and caves have different id types, hence two lists, and either may be empty.
struct Waystones {
  std::vector<RoomId> rooms;
  std::vector<CaveId> caves;
  TARVOLN_NAMED(Waystones)
  TARVOLN_WIRE(rooms, caves)
};
struct Cave {
  // Empty means there is no run to report, so the same message can also clear what an earlier one
  // set. Rift, Hold and Meal use an optional in the same way.
  std::optional<CaveRun> run;
  TARVOLN_NAMED(Cave)
  TARVOLN_WIRE(run)
};
// Names no room, so it can only be understood against the room the receiver is already in.
struct RoomCleared {
  TARVOLN_NAMED(RoomCleared)
  TARVOLN_WIRE()
};
struct CaveCleared {
  CaveId cave;
  Depth depth = Depth::I;
  TARVOLN_NAMED(CaveCleared)
  TARVOLN_WIRE(cave, depth)
};
// The two lists are independent: the types do not promise that a creature in one has an entry in
// the other.
struct Journal {
  std::vector<CreatureId> known;
  std::vector<JournalKills> kills;
  TARVOLN_NAMED(Journal)
  TARVOLN_WIRE(known, kills)
};
struct Reliquary {
  std::vector<reliquary::Entry> entries;
  TARVOLN_NAMED(Reliquary)
  TARVOLN_WIRE(entries)
};
struct ReliquaryFound {
  items::Item item;
  bool first = false;
  TARVOLN_NAMED(ReliquaryFound)
  TARVOLN_WIRE(item, first)
};
struct Frenzy {
  uint32_t left = 0;
  uint32_t ready_in = 0;
  TARVOLN_NAMED(Frenzy)
  TARVOLN_WIRE(left, ready_in)
};
struct Advance {
  uint32_t kills = 0;
  // Empty when nothing is holding the advance; kills is sent in either case.
  std::optional<AdvanceHold> holding;
  TARVOLN_NAMED(Advance)
  TARVOLN_WIRE(kills, holding)
};
struct Rift {
  std::optional<RiftView> rift;
  TARVOLN_NAMED(Rift)
  TARVOLN_WIRE(rift)
};
struct Hold {
  std::optional<HoldView> hold;
  TARVOLN_NAMED(Hold)
  TARVOLN_WIRE(hold)
};
struct Wicks {
  WickView wicks;
  TARVOLN_NAMED(Wicks)
  TARVOLN_WIRE(wicks)
};
struct Buffs {
  std::vector<BuffView> buffs;
  TARVOLN_NAMED(Buffs)
  TARVOLN_WIRE(buffs)
};
// Reports the quest state as a whole, while QuestProgress reports a single quest.
struct Quests {
  std::vector<quests::QuestView> quests;
  // Empty when no quest is tracked.
  std::optional<QuestId> tracked;
  // Ids are enough here because titles, steps and rewards come from the quest definitions in
  // shared code.
  std::vector<QuestId> offered;
  bool depths_open = false;
  bool drift_open = false;
  TARVOLN_NAMED(Quests)
  TARVOLN_WIRE(quests, tracked, offered, depths_open, drift_open)
};
// Carries the same four values as quests::QuestView but in another order: status comes last here
// and second there. The two are therefore not interchangeable on the wire.
struct QuestProgress {
  QuestId quest;
  uint8_t step = 0;
  // Counts toward what the step at index step needs, so it means nothing without that step.
  uint32_t progress = 0;
  quests::Status status = quests::Status::Locked;
  TARVOLN_NAMED(QuestProgress)
  TARVOLN_WIRE(quest, step, progress, status)
};
// Ties the offered quests to one NPC, unlike the offered list in Quests, which names none.
struct QuestOffer {
  NpcId npc;
  std::vector<QuestId> quests;
  TARVOLN_NAMED(QuestOffer)
  TARVOLN_WIRE(npc, quests)
};
struct ArmorPaid {
  std::vector<armor::PaidEntry> entries;
  TARVOLN_NAMED(ArmorPaid)
  TARVOLN_WIRE(entries)
};
struct KnockedOut {
  KnockedOutView knockout;
  TARVOLN_NAMED(KnockedOut)
  TARVOLN_WIRE(knockout)
};
struct Meters {
  hunt::MetersView meters;
  TARVOLN_NAMED(Meters)
  TARVOLN_WIRE(meters)
};
struct CaveReport {
  std::vector<hunt::CaveReportRow> rows;
  TARVOLN_NAMED(CaveReport)
  TARVOLN_WIRE(rows)
};
struct Ossuary {
  OssuaryView ossuary;
  TARVOLN_NAMED(Ossuary)
  TARVOLN_WIRE(ossuary)
};
struct Field {
  FieldView field;
  TARVOLN_NAMED(Field)
  TARVOLN_WIRE(field)
};
struct Materials {
  MaterialsView materials;
  TARVOLN_NAMED(Materials)
  TARVOLN_WIRE(materials)
};
struct FieldNote {
  // Both counts are 16 bits wide, so a sender must keep them at 65535 or below.
  uint16_t ripe = 0;
  uint16_t dry = 0;
  TARVOLN_NAMED(FieldNote)
  TARVOLN_WIRE(ripe, dry)
};
struct TendRefused {
  // A typed reason and not text, unlike AuthFailed, so the receiver can branch on it and choose
  // its own wording.
  crafting::TendRefusal refusal;
  TARVOLN_NAMED(TendRefused)
  TARVOLN_WIRE(refusal)
};
struct Cook {
  CookView cook;
  TARVOLN_NAMED(Cook)
  TARVOLN_WIRE(cook)
};
struct Meal {
  std::optional<MealView> meal;
  TARVOLN_NAMED(Meal)
  TARVOLN_WIRE(meal)
};
// Gathers all effects of one trigger in a single message. Numbers left at 0 and an empty target
// list mean that part did not happen.
struct Proc {
  uint64_t player = 0;
  ItemBaseId base;
  // 32-bit ids, unlike the 64-bit player id above.
  std::vector<uint32_t> targets;
  uint32_t healed = 0;
  uint32_t mana = 0;
  uint32_t finished = 0;
  bool lucky = false;
  bool wild = false;
  TARVOLN_NAMED(Proc)
  TARVOLN_WIRE(player, base, targets, healed, mana, finished, lucky, wild)
};
// Shows what another player wears but, unlike Inventory, not the pack.
struct Inspected {
  uint64_t id = 0;
  std::string name;
  // The trailing underscore is needed because class is a C++ keyword.
  Class class_ = Class::Wayfarer;
  items::Equipment worn;
  TARVOLN_NAMED(Inspected)
  TARVOLN_WIRE(id, name, class_, worn)
};
}  // namespace server_msg

// Every message the server sends; the variant index is the wire tag.
struct ServerMsg : std::variant<
    server_msg::VersionMismatch,
    server_msg::AuthFailed,
    server_msg::LoginToken,
    server_msg::TokenRejected,
    server_msg::TokensChecked,
    server_msg::Welcome,
    server_msg::EnteredRoom,
    server_msg::PlayerJoined,
    server_msg::PlayerLeft,
    server_msg::PlayerMoved,
    server_msg::PlayerChanged,
    server_msg::CreatureSpawned,
    server_msg::CreatureMoved,
    server_msg::CreatureDied,
    server_msg::Buried,
    server_msg::AllySpawned,
    server_msg::AllyMoved,
    server_msg::AllyGone,
    server_msg::Hit,
    server_msg::Miss,
    server_msg::Cast,
    server_msg::Healed,
    server_msg::Kit,
    server_msg::Skills,
    server_msg::Traps,
    server_msg::Character,
    server_msg::Inventory,
    server_msg::Combat,
    server_msg::Chat,
    server_msg::Notice,
    server_msg::RestartSoon,
    server_msg::XpFull,
    server_msg::NovaScene,
    server_msg::Speech,
    server_msg::Vault,
    server_msg::AutoDeposits,
    server_msg::Waystones,
    server_msg::Cave,
    server_msg::RoomCleared,
    server_msg::CaveCleared,
    server_msg::Journal,
    server_msg::Reliquary,
    server_msg::ReliquaryFound,
    server_msg::Frenzy,
    server_msg::Advance,
    server_msg::Rift,
    server_msg::Hold,
    server_msg::Wicks,
    server_msg::Buffs,
    server_msg::Quests,
    server_msg::QuestProgress,
    server_msg::QuestOffer,
    server_msg::ArmorPaid,
    server_msg::KnockedOut,
    server_msg::Meters,
    server_msg::CaveReport,
    server_msg::Ossuary,
    server_msg::Field,
    server_msg::Materials,
    server_msg::FieldNote,
    server_msg::TendRefused,
    server_msg::Cook,
    server_msg::Meal,
    server_msg::Proc,
    server_msg::Inspected> {
  using VersionMismatch = server_msg::VersionMismatch;
  using AuthFailed = server_msg::AuthFailed;
  using LoginToken = server_msg::LoginToken;
  using TokenRejected = server_msg::TokenRejected;
  using TokensChecked = server_msg::TokensChecked;
  using Welcome = server_msg::Welcome;
  using EnteredRoom = server_msg::EnteredRoom;
  using PlayerJoined = server_msg::PlayerJoined;
  using PlayerLeft = server_msg::PlayerLeft;
  using PlayerMoved = server_msg::PlayerMoved;
  using PlayerChanged = server_msg::PlayerChanged;
  using CreatureSpawned = server_msg::CreatureSpawned;
  using CreatureMoved = server_msg::CreatureMoved;
  using CreatureDied = server_msg::CreatureDied;
  using Buried = server_msg::Buried;
  using AllySpawned = server_msg::AllySpawned;
  using AllyMoved = server_msg::AllyMoved;
  using AllyGone = server_msg::AllyGone;
  using Hit = server_msg::Hit;
  using Miss = server_msg::Miss;
  using Cast = server_msg::Cast;
  using Healed = server_msg::Healed;
  using Kit = server_msg::Kit;
  using Skills = server_msg::Skills;
  using Traps = server_msg::Traps;
  using Character = server_msg::Character;
  using Inventory = server_msg::Inventory;
  using Combat = server_msg::Combat;
  using Chat = server_msg::Chat;
  using Notice = server_msg::Notice;
  using RestartSoon = server_msg::RestartSoon;
  using XpFull = server_msg::XpFull;
  using NovaScene = server_msg::NovaScene;
  using Speech = server_msg::Speech;
  using Vault = server_msg::Vault;
  using AutoDeposits = server_msg::AutoDeposits;
  using Waystones = server_msg::Waystones;
  using Cave = server_msg::Cave;
  using RoomCleared = server_msg::RoomCleared;
  using CaveCleared = server_msg::CaveCleared;
  using Journal = server_msg::Journal;
  using Reliquary = server_msg::Reliquary;
  using ReliquaryFound = server_msg::ReliquaryFound;
  using Frenzy = server_msg::Frenzy;
  using Advance = server_msg::Advance;
  using Rift = server_msg::Rift;
  using Hold = server_msg::Hold;
  using Wicks = server_msg::Wicks;
  using Buffs = server_msg::Buffs;
  using Quests = server_msg::Quests;
  using QuestProgress = server_msg::QuestProgress;
  using QuestOffer = server_msg::QuestOffer;
  using ArmorPaid = server_msg::ArmorPaid;
  using KnockedOut = server_msg::KnockedOut;
  using Meters = server_msg::Meters;
  using CaveReport = server_msg::CaveReport;
  using Ossuary = server_msg::Ossuary;
  using Field = server_msg::Field;
  using Materials = server_msg::Materials;
  using FieldNote = server_msg::FieldNote;
  using TendRefused = server_msg::TendRefused;
  using Cook = server_msg::Cook;
  using Meal = server_msg::Meal;
  using Proc = server_msg::Proc;
  using Inspected = server_msg::Inspected;
  using variant::variant;
  static constexpr std::string_view debug_name() { return "ServerMsg"; }
};

// With 65 alternatives the valid tags are 0 to 64.
inline constexpr size_t SERVERMSG_VARIANTS = 65;
// Catches a message added or removed without updating the count. It cannot see two messages
// trading places, which is what the index asserts are for.
static_assert(std::variant_size_v<wire::variant_base_t<ServerMsg>> == SERVERMSG_VARIANTS);
// The variant index is the wire tag: pinned here so a reordering cannot slip through.
static_assert(tag_of<ServerMsg, ServerMsg::VersionMismatch>() == 0);
static_assert(tag_of<ServerMsg, ServerMsg::AuthFailed>() == 1);
static_assert(tag_of<ServerMsg, ServerMsg::LoginToken>() == 2);
static_assert(tag_of<ServerMsg, ServerMsg::TokenRejected>() == 3);
static_assert(tag_of<ServerMsg, ServerMsg::TokensChecked>() == 4);
static_assert(tag_of<ServerMsg, ServerMsg::Welcome>() == 5);
static_assert(tag_of<ServerMsg, ServerMsg::EnteredRoom>() == 6);
static_assert(tag_of<ServerMsg, ServerMsg::PlayerJoined>() == 7);
static_assert(tag_of<ServerMsg, ServerMsg::PlayerLeft>() == 8);
static_assert(tag_of<ServerMsg, ServerMsg::PlayerMoved>() == 9);
static_assert(tag_of<ServerMsg, ServerMsg::PlayerChanged>() == 10);
static_assert(tag_of<ServerMsg, ServerMsg::CreatureSpawned>() == 11);
static_assert(tag_of<ServerMsg, ServerMsg::CreatureMoved>() == 12);
static_assert(tag_of<ServerMsg, ServerMsg::CreatureDied>() == 13);
static_assert(tag_of<ServerMsg, ServerMsg::Buried>() == 14);
static_assert(tag_of<ServerMsg, ServerMsg::AllySpawned>() == 15);
static_assert(tag_of<ServerMsg, ServerMsg::AllyMoved>() == 16);
static_assert(tag_of<ServerMsg, ServerMsg::AllyGone>() == 17);
// Swapping Hit and Miss in the list would leave the count at 65, but this assert and the next
// would both fail.
static_assert(tag_of<ServerMsg, ServerMsg::Hit>() == 18);
static_assert(tag_of<ServerMsg, ServerMsg::Miss>() == 19);
static_assert(tag_of<ServerMsg, ServerMsg::Cast>() == 20);
static_assert(tag_of<ServerMsg, ServerMsg::Healed>() == 21);
static_assert(tag_of<ServerMsg, ServerMsg::Kit>() == 22);
static_assert(tag_of<ServerMsg, ServerMsg::Skills>() == 23);
static_assert(tag_of<ServerMsg, ServerMsg::Traps>() == 24);
static_assert(tag_of<ServerMsg, ServerMsg::Character>() == 25);
static_assert(tag_of<ServerMsg, ServerMsg::Inventory>() == 26);
static_assert(tag_of<ServerMsg, ServerMsg::Combat>() == 27);
static_assert(tag_of<ServerMsg, ServerMsg::Chat>() == 28);
static_assert(tag_of<ServerMsg, ServerMsg::Notice>() == 29);
static_assert(tag_of<ServerMsg, ServerMsg::RestartSoon>() == 30);
static_assert(tag_of<ServerMsg, ServerMsg::XpFull>() == 31);
static_assert(tag_of<ServerMsg, ServerMsg::NovaScene>() == 32);
static_assert(tag_of<ServerMsg, ServerMsg::Speech>() == 33);
static_assert(tag_of<ServerMsg, ServerMsg::Vault>() == 34);
static_assert(tag_of<ServerMsg, ServerMsg::AutoDeposits>() == 35);
static_assert(tag_of<ServerMsg, ServerMsg::Waystones>() == 36);
static_assert(tag_of<ServerMsg, ServerMsg::Cave>() == 37);
static_assert(tag_of<ServerMsg, ServerMsg::RoomCleared>() == 38);
static_assert(tag_of<ServerMsg, ServerMsg::CaveCleared>() == 39);
static_assert(tag_of<ServerMsg, ServerMsg::Journal>() == 40);
static_assert(tag_of<ServerMsg, ServerMsg::Reliquary>() == 41);
static_assert(tag_of<ServerMsg, ServerMsg::ReliquaryFound>() == 42);
static_assert(tag_of<ServerMsg, ServerMsg::Frenzy>() == 43);
static_assert(tag_of<ServerMsg, ServerMsg::Advance>() == 44);
static_assert(tag_of<ServerMsg, ServerMsg::Rift>() == 45);
static_assert(tag_of<ServerMsg, ServerMsg::Hold>() == 46);
static_assert(tag_of<ServerMsg, ServerMsg::Wicks>() == 47);
static_assert(tag_of<ServerMsg, ServerMsg::Buffs>() == 48);
static_assert(tag_of<ServerMsg, ServerMsg::Quests>() == 49);
static_assert(tag_of<ServerMsg, ServerMsg::QuestProgress>() == 50);
static_assert(tag_of<ServerMsg, ServerMsg::QuestOffer>() == 51);
static_assert(tag_of<ServerMsg, ServerMsg::ArmorPaid>() == 52);
static_assert(tag_of<ServerMsg, ServerMsg::KnockedOut>() == 53);
static_assert(tag_of<ServerMsg, ServerMsg::Meters>() == 54);
static_assert(tag_of<ServerMsg, ServerMsg::CaveReport>() == 55);
static_assert(tag_of<ServerMsg, ServerMsg::Ossuary>() == 56);
static_assert(tag_of<ServerMsg, ServerMsg::Field>() == 57);
static_assert(tag_of<ServerMsg, ServerMsg::Materials>() == 58);
static_assert(tag_of<ServerMsg, ServerMsg::FieldNote>() == 59);
static_assert(tag_of<ServerMsg, ServerMsg::TendRefused>() == 60);
static_assert(tag_of<ServerMsg, ServerMsg::Cook>() == 61);
static_assert(tag_of<ServerMsg, ServerMsg::Meal>() == 62);
static_assert(tag_of<ServerMsg, ServerMsg::Proc>() == 63);
// The last tag is the count minus one, 64. A message appended after Inspected takes tag 65, raises
// the count to 66 and needs its own assert here to be pinned.
static_assert(tag_of<ServerMsg, ServerMsg::Inspected>() == 64);

}  // namespace tarvoln::protocol
