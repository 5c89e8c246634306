// The world, cave, rift, bestiary, farm and kitchen methods as the built library registers them:
// kind, parameter names, types and metadata, and result type.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "host.hpp"

namespace tarvoln {
namespace {

using host::ArgInfo;
using values::Type;

// All three values have bit 1 set; CONST adds 4 (1 + 4 = 5) and STATIC adds 32 (1 + 32 = 33). The
// test compares the full flag word, so a method that turns from const to mutating fails even when
// its parameters stay the same.
constexpr uint32_t MUTATING = 1, CONST = 5, STATIC = 33;

TEST(CavesRows, KindParametersAndResults) {
  host::Host h;
  // A failed load ends the test here and prints the host's errors, since the class lookup below
  // depends on it.
  ASSERT_TRUE(h.load(TARVOLN_EXTENSION_CONFIG)) << ::testing::PrintToString(h.errors());
  const host::ClassInfo* c = h.class_info("TarvolnClient");
  ASSERT_NE(c, nullptr);

  // Integers get the Int64 metadata explicitly, while the three helpers below leave the metadata
  // at ArgInfo's default.
  auto i = [](const char* n) { return ArgInfo(n, Type::Int, iface::ArgMeta::Int64); };
  auto v = [](const char* n) { return ArgInfo(n, Type::Vector2i); };
  auto s = [](const char* n) { return ArgInfo(n, Type::String); };
  auto b = [](const char* n) { return ArgInfo(n, Type::Bool); };
  struct Case {
    const char* name;
    uint32_t flags;
    std::vector<ArgInfo> args;
    // Empty for a method that returns nothing. In the table this is so for exactly the MUTATING
    // rows.
    std::optional<Type> result;
  };
  const Case cases[] = {
      {"journal_info", CONST, {}, Type::Array},
      {"journal_book", CONST, {}, Type::Dictionary},
      {"motebelly_info", STATIC, {}, Type::Dictionary},
      {"cave_info", CONST, {i("cave")}, Type::Dictionary},
      {"is_boss", STATIC, {i("id")}, Type::Bool},
      {"crossings", STATIC, {v("room")}, Type::Array},
      {"enter_rift", MUTATING, {}, std::nullopt},
      {"leave_hold", MUTATING, {}, std::nullopt},
      {"rift_info", CONST, {v("room")}, Type::Dictionary},
      {"travel_places", CONST, {}, Type::Array},
      {"sky_map", CONST, {v("room")}, Type::Array},
      {"creature_name", STATIC, {i("id")}, Type::String},
      {"creature_level", STATIC, {i("id")}, Type::Int},
      {"dir_names", STATIC, {}, Type::PackedStringArray},
      {"terrain_names", STATIC, {}, Type::PackedStringArray},
      {"step_secs", STATIC, {}, Type::Float},
      {"first_step", STATIC, {v("room"), v("from"), v("to")}, Type::Int},
      {"room_layout", STATIC, {v("room")}, Type::Dictionary},
      {"hold_peek", STATIC, {v("room")}, Type::Dictionary},
      {"field_info", CONST, {}, Type::Dictionary},
      {"craft_ranks", CONST, {}, Type::Array},
      {"materials_info", CONST, {}, Type::Dictionary},
      {"material_count", CONST, {i("id")}, Type::Int},
      {"recipes_info", CONST, {}, Type::Array},
      {"cook_info", CONST, {}, Type::Dictionary},
      {"meal_info", CONST, {}, Type::Dictionary},
      {"keep_up", CONST, {}, Type::Int},
      {"field_note", CONST, {}, Type::Vector2i},
      {"cell_at", STATIC, {v("at")}, Type::Vector2i},
      {"keepfield_room", STATIC, {}, Type::Vector2i},
      {"keepfield_prices", STATIC, {}, Type::Dictionary},
      {"tend", MUTATING, {i("bed"), i("cell"), s("action")}, std::nullopt},
      {"tend_all", MUTATING, {s("action")}, std::nullopt},
      {"buy_scythe", MUTATING, {}, std::nullopt},
      {"buy_grain", MUTATING, {s("crop")}, std::nullopt},
      {"buy_staple", MUTATING, {i("item"), i("count")}, std::nullopt},
      {"sell_material", MUTATING, {i("item"), i("count")}, std::nullopt},
      {"move_material", MUTATING, {i("item"), i("count"), b("to_vault")}, std::nullopt},
      {"cook_start", MUTATING, {i("recipe"), i("count")}, std::nullopt},
      {"cook_stop", MUTATING, {}, std::nullopt},
      {"eat_dish", MUTATING, {i("dish")}, std::nullopt},
      {"set_keep_up", MUTATING, {i("dish")}, std::nullopt},
  };
  for (const Case& k : cases) {
    const host::MethodInfo* m = c->method(k.name);
    // Stops at the first missing method because m is dereferenced below. The EXPECT checks carry
    // on, and the printed name tells which row failed.
    ASSERT_NE(m, nullptr) << k.name;
    EXPECT_EQ(m->flags, k.flags) << k.name;
    EXPECT_EQ(m->args, k.args) << k.name;
    // No parameter has a default, so callers must pass the full argument list.
    EXPECT_EQ(m->default_count, 0u) << k.name;
    // Both sides must agree on having a result before it is read; otherwise a method that returns
    // a value against a nullopt row would dereference an empty optional.
    ASSERT_EQ(m->result.has_value(), k.result.has_value()) << k.name;
    if (m->result) {
      EXPECT_EQ(m->result->type, *k.result) << k.name;
      // The metadata follows from the result type, so the table does not hold it: step_secs
      // returns Float and must carry Real64, is_boss returns Bool and must carry None.
      const auto meta = *k.result == Type::Int     ? iface::ArgMeta::Int64
                        : *k.result == Type::Float ? iface::ArgMeta::Real64
                                                   : iface::ArgMeta::None;
      EXPECT_EQ(m->result->meta, meta) << k.name;
    }
  }

  // The farm and kitchen methods come last, after the signals, in their own order.
  ASSERT_GE(c->methods.size(), 23u);
  // Counting back from the end keeps methods registered earlier from shifting the index. Adding a
  // method to this group means raising the 23 here and in the guard above, which also keeps the
  // unsigned subtraction from wrapping.
  EXPECT_EQ(c->methods[c->methods.size() - 23].name, "field_info");
  EXPECT_EQ(c->methods.back().name, "set_keep_up");
}

}  // namespace
}  // namespace tarvoln
