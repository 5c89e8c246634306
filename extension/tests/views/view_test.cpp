/*
 * Checks the building blocks that the views share: ordered dictionaries built from key lists,
 * interned keys, and the conversions of room ids, level ranges, wide integers and optionals into
 * engine values. The dictionary tests compare the key order as well as the values, because a
 * dictionary keeps the order in which its keys were first given. The conversion tests sit on the
 * limits of each type, where a plain cast would wrap.
 */
#include "views/view.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tarvoln::views {
namespace {

std::vector<std::string> keys_of(const Dictionary& d) {
  std::vector<std::string> out;
  // Reads each key as a String without asking first, so it suits only dictionaries with String
  // keys.
  for (const auto& [k, v] : d.entries()) out.push_back(k.get<String>().utf8());
  return out;
}

TEST(Dict, KeepsListOrderAndExtendsAtTheEnd) {
  Dictionary d = dict({{"c", 1}, {"a", "x"}, {"b", Vector2i{1, 2}}});
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"c", "a", "b"}));
  // Keys are engine Strings, not names.
  EXPECT_TRUE(d.entries()[0].first.is<String>());
  EXPECT_EQ(*d.get(String("a")), Variant("x"));

  extend(d, {{"e", true}, {"d", nullptr}});
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"c", "a", "b", "e", "d"}));
  EXPECT_TRUE(d.get(String("d"))->is_nil());
}

// A repeated key takes the last value but stays at its first position: a, b, a gives the order a,
// b with a holding 3. set() follows the same rule and appends only a key that is new.
TEST(Dict, ReplacedKeyKeepsItsPlace) {
  Dictionary d = dict({{"a", 1}, {"b", 2}, {"a", 3}});
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(*d.get(String("a")), Variant(3));

  set(d, "b", "two");
  set(d, "z", 0);
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"a", "b", "z"}));
  EXPECT_EQ(*d.get(String("b")), Variant("two"));

  std::vector<Pair> list{{"q", 1}, {"p", 2}};
  EXPECT_EQ(keys_of(dict(std::move(list))), (std::vector<std::string>{"q", "p"}));
}

TEST(Dict, LiteralAndMadeKeysAgree) {
  const std::string made = "name";
  Dictionary a = dict({{"name", 1}});
  Dictionary b = dict({{made, 1}, {std::string_view("x"), 2}});
  EXPECT_EQ(*a.get(String("name")), Variant(1));
  EXPECT_EQ(*b.get(String("name")), Variant(1));
  EXPECT_EQ(a.entries()[0].first, b.entries()[0].first);

  // A literal with a NUL inside may share its address with a shorter one: both keep their text.
  static constexpr char both[] = "ab\0c";
  // The array's length counts, not the first NUL: "ab\0c" has 4 characters. It is measured again
  // after the two-character text at the same address was interned, to show that neither replaces
  // the other.
  EXPECT_EQ(Key(both).string().length(), 4u);
  EXPECT_EQ(interned(std::string_view(both, 2)), String("ab"));
  EXPECT_EQ(Key(both).string().length(), 4u);

  EXPECT_EQ(interned("Tempered"), String("Tempered"));
  EXPECT_EQ(interned(""), String());
  EXPECT_EQ(interned("Tempered"), interned("Tempered"));
}

// A builder appends its keys without a search once it knows them distinct; a repeat must still
// be caught, however the key was written.
TEST(Dict, RepeatsAreFoundAmongSharedAndMadeKeys) {
  static constexpr char first[] = "dup";
  static constexpr char second[] = "dup";  // the same text at another address
  const std::string made = "dup";
  struct Case {
    Dictionary d;
    std::vector<std::string> keys;
    const char* key;
    Variant value;
  } cases[] = {
      {dict({{first, 1}, {"b", 2}, {second, 3}}), {"dup", "b"}, "dup", 3},
      {dict({{first, 1}, {made, 2}, {"c", 3}}), {"dup", "c"}, "dup", 2},
      {dict({{made, 1}, {"b", 2}, {first, 3}}), {"dup", "b"}, "dup", 3},
      {dict({{"", 1}, {"x", 2}, {"", 3}}), {"", "x"}, "", 3},
      // Same length and end letters, other texts: no repeat.
      {dict({{"dap", 1}, {"dip", 2}, {first, 3}, {"dop", 4}}), {"dap", "dip", "dup", "dop"}, "dup", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keys_of(c.d), c.keys);
    const Variant* value = c.d.get(String(c.key));
    ASSERT_NE(value, nullptr) << c.key;
    EXPECT_EQ(*value, c.value) << c.key;
  }
  // Past a few dozen keys every one is still told apart.
  std::vector<Pair> many;
  std::vector<std::string> texts;
  // 70 texts but only 50 distinct ones: k0 to k19 come twice. Each value is the pair's position in
  // the list, so k3, given at 3 and again at 53, ends as 53, while k49 comes once and keeps 49.
  for (int i = 0; i < 70; ++i) texts.push_back("k" + std::to_string(i % 50));
  for (const auto& t : texts) many.emplace_back(t, static_cast<int64_t>(many.size()));
  Dictionary d = dict(std::move(many));
  EXPECT_EQ(d.size(), 50u);
  EXPECT_EQ(*d.get(String("k3")), Variant(53));
  EXPECT_EQ(*d.get(String("k49")), Variant(49));
}

// x becomes the zone, held to 0 to 65535, and y the index, held to 0 to 255. Each is clamped by
// itself: (-5, 300) gives zone 0 and index 255, where a plain cast would give 65531 and 44.
TEST(RoomId, ClampsEachComponent) {
  struct Case {
    int32_t x, y;
    uint16_t zone;
    uint8_t index;
  } cases[] = {
      {-5, 300, 0, 255},
      {70000, 3, 65535, 3},
      {0, 0, 0, 0},
      {900, 0, 900, 0},
      {65535, 255, 65535, 255},
      {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0, 255},
      {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 65535, 0},
  };
  for (const auto& c : cases) {
    RoomId r = room_id(Vector2i{c.x, c.y});
    EXPECT_EQ(r.zone, c.zone) << c.x << "," << c.y;
    EXPECT_EQ(r.index, c.index) << c.x << "," << c.y;
  }
  EXPECT_EQ(room_id(RoomId{65535, 255}), (Vector2i{65535, 255}));
  EXPECT_EQ(room_id(room_id(Vector2i{300, 7})), (Vector2i{300, 7}));
}

// The ends are printed in the order given, so 9 and 3 are not swapped.
TEST(LevelText, SingleLevelOrEnDashRange) {
  struct Case {
    uint32_t lo, hi;
    const char* text;
  } cases[] = {
      {4, 4, "4"},
      {1, 12, "1\u201312"},
      {9, 3, "9\u20133"},
      {0, 0, "0"},
      {4294967295u, 4294967295u, "4294967295"},
  };
  for (const auto& c : cases) EXPECT_EQ(level_text(c.lo, c.hi), c.text);
}

// bits() keeps the bit pattern, so the top bit turns the number negative; capped() keeps the sign
// and stops at the largest int64_t.
TEST(Widening, UnsignedSixtyFourBits) {
  EXPECT_EQ(bits(uint64_t{1} << 63), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(bits(~uint64_t{0}), -1);
  EXPECT_EQ(capped(uint64_t{1} << 63), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(capped(12345), 12345);
}

TEST(Absent, OptionalsReadAsMinusOne) {
  EXPECT_EQ(or_none(std::optional<uint32_t>{}), Variant(-1));
  // Too large for a signed 32-bit integer, so this shows that the value is widened to 64 bits and
  // cannot turn negative and be taken for an absent one.
  EXPECT_EQ(or_none(std::optional<uint32_t>{4000000000u}), Variant(int64_t{4000000000}));
  EXPECT_EQ(or_none(std::optional<CreatureId>{CreatureId{65535}}), Variant(65535));
  EXPECT_EQ(or_no_tile(std::optional<Pos>{}), (Vector2i{-1, -1}));
  EXPECT_EQ(or_no_tile(std::optional<Pos>{Pos{-3, 4}}), (Vector2i{-3, 4}));
  EXPECT_EQ(or_no_tile(std::optional<RoomId>{RoomId{900, 0}}), (Vector2i{900, 0}));
}

}  // namespace
}  // namespace tarvoln::views
