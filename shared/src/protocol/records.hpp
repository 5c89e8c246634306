#pragma once
// The plain value records that server messages carry: characters, rooms, combat sides, the kit,
// and the activity records (field, materials, ossuary, cooking, wicks, timers).
//
// Field order is wire order: each record's TARVOLN_WIRE list is the one both directions use.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "character/hunt.hpp"
#include "character/items.hpp"
#include "craft/crafting.hpp"
#include "craft/materials.hpp"
#include "wire/wire.hpp"
#include "world/grid.hpp"
#include "world/world.hpp"

namespace tarvoln::protocol {

// Names a variant or record in the debug form, and gives it member-wise equality.
#define TARVOLN_NAMED(Name)                                         \
  static constexpr std::string_view debug_name() { return #Name; } \
  bool operator==(const Name&) const = default;

// The variant index of T in the tagged union V: its wire tag.
template <class V, class T, size_t I = 0>
constexpr size_t tag_of() {
  using B = wire::variant_base_t<V>;
  if constexpr (I >= std::variant_size_v<B>) {
    return I;
  } else if constexpr (std::is_same_v<std::variant_alternative_t<I, B>, T>) {
    return I;
  } else {
    return tag_of<V, T, I + 1>();
  }
}

// ---------------------------------------------------------------------------------------------
// Characters, rooms and combat

struct PlayerView {
  uint64_t id = 0;
  std::string name;
  Class class_ = Class::Wayfarer;
  uint32_t level = 0;
  Pos pos;
  Dir facing = Dir::Up;
  uint32_t health = 0;
  uint32_t max_health = 0;
  bool flying = false;
  std::optional<items::Item> main_hand;
  std::optional<items::Item> off_hand;

  TARVOLN_NAMED(PlayerView)
  TARVOLN_WIRE(id, name, class_, level, pos, facing, health, max_health, flying, main_hand, off_hand)
};

struct LifetimeStats {
  uint64_t kills = 0;
  uint32_t knockouts = 0;
  uint32_t bosses = 0;
  uint32_t caves_cleared = 0;
  uint32_t rifts = 0;
  uint32_t wardens = 0;

  TARVOLN_NAMED(LifetimeStats)
  TARVOLN_WIRE(kills, knockouts, bosses, caves_cleared, rifts, wardens)
};

struct CraftSummary {
  bool flag = false;
  crafting::CraftPoints points;
  std::optional<std::pair<MaterialId, uint64_t>> meal;
  std::optional<MaterialId> keep_up;

  TARVOLN_NAMED(CraftSummary)
  TARVOLN_WIRE(flag, points, meal, keep_up)
};

struct CharacterView {
  PlayerView player;
  RoomId room;
  uint64_t xp = 0;
  uint64_t xp_to_next = 0;
  uint64_t xp_cap = 0;
  uint32_t walk_ms = 0;
  uint64_t cycle_xp = 0;
  uint64_t stardust = 0;
  uint64_t pending_stardust = 0;
  uint64_t next_stardust_xp = 0;
  uint64_t charm_xp_left = 0;
  uint64_t motes = 0;
  Stats bought;
  uint32_t mana = 0;
  uint32_t max_mana = 0;
  uint8_t wick = 0;
  hunt::HuntRules hunt;
  std::vector<std::string> seen;
  LifetimeStats lifetime;
  uint32_t novas = 0;
  int64_t born = 0;
  CraftSummary craft;

  TARVOLN_NAMED(CharacterView)
  TARVOLN_WIRE(player, room, xp, xp_to_next, xp_cap, walk_ms, cycle_xp, stardust, pending_stardust,
               next_stardust_xp, charm_xp_left, motes, bought, mana, max_mana, wick, hunt, seen, lifetime, novas,
               born, craft)
};

struct CreatureView {
  uint32_t id = 0;
  CreatureId kind;
  Pos pos;
  Dir facing = Dir::Up;
  uint32_t health = 0;
  uint32_t max_health = 0;
  uint32_t level = 0;
  bool warden = false;

  TARVOLN_NAMED(CreatureView)
  TARVOLN_WIRE(id, kind, pos, facing, health, max_health, level, warden)
};

struct AllyView {
  uint32_t id = 0;
  uint64_t owner = 0;
  std::string name;
  std::optional<CreatureId> husk_of;
  bool shadow = false;
  Pos pos;
  Dir facing = Dir::Up;

  TARVOLN_NAMED(AllyView)
  TARVOLN_WIRE(id, owner, name, husk_of, shadow, pos, facing)
};

struct BuriedView {
  uint16_t kind = 0;
  Pos pos;

  TARVOLN_NAMED(BuriedView)
  TARVOLN_WIRE(kind, pos)
};

// The layout is not carried: the client builds it from its own copy of the world.
struct RoomView {
  RoomId room;
  std::vector<PlayerView> players;
  std::vector<CreatureView> creatures;
  std::vector<AllyView> allies;
  std::vector<BuriedView> buried;

  TARVOLN_NAMED(RoomView)
  TARVOLN_WIRE(room, players, creatures, allies, buried)
};

// Times in tenths of a second from the message's arrival.
struct AbilityState {
  inline static constexpr uint8_t NO_SLOT = 255;

  AbilityId ability;
  uint32_t ready_in = 0;
  uint8_t extra_a = 0;
  std::optional<uint8_t> extra_b;  // present on an ultimate: automatic casting shows as on
  uint32_t extra_c = 0;            // an ultimate's gap between automatic casts
  bool auto_on = false;
  uint8_t extra_d = 0;
  uint8_t slot = NO_SLOT;

  TARVOLN_NAMED(AbilityState)
  TARVOLN_WIRE(ability, ready_in, extra_a, extra_b, extra_c, auto_on, extra_d, slot)
};

struct BuffView {
  AbilityId ability;
  uint32_t left = 0;   // tenths of a second
  uint32_t total = 0;  // tenths of a second

  TARVOLN_NAMED(BuffView)
  TARVOLN_WIRE(ability, left, total)
};

struct JournalKills {
  CreatureId creature;
  CaveId cave;
  Depth depth = Depth::I;
  uint64_t kills = 0;

  TARVOLN_NAMED(JournalKills)
  TARVOLN_WIRE(creature, cave, depth, kills)
};

namespace actor {
struct Player {
  uint64_t id = 0;
  TARVOLN_NAMED(Player)
  TARVOLN_WIRE(id)
};
struct Creature {
  uint32_t id = 0;
  TARVOLN_NAMED(Creature)
  TARVOLN_WIRE(id)
};
struct Ally {
  uint32_t id = 0;
  TARVOLN_NAMED(Ally)
  TARVOLN_WIRE(id)
};
}  // namespace actor

// One side of a hit or a miss.
struct Actor : std::variant<actor::Player, actor::Creature, actor::Ally> {
  using Player = actor::Player;
  using Creature = actor::Creature;
  using Ally = actor::Ally;
  using variant::variant;
  static constexpr std::string_view debug_name() { return "Actor"; }
};

namespace token_check {
struct Character {
  std::string name;
  Class class_ = Class::Wayfarer;
  uint32_t level = 0;
  TARVOLN_NAMED(Character)
  TARVOLN_WIRE(name, class_, level)
};
struct Gone {
  TARVOLN_NAMED(Gone)
  TARVOLN_WIRE()
};
struct Unknown {
  TARVOLN_NAMED(Unknown)
  TARVOLN_WIRE()
};
}  // namespace token_check

// The server's answer for one saved login token.
struct TokenCheck : std::variant<token_check::Character, token_check::Gone, token_check::Unknown> {
  using Character = token_check::Character;
  using Gone = token_check::Gone;
  using Unknown = token_check::Unknown;
  using variant::variant;
  static constexpr std::string_view debug_name() { return "TokenCheck"; }
};

// ---------------------------------------------------------------------------------------------
// Activities, crafting and timers. Durations are tenths of a second as of the message's making,
// except the two Warden timers, which are seconds.

struct CellView {
  crafting::Stage stage = crafting::Stage::Bare;
  bool wet = false;
  std::optional<crafting::Variant> variant;
  uint64_t stage_in = 0;
  uint64_t ripe_in = 0;

  TARVOLN_NAMED(CellView)
  TARVOLN_WIRE(stage, wet, variant, stage_in, ripe_in)
};

struct BedView {
  crafting::Crop crop = crafting::Crop::Wheat;
  bool open = false;
  std::vector<CellView> cells;  // by cell index

  TARVOLN_NAMED(BedView)
  TARVOLN_WIRE(crop, open, cells)
};

struct FieldView {
  bool open = false;
  uint64_t extra = 0;
  bool has_scythe = false;
  crafting::CraftPoints points;
  std::vector<BedView> beds;  // by bed index
  std::optional<std::pair<uint8_t, uint8_t>> cutting;  // (bed, cell)

  TARVOLN_NAMED(FieldView)
  TARVOLN_WIRE(open, extra, has_scythe, points, beds, cutting)
};

struct MaterialsView {
  std::vector<MaterialCount> pack;
  std::vector<MaterialCount> vault;

  TARVOLN_NAMED(MaterialsView)
  TARVOLN_WIRE(pack, vault)
};

struct OssuaryView {
  std::vector<std::pair<NodeId, uint8_t>> nodes;  // (node, rank)
  uint64_t reserve = 0;

  TARVOLN_NAMED(OssuaryView)
  TARVOLN_WIRE(nodes, reserve)
};

// Done 0 with an end present is a refusal.
struct CookView {
  uint8_t recipe = 0;
  uint16_t done = 0;
  uint16_t remaining = 0;
  uint16_t successes = 0;
  uint16_t failures = 0;
  uint32_t points = 0;
  std::optional<crafting::CookEnd> end;  // none while cooking goes on

  TARVOLN_NAMED(CookView)
  TARVOLN_WIRE(recipe, done, remaining, successes, failures, points, end)
};

struct MealView {
  MaterialId dish;
  uint64_t left = 0;

  TARVOLN_NAMED(MealView)
  TARVOLN_WIRE(dish, left)
};

struct TrialView {
  std::string text;
  uint64_t paid = 0;
  uint64_t need = 0;
  bool offering = false;

  TARVOLN_NAMED(TrialView)
  TARVOLN_WIRE(text, paid, need, offering)
};

struct WickView {
  uint8_t held = 0;
  std::string barred;
  std::vector<TrialView> trials;
  uint32_t stones = 0;
  bool open = false;

  TARVOLN_NAMED(WickView)
  TARVOLN_WIRE(held, barred, trials, stones, open)
};

struct CaveRun {
  CaveId cave;
  Depth depth = Depth::I;

  TARVOLN_NAMED(CaveRun)
  TARVOLN_WIRE(cave, depth)
};

struct RiftView {
  Pos pos;
  float left_secs = 0;

  TARVOLN_NAMED(RiftView)
  TARVOLN_WIRE(pos, left_secs)
};

struct HoldView {
  uint16_t area = 0;
  float left_secs = 0;

  TARVOLN_NAMED(HoldView)
  TARVOLN_WIRE(area, left_secs)
};

struct KnockedOutView {
  std::string room_name;
  std::optional<Depth> depth;
  std::string by;
  uint32_t level = 0;
  uint32_t kills = 0;

  TARVOLN_NAMED(KnockedOutView)
  TARVOLN_WIRE(room_name, depth, by, level, kills)
};

// Why automatic advancing is holding.
enum class AdvanceHold : uint8_t { Boss, Rift, Barred };
constexpr uint32_t wire_variants(AdvanceHold) { return 3; }

}  // namespace tarvoln::protocol
