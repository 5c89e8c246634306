/*
 * Defines one struct per request a client can send and joins them in ClientMsg, a std::variant
 * whose active alternative says which request it is. A sender fills a struct, wraps it in
 * ClientMsg and hands it to protocol::encode; protocol::decode starts from ClientMsg{}, which
 * holds Hello as the first alternative, and fills it from the bytes. In each struct TARVOLN_WIRE
 * lists the fields in the order they travel, and TARVOLN_NAMED supplies the debug name and
 * equality. The static_asserts at the end fix the tags at compile time.
 */
#pragma once
// The client's message set, and the small types only it carries.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "character/formulas.hpp"
#include "character/hunt.hpp"
#include "character/items.hpp"
#include "craft/crafting.hpp"
#include "craft/materials.hpp"
#include "protocol/records.hpp"
#include "quests/quests.hpp"
#include "wire/wire.hpp"
#include "world/grid.hpp"
#include "world/protocol_types.hpp"
#include "world/world.hpp"

namespace tarvoln::protocol {

// Travels in Hello as its default version, so both ends can compare the wire format they were
// built with.
inline constexpr uint32_t PROTOCOL_VERSION = 53;

enum class ChatChannel : uint8_t { Local, Global };
// Has to equal the number of enumerators, so a new channel means raising it as well.
constexpr uint32_t wire_variants(ChatChannel) { return 2; }

// Nested whole inside SetAdvance, so its debug form appears within that message: SetAdvance {
// settings: AdvanceSettings { on: true, kills: 50, stop_for_boss: false, wait_for_rift: false } }.
struct AdvanceSettings {
  bool on = false;
  // The default of 0 lies outside the clamped range, so a sender should set a count before
  // switching this on.
  uint16_t kills = 0;  // the command clamps it to 1..10,000
  bool stop_for_boss = false;
  bool wait_for_rift = false;

  TARVOLN_NAMED(AdvanceSettings)
  TARVOLN_WIRE(on, kills, stop_for_boss, wait_for_rift)
};

namespace client_msg {
// A default Hello already carries this build's version; decoding replaces it with the one the
// sender wrote.
struct Hello {
  uint32_t version = PROTOCOL_VERSION;
  TARVOLN_NAMED(Hello)
  TARVOLN_WIRE(version)
};
// The trailing underscore in class_ avoids the C++ keyword, and the debug form drops it, showing
// "class".
struct Register {
  std::string name;
  std::string password;
  Class class_ = Class::Wayfarer;
  bool remember = false;
  TARVOLN_NAMED(Register)
  TARVOLN_WIRE(name, password, class_, remember)
};
struct Login {
  std::string name;
  // The field name matters: debug hides values by name, so this prints as Login { name: "ann",
  // password: <hidden>, remember: false }. Renaming it would put the password in the logs.
  std::string password;
  bool remember = false;
  TARVOLN_NAMED(Login)
  TARVOLN_WIRE(name, password, remember)
};
// Takes the place of name and password with a saved token, which debug hides by its field name as
// well.
struct Resume {
  std::string token;
  TARVOLN_NAMED(Resume)
  TARVOLN_WIRE(token)
};
struct ForgetToken {
  std::string token;
  TARVOLN_NAMED(ForgetToken)
  TARVOLN_WIRE(token)
};
// Asks about several tokens at once; TokenCheck in records.hpp is the answer for a single one.
// Debug hides the whole list, so not even its length shows.
struct CheckTokens {
  std::vector<std::string> tokens;
  TARVOLN_NAMED(CheckTokens)
  TARVOLN_WIRE(tokens)
};
// Holds a direction and no position, so the starting tile has to come from the receiver's own
// state.
struct Step {
  Dir dir = Dir::Up;
  TARVOLN_NAMED(Step)
  TARVOLN_WIRE(dir)
};
// Has no fields, so the tag is the whole message and the debug form is the bare name.
struct Attack {
  TARVOLN_NAMED(Attack)
  TARVOLN_WIRE()
};
struct Chat {
  ChatChannel channel = ChatChannel::Local;
  // Debug prints this quoted, with quotes, backslashes and control bytes escaped, so a line of
  // chat cannot break a log line.
  std::string text;
  TARVOLN_NAMED(Chat)
  TARVOLN_WIRE(channel, text)
};
struct Equip {
  uint8_t pack_index = 0;
  // Empty when the sender names no slot, which is different from naming the first one.
  std::optional<items::Slot> slot;
  TARVOLN_NAMED(Equip)
  TARVOLN_WIRE(pack_index, slot)
};
struct Unequip {
  items::Slot slot = items::Slot::Weapon;
  TARVOLN_NAMED(Unequip)
  TARVOLN_WIRE(slot)
};
// Names a place in the pack and not the item itself, so the index only means something against the
// pack's order when the message is handled.
struct Sell {
  uint8_t pack_index = 0;
  TARVOLN_NAMED(Sell)
  TARVOLN_WIRE(pack_index)
};
struct ChooseClass {
  Class class_ = Class::Wayfarer;
  TARVOLN_NAMED(ChooseClass)
  TARVOLN_WIRE(class_)
};
// Carries no amount, so each message names a pool and nothing about how much to buy.
struct BuyPool {
  formulas::Pool pool = formulas::Pool::Health;
  TARVOLN_NAMED(BuyPool)
  TARVOLN_WIRE(pool)
};
struct Cast {
  AbilityId ability;
  // Empty when the cast names no target; 0 is an ordinary value here and does not mean "none".
  std::optional<uint32_t> target;
  TARVOLN_NAMED(Cast)
  TARVOLN_WIRE(ability, target)
};
struct Learn {
  SkillId skill;
  TARVOLN_NAMED(Learn)
  TARVOLN_WIRE(skill)
};
// Has the same payload as Learn, so only the tag tells the two apart.
struct BuyAuto {
  SkillId skill;
  TARVOLN_NAMED(BuyAuto)
  TARVOLN_WIRE(skill)
};
struct BuyCharm {
  TARVOLN_NAMED(BuyCharm)
  TARVOLN_WIRE()
};
// States the wanted setting instead of flipping it, so sending it twice asks for the same result.
struct SetAuto {
  AbilityId ability;
  bool on = false;
  TARVOLN_NAMED(SetAuto)
  TARVOLN_WIRE(ability, on)
};
struct Talk {
  NpcId npc;
  TARVOLN_NAMED(Talk)
  TARVOLN_WIRE(npc)
};
// The NPC is named again here, so the topic number is tied to a speaker within the message itself.
struct Ask {
  NpcId npc;
  uint8_t topic = 0;
  TARVOLN_NAMED(Ask)
  TARVOLN_WIRE(npc, topic)
};
struct SetMendBelow {
  // The type reaches 255, so it does not by itself keep the value within 0 to 100.
  uint8_t percent = 0;
  TARVOLN_NAMED(SetMendBelow)
  TARVOLN_WIRE(percent)
};
struct Cross {
  AreaId area;
  TARVOLN_NAMED(Cross)
  TARVOLN_WIRE(area)
};
struct Deposit {
  uint8_t pack_index = 0;
  // One byte, so a single message can ask for at most 255; the default of 0 must be replaced by
  // the sender.
  uint8_t count = 0;
  TARVOLN_NAMED(Deposit)
  TARVOLN_WIRE(pack_index, count)
};
// Mirrors Deposit, but the index counts into the vault and not the pack.
struct Withdraw {
  uint8_t vault_index = 0;
  uint8_t count = 0;
  TARVOLN_NAMED(Withdraw)
  TARVOLN_WIRE(vault_index, count)
};
struct DepositAll {
  TARVOLN_NAMED(DepositAll)
  TARVOLN_WIRE()
};
struct Windgate {
  WindgateTo to;
  TARVOLN_NAMED(Windgate)
  TARVOLN_WIRE(to)
};
// The same cave and depth pair that CaveRun carries in the server's records.
struct EnterCave {
  CaveId cave;
  Depth depth = Depth::I;
  TARVOLN_NAMED(EnterCave)
  TARVOLN_WIRE(cave, depth)
};
struct Frenzy {
  TARVOLN_NAMED(Frenzy)
  TARVOLN_WIRE()
};
// Sends the full settings record, so a sender changing one switch must fill in the other fields
// too or they go out as defaults.
struct SetAdvance {
  AdvanceSettings settings;
  TARVOLN_NAMED(SetAdvance)
  TARVOLN_WIRE(settings)
};
struct EnterRift {
  TARVOLN_NAMED(EnterRift)
  TARVOLN_WIRE()
};
struct LeaveHold {
  TARVOLN_NAMED(LeaveHold)
  TARVOLN_WIRE()
};
struct MoveSlot {
  AbilityId ability;
  // The server's AbilityState uses 255 (NO_SLOT) for an ability without a slot, so that value is
  // not an ordinary position.
  uint8_t slot = 0;
  TARVOLN_NAMED(MoveSlot)
  TARVOLN_WIRE(ability, slot)
};
// Names a trial only; the amounts paid and needed are in the server's TrialView.
struct Offer {
  uint8_t trial = 0;
  TARVOLN_NAMED(Offer)
  TARVOLN_WIRE(trial)
};
struct AcceptQuest {
  QuestId quest;
  TARVOLN_NAMED(AcceptQuest)
  TARVOLN_WIRE(quest)
};
struct TurnInQuest {
  QuestId quest;
  TARVOLN_NAMED(TurnInQuest)
  TARVOLN_WIRE(quest)
};
struct TrackQuest {
  // Empty names no quest at all, which a plain QuestId could not express.
  std::optional<QuestId> quest;
  TARVOLN_NAMED(TrackQuest)
  TARVOLN_WIRE(quest)
};
struct QuestUi {
  quests::UiEvent event = quests::UiEvent::OpenedOptions;
  TARVOLN_NAMED(QuestUi)
  TARVOLN_WIRE(event)
};
struct BuyArmor {
  ItemBaseId base;
  // Two bytes, so up to 65535 in one message, unlike the one-byte counts of Deposit and Withdraw.
  uint16_t count = 0;
  TARVOLN_NAMED(BuyArmor)
  TARVOLN_WIRE(base, count)
};
// Carries the entire rule set, the same type the server shows in CharacterView::hunt, so rules
// left unset go out as their defaults.
struct SetHuntRules {
  hunt::HuntRules rules;
  TARVOLN_NAMED(SetHuntRules)
  TARVOLN_WIRE(rules)
};
struct Restart {
  TARVOLN_NAMED(Restart)
  TARVOLN_WIRE()
};
struct ResetMeters {
  TARVOLN_NAMED(ResetMeters)
  TARVOLN_WIRE()
};
// The key is free text, like the entries of CharacterView::seen, and debug prints it because "key"
// is not one of the hidden names.
struct MarkSeen {
  std::string key;
  TARVOLN_NAMED(MarkSeen)
  TARVOLN_WIRE(key)
};
struct GoNova {
  TARVOLN_NAMED(GoNova)
  TARVOLN_WIRE()
};
// Carries no rank; OssuaryView is where the server pairs each node with its rank.
struct BuyNode {
  NodeId node;
  TARVOLN_NAMED(BuyNode)
  TARVOLN_WIRE(node)
};
// vault selects which list index counts into, so index 3 means different items depending on it and
// the two must be set together.
struct Lock {
  bool vault = false;
  uint8_t index = 0;
  bool on = false;
  TARVOLN_NAMED(Lock)
  TARVOLN_WIRE(vault, index, on)
};
// Keyed by item base and not by pack index, so the setting does not depend on where an item lies.
struct AutoDeposit {
  ItemBaseId base;
  bool on = false;
  TARVOLN_NAMED(AutoDeposit)
  TARVOLN_WIRE(base, on)
};
struct OpenVault {
  TARVOLN_NAMED(OpenVault)
  TARVOLN_WIRE()
};
struct SellFromVault {
  uint8_t vault_index = 0;
  TARVOLN_NAMED(SellFromVault)
  TARVOLN_WIRE(vault_index)
};
// bed and cell are positions in FieldView::beds and in that bed's cells, both of which are ordered
// by index.
struct Tend {
  crafting::TendAction action = crafting::TendAction::Till;
  uint8_t bed = 0;
  uint8_t cell = 0;
  TARVOLN_NAMED(Tend)
  TARVOLN_WIRE(action, bed, cell)
};
// Uses BulkAction, a separate enum from Tend's TendAction, and has no bed or cell because it is
// not aimed at one spot.
struct TendAll {
  crafting::BulkAction action = crafting::BulkAction::Sow;
  TARVOLN_NAMED(TendAll)
  TARVOLN_WIRE(action)
};
struct BuyScythe {
  TARVOLN_NAMED(BuyScythe)
  TARVOLN_WIRE()
};
struct BuyGrain {
  crafting::Crop crop = crafting::Crop::Wheat;
  TARVOLN_NAMED(BuyGrain)
  TARVOLN_WIRE(crop)
};
// Materials are named by id and count, not by index as pack items are in Sell.
struct SellMaterial {
  MaterialId item;
  uint16_t count = 0;
  TARVOLN_NAMED(SellMaterial)
  TARVOLN_WIRE(item, count)
};
struct MoveMaterial {
  MaterialId item;
  uint16_t count = 0;
  // Only the destination is given, so one message type serves moves in either direction.
  Place to = Place::Pack;
  TARVOLN_NAMED(MoveMaterial)
  TARVOLN_WIRE(item, count, to)
};
struct BuyStaple {
  MaterialId item;
  uint16_t count = 0;
  TARVOLN_NAMED(BuyStaple)
  TARVOLN_WIRE(item, count)
};
// recipe and count have the same widths as recipe, done and remaining in CookView, which reports
// the batch's progress or its refusal.
struct CookStart {
  uint8_t recipe = 0;
  uint16_t count = 0;
  crafting::BatchMode mode = crafting::BatchMode::Pack;
  TARVOLN_NAMED(CookStart)
  TARVOLN_WIRE(recipe, count, mode)
};
struct CookStop {
  TARVOLN_NAMED(CookStop)
  TARVOLN_WIRE()
};
struct EatDish {
  MaterialId dish;
  TARVOLN_NAMED(EatDish)
  TARVOLN_WIRE(dish)
};
// The optional matches CraftSummary::keep_up; empty means that no dish is named.
struct SetKeepUp {
  std::optional<MaterialId> dish;
  TARVOLN_NAMED(SetKeepUp)
  TARVOLN_WIRE(dish)
};
struct Inspect {
  // Eight bytes wide like PlayerView::id, whereas creature and ally ids take four.
  uint64_t player = 0;
  TARVOLN_NAMED(Inspect)
  TARVOLN_WIRE(player)
};
}  // namespace client_msg

// Every message the client sends; the variant index is the wire tag.
struct ClientMsg : std::variant<
    client_msg::Hello,
    client_msg::Register,
    client_msg::Login,
    client_msg::Resume,
    client_msg::ForgetToken,
    client_msg::CheckTokens,
    client_msg::Step,
    client_msg::Attack,
    client_msg::Chat,
    client_msg::Equip,
    client_msg::Unequip,
    client_msg::Sell,
    client_msg::ChooseClass,
    client_msg::BuyPool,
    client_msg::Cast,
    client_msg::Learn,
    client_msg::BuyAuto,
    client_msg::BuyCharm,
    client_msg::SetAuto,
    client_msg::Talk,
    client_msg::Ask,
    client_msg::SetMendBelow,
    client_msg::Cross,
    client_msg::Deposit,
    client_msg::Withdraw,
    client_msg::DepositAll,
    client_msg::Windgate,
    client_msg::EnterCave,
    client_msg::Frenzy,
    client_msg::SetAdvance,
    client_msg::EnterRift,
    client_msg::LeaveHold,
    client_msg::MoveSlot,
    client_msg::Offer,
    client_msg::AcceptQuest,
    client_msg::TurnInQuest,
    client_msg::TrackQuest,
    client_msg::QuestUi,
    client_msg::BuyArmor,
    client_msg::SetHuntRules,
    client_msg::Restart,
    client_msg::ResetMeters,
    client_msg::MarkSeen,
    client_msg::GoNova,
    client_msg::BuyNode,
    client_msg::Lock,
    client_msg::AutoDeposit,
    client_msg::OpenVault,
    client_msg::SellFromVault,
    client_msg::Tend,
    client_msg::TendAll,
    client_msg::BuyScythe,
    client_msg::BuyGrain,
    client_msg::SellMaterial,
    client_msg::MoveMaterial,
    client_msg::BuyStaple,
    client_msg::CookStart,
    client_msg::CookStop,
    client_msg::EatDish,
    client_msg::SetKeepUp,
    client_msg::Inspect> {
  using Hello = client_msg::Hello;
  using Register = client_msg::Register;
  using Login = client_msg::Login;
  using Resume = client_msg::Resume;
  using ForgetToken = client_msg::ForgetToken;
  using CheckTokens = client_msg::CheckTokens;
  using Step = client_msg::Step;
  using Attack = client_msg::Attack;
  using Chat = client_msg::Chat;
  using Equip = client_msg::Equip;
  using Unequip = client_msg::Unequip;
  using Sell = client_msg::Sell;
  using ChooseClass = client_msg::ChooseClass;
  using BuyPool = client_msg::BuyPool;
  using Cast = client_msg::Cast;
  using Learn = client_msg::Learn;
  using BuyAuto = client_msg::BuyAuto;
  using BuyCharm = client_msg::BuyCharm;
  using SetAuto = client_msg::SetAuto;
  using Talk = client_msg::Talk;
  using Ask = client_msg::Ask;
  using SetMendBelow = client_msg::SetMendBelow;
  using Cross = client_msg::Cross;
  using Deposit = client_msg::Deposit;
  using Withdraw = client_msg::Withdraw;
  using DepositAll = client_msg::DepositAll;
  using Windgate = client_msg::Windgate;
  using EnterCave = client_msg::EnterCave;
  using Frenzy = client_msg::Frenzy;
  using SetAdvance = client_msg::SetAdvance;
  using EnterRift = client_msg::EnterRift;
  using LeaveHold = client_msg::LeaveHold;
  using MoveSlot = client_msg::MoveSlot;
  using Offer = client_msg::Offer;
  using AcceptQuest = client_msg::AcceptQuest;
  using TurnInQuest = client_msg::TurnInQuest;
  using TrackQuest = client_msg::TrackQuest;
  using QuestUi = client_msg::QuestUi;
  using BuyArmor = client_msg::BuyArmor;
  using SetHuntRules = client_msg::SetHuntRules;
  using Restart = client_msg::Restart;
  using ResetMeters = client_msg::ResetMeters;
  using MarkSeen = client_msg::MarkSeen;
  using GoNova = client_msg::GoNova;
  using BuyNode = client_msg::BuyNode;
  using Lock = client_msg::Lock;
  using AutoDeposit = client_msg::AutoDeposit;
  using OpenVault = client_msg::OpenVault;
  using SellFromVault = client_msg::SellFromVault;
  using Tend = client_msg::Tend;
  using TendAll = client_msg::TendAll;
  using BuyScythe = client_msg::BuyScythe;
  using BuyGrain = client_msg::BuyGrain;
  using SellMaterial = client_msg::SellMaterial;
  using MoveMaterial = client_msg::MoveMaterial;
  using BuyStaple = client_msg::BuyStaple;
  using CookStart = client_msg::CookStart;
  using CookStop = client_msg::CookStop;
  using EatDish = client_msg::EatDish;
  using SetKeepUp = client_msg::SetKeepUp;
  using Inspect = client_msg::Inspect;
  using variant::variant;
  static constexpr std::string_view debug_name() { return "ClientMsg"; }
};

// To add a message, append it to the variant, raise this to 62 and pin its tag as 61. Inserting it
// earlier would shift the later tags: a new type ahead of Attack would move Attack from 7 to 8.
inline constexpr size_t CLIENTMSG_VARIANTS = 61;
// std::variant_size_v is not defined for a struct derived from std::variant, so the base type is
// taken first.
static_assert(std::variant_size_v<wire::variant_base_t<ClientMsg>> == CLIENTMSG_VARIANTS);
// The variant index is the wire tag: pinned here so a reordering cannot slip through.
static_assert(tag_of<ClientMsg, ClientMsg::Hello>() == 0);
// tag_of walks the alternatives from 0 and returns the first match. For a type that is not in the
// variant it returns the size, 61, so a dropped message fails its check here.
static_assert(tag_of<ClientMsg, ClientMsg::Register>() == 1);
static_assert(tag_of<ClientMsg, ClientMsg::Login>() == 2);
static_assert(tag_of<ClientMsg, ClientMsg::Resume>() == 3);
static_assert(tag_of<ClientMsg, ClientMsg::ForgetToken>() == 4);
static_assert(tag_of<ClientMsg, ClientMsg::CheckTokens>() == 5);
static_assert(tag_of<ClientMsg, ClientMsg::Step>() == 6);
static_assert(tag_of<ClientMsg, ClientMsg::Attack>() == 7);
static_assert(tag_of<ClientMsg, ClientMsg::Chat>() == 8);
static_assert(tag_of<ClientMsg, ClientMsg::Equip>() == 9);
static_assert(tag_of<ClientMsg, ClientMsg::Unequip>() == 10);
static_assert(tag_of<ClientMsg, ClientMsg::Sell>() == 11);
static_assert(tag_of<ClientMsg, ClientMsg::ChooseClass>() == 12);
static_assert(tag_of<ClientMsg, ClientMsg::BuyPool>() == 13);
static_assert(tag_of<ClientMsg, ClientMsg::Cast>() == 14);
static_assert(tag_of<ClientMsg, ClientMsg::Learn>() == 15);
// Learn and BuyAuto have identical fields, so with their tags swapped the bytes would still
// decode, but as the other request. These pins turn such a swap into a build error.
static_assert(tag_of<ClientMsg, ClientMsg::BuyAuto>() == 16);
static_assert(tag_of<ClientMsg, ClientMsg::BuyCharm>() == 17);
static_assert(tag_of<ClientMsg, ClientMsg::SetAuto>() == 18);
static_assert(tag_of<ClientMsg, ClientMsg::Talk>() == 19);
static_assert(tag_of<ClientMsg, ClientMsg::Ask>() == 20);
static_assert(tag_of<ClientMsg, ClientMsg::SetMendBelow>() == 21);
static_assert(tag_of<ClientMsg, ClientMsg::Cross>() == 22);
static_assert(tag_of<ClientMsg, ClientMsg::Deposit>() == 23);
static_assert(tag_of<ClientMsg, ClientMsg::Withdraw>() == 24);
static_assert(tag_of<ClientMsg, ClientMsg::DepositAll>() == 25);
static_assert(tag_of<ClientMsg, ClientMsg::Windgate>() == 26);
static_assert(tag_of<ClientMsg, ClientMsg::EnterCave>() == 27);
static_assert(tag_of<ClientMsg, ClientMsg::Frenzy>() == 28);
static_assert(tag_of<ClientMsg, ClientMsg::SetAdvance>() == 29);
static_assert(tag_of<ClientMsg, ClientMsg::EnterRift>() == 30);
static_assert(tag_of<ClientMsg, ClientMsg::LeaveHold>() == 31);
static_assert(tag_of<ClientMsg, ClientMsg::MoveSlot>() == 32);
static_assert(tag_of<ClientMsg, ClientMsg::Offer>() == 33);
static_assert(tag_of<ClientMsg, ClientMsg::AcceptQuest>() == 34);
static_assert(tag_of<ClientMsg, ClientMsg::TurnInQuest>() == 35);
static_assert(tag_of<ClientMsg, ClientMsg::TrackQuest>() == 36);
static_assert(tag_of<ClientMsg, ClientMsg::QuestUi>() == 37);
static_assert(tag_of<ClientMsg, ClientMsg::BuyArmor>() == 38);
static_assert(tag_of<ClientMsg, ClientMsg::SetHuntRules>() == 39);
static_assert(tag_of<ClientMsg, ClientMsg::Restart>() == 40);
static_assert(tag_of<ClientMsg, ClientMsg::ResetMeters>() == 41);
static_assert(tag_of<ClientMsg, ClientMsg::MarkSeen>() == 42);
static_assert(tag_of<ClientMsg, ClientMsg::GoNova>() == 43);
static_assert(tag_of<ClientMsg, ClientMsg::BuyNode>() == 44);
static_assert(tag_of<ClientMsg, ClientMsg::Lock>() == 45);
static_assert(tag_of<ClientMsg, ClientMsg::AutoDeposit>() == 46);
static_assert(tag_of<ClientMsg, ClientMsg::OpenVault>() == 47);
static_assert(tag_of<ClientMsg, ClientMsg::SellFromVault>() == 48);
static_assert(tag_of<ClientMsg, ClientMsg::Tend>() == 49);
static_assert(tag_of<ClientMsg, ClientMsg::TendAll>() == 50);
static_assert(tag_of<ClientMsg, ClientMsg::BuyScythe>() == 51);
static_assert(tag_of<ClientMsg, ClientMsg::BuyGrain>() == 52);
static_assert(tag_of<ClientMsg, ClientMsg::SellMaterial>() == 53);
static_assert(tag_of<ClientMsg, ClientMsg::MoveMaterial>() == 54);
static_assert(tag_of<ClientMsg, ClientMsg::BuyStaple>() == 55);
static_assert(tag_of<ClientMsg, ClientMsg::CookStart>() == 56);
static_assert(tag_of<ClientMsg, ClientMsg::CookStop>() == 57);
static_assert(tag_of<ClientMsg, ClientMsg::EatDish>() == 58);
static_assert(tag_of<ClientMsg, ClientMsg::SetKeepUp>() == 59);
// The last tag is one less than CLIENTMSG_VARIANTS.
static_assert(tag_of<ClientMsg, ClientMsg::Inspect>() == 60);

}  // namespace tarvoln::protocol
