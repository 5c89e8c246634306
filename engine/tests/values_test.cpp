/*
 * Checks the value types of tarvoln::values by building small values and comparing what they
 * return with literal expectations. Most tests go through implicit conversion to Variant, so a
 * plain literal also exercises the choice of stored type. Three themes recur: equality is strict
 * about type and order, Array and Dictionary are shared references while strings and packed arrays
 * are values, and lookups give the same answers whichever internal path serves them. Tests that
 * build self-containing arrays clear them at the end, because a reference cycle would otherwise
 * keep them alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "variant.hpp"

using namespace tarvoln::values;

TEST(Variant, KeepsTheExactType) {
  struct Case {
    Variant value;
    Type type;
  };
  // The literals rely on implicit conversion. "text" is the delicate one: a char pointer converts
  // to bool by a standard conversion, so without a constructor that fits better it would become
  // Bool.
  const Case cases[] = {
      {Variant(), Type::Nil},
      {true, Type::Bool},
      {3, Type::Int},
      {int64_t{-1} << 62, Type::Int},
      {3.0, Type::Float},
      {2.5f, Type::Float},
      {"text", Type::String},
      {StringName("name"), Type::StringName},
      {Vector2{1, 2}, Type::Vector2},
      {Vector2i{1, 2}, Type::Vector2i},
      {Rect2i{{1, 2}, {3, 4}}, Type::Rect2i},
      {Object{7}, Type::Object},
      {Dictionary(), Type::Dictionary},
      {Array(), Type::Array},
      {PackedStringArray{"a"}, Type::PackedStringArray},
      {PackedInt32Array{1}, Type::PackedInt32Array},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.type(), c.type) << c.value;
}

// The last two pairs are empty on both sides and differ only in their declared types, so those
// types have to take part in equality.
TEST(Variant, ValuesOfDifferentTypesAreNeverEqual) {
  const std::pair<Variant, Variant> pairs[] = {
      {3, 3.0},
      {1, true},
      {0, Variant()},
      {Variant(), Dictionary()},
      {Array{"a", "b"}, PackedStringArray{"a", "b"}},
      {Array{1, 2}, PackedInt32Array{1, 2}},
      {"name", StringName("name")},
      {Vector2{1, 2}, Vector2i{1, 2}},
      {Array{}, Array::typed(Type::Int)},
      {Dictionary{}, Dictionary::typed(Type::String, std::nullopt)},
  };
  for (const auto& [a, b] : pairs) EXPECT_NE(a, b) << a << " vs " << b;
}

TEST(Variant, DeepEqualityIsOrderSensitive) {
  Variant a = Dictionary{{"x", Array{1, "two", Dictionary{{"y", 3.5}}}}, {"z", Vector2i{1, 2}}};
  Variant same = Dictionary{{"x", Array{1, "two", Dictionary{{"y", 3.5}}}}, {"z", Vector2i{1, 2}}};
  Variant reordered = Dictionary{{"z", Vector2i{1, 2}}, {"x", Array{1, "two", Dictionary{{"y", 3.5}}}}};
  // Only the innermost 3.5 became 3, which changes the type from Float to Int as well as the
  // number, two containers down.
  Variant inner_changed = Dictionary{{"x", Array{1, "two", Dictionary{{"y", 3}}}}, {"z", Vector2i{1, 2}}};
  EXPECT_EQ(a, same);
  EXPECT_NE(a, reordered);
  EXPECT_NE(a, inner_changed);
  EXPECT_NE(Variant(Array{1, 2}), Variant(Array{2, 1}));
}

TEST(String, RoundTripsUtf8WithExplicitLengths) {
  // The explicit length 10 keeps the text behind the embedded NUL; a plain char pointer would end
  // after "nul".
  const std::string texts[] = {
      "", "plain", "– × · − —", "Ünïcödé", std::string("nul\0inside", 10), "\xF0\x9F\x90\x89 dragon",
  };
  for (const auto& t : texts) {
    String s = String::from_utf8(t.data(), t.size());
    EXPECT_EQ(s.utf8(), t);
  }
  // Length counts code points, not bytes: three symbols and two spaces make 5, though they take 9
  // bytes in UTF-8.
  EXPECT_EQ(String("– × ·").length(), 5u);
  EXPECT_EQ(String::from_utf8("a\0b", 3).length(), 3u);
  EXPECT_EQ(String("\xF0\x9F\x90\x89").length(), 1u);
}

// The number of replacements is part of the contract. A valid start that is cut short yields one
// for the bytes read so far, while each byte that cannot start a sequence yields its own. So E2 80
// before "x" gives one, but ED A0 80 gives three: A0 is refused as a second byte, then A0 and 80
// are each refused as a start.
TEST(String, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u32string out;
  };
  const Case cases[] = {
      {"a\xFF" "b", U"a\uFFFDb"},
      {"\xC3", U"\uFFFD"},                 // cut short at the end
      {"\xE2\x80" "x", U"\uFFFDx"},        // cut short before a plain byte
      {"\xC0\xAF", U"\uFFFD\uFFFD"},       // overlong form
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(String::from_utf8(c.in.data(), c.in.size()).code_points(), c.out) << c.in;
  }
}

TEST(Dictionary, KeepsInsertionOrderAndTheKeysPlaceOnUpdate) {
  Dictionary d;
  d.set("b", 1);
  d.set("a", 2);
  d.set("c", 3);
  // Updating "a" must change its value without moving it behind "c".
  d.set("a", 20);
  EXPECT_EQ(d.keys(), (Array{"b", "a", "c"}));
  EXPECT_EQ(*d.get("a"), Variant(20));
  EXPECT_EQ(d.get("missing"), nullptr);

  EXPECT_TRUE(d.erase("b"));
  EXPECT_FALSE(d.erase("b"));
  d.set("d", 4);
  EXPECT_EQ(d.keys(), (Array{"a", "c", "d"}));
  // Erasing "b" moved "c" from position 2 down to 1, so this finds the right value only if lookups
  // follow the shift.
  EXPECT_EQ(*d.get("c"), Variant(3));
  EXPECT_EQ(*d.get("d"), Variant(4));
}

// Small dictionaries scan, larger ones index their keys: the behaviour is one across the change.
TEST(Dictionary, GrowsPastAShortScanAndShrinksBack) {
  Dictionary d;
  Array order;
  // Even numbers become String keys and odd ones Int keys, so both kinds of key are present when
  // the 33rd entry brings the index into use.
  for (int64_t i = 0; i < 100; ++i) {
    d.set(i % 2 ? Variant(i) : Variant(std::to_string(i)), i);
    order.push_back(i % 2 ? Variant(i) : Variant(std::to_string(i)));
  }
  EXPECT_EQ(d.keys(), order);
  d.set("40", -40);
  d.set(41, -41);
  EXPECT_EQ(d.size(), 100u);
  EXPECT_EQ(*d.get("40"), Variant(-40));
  EXPECT_EQ(*d.get(41), Variant(-41));
  // 40 was stored only as the text "40" and 41 only as an Int, so the swapped types must find
  // nothing.
  EXPECT_EQ(d.get(40), nullptr);
  EXPECT_EQ(d.get("41"), nullptr);
  // Erasing from the front shifts every remaining entry each time, and on the way from 100 entries
  // to 10 the dictionary goes back from the index to the scan.
  for (int64_t i = 0; i < 90; ++i) EXPECT_TRUE(d.erase(i % 2 ? Variant(i) : Variant(std::to_string(i)))) << i;
  EXPECT_EQ(d.keys(), (Array{"90", 91, "92", 93, "94", 95, "96", 97, "98", 99}));
  EXPECT_EQ(*d.get(97), Variant(97));
  d.set("90", 0);
  EXPECT_EQ(d.keys()[0], Variant("90"));
  // Sixty new keys on top of the ten left cross the limit a second time, so the index has to be
  // built anew and include the old keys: 10 + 60 = 70.
  for (int64_t i = 200; i < 260; ++i) d.set(i, i);
  EXPECT_EQ(*d.get(259), Variant(259));
  EXPECT_EQ(*d.get("98"), Variant(98));
  EXPECT_EQ(d.size(), 70u);
}

TEST(String, CopiesShareAndCompareByText) {
  String a("Kindling Mail");
  String b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(b.utf8(), "Kindling Mail");
  String c("Kindling Mail");
  EXPECT_EQ(a, c);
  EXPECT_LT(String("Kindling"), a);

  String moved = std::move(b);
  EXPECT_EQ(moved, a);
  EXPECT_TRUE(b.empty());  // NOLINT: a moved-from text is empty
  b = moved;
  // Assigns the String to itself through a reference; the text must survive although its old
  // reference is released during the assignment.
  const String& same = b;
  b = same;
  EXPECT_EQ(b, a);

  EXPECT_EQ(String(""), String());
  EXPECT_TRUE(String("").empty());
  EXPECT_EQ(String().length(), 0u);
  const std::string with_nul("a\0b", 3);
  EXPECT_EQ(String(with_nul).length(), 3u);
  EXPECT_EQ(String(with_nul).utf8(), with_nul);
  EXPECT_NE(String(with_nul), String("a"));
  EXPECT_EQ(String("\xE2\x80\x93").length(), 1u);
}

TEST(Dictionary, KeysCompareByTypeAndValue) {
  Dictionary d;
  d.set(1, "int");
  d.set(1.0, "float");
  d.set("1", "string");
  d.set(StringName("1"), "name");
  d.set(Vector2i{1, 2}, "vector");
  d.set(Array{1}, "array");
  EXPECT_EQ(d.size(), 6u);
  EXPECT_EQ(*d.get(1.0), Variant("float"));
  EXPECT_EQ(*d.get(Array{1}), Variant("array"));
  // NaN differs from itself under the language's ==, yet as a key it must match, so the second set
  // updates and the size goes from 6 to 7 only.
  d.set(std::numeric_limits<double>::quiet_NaN(), "nan");
  d.set(std::numeric_limits<double>::quiet_NaN(), "nan again");
  EXPECT_EQ(d.size(), 7u);
  // -0.0 and 0.0 are one key.
  d.set(-0.0, "zero");
  EXPECT_EQ(*d.get(0.0), Variant("zero"));
}

TEST(Containers, ArrayAndDictionaryAreSharedReferences) {
  Array a{1};
  Array alias = a;
  alias.push_back(2);
  EXPECT_EQ(a.size(), 2u);
  EXPECT_TRUE(a.same(alias));

  Dictionary d;
  // The Variant holds the same dictionary rather than a snapshot, so the key set through d
  // afterwards shows up in it.
  Variant held = d;
  d.set("k", 1);
  EXPECT_EQ(held.get<Dictionary>().size(), 1u);

  // Equal contents are not the same reference.
  EXPECT_EQ(Array{1}, Array{1});
  EXPECT_FALSE(Array{1}.same(Array{1}));
}

TEST(Containers, RoomMadeAheadChangesNothingSeen) {
  Array a{1};
  Array alias = a;
  a.reserve(100);
  for (int64_t i = 2; i <= 40; ++i) a.push_back(i);
  EXPECT_EQ(alias.size(), 40u);
  EXPECT_EQ(alias[39], Variant(40));
  // Asking for less room than is in use must not drop elements.
  a.reserve(1);
  EXPECT_EQ(a.size(), 40u);

  Dictionary d{{"a", 1}};
  Dictionary held = d;
  d.reserve(64);
  d.set("b", 2);
  EXPECT_EQ(held.keys(), (Array{"a", "b"}));
  d.reserve(0);
  EXPECT_EQ(*held.get("a"), Variant(1));
}

TEST(Containers, StringsAndPackedArraysAreValues) {
  PackedStringArray names{"a"};
  Variant held = names;
  // The opposite of the Array case above: held keeps the one-element value it was given.
  names.push_back("b");
  EXPECT_EQ(held.get<PackedStringArray>().size(), 1u);

  PackedInt32Array ints{1, 2};
  PackedInt32Array copy = ints;
  copy[0] = 9;
  EXPECT_EQ(ints[0], 1);
}

TEST(Containers, CarryTheirElementKeyAndValueTypes) {
  EXPECT_FALSE(Array().is_typed());
  Array ints = Array::typed(Type::Int);
  EXPECT_EQ(ints.element_type(), Type::Int);
  // The element type belongs to the shared contents, so a copy carries it along.
  Array copy = ints;
  EXPECT_EQ(copy.element_type(), Type::Int);

  EXPECT_FALSE(Dictionary().is_typed());
  Dictionary by_key = Dictionary::typed(Type::String, std::nullopt);
  Dictionary by_value = Dictionary::typed(std::nullopt, Type::Int);
  EXPECT_TRUE(by_key.is_typed());
  EXPECT_TRUE(by_value.is_typed());
  EXPECT_EQ(by_key.key_type(), Type::String);
  EXPECT_EQ(by_value.value_type(), Type::Int);
  EXPECT_EQ(by_value.key_type(), std::nullopt);
}

TEST(Containers, AnArrayThatHoldsItselfStillCompares) {
  Array a{1};
  // The array now contains itself, which makes a cycle of references that no destructor can undo.
  a.push_back(a);
  Array b{1};
  b.push_back(b);
  EXPECT_EQ(a, a);
  EXPECT_NE(a, b);  // cut off at the depth limit rather than recursing for ever
  EXPECT_FALSE(describe(a).empty());
  (void)hash(a);
  a.clear();  // break the cycles so the arrays are released
  b.clear();

  // Held twice, the paths through it double at every level: hashing and printing still end,
  // and the hash still agrees with equality.
  Array twice;
  twice.push_back(twice);
  twice.push_back(twice);
  Dictionary keyed;
  keyed.set(twice, 1);
  EXPECT_EQ(*keyed.get(twice), Variant(1));
  EXPECT_FALSE(describe(twice).empty());
  Array shared;
  Array chain = shared;
  Array chain_copy = shared;
  // Every round holds the previous array twice, so 40 rounds make 2^40 paths out of a few dozen
  // arrays. Hashing can finish only because it limits its visits, and it must stop at the same
  // place in both chains.
  for (int i = 0; i < 40; ++i) {
    chain = Array{chain, chain};
    chain_copy = Array{chain_copy, chain_copy};
  }
  EXPECT_EQ(hash(chain), hash(chain_copy));
  twice.clear();
}

TEST(Variant, DescribesValuesReadably) {
  const std::pair<Variant, std::string_view> cases[] = {
      {Variant(), "null"},
      {3, "3"},
      {3.0, "3.0"},
      {0.1, "0.1"},
      {"a\"b", R"("a\"b")"},
      {StringName("n"), R"(&"n")"},
      {Vector2i{1, -2}, "Vector2i(1, -2)"},
      {Array{1, "x"}, R"([1, "x"])"},
      {Array::typed(Type::Int), "Array[int][]"},
      {Dictionary{{"k", false}}, R"({"k": false})"},
      {PackedStringArray{"a", "b"}, R"(PackedStringArray["a", "b"])"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(describe(v), text);
}

// Strings of one table compare by identity, every other pair by text; both ways must agree.
TEST(StringTable, OneStringPerTextThatComparesLikeAnyOther) {
  // Held by pointer so that the table can be destroyed while Strings made by it are still in use.
  auto table = std::make_unique<StringTable>();
  const String key = table->intern("health");
  EXPECT_TRUE(table->intern("health").same(key));
  EXPECT_TRUE(table->intern(std::string("health")).same(key));
  EXPECT_EQ(table->size(), 1u);

  const String other = table->intern("healing");
  // As long as "healing", 7 letters, so a comparison of lengths cannot tell the two apart.
  const String same_size = table->intern("hexagon");
  const String made("health");
  struct Case {
    String a, b;
    bool equal;
  } cases[] = {
      {key, made, true},          // a table's String and one made afresh
      {made, key, true},
      {key, other, false},
      {other, same_size, false},  // same table, same length, other text
      {key, String(), false},
      {table->intern(""), String(), true},
      {table->intern("Ünïcödé"), String("Ünïcödé"), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a << " vs " << c.b;
    if (c.equal) {
      EXPECT_EQ(hash(Variant(c.a)), hash(Variant(c.b))) << c.a;
    }
  }

  // Another table's String of the same text is equal, not the same.
  StringTable second;
  EXPECT_EQ(second.intern("health"), key);
  EXPECT_FALSE(second.intern("health").same(key));

  // Once the table is gone, its Strings compare by text, whatever table comes next.
  table.reset();
  // The new table may be placed at the address of the old one, so a String that still remembered
  // the old address would be mistaken for one of the new table's.
  auto next = std::make_unique<StringTable>();
  EXPECT_EQ(next->intern("health"), key);
  EXPECT_NE(next->intern("hexagon"), other);
  EXPECT_EQ(key.utf8(), "health");
}

TEST(StringTable, LiteralsAreFoundByAddressAndSize) {
  StringTable table;
  static constexpr char both[] = "ab\0c";
  static constexpr char twin[] = "ab";
  // Both views start at the same address and differ only in size, 4 and 2, so the address alone
  // would mix them up.
  const String whole = table.literal(std::string_view(both, 4));
  const String start = table.literal(std::string_view(both, 2));
  EXPECT_EQ(whole.length(), 4u);
  EXPECT_EQ(start, String("ab"));
  // One String per text, whichever address it came from.
  EXPECT_TRUE(table.literal(twin).same(start));
  EXPECT_TRUE(table.intern("ab").same(start));
  EXPECT_TRUE(table.literal("").empty());
  // Past the first few hundred literals the table grows and still finds each again.
  static char many[2000];
  // Each pair of bytes is a letter and a NUL: 1000 different addresses but only 50 different
  // texts. The buffer is static because the table goes on comparing its addresses.
  for (size_t i = 0; i < 1000; ++i) many[2 * i] = static_cast<char>('A' + i % 50);
  for (size_t i = 0; i < 1000; ++i) (void)table.literal(std::string_view(many + 2 * i, 2));
  for (size_t i = 0; i < 1000; ++i) {
    const String s = table.literal(std::string_view(many + 2 * i, 2));
    ASSERT_EQ(s, String(std::string_view(many + 2 * i, 2))) << i;
    ASSERT_TRUE(s.same(table.intern(std::string_view(many + 2 * i, 2)))) << i;
  }
  // This entry was made before the table grew and must have been carried over.
  EXPECT_TRUE(table.literal(std::string_view(both, 4)).same(whole));
}

// A builder's path: room made once, keys appended without a search; the result is the same
// dictionary as one built with set.
TEST(Dictionary, ReservedAndDistinctAppendsBuildTheSameDictionary) {
  StringTable keys;
  Dictionary built;
  built.reserve(40);
  Dictionary reference;
  for (int64_t i = 0; i < 40; ++i) {
    const std::string name = "key" + std::to_string(i);
    built.append_distinct(keys.intern(name), Variant(i));
    reference.set(name, i);
  }
  // A non-String key goes through the other overload, and as the 41st entry it must reach the
  // existing index.
  built.append_distinct(Variant(7), Variant("seven"));
  reference.set(7, "seven");
  EXPECT_EQ(built, reference);
  EXPECT_EQ(built.size(), 41u);
  // Past the short scan the index knows the appended keys.
  EXPECT_EQ(*built.get("key39"), Variant(39));
  EXPECT_EQ(*built.get(7), Variant("seven"));
  built.set("key3", -3);
  EXPECT_EQ(built.size(), 41u);
  EXPECT_EQ(built.keys()[3], Variant("key3"));
  EXPECT_EQ(*built.get("key3"), Variant(-3));

  Dictionary small;
  small.reserve(2);
  small.append_distinct(keys.intern("a"), Variant(1));
  // In a debug build the repeated key must stop the program with a message containing "already".
  // With NDEBUG the statement simply runs and no death is expected.
  EXPECT_DEBUG_DEATH(small.append_distinct(String("a"), Variant(2)), "already");
}
