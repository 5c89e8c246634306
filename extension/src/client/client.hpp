#pragma once
// TarvolnClient: the node the game's scripts create. It holds the link to the network thread of
// the current connection and the player's state as the server last reported it; once per frame
// it takes the link's events and hands every server message to its handler.
//
// The class is shared by several families of methods. Each family keeps its declarations in
// its own marked section below and its definitions in its own files; the script rows that
// expose a method are listed by name in the family's file (see script/registration.hpp).
//
// A server message variant reaches `on(ServerMsg::X&&)`; every variant must have one (the
// dispatch does not build otherwise). A handler stores what its message carries first, then
// emits its signals; it holds no reference into the record across an emission, since a script
// handler may call back into the node and change it.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "binding.hpp"
#include "character/items.hpp"
#include "character/ossuary.hpp"
#include "character/reliquary.hpp"
#include "character/skills.hpp"
#include "net/net.hpp"
#include "protocol/messages.hpp"
#include "quests/quests.hpp"
#include "world/world.hpp"

namespace tarvoln::client {

using values::Array;
using values::Dictionary;
using values::PackedStringArray;
using values::String;
using values::Vector2i;
using protocol::ClientMsg;
using protocol::ServerMsg;

// Kills are counted per creature kind, cave and depth.
using KillKey = std::tuple<CreatureId, CaveId, Depth>;
// Armor payments per base and mark number.
using PaidKey = std::pair<ItemBaseId, uint8_t>;

// Printed (as an engine warning) for every command dropped while offline.
inline constexpr std::string_view NOT_CONNECTED = "TarvolnClient: not connected";
// The reason of a link whose events ended without the network thread's last word.
inline constexpr std::string_view CONNECTION_CLOSED = "connection closed";

class TarvolnClient {
 public:
  explicit TarvolnClient(binding::ObjectHandle base);
  // The engine's create callback builds the record through this.
  static TarvolnClient make(binding::ObjectHandle base) { return TarvolnClient(base); }
  TarvolnClient(const TarvolnClient&) = delete;
  TarvolnClient& operator=(const TarvolnClient&) = delete;
  // The link goes before the rest, so the network thread learns at once that we are gone.
  ~TarvolnClient() { net.reset(); }

  // ---- The record -------------------------------------------------------------------------
  binding::ObjectHandle base;
  std::optional<net::Net> net;
  std::optional<protocol::CharacterView> character;
  std::vector<protocol::AbilityState> ability_states;
  double kit_received_at = 0.0;
  skills::LearnedMap skills;
  std::set<CreatureId> journal_known;
  std::map<KillKey, uint64_t> kills;
  std::map<QuestId, QuestView> quests;
  std::vector<QuestId> offered_quests;
  std::optional<QuestId> tracked_quest;
  bool depths_open = false;
  bool drift_open = false;
  std::vector<RoomId> attuned_rooms;
  std::vector<CaveId> attuned_caves;
  reliquary::Collection reliquary;
  std::vector<items::Item> pack;
  std::array<std::optional<items::Item>, 6> equipped;
  std::vector<items::Item> vault;
  std::set<ItemBaseId> auto_deposit;
  std::map<PaidKey, std::vector<uint64_t>> armor_paid;
  ossuary::Nodes ossuary_nodes;
  uint64_t ossuary_reserve = 0;
  std::optional<std::pair<CaveId, Depth>> current_cave;
  bool journal_primed = false;
  std::optional<protocol::FieldView> field;
  std::pair<uint16_t, uint16_t> field_counts{0, 0};
  protocol::MaterialsView materials;
  std::optional<protocol::CookView> cook;
  std::optional<protocol::MealView> meal;
  std::optional<double> meal_received_at;
  std::optional<uint32_t> captured_level;

  // ---- The frame step, the link and the one way out ----------------------------------------
  // Takes the link's waiting events in order: connected, messages to the dispatch, the end of
  // the link. Never waits.
  void process(double delta);
  // Queued on the link, or dropped with the warning NOT_CONNECTED while offline.
  void send(ClientMsg message);
  // Emits one of the node's signals through its engine object; returns after every handler.
  template <size_t N, class... A>
  void emit(const char (&signal)[N], const A&... args) const {
    base.emit_signal(signal, args...);
  }
  // Seconds of the engine clock.
  static double clock_secs();

  // The new link first, then the old one dropped without a signal.
  void connect_to_server(const String& url);
  // Makes `link` the node's link; the old one, if any, is dropped without a signal.
  void attach(net::Net link);
  void disconnect_from_server();
  bool is_online() const;

  // Hands one server message to its handler.
  void dispatch(ServerMsg message);

  // ---- Connection, login and local state -------------------------------------------------
  void restart();
  void mark_seen(const String& key);
  void quest_ui(const String& what);
  void inspect(int64_t player);
  void register_(const String& name, const String& password, const String& class_name, bool remember);
  void choose_class(const String& class_name);
  bool can_choose_class() const;
  void buy_pool(const String& stat);
  void login(const String& name, const String& password, bool remember);
  void resume(const String& token);
  void check_tokens(const PackedStringArray& tokens);
  void forget_token(const String& token);
  void chat(const String& channel, const String& text);
  void capture_level(int64_t level);
  void capture_attune(const Array& rooms, const Array& caves);

  // Handlers of the connection and login messages (dispatch_account.cpp).
  void on(ServerMsg::VersionMismatch&& m);
  void on(ServerMsg::AuthFailed&& m);
  void on(ServerMsg::LoginToken&& m);
  void on(ServerMsg::TokenRejected&& m);
  void on(ServerMsg::TokensChecked&& m);
  void on(ServerMsg::Welcome&& m);

  // ---- views: shared record dictionaries (views/client_views.cpp) --------------------------
  // Whether the own character meets the item's tier gate: a Plain item always, any other tier
  // only once a character is held.
  bool wears_rank(const items::Item& item) const;
  // ---- end views: shared record dictionaries -----------------------------------------------

  // ---- char: movement, combat and hunting --------------------------------------------------
  void enter_cave(int64_t cave, int64_t depth);
  void cross(int64_t area_id);
  void windgate(Vector2i room);
  void windgate_cave(int64_t cave);
  void frenzy();
  static Dictionary frenzy_info();
  // Starts from the character's current rules; nothing without a character.
  void set_hunt_rules(const Dictionary& changes);
  static Array target_rules();
  static String ranking_line(const Array& codes);
  static Array cycle_target(const Array& codes);
  void reset_meters();
  void set_mend_below(int64_t percent);
  void set_advance(bool on, int64_t kills, bool stop_for_boss, bool wait_for_rift);
  static Dictionary advance_info();
  void step(int64_t dir);
  void attack();
  void cast(int64_t ability, int64_t target);
  // ---- end char: movement, combat and hunting ----------------------------------------------

  // ---- char: character, skills, kit and XP charm -------------------------------------------
  Dictionary character_sheet() const;
  static PackedStringArray stat_names();
  void learn(int64_t skill);
  void buy_auto(int64_t skill);
  int64_t skills_to_learn() const;
  Dictionary skills_info() const;
  void move_slot(int64_t ability, int64_t slot);
  void offer(int64_t trial);
  static int64_t hotbar_page();
  void set_auto(int64_t ability, bool on);
  Array kit() const;
  static int64_t charm_price();
  static int64_t charm_full();
  static int64_t charm_bonus_percent();
  void buy_charm();
  static PackedStringArray class_names();
  static Array class_info();
  static String stat_help(const String& class_name, const String& stat);
  static int64_t attack_range(const String& class_name);
  static double attack_secs(const String& class_name);
  static int64_t xp_to_next(int64_t level);
  // Not script methods: the kit in kit order, and the pack comparison (registered with the
  // item methods).
  std::vector<skills::KitEntry> my_kit() const;
  Dictionary compare_pack(int64_t pack_index, int64_t slot_index) const;
  // ---- end char: character, skills, kit and XP charm ---------------------------------------

  // ---- char: dispatch of the own character, occupants and combat (dispatch_character.cpp) --
  void on(ServerMsg::EnteredRoom&& m);
  void on(ServerMsg::PlayerJoined&& m);
  void on(ServerMsg::PlayerLeft&& m);
  void on(ServerMsg::PlayerMoved&& m);
  void on(ServerMsg::PlayerChanged&& m);
  void on(ServerMsg::CreatureSpawned&& m);
  void on(ServerMsg::CreatureMoved&& m);
  void on(ServerMsg::CreatureDied&& m);
  void on(ServerMsg::Buried&& m);
  void on(ServerMsg::AllySpawned&& m);
  void on(ServerMsg::AllyMoved&& m);
  void on(ServerMsg::AllyGone&& m);
  void on(ServerMsg::Hit&& m);
  void on(ServerMsg::Miss&& m);
  void on(ServerMsg::Cast&& m);
  void on(ServerMsg::Healed&& m);
  void on(ServerMsg::Kit&& m);
  void on(ServerMsg::Skills&& m);
  void on(ServerMsg::Traps&& m);
  void on(ServerMsg::Character&& m);
  void on(ServerMsg::Combat&& m);
  void on(ServerMsg::Chat&& m);
  void on(ServerMsg::Notice&& m);
  void on(ServerMsg::RestartSoon&& m);
  void on(ServerMsg::XpFull&& m);
  void on(ServerMsg::NovaScene&& m);
  void on(ServerMsg::RoomCleared&& m);
  void on(ServerMsg::Buffs&& m);
  void on(ServerMsg::KnockedOut&& m);
  void on(ServerMsg::Ossuary&& m);
  void on(ServerMsg::Proc&& m);
  // ---- end char: dispatch -------------------------------------------------------------------

  // ---- items: items, pack, vault and armor -------------------------------------------------
  // Six worn slots in slot order, as the record holds them.
  using WornSlots = std::array<std::optional<items::Item>, 6>;
  // One inventory row per item, in list order, and one value per worn slot (nil when empty).
  std::pair<Array, Array> inventory(std::span<const items::Item> list, const WornSlots& worn) const;
  // Emits reliquary_changed with the collection's count and `added` (empty: no find to tell of).
  void emit_reliquary(Dictionary added);

  void deposit(int64_t pack_index, int64_t count);
  void withdraw(int64_t vault_index, int64_t count);
  void deposit_all();
  static int64_t vault_slots();
  void equip(int64_t pack_index);
  void equip_to(int64_t pack_index, int64_t slot_index);
  void unequip(int64_t slot_index);
  Array armor_shop() const;
  int64_t armor_ladder_len() const;
  void buy_armor(int64_t base, int64_t count);
  void sell(int64_t pack_index);
  static Dictionary item_info(int64_t base, int64_t tier, int64_t mark);
  static PackedStringArray slot_names();
  int64_t pack_slots() const;
  Dictionary pack_powers() const;
  void lock(bool vault, int64_t index, bool on);
  void set_auto_deposit(int64_t base, bool on);
  void open_vault();
  void sell_from_vault(int64_t vault_index);
  Dictionary reliquary_info() const;
  // ---- end items: items, pack, vault and armor ---------------------------------------------

  // ---- items: quests, story and Nova -------------------------------------------------------
  // The 22-key quest dictionary, read against the client's view of the quest; empty for an id
  // without a definition.
  Dictionary quest_dict(QuestId quest) const;
  // Emits quests_changed: the log without Done quests, Ready first, then in story order.
  void emit_quests();

  static Array stills(Vector2i room);
  static String nova_name(int64_t number);
  static int64_t first_stardust_xp(int64_t novas);
  void go_nova();
  void buy_node(int64_t id);
  Dictionary ossuary_info() const;
  void accept_quest(int64_t quest);
  void turn_in_quest(int64_t quest);
  void track_quest(int64_t quest);
  Dictionary quest_info(int64_t quest) const;
  Dictionary quest_route(Vector2i room, int64_t quest) const;
  void talk(int64_t npc);
  void ask(int64_t npc, int64_t topic);
  Array topics(int64_t npc) const;
  static String npc_plate(int64_t npc);
  // The quest log becomes this one quest, tracked; announced at once.
  void capture_quest(int64_t quest, int64_t step, int64_t progress, bool ready);
  bool drift_unlocked() const;
  bool any_quest_taken() const;
  // ---- end items: quests, story and Nova ---------------------------------------------------

  // ---- items: dispatch of items, quests and speech (dispatch_items.cpp) --------------------
  void on(ServerMsg::Inventory&& m);
  void on(ServerMsg::Speech&& m);
  void on(ServerMsg::Vault&& m);
  void on(ServerMsg::AutoDeposits&& m);
  void on(ServerMsg::Waystones&& m);
  void on(ServerMsg::Reliquary&& m);
  void on(ServerMsg::ReliquaryFound&& m);
  void on(ServerMsg::Quests&& m);
  void on(ServerMsg::QuestProgress&& m);
  void on(ServerMsg::QuestOffer&& m);
  void on(ServerMsg::ArmorPaid&& m);
  void on(ServerMsg::Inspected&& m);
  // ---- end items: dispatch ------------------------------------------------------------------

  // ---- caves: world, caves, rifts and bestiary ---------------------------------------------
  // Kills of one kind over every cave and depth, saturating.
  uint64_t kills_of(CreatureId creature) const;
  Array journal_info() const;
  Dictionary journal_book() const;
  static Dictionary motebelly_info();
  Dictionary cave_info(int64_t cave) const;
  static bool is_boss(int64_t id);
  static Array crossings(Vector2i room);
  void enter_rift();
  void leave_hold();
  Dictionary rift_info(Vector2i room) const;
  Array travel_places() const;
  Array sky_map(Vector2i room) const;
  static String creature_name(int64_t id);
  static int64_t creature_level(int64_t id);
  static PackedStringArray dir_names();
  static PackedStringArray terrain_names();
  static double step_secs();
  static int64_t first_step(Vector2i room, Vector2i from, Vector2i to);
  static Dictionary room_layout(Vector2i room);
  static Dictionary hold_peek(Vector2i room);
  // ---- end caves: world, caves, rifts and bestiary -----------------------------------------

  // ---- caves: farm and kitchen -------------------------------------------------------------
  Dictionary field_info() const;
  Array craft_ranks() const;
  Dictionary materials_info() const;
  int64_t material_count(int64_t id) const;
  Array recipes_info() const;
  Dictionary cook_info() const;
  Dictionary meal_info() const;
  int64_t keep_up() const;
  Vector2i field_note() const;
  static Vector2i cell_at(Vector2i at);
  static Vector2i keepfield_room();
  static Dictionary keepfield_prices();
  void tend(int64_t bed, int64_t cell, const String& action);
  void tend_all(const String& action);
  void buy_scythe();
  void buy_grain(const String& crop);
  void buy_staple(int64_t item, int64_t count);
  void sell_material(int64_t item, int64_t count);
  void move_material(int64_t item, int64_t count, bool to_vault);
  void cook_start(int64_t recipe, int64_t count);
  void cook_stop();
  void eat_dish(int64_t dish);
  void set_keep_up(int64_t dish);
  // ---- end caves: farm and kitchen ---------------------------------------------------------

  // ---- caves: dispatch of caves, journal and hunting progress (dispatch_caves.cpp) ---------
  void on(ServerMsg::Cave&& m);
  void on(ServerMsg::CaveCleared&& m);
  void on(ServerMsg::Journal&& m);
  void on(ServerMsg::Frenzy&& m);
  void on(ServerMsg::Advance&& m);
  void on(ServerMsg::Rift&& m);
  void on(ServerMsg::Hold&& m);
  void on(ServerMsg::Wicks&& m);
  void on(ServerMsg::Meters&& m);
  void on(ServerMsg::CaveReport&& m);
  // ---- end caves: dispatch ------------------------------------------------------------------

  // ---- caves: dispatch of the farm, kitchen and meals (craft/dispatch_craft.cpp) -----------
  void on(ServerMsg::Field&& m);
  void on(ServerMsg::Materials&& m);
  void on(ServerMsg::FieldNote&& m);
  void on(ServerMsg::TendRefused&& m);
  void on(ServerMsg::Cook&& m);
  void on(ServerMsg::Meal&& m);
  // ---- end caves: dispatch of the farm -----------------------------------------------------

 private:
  // Drops the link, sending end first, and marks that the node's link changed.
  void drop_link();
  // Handles one event of the current link.
  void handle(net::NetEvent&& event);

  // Not client state: tells the frame step that a handler replaced or dropped the link while
  // one of its events was being handled.
  uint64_t link_serial_ = 0;
};

}  // namespace tarvoln::client

namespace tarvoln {
using client::TarvolnClient;
}
