/*
 * Builds the dictionary for the tree screen from a plain set of inputs and the player's node
 * ranks, and formats two Nova numbers for scripts. The client members at the end collect the
 * inputs from the current character, add the reserve and node ranks kept on the client, and hand
 * them to the free functions, which touch no client state. Each node row joins the static node
 * table with the player's rank, and the same loop sums the Stardust already spent.
 */
#include "views/nova.hpp"

#include <limits>

#include "base/numeric.hpp"
#include "client/client.hpp"

namespace tarvoln::views {

namespace {

// A plain cast would wrap a number that does not fit, so -1 would become 4294967295 instead of 0.
uint32_t count_arg(int64_t v) {
  return v < 0 || v > int64_t{std::numeric_limits<uint32_t>::max()} ? 0 : static_cast<uint32_t>(v);
}

// An index past the end reads as 0, so a rank without a listed price adds nothing to a sum and
// never reads outside the span.
template <class T>
T at_or_zero(std::span<const T> list, size_t i) {
  return i < list.size() ? list[i] : T{0};
}

}  // namespace

Dictionary ossuary_info(const NovaInputs& in, const ossuary::Nodes& nodes) {
  const Buyer buyer{in.novas, in.wick, in.legendary};
  // Both pools count towards the purchase check below, while the dictionary still reports them
  // apart.
  const uint64_t funds = num::sat_add(in.motes, in.reserve);
  uint64_t woven = 0;
  Array rows;
  for (const NodeDef& node : ossuary::NODES) {
    const uint8_t r = ossuary::rank(nodes, node.id);
    // Entries 0 to r - 1 are the ranks already bought. With prices 1, 2, 4 and rank 2 this adds 1
    // + 2 = 3.
    for (size_t i = 0; i < r; ++i) woven = num::sat_add<uint64_t>(woven, at_or_zero(node.stardust, i));
    Dictionary next;
    // Prices count from 0 and ranks from 1, so entry r prices rank r + 1, the rank whose text is
    // shown. At the top rank `next` stays an empty dictionary.
    if (r < node.max_rank()) {
      const uint64_t stardust = at_or_zero(node.stardust, r);
      // A node's own Motes list takes precedence over the price worked out from its Stardust.
      const uint64_t motes =
          node.motes ? at_or_zero(*node.motes, r) : num::sat_mul(stardust, ossuary::MOTES_PER_STARDUST);
      const auto buy = ossuary::can_buy(nodes, node.id, buyer, in.stardust, funds);
      next = dict({
          {"stardust", bits(stardust)},
          {"motes", bits(motes)},
          {"text", node.rank_text(static_cast<uint8_t>(r + 1))},
          {"can", buy.ok()},
          {"why", buy.ok() ? std::string() : buy.error().text()},
      });
    }
    rows.push_back(dict({
        {"id", id(node.id)},
        {"name", node.name},
        {"blurb", node.description},
        {"rank", int64_t{r}},
        {"max", int64_t{node.max_rank()}},
        {"locked", node.note.has_value()},
        {"waits", node.note.value_or(std::string_view())},
        {"now", r > 0 ? node.rank_text(r) : std::string()},
        {"next", std::move(next)},
    }));
  }
  // The price of every rank of every node, whatever the player owns, so `woven` can be shown
  // against it.
  const uint64_t total = [] {
    uint64_t sum = 0;
    for (const NodeDef& node : ossuary::NODES)
      for (uint32_t price : node.stardust) sum += price;
    return sum;
  }();
  return dict({
      {"stardust", bits(in.stardust)},
      {"reserve", bits(in.reserve)},
      {"motes", bits(in.motes)},
      {"pending_stardust", bits(in.pending_stardust)},
      {"next_stardust_xp", capped(in.next_stardust_xp)},
      {"cycle_xp", bits(in.cycle_xp)},
      {"novas", int64_t{in.novas}},
      {"woven", bits(woven)},
      {"total", bits(total)},
      {"nodes", std::move(rows)},
  });
}

String nova_name(int64_t number) { return String(ossuary::nova_name(count_arg(number))); }

int64_t first_stardust_xp(int64_t novas) { return bits(ossuary::NM(1, count_arg(novas))); }

}  // namespace tarvoln::views

namespace tarvoln::client {

values::Dictionary TarvolnClient::ossuary_info() const {
  // Before a character is present there is nothing to show, and the caller gets a dictionary
  // without keys.
  if (!character) return {};
  const protocol::CharacterView& c = *character;
  return views::ossuary_info(
      {
          .stardust = c.stardust,
          .reserve = ossuary_reserve,
          .motes = c.motes,
          .pending_stardust = c.pending_stardust,
          .next_stardust_xp = c.next_stardust_xp,
          .cycle_xp = c.cycle_xp,
          .novas = c.novas,
          .wick = c.wick,
          .legendary = c.craft.points.legendary(),
      },
      ossuary_nodes);
}

values::String TarvolnClient::nova_name(int64_t number) { return views::nova_name(number); }

int64_t TarvolnClient::first_stardust_xp(int64_t novas) { return views::first_stardust_xp(novas); }

}  // namespace tarvoln::client
