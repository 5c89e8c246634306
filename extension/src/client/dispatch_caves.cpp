// Handlers of caves, the journal and hunting progress.
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "client/client.hpp"
#include "views/caves.hpp"
#include "views/journal.hpp"
#include "views/occupants.hpp"
#include "world/content.hpp"

namespace tarvoln::client {

// Passes cave, journal and hunting messages from the server on to the scripts, one signal for each
// message. Two handlers also keep state. The cave handler remembers which cave and depth the
// player is in, and the combat handler needs that to count a victory. The journal handler replaces
// the kill counts and the known creatures as a whole, so it corrects whatever was counted locally
// in between.
void TarvolnClient::on(ServerMsg::Cave&& m) {
  current_cave.reset();
  if (m.run) current_cave = std::pair{m.run->cave, m.run->depth};
  emit("cave_changed", views::cave_run_dict(m.run, depths_open));
}

void TarvolnClient::on(ServerMsg::CaveCleared&& m) {
  emit("cave_cleared", views::cave_cleared_dict(m.cave, m.depth, depths_open));
}

void TarvolnClient::on(ServerMsg::Journal&& m) {
  kills.clear();
  // If a creature, cave and depth come twice, the later count stands.
  for (const protocol::JournalKills& k : m.kills) kills[KillKey{k.creature, k.cave, k.depth}] = k.kills;
  std::set<CreatureId> known(m.known.begin(), m.known.end());
  // The first journal of a login is what the player already knew: it announces nothing.
  std::vector<std::string_view> added;
  if (journal_primed)
    for (CreatureId id : known)
      if (!journal_known.contains(id))
        if (const CreatureDef* def = content::creature(id)) added.push_back(def->name);
  journal_primed = true;
  // Replaced only now, because the search for additions above needs the old set.
  journal_known = std::move(known);

  const std::set<CreatureId> kinds = views::journal_kinds();
  int64_t named = 0;
  for (CreatureId id : kinds)
    if (journal_known.contains(id)) ++named;
  // Only known creatures that are also journal kinds count: with kinds 1, 2, 3 and known 1, 2, 9,
  // named is 2 of 3.
  emit("journal_changed", named, static_cast<int64_t>(kinds.size()), String(fmt::format("{}", fmt::join(added, ", "))));
}

void TarvolnClient::on(ServerMsg::Frenzy&& m) {
  // Both values arrive in tenths: 45 goes out as 4.5.
  emit("frenzy_changed", static_cast<double>(m.left) / 10.0, static_cast<double>(m.ready_in) / 10.0);
}

void TarvolnClient::on(ServerMsg::Advance&& m) {
  emit("advance_changed", static_cast<int64_t>(m.kills), String(views::holding_name(m.holding)));
}

void TarvolnClient::on(ServerMsg::Rift&& m) {
  if (m.rift)
    emit("rift_changed", views::vec(m.rift->pos), static_cast<double>(m.rift->left_secs));
  else
    emit("rift_changed", views::NO_TILE, 0.0);
}

void TarvolnClient::on(ServerMsg::Hold&& m) {
  // No hold is -1.0, not 0.0, so a hold with zero seconds left can still be told apart.
  if (m.hold)
    emit("hold_changed", String(views::hold_name(m.hold->area)), static_cast<double>(m.hold->left_secs));
  else
    emit("hold_changed", String(), -1.0);
}

void TarvolnClient::on(ServerMsg::Wicks&& m) { emit("wicks_changed", views::wick_dict(m.wicks)); }

void TarvolnClient::on(ServerMsg::Meters&& m) { emit("meters_changed", views::meters_dict(m.meters)); }

void TarvolnClient::on(ServerMsg::CaveReport&& m) { emit("cave_report_changed", views::cave_report_rows(m.rows)); }

}  // namespace tarvoln::client
