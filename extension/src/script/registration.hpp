#pragma once
// How TarvolnClient meets the engine: its script methods in one fixed order, its signals, and
// the rows that each family's source file contributes.
//
// To add a script method:
//   1. declare it in client/client.hpp, in the family's marked section, and define it in one
//      of the family's files (a C++ keyword takes a trailing underscore: `register_`);
//   2. list its row, under its script name, in any of the family's files:
//
//        static const script::Rows ROWS{
//            binding::method<&TarvolnClient::step>("step", "dir"),
//            binding::method<&TarvolnClient::kit>("kit"),
//        };
//
//      The name must be in METHOD_ORDER; the row is registered in its place of that order, so
//      the files can list their rows in any order. The rows of 115 to 137 register from the
//      craft source file's table, after the signals; the rest before the signals.
//      A name outside the order, or listed twice, is printed as an error at registration.
// To handle a server message: define `void TarvolnClient::on(ServerMsg::X&& m)` in the
// family's dispatch file (declared in the family's section of client.hpp). Store first, then
// emit with `emit("signal", args...)`; build each payload after the previous emission returns.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "binding.hpp"
#include "client/client.hpp"

namespace tarvoln::script {

using Row = binding::Row<TarvolnClient>;

inline constexpr const char* CLASS_NAME = "TarvolnClient";

// Every script method, in registration order: 1 to 114, then (after the signals) 115 to 137.
inline constexpr std::array<std::string_view, 137> METHOD_ORDER{
    "journal_info", "journal_book", "reliquary_info", "motebelly_info", "enter_cave", "cave_info",
    "is_boss", "stills", "cross", "deposit", "withdraw", "deposit_all",
    "windgate", "windgate_cave", "frenzy", "frenzy_info", "crossings", "vault_slots",
    "set_hunt_rules", "target_rules", "ranking_line", "cycle_target", "restart", "nova_name",
    "first_stardust_xp", "go_nova", "buy_node", "ossuary_info", "reset_meters", "mark_seen",
    "set_mend_below", "set_advance", "advance_info", "enter_rift", "leave_hold", "rift_info",
    "accept_quest", "turn_in_quest", "track_quest", "quest_ui", "quest_info", "quest_route",
    "inspect", "talk", "connect_to_server", "disconnect_from_server", "is_online", "register",
    "choose_class", "can_choose_class", "buy_pool", "login", "resume", "check_tokens",
    "forget_token", "step", "attack", "chat", "equip", "equip_to",
    "compare_pack", "ask", "topics", "npc_plate", "capture_level", "capture_quest",
    "capture_attune", "travel_places", "sky_map", "unequip", "character_sheet", "stat_names",
    "cast", "learn", "buy_auto", "drift_unlocked", "any_quest_taken", "skills_to_learn",
    "skills_info", "move_slot", "offer", "hotbar_page", "set_auto", "kit",
    "armor_shop", "armor_ladder_len", "buy_armor", "sell", "item_info", "slot_names",
    "pack_slots", "pack_powers", "lock", "set_auto_deposit", "open_vault", "sell_from_vault",
    "charm_price", "charm_full", "charm_bonus_percent", "buy_charm", "class_names", "class_info",
    "stat_help", "attack_range", "creature_name", "creature_level", "dir_names", "terrain_names",
    "step_secs", "attack_secs", "first_step", "room_layout", "hold_peek", "xp_to_next",
    "field_info", "craft_ranks", "materials_info", "material_count", "recipes_info", "cook_info",
    "meal_info", "keep_up", "field_note", "cell_at", "keepfield_room", "keepfield_prices",
    "tend", "tend_all", "buy_scythe", "buy_grain", "buy_staple", "sell_material",
    "move_material", "cook_start", "cook_stop", "eat_dish", "set_keep_up",
};

// Methods 1 to MAIN_METHODS register before the signals, the rest after them.
inline constexpr size_t MAIN_METHODS = 114;

// The place (0-based) of a method name in METHOD_ORDER, none for another name.
std::optional<size_t> method_place(std::string_view name);

// The 63 signals with their arguments, in registration order.
const std::vector<binding::SignalRow>& signal_rows();

// One file's method rows. Rows are collected while the library starts and registered by the
// ordered tables below; a Rows object lives for the life of the library.
class Rows {
 public:
  Rows(std::initializer_list<Row> rows);
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

// The method rows of every Rows object, by name; nullptr for a name nobody listed.
const binding::MethodRow* contributed(std::string_view name);

// Registers, in METHOD_ORDER, the contributed rows of the places [first, last) and then, when
// asked, the signals. Missing rows are skipped.
class OrderedTable final : public binding::TableBase {
 public:
  OrderedTable(int rank, size_t first, size_t last, bool with_signals);
  int rank() const override { return rank_; }
  void register_methods(const char* class_name) const override;
  void register_constants(const char*) const override {}

 private:
  int rank_;
  size_t first_;
  size_t last_;
  bool with_signals_;
};

}  // namespace tarvoln::script
