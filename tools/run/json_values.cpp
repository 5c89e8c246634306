/*
 * Converts engine values to JSON and back by two recursive walks, one over the variant's
 * alternatives and one over the JSON type. Types that JSON lacks travel as an object with one
 * member whose key names the type, and the reader tests for those keys before it settles on a
 * Dictionary. Both walks carry a depth that starts at 0 and throw std::invalid_argument past the
 * limit, so deep nesting ends in an error and not in an exhausted stack.
 */
#include "json_values.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>

namespace tarvoln::run {

using namespace values;

namespace {

constexpr int MAX_DEPTH = 128;

// A 32-bit real as the double whose shortest text is the same: 0.1f reads 0.1, not 0.100000001.
double real(float f) {
  char buf[32];
  // to_chars writes the shortest digits that read back as the same float, but no terminator, which
  // strtod needs.
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  *r.ptr = '\0';
  return std::strtod(buf, nullptr);
}

Json to_json_at(const Variant& v, int depth) {
  if (depth > MAX_DEPTH) throw std::invalid_argument("value nested too deeply");
  return std::visit(
      [&](const auto& x) -> Json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int64_t> || std::is_same_v<T, double>) {
          return x;
        } else if constexpr (std::is_same_v<T, String>) {
          return x.utf8();
        } else if constexpr (std::is_same_v<T, StringName>) {
          return Json{{"StringName", x.utf8()}};
        } else if constexpr (std::is_same_v<T, Vector2>) {
          return Json{{"Vector2", Json::array({real(x.x), real(x.y)})}};
        } else if constexpr (std::is_same_v<T, Vector2i>) {
          return Json{{"Vector2i", Json::array({x.x, x.y})}};
        } else if constexpr (std::is_same_v<T, Rect2i>) {
          return Json{{"Rect2i", Json::array({x.position.x, x.position.y, x.size.x, x.size.y})}};
        } else if constexpr (std::is_same_v<T, Object>) {
          return Json{{"Object", x.id}};
        } else if constexpr (std::is_same_v<T, Array>) {
          // An explicit array, because a default Json is null and an empty Array would otherwise
          // come out as null.
          Json a = Json::array();
          for (const Variant& e : x.items()) a.push_back(to_json_at(e, depth + 1));
          return a;
        } else if constexpr (std::is_same_v<T, Dictionary>) {
          Json o = Json::object();
          for (const auto& [k, e] : x.entries()) {
            std::string key;
            if (auto s = k.template get_if<String>()) {
              key = s->utf8();
            } else if (auto n = k.template get_if<StringName>()) {
              key = n->utf8();
            } else {
              // The key becomes text: int 7 gives "7", and reading it back yields a String key.
              key = to_json_at(k, depth + 1).dump();
            }
            // Keys with equal text share one member, so the later value replaces the earlier one.
            o[key] = to_json_at(e, depth + 1);
          }
          return o;
        } else if constexpr (std::is_same_v<T, PackedStringArray>) {
          Json a = Json::array();
          for (const String& s : x) a.push_back(s.utf8());
          return Json{{"PackedStringArray", a}};
        } else if constexpr (std::is_same_v<T, PackedInt32Array>) {
          return Json{{"PackedInt32Array", x.items()}};
        }
      },
      v.storage());
}

// Accepts JSON integers only; 1.0 is refused. The unsigned case is tested first because
// is_number_integer is also true for unsigned numbers, and 9223372036854775808 must throw here,
// not turn negative in the conversion.
int64_t integer(const Json& j, const char* what) {
  if (j.is_number_unsigned()) {
    auto u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      throw std::invalid_argument(std::string(what) + ": " + j.dump() + " does not fit a 64-bit int");
    }
    return static_cast<int64_t>(u);
  }
  if (j.is_number_integer()) return j.get<int64_t>();
  throw std::invalid_argument(std::string(what) + " needs integers, not " + j.dump());
}

int32_t integer32(const Json& j, const char* what) {
  int64_t v = integer(j, what);
  // Checked while still 64 bits wide: 2147483648 throws, where a bare cast would change its value.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
    throw std::invalid_argument(std::string(what) + ": " + j.dump() + " does not fit a 32-bit int");
  }
  return static_cast<int32_t>(v);
}

// A size of 0 accepts an array of any length. The result refers to the argument itself, so it is
// valid only as long as that is.
const Json& list(const Json& j, const char* what, size_t size) {
  if (!j.is_array() || (size && j.size() != size)) {
    throw std::invalid_argument(std::string(what) + " needs " + (size ? "an array of " + std::to_string(size) : std::string("an array")));
  }
  return j;
}

Variant from_json_at(const Json& j, int depth) {
  if (depth > MAX_DEPTH) throw std::invalid_argument("value nested too deeply");
  switch (j.type()) {
    case Json::value_t::null: return {};
    case Json::value_t::boolean: return j.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return integer(j, "int");
    case Json::value_t::number_float: return j.get<double>();
    case Json::value_t::string: return String(j.get<std::string>());
    case Json::value_t::array: {
      Array a;
      for (const Json& e : j) a.push_back(from_json_at(e, depth + 1));
      return a;
    }
    // Objects are handled below the switch, as they may be either a typed form or a Dictionary.
    case Json::value_t::object: break;
    default: throw std::invalid_argument("no engine value for " + j.dump());
  }
  // A known key commits to its type: a body that does not fit throws and does not fall back to a
  // Dictionary. An unknown key, an empty object or one with more members goes on to the Dictionary
  // below.
  if (j.size() == 1) {
    const std::string& form = j.begin().key();
    const Json& body = j.begin().value();
    if (form == "StringName") {
      if (!body.is_string()) throw std::invalid_argument("StringName needs a string");
      return StringName(body.get<std::string>());
    }
    if (form == "Vector2") {
      const Json& a = list(body, "Vector2", 2);
      // Integers are welcome here too, so [1, 2.5] is a valid Vector2.
      if (!a[0].is_number() || !a[1].is_number()) throw std::invalid_argument("Vector2 needs two numbers");
      return Vector2{a[0].get<float>(), a[1].get<float>()};
    }
    if (form == "Vector2i") {
      const Json& a = list(body, "Vector2i", 2);
      return Vector2i{integer32(a[0], "Vector2i"), integer32(a[1], "Vector2i")};
    }
    if (form == "Rect2i") {
      const Json& a = list(body, "Rect2i", 4);
      return Rect2i{{integer32(a[0], "Rect2i"), integer32(a[1], "Rect2i")},
                    {integer32(a[2], "Rect2i"), integer32(a[3], "Rect2i")}};
    }
    if (form == "PackedStringArray") {
      PackedStringArray p;
      for (const Json& e : list(body, "PackedStringArray", 0)) {
        if (!e.is_string()) throw std::invalid_argument("PackedStringArray needs strings");
        p.push_back(String(e.get<std::string>()));
      }
      return p;
    }
    if (form == "PackedInt32Array") {
      PackedInt32Array p;
      for (const Json& e : list(body, "PackedInt32Array", 0)) p.push_back(integer32(e, "PackedInt32Array"));
      return p;
    }
    if (form == "Object") {
      // The id passes through a signed 64-bit integer, so the accepted range is 0 to
      // 9223372036854775807.
      int64_t id = integer(body, "Object");
      if (id < 0) throw std::invalid_argument("Object needs an instance id");
      return Object{static_cast<uint64_t>(id)};
    }
  }
  Dictionary d;
  // With two members, {"Vector2": [0, 0], "a": 1} lands here, and "Vector2" is then an ordinary
  // key holding an Array.
  for (auto it = j.begin(); it != j.end(); ++it) d.set(String(it.key()), from_json_at(it.value(), depth + 1));
  return d;
}

}  // namespace

Json to_json(const Variant& value) { return to_json_at(value, 0); }
Variant from_json(const Json& json) { return from_json_at(json, 0); }

}  // namespace tarvoln::run
