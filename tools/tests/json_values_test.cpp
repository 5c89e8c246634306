/*
 * Pins the JSON text that to_json and from_json agree on for Variant values. Values with a JSON
 * form of their own are written plainly, while the others become an object whose single key names
 * the type. One table is run in both directions first; the later tests cover number parsing,
 * dictionary keys and input that has to throw std::invalid_argument.
 */
#include <gtest/gtest.h>

#include "json_values.hpp"

using namespace tarvoln;
using namespace tarvoln::values;
using run::from_json;
using run::Json;
using run::to_json;

namespace {

TEST(RunJson, EachTypeHasItsForm) {
  const std::pair<Variant, std::string> cases[] = {
      {Variant(), "null"},
      {true, "true"},
      {-3, "-3"},
      {3.0, "3.0"},
      {0.1, "0.1"},
      {1e300, "1e+300"},
      {"– ×", "\"– ×\""},
      {StringName("n"), R"({"StringName":"n"})"},
      {Vector2{0.1f, -2}, R"({"Vector2":[0.1,-2.0]})"},
      {Vector2i{1, -2}, R"({"Vector2i":[1,-2]})"},
      {Rect2i{{1, 2}, {3, 4}}, R"({"Rect2i":[1,2,3,4]})"},
      {Object{9}, R"({"Object":9})"},
      {Array{1, "a", Array{}}, R"([1,"a",[]])"},
      {Dictionary{{"b", 1}, {"a", Dictionary{}}}, R"({"b":1,"a":{}})"},
      {PackedStringArray{"x", "y"}, R"({"PackedStringArray":["x","y"]})"},
      {PackedInt32Array{1, -1}, R"({"PackedInt32Array":[1,-1]})"},
  };
  // The text must match exactly, digits included: 0.1f widened to double would print as
  // 0.10000000149011612, but the row wants 0.1.
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(to_json(value).dump(), text) << value;
    EXPECT_EQ(from_json(Json::parse(text)), value) << text;
  }
}

TEST(RunJson, ReadsIntegersAndRealsApart) {
  EXPECT_EQ(from_json(Json::parse("3")), Variant(3));
  EXPECT_EQ(from_json(Json::parse("3.0")), Variant(3.0));
  // Both ends of int64_t must survive unchanged; a detour through double would round this one up
  // to 9223372036854775808.
  EXPECT_EQ(from_json(Json::parse("9223372036854775807")), Variant(std::numeric_limits<int64_t>::max()));
  EXPECT_EQ(from_json(Json::parse("-9223372036854775808")), Variant(std::numeric_limits<int64_t>::min()));
  EXPECT_EQ(from_json(Json::parse(R"({"Object":9})")), Variant(Object{9}));
}

TEST(RunJson, DictionaryKeysKeepTheirOrderAndOtherKeysTheirJsonText) {
  Dictionary d;
  d.set("z", 1);
  d.set(2, "int key");
  d.set(Vector2i{1, 2}, true);
  d.set(StringName("name"), 0);
  // A StringName key is written bare, without its type, and the int key 2 looks just like the
  // string "2" in the text.
  EXPECT_EQ(to_json(d).dump(), R"({"z":1,"2":"int key","{\"Vector2i\":[1,2]}":true,"name":0})");
  // An object with more than one key, or another key, is a Dictionary.
  EXPECT_EQ(from_json(Json::parse(R"({"Vector2i":[1,2],"x":1})")),
            Variant(Dictionary{{"Vector2i", Array{1, 2}}, {"x", 1}}));
  EXPECT_EQ(from_json(Json::parse(R"({"vector2i":[1,2]})")), Variant(Dictionary{{"vector2i", Array{1, 2}}}));
}

TEST(RunJson, RefusesFormsThatDoNotFit) {
  // 3000000000 exceeds the int32 maximum of 2147483647, and 18446744073709551615 exceeds that of
  // int64.
  const char* cases[] = {
      R"({"Vector2i":[1]})",           R"({"Vector2i":[1.5,2]})",     R"({"Vector2i":[3000000000,0]})",
      R"({"Rect2i":[1,2,3]})",         R"({"PackedStringArray":[1]})", R"({"PackedInt32Array":["1"]})",
      R"({"StringName":5})",           R"({"Vector2":["a",1]})",       "18446744073709551615",
      R"({"Object":-1})",
  };
  for (const char* text : cases) EXPECT_THROW(from_json(Json::parse(text)), std::invalid_argument) << text;
}

}  // namespace
