/*
 * Declares the signals that scripts can connect to, each with its argument types and names. The
 * template arguments give the types and the strings after the signal's name give the argument
 * names, matched by position: "player_moved" carries an integer id, a Vector2i pos and an integer
 * facing. An OrderedTable created with signals walks this list after its methods and registers
 * each row in turn. Nothing here emits a signal, so a change to a row must be matched by the code
 * that emits it and by the scripts that listen.
 */
#include "script/registration.hpp"

namespace tarvoln::script {

using binding::signal;
using values::Array;
using values::Dictionary;
using values::PackedStringArray;
using values::String;
using values::Vector2i;

// Returns the same list on every call, in the order in which the signals get registered. A new row
// placed in the middle therefore shifts the registration place of the rows after it, while one
// added at the end leaves the others where they were.
const std::vector<binding::SignalRow>& signal_rows() {
  // Built once, on the first call, and kept until the program's static objects are destroyed; the
  // language makes that first construction safe across threads. A row without template arguments,
  // such as "room_cleared", tells the listener only that something happened and carries no data.
  static const std::vector<binding::SignalRow> rows{
      signal("connected"),
      signal<String>("disconnected", "reason"),
      signal<String>("auth_failed", "reason"),
      signal<String, String>("login_token", "name", "token"),
      signal("token_rejected"),
      signal<String, Array>("tokens_checked", "world", "answers"),
      signal("xp_full_chime"),
      signal<int64_t, int64_t, bool>("nova_scene", "number", "stardust", "first"),
      signal("ossuary_changed"),
      signal("field_changed"),
      signal("materials_changed"),
      signal("cook_changed"),
      signal("meal_changed"),
      signal<int64_t, int64_t>("field_note_changed", "ripe", "dry"),
      signal<String>("craft_refused", "text"),
      signal<Dictionary, Dictionary>("welcomed", "you", "room"),
      signal<Dictionary, Dictionary>("room_entered", "you", "room"),
      signal<Dictionary>("player_joined", "player"),
      signal<int64_t>("player_left", "id"),
      signal<int64_t, Vector2i, int64_t>("player_moved", "id", "pos", "facing"),
      signal<Dictionary>("player_changed", "player"),
      signal<Dictionary>("creature_spawned", "creature"),
      signal<int64_t, Vector2i, int64_t>("creature_moved", "id", "pos", "facing"),
      signal<int64_t>("creature_died", "id"),
      signal<Array>("buried", "tells"),
      signal<Dictionary>("ally_spawned", "ally"),
      signal<int64_t, Vector2i, int64_t>("ally_moved", "id", "pos", "facing"),
      signal<int64_t>("ally_gone", "id"),
      signal<Dictionary>("wicks_changed", "view"),
      signal<Dictionary>("hit", "event"),
      signal<Dictionary>("miss", "event"),
      signal<Dictionary>("character_changed", "character"),
      signal<Array, Array>("inventory_changed", "pack", "equipped"),
      signal<Dictionary, Array>("inspected", "who", "worn"),
      signal<Dictionary>("combat", "event"),
      signal<Array>("kit_changed", "abilities"),
      signal("skills_changed"),
      signal<Array>("traps_changed", "tiles"),
      signal<int64_t, int64_t, int64_t>("healed", "id", "amount", "health"),
      signal<Dictionary>("ability_cast", "event"),
      signal<Dictionary>("item_proc", "event"),
      signal<String, String, String>("chat_received", "channel", "from", "text"),
      signal<String>("notice", "text"),
      signal<int64_t>("restart_soon", "seconds"),
      signal<int64_t, String, PackedStringArray>("speech", "npc", "name", "lines"),
      signal<Array, int64_t, Array>("quests_changed", "quests", "tracked", "offered"),
      signal<Dictionary>("quest_progress", "quest"),
      signal<int64_t, Array>("quest_offer", "npc", "quests"),
      signal<Array>("vault_changed", "items"),
      signal<Array>("waystones_changed", "waystones"),
      signal<double, double>("frenzy_changed", "left", "ready_in"),
      signal<Array>("buffs_changed", "buffs"),
      signal<Dictionary>("cave_changed", "run"),
      signal("room_cleared"),
      signal<Dictionary>("cave_cleared", "event"),
      signal<int64_t, int64_t, String>("journal_changed", "known", "total", "added"),
      signal<int64_t, int64_t, Dictionary>("reliquary_changed", "found", "total", "added"),
      signal<int64_t, String>("advance_changed", "kills", "holding"),
      signal<Vector2i, double>("rift_changed", "pos", "left_secs"),
      signal<Dictionary>("knocked_out", "info"),
      signal<Dictionary>("meters_changed", "meters"),
      signal<Array>("cave_report_changed", "rows"),
      signal<String, double>("hold_changed", "name", "left_secs"),
  };
  // Handed out by reference, which stays valid after the call because the vector is static.
  return rows;
}

}  // namespace tarvoln::script
