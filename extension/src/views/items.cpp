/*
 * Builds what scripts read about owned items, pack limits, the armor shop and the reliquary. The
 * functions in views work from their arguments and the rule tables; the client members further
 * down hand them record fields or, for inventory and armor_shop, build rows from item_dict and add
 * checks against the own character as wearer. reliquary_info resolves the pool, counts the
 * collection against it and fills the tabs with rows from reliquary_slot, whose source and rank
 * texts come from the helpers at the top.
 */
#include "views/items.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "character/armor.hpp"
#include "character/formulas.hpp"
#include "character/pack.hpp"
#include "client/client.hpp"
#include "views/records.hpp"
#include "world/caves.hpp"
#include "world/content.hpp"

namespace tarvoln::views {

namespace {

using items::Item;
using items::ItemBase;
using items::Slot;
using items::Tier;

// Bit t stands for tier t: a value of 5, binary 101, holds tiers 0 and 2 but not 1. Tiers run from
// 0 to 5 here.
bool has_tier(const reliquary::Found& found, size_t tier) { return (found.tiers >> tier) & 1U; }

// "Cinder Wolf (Emberdeep, Ashwell)", "Warden (Warden Rift)" or the creature alone.
std::string source_text(const reliquary::Source& source) {
  const CreatureDef* creature = content::creature(source.creature);
  // An unknown creature gives an empty text, which sources_text then leaves out of its list.
  if (creature == nullptr) return {};
  std::vector<std::string_view> names;
  for (CaveId cave : source.caves)
    if (const CaveDef* def = caves::cave(cave)) names.push_back(def->name);
  // Named caves win over the rift flag, so a source with both shows only its caves. Cave ids
  // without a definition were skipped above, and if none is left the rift or the bare name is
  // used.
  if (!names.empty()) return fmt::format("{} ({})", creature->name, fmt::join(names, ", "));
  if (source.rift) return fmt::format("{} (Warden Rift)", creature->name);
  return std::string(creature->name);
}

std::string sources_text(ItemBaseId base) {
  std::vector<std::string> texts;
  for (const reliquary::Source& source : reliquary::drop_sources(base)) {
    std::string text = source_text(source);
    if (!text.empty()) texts.push_back(std::move(text));
  }
  // With nothing to list, the text is empty rather than a bare "Drops from:" label.
  if (texts.empty()) return {};
  return fmt::format("Drops from: {}", fmt::join(texts, ", "));
}

// Where each tier not yet found can be had, as far as the rules know a cave for it.
std::string rank_line(const ItemBase& base, const reliquary::Found& found) {
  std::vector<std::string> texts;
  // Tier 0 is not listed, so the walk starts at 1. A tier is passed over when it is already found,
  // when the rules give no source, or when the source's cave is unknown. With tiers 1 and 2 found,
  // the line can name only 3, 4 and 5.
  for (size_t t = 1; t < 6; ++t) {
    if (has_tier(found, t)) continue;
    const Tier tier = items::ALL_TIERS[t];
    const auto source = reliquary::rank_source(base.id, tier);
    if (!source) continue;
    const CaveDef* cave = caves::cave(source->first);
    if (cave == nullptr) continue;
    texts.push_back(fmt::format("{} from {} {}", items::tier_name(tier), cave->name,
                                source->second == Depth::I ? "Depth I" : "Depth II"));
  }
  // Joining an empty list gives an empty string, so there is no special case for a finished base.
  return fmt::format("{}", fmt::join(texts, " · "));
}

}  // namespace

values::PackedStringArray slot_names() {
  values::PackedStringArray names;
  for (Slot slot : items::ALL_SLOTS) names.push_back(String(items::slot_name(slot)));
  return names;
}

int64_t pack_slots(const ossuary::Nodes& nodes) { return pack::capacity(nodes); }

Dictionary pack_powers(const ossuary::Nodes& nodes) {
  // The Wisp thresholds build on each other: rank 3 allows send and browse, but marks needs rank
  // 4.
  const uint8_t wisp = pack::wisp(nodes);
  const uint8_t tithe = ossuary::rank(nodes, NodeId{4});
  // A rank with no percentage is reported as 0.
  const auto percent = pack::tithe_percent(tithe);
  return dict({
      {"send", wisp >= 1},
      {"browse", wisp >= 3},
      {"marks", wisp >= 4},
      {"wisp", int64_t{wisp}},
      {"tithe", int64_t{tithe}},
      {"tithe_percent", static_cast<int64_t>(percent.value_or(0))},
      {"vault_sale", tithe >= 6},
  });
}

Dictionary item_info(int64_t base, int64_t tier, int64_t mark) {
  // The ranges must be checked before the narrowing casts: a base of 65536 would wrap to 0 and
  // name a different item, and an out-of-range tier or mark would match no known value.
  if (tier < 0 || tier > 5 || base < 0 || base > 65535 || mark < 0 || mark > 2) return {};
  const Item item{ItemBaseId{static_cast<uint16_t>(base)}, static_cast<Tier>(tier), static_cast<items::Mark>(mark),
                  false};
  // An id can be in range and still have no definition, which also ends in an empty dictionary.
  if (item.def() == nullptr) return {};
  // There is no wearer to test against here, so can_equip is simply set to true.
  Dictionary d = item_dict(item);
  set(d, "can_equip", true);
  return d;
}

Dictionary reliquary_slot(const ItemBase& base, const reliquary::Found* found) {
  const bool ranks_apply = base.slot != Slot::Armor;
  Dictionary d = dict({
      {"base", id(base.id)},
      {"level", int64_t{base.value}},
      {"slot", items::slot_name(base.slot)},
      {"found", found != nullptr},
      {"ranks_apply", ranks_apply},
  });
  // A base never found stops here with an empty name, so its sources and versions stay out of the
  // row. Scripts have to look at found before reading the keys added further down.
  if (found == nullptr) {
    set(d, "name", "");
    return d;
  }
  Array ranks;
  Array versions;
  // ranks and versions run in parallel with the tier as index. Versions are built for tiers not
  // yet found as well; ranks tells which ones are held.
  for (size_t t = 0; t < 6; ++t) {
    ranks.push_back(has_tier(*found, t));
    versions.push_back(item_dict(Item{base.id, items::ALL_TIERS[t], items::Mark::Unmarked, false}));
  }
  extend(d, {
                {"name", base.name},
                {"ranks", std::move(ranks)},
                {"mark", int64_t{found->mark}},
                {"versions", std::move(versions)},
                {"sources", sources_text(base.id)},
                {"rank_line", ranks_apply ? rank_line(base, *found) : std::string()},
            });
  return d;
}

Dictionary reliquary_info(const reliquary::Collection& collection, bool depths_open) {
  // Pool ids without a definition are dropped first, so n counts the same bases that the rows and
  // counts below are made from.
  std::vector<const ItemBase*> pool;
  for (ItemBaseId id : reliquary::pool())
    if (const ItemBase* base = items::item_base(id)) pool.push_back(base);
  const int64_t n = static_cast<int64_t>(pool.size());

  // Gives a pointer into the collection, or null for a base never found; it is valid while the
  // collection is unchanged.
  auto found_of = [&](const ItemBase* base) -> const reliquary::Found* {
    const auto it = collection.find(base->id);
    return it == collection.end() ? nullptr : &it->second;
  };

  // Armor is left out of the tier totals just as it is left out of the counts below; counting it
  // in only one of them would skew the progress.
  const int64_t armorless =
      std::ranges::count_if(pool, [](const ItemBase* base) { return base->slot != Slot::Armor; });
  Array ranks;
  for (size_t t = 1; t < 6; ++t) {
    int64_t count = 0;
    for (const ItemBase* base : pool)
      if (const auto* f = found_of(base); f && base->slot != Slot::Armor && has_tier(*f, t)) ++count;
    const std::string_view name = items::tier_name(items::ALL_TIERS[t]);
    ranks.push_back(dict({{"name", name}, {"tier", name}, {"count", count}, {"total", armorless}}));
  }

  Array marks;
  for (uint8_t mark = 1; mark <= 2; ++mark) {
    int64_t count = 0;
    // The comparison is "at least", so a base with mark 2 counts in both rows and one with mark 1
    // only in the first.
    for (const ItemBase* base : pool)
      if (const auto* f = found_of(base); f && f->mark >= mark) ++count;
    marks.push_back(dict({{"name", mark == 1 ? "◆" : "◆◆"}, {"count", count}, {"total", n}}));
  }

  // Sorts a copy by value and then by name, so bases of equal value have a settled order within
  // their tab.
  std::vector<const ItemBase*> sorted = pool;
  std::ranges::stable_sort(sorted, [](const ItemBase* a, const ItemBase* b) {
    if (a->value != b->value) return a->value < b->value;
    return a->name < b->name;
  });

  Array tabs;
  for (reliquary::Tab tab : reliquary::ALL_TABS) {
    Array slots;
    int64_t found = 0;
    int64_t total = 0;
    for (const ItemBase* base : sorted) {
      // The slot decides the tab, and bases of other tabs are skipped before the counters, so
      // found and total cover this tab alone.
      if (reliquary::tab_of(base->slot) != tab) continue;
      const reliquary::Found* f = found_of(base);
      Dictionary row = reliquary_slot(*base, f);
      // The rank line names depths, so it stays blank until they are open. This also puts the key
      // on rows of bases never found, which otherwise lack it.
      if (!depths_open) set(row, "rank_line", "");
      if (f != nullptr) ++found;
      ++total;
      slots.push_back(std::move(row));
    }
    tabs.push_back(dict({{"name", reliquary::tab_name(tab)},
                         {"found", found},
                         {"total", total},
                         {"slots", std::move(slots)}}));
  }

  // A third rounded half up, in double precision.
  const auto third = [](double v) { return static_cast<int64_t>(std::floor(v + 0.5)); };
  // With n = 50 the marks are 17 (from 16.67), 33 (from 33.33) and 50. The last is n itself, so
  // rounding cannot move the finish.
  return dict({
      {"found", int64_t{reliquary::found_count(collection)}},
      {"total", n},
      {"thirds", Array{third(n / 3.0), third(2.0 * n / 3.0), n}},
      {"buying_counts", false},
      {"ranks", std::move(ranks)},
      {"marks", std::move(marks)},
      {"tabs", std::move(tabs)},
  });
}

}  // namespace tarvoln::views

namespace tarvoln::client {

using items::Item;
using views::set;

namespace {

// The own character's wearer; all zeros before the character has arrived.
items::Wearer own_wearer(const std::optional<protocol::CharacterView>& character) {
  if (!character) return {};
  return formulas::wearer(character->player.class_, character->player.level, character->bought);
}

}  // namespace

// Pack items and worn items go through the same row builder, so both lists carry the same kinds of
// keys. Before the character has arrived the checks run against an all-zero wearer.
std::pair<Array, Array> TarvolnClient::inventory(std::span<const Item> list, const WornSlots& worn) const {
  const items::Wearer wearer = own_wearer(character);
  auto row = [&](const Item& item) {
    Dictionary d = views::item_dict(item);
    views::extend(d, {
                         {"can_equip", item.can_equip(wearer)},
                         {"gate_met", wears_rank(item)},
                         {"wear_met", wearer.level >= item.wear_level()},
                         {"auto_deposit", auto_deposit.contains(item.base)},
                     });
    // Questline armor gets its sell value from the refund quote, which weighs what was paid, the
    // ordinary sell value and the price for this wearer. It is set after item_dict so that the
    // quote is the value that stands.
    if (armor::is_questline(item.base)) {
      const uint64_t quote =
          armor::refund_quote(armor_paid, item, armor::sell_value(item, 0.0f), armor::price(item, wearer));
      set(d, "sell", views::bits(quote));
    }
    return d;
  };
  Array rows;
  for (const Item& item : list) rows.push_back(row(item));
  Array slots;
  // An empty slot becomes a null Variant instead of being skipped, so the position in the array
  // still tells the slot.
  for (const auto& slot : worn) slots.push_back(slot ? values::Variant(row(*slot)) : values::Variant());
  return {std::move(rows), std::move(slots)};
}

int64_t TarvolnClient::pack_slots() const { return views::pack_slots(ossuary_nodes); }

values::PackedStringArray TarvolnClient::slot_names() { return views::slot_names(); }

Dictionary TarvolnClient::pack_powers() const { return views::pack_powers(ossuary_nodes); }

Array TarvolnClient::armor_shop() const {
  // The stock depends on the class, so there is nothing to show before the character arrives.
  if (!character) return {};
  const items::Wearer wearer = own_wearer(character);
  Array rows;
  for (ItemBaseId base : armor::on_shop(character->player.class_, reliquary)) {
    const Item piece{base, items::Tier::Plain, items::Mark::Unmarked, false};
    // A base that stands on no rung is reported as tier 0.
    const auto rung = armor::rung_of(base);
    const uint32_t wear = piece.wear_level();
    // This looks at the level alone, while can_equip asks the item for its full answer about the
    // wearer, so the two may differ.
    const bool can_wear = wearer.level >= wear;
    Dictionary item = views::item_dict(piece);
    views::extend(item, {{"can_equip", piece.can_equip(wearer)}, {"wear_met", can_wear}});
    rows.push_back(views::dict({
        {"base", views::id(base)},
        {"name", piece.name()},
        {"tier", int64_t{rung ? rung->first->number : uint8_t{0}}},
        {"wear", int64_t{wear}},
        {"price", views::bits(armor::price(piece, wearer))},
        {"can_wear", can_wear},
        {"item", std::move(item)},
    }));
  }
  return rows;
}

int64_t TarvolnClient::armor_ladder_len() const {
  // A length of 0 is also the answer while no character is present.
  if (!character) return 0;
  return static_cast<int64_t>(armor::ladder(character->player.class_).size());
}

Dictionary TarvolnClient::item_info(int64_t base, int64_t tier, int64_t mark) {
  return views::item_info(base, tier, mark);
}

Dictionary TarvolnClient::reliquary_info() const { return views::reliquary_info(reliquary, depths_open); }

}  // namespace tarvoln::client
