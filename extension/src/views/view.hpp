#pragma once
// What every display builder shares: ordered dictionaries, room identifiers as grid vectors,
// level ranges as text, the widening of record numbers, and the values that stand for "absent".
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "variant.hpp"
#include "world/grid.hpp"
#include "world/world.hpp"

namespace tarvoln::views {

using values::Array;
using values::Dictionary;
using values::String;
using values::Variant;
using values::Vector2i;

// A dictionary key. A text literal becomes its engine String once per thread and is shared from
// then on; any other text is made afresh.
class Key {
 public:
  template <size_t N>
  Key(const char (&literal)[N]) : text_(literal, N - 1), literal_(true) {}
  Key(std::string_view text) : text_(text) {}
  Key(const std::string& text) : text_(text) {}

  String string() const;
  std::string_view text() const { return text_; }

  // The engine Strings of the literals seen so far on this thread, one per text.
  using Made = values::StringTable;
  static Made& made();
  String string(Made& made) const;
  // Whether string(made) is the thread's one String of this text.
  bool shared() const { return literal_; }

 private:
  std::string_view text_;
  bool literal_ = false;
};

// A text in static storage (a literal, a compiled-in table's text) as an engine String made once
// per thread; never for texts that a record owns.
String interned(std::string_view static_text);

// One key and its value; the key order of a builder's list is the order scripts iterate in.
using Pair = std::pair<Key, Variant>;

namespace detail {
Dictionary dict(Pair* pairs, size_t count);
}  // namespace detail

// A dictionary with one entry per pair, in list order. The values are moved out of the list.
// A repeated key would take the later value in the earlier place (no builder repeats one).
template <size_t N>
Dictionary dict(Pair (&&pairs)[N]) {
  return detail::dict(pairs, N);
}
// A template too, so that a braced list never takes this one (with a vector built first).
template <class List>
  requires(std::is_same_v<List, std::vector<Pair>>)
Dictionary dict(List&& pairs) {
  Dictionary d = detail::dict(pairs.data(), pairs.size());
  pairs.clear();
  return d;
}

// Further keys onto a built dictionary: a key already there keeps its place and takes the new
// value, a new key goes last.
inline void set(Dictionary& d, const Key& key, Variant value) { d.set(key.string(), std::move(value)); }
template <size_t N>
void extend(Dictionary& d, Pair (&&pairs)[N]) {
  // Room for the further keys at once: a built dictionary has room for its own keys only.
  d.reserve(d.size() + N);
  Key::Made& made = Key::made();
  for (auto& [key, value] : pairs) d.set(key.string(made), std::move(value));
}

// A script's Vector2i as a room: the zone clamped to 0..65535, the index to 0..255. Never fails.
RoomId room_id(int32_t x, int32_t y);
inline RoomId room_id(Vector2i v) { return room_id(v.x, v.y); }
// And back: Vector2i(zone, index).
inline Vector2i room_id(RoomId id) { return {id.zone, id.index}; }

inline Vector2i vec(Pos p) { return {p.x, p.y}; }

// "7" when both ends agree, else "3–5" (no reordering: 9, 3 gives "9–3").
std::string level_text(uint32_t lo, uint32_t hi);

// Absent values.
inline constexpr int64_t NONE = -1;                 // a number or identifier
inline constexpr Vector2i NO_TILE{-1, -1};          // a tile or a room
inline constexpr std::string_view UNKNOWN = "?";   // the name of an unknown identifier

// An unsigned 64-bit field handed over bit for bit: 2^63 and above read negative.
inline int64_t bits(uint64_t v) { return static_cast<int64_t>(v); }
// An unsigned 64-bit field capped at the largest engine int, where a view's table says so.
inline int64_t capped(uint64_t v) {
  return v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v);
}

// An optional number or identifier: its value, or -1.
template <class T>
Variant or_none(const std::optional<T>& v) {
  if (!v) return Variant(NONE);
  if constexpr (requires { v->value; }) {
    return Variant(static_cast<int64_t>(v->value));
  } else {
    return Variant(static_cast<int64_t>(*v));
  }
}
inline Vector2i or_no_tile(const std::optional<Pos>& p) { return p ? vec(*p) : NO_TILE; }
inline Vector2i or_no_tile(const std::optional<RoomId>& r) { return r ? room_id(*r) : NO_TILE; }

// An identifier type's number as an engine int.
template <class Tag, class T>
int64_t id(Id<Tag, T> v) {
  return static_cast<int64_t>(v.value);
}

// Array of one element per input, in order.
template <class Range, class F>
Array array_of(const Range& items, F&& one) {
  Array a;
  if constexpr (requires { std::size(items); }) a.reserve(std::size(items));
  for (const auto& item : items) a.push_back(one(item));
  return a;
}

}  // namespace tarvoln::views
