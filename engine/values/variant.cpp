/*
 * Implements the Variant value types: UTF-8 conversion, reference-counted text and containers,
 * string interning, and the comparing, hashing and printing of any value. String, Array and
 * Dictionary are handles to counted storage, so copying one only raises a count. Equality, hashing
 * and printing each walk a value recursively, and they must stay in step: whatever equality treats
 * as equal has to hash alike, or a Dictionary that has grown past its short scan would lose keys.
 * Dictionary keeps its entries in insertion order and adds a hash index over them only beyond that
 * size. StringTable marks the Strings it holds, which lets two of them be told apart without
 * reading their text.
 */
#include "variant.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <ostream>
#include <unordered_map>

namespace tarvoln::values {

namespace {

// Containers may contain themselves; comparing, hashing and printing stop this deep.
constexpr int MAX_DEPTH = 128;
// A container held twice by its parent doubles the paths at each level (one that holds itself
// twice has 2^depth of them): hashing and printing visit at most this many values.
constexpr size_t MAX_VISITS = 100000;

// Stands in for whatever cannot be represented, both when decoding bytes and when encoding code
// points.
constexpr char32_t REPLACEMENT = 0xFFFD;

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes without ever failing: malformed input yields replacement characters and decoding goes on
// behind them.
std::u32string decode_utf8(const char* data, size_t length) {
  const auto* s = reinterpret_cast<const unsigned char*>(data);
  // Most texts are ASCII: widen the leading ASCII run in one pass.
  size_t i = 0;
  while (i < length && s[i] < 0x80) ++i;
  std::u32string out(s, s + i);
  if (i == length) return out;
  // Every code point takes at least one byte, so the byte length is enough room for the whole
  // result.
  out.reserve(length);
  while (i < length) {
    unsigned char b = s[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // The number of bytes that must follow the first one; cp starts with the payload bits of the
    // first byte.
    size_t need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII characters.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      cp = b & 0x0F;
      // After E0 a second byte below A0 would encode something under U+0800, which fits in two
      // bytes; F0 has the same kind of limit at 90 below.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      // Reached by a stray continuation byte and by C0, C1 and F5 to FF. Only this one byte is
      // consumed, so the next gets its own chance to start a sequence.
      out.push_back(REPLACEMENT);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    // Appends six bits per byte. For E2 80 93, cp goes from 2 to 0x80 to 0x2013.
    for (size_t k = 0; k < need; ++k, ++j) {
      if (j >= length) {
        ok = false;
        break;
      }
      unsigned char c = s[j];
      bool in_range = k == 0 ? (c >= lo && c <= hi) : is_continuation(c);
      if (!in_range) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    // A broken sequence is replaced as a whole, up to the byte that broke it.
    out.push_back(ok ? cp : REPLACEMENT);
    // On failure j is at the byte that broke the sequence, which is not consumed: in E2 80 "x" the
    // "x" is decoded next as an ordinary character.
    i = j;
  }
  return out;
}

// Surrogates and values above U+10FFFF can arrive here because a String built from code points
// takes them unchecked. They are replaced so that the output is always valid UTF-8.
void encode_utf8(char32_t cp, std::string& out) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // For U+00D7 the two bytes are C0 | 3 = C3 and 80 | 17 = 97.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool equal(const Variant& a, const Variant& b, int depth);

bool equal_arrays(const Array& a, const Array& b, int depth) {
  // Identity is tested before depth and contents, so a container that holds itself equals itself
  // at once instead of being walked.
  if (a.same(b)) return true;
  // Two different containers nested this deep count as unequal; this is what ends the comparison
  // of two separate cycles.
  if (depth > MAX_DEPTH) return false;
  if (a.element_type() != b.element_type() || a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!equal(a[i], b[i], depth + 1)) return false;
  }
  return true;
}

// Compares entry by entry at the same position, so two dictionaries with the same pairs in another
// insertion order are unequal.
bool equal_dictionaries(const Dictionary& a, const Dictionary& b, int depth) {
  if (a.same(b)) return true;
  if (depth > MAX_DEPTH) return false;
  if (a.key_type() != b.key_type() || a.value_type() != b.value_type() || a.size() != b.size()) {
    return false;
  }
  const auto& ea = a.entries();
  const auto& eb = b.entries();
  for (size_t i = 0; i < ea.size(); ++i) {
    if (!equal(ea[i].first, eb[i].first, depth + 1) ||
        !equal(ea[i].second, eb[i].second, depth + 1)) {
      return false;
    }
  }
  return true;
}

bool equal(const Variant& a, const Variant& b, int depth) {
  if (a.type() != b.type()) return false;
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        // The type tags matched above, so b holds the same alternative as a.
        const T& y = b.get<T>();
        if constexpr (std::is_same_v<T, std::monostate>) {
          return true;
        } else if constexpr (std::is_same_v<T, double>) {
          // NaN equals NaN here; otherwise a NaN key could never be found again and each set would
          // add another entry.
          return x == y || (std::isnan(x) && std::isnan(y));
        } else if constexpr (std::is_same_v<T, Array>) {
          return equal_arrays(x, y, depth);
        } else if constexpr (std::is_same_v<T, Dictionary>) {
          return equal_dictionaries(x, y, depth);
        } else {
          return x == y;
        }
      },
      a.storage());
}

// Folds v into seed in a way that depends on order, so that [1, 2] and [2, 1] normally hash
// differently.
size_t mix(size_t seed, size_t v) { return seed ^ (v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

// Hashes the code points alone, so a String from a table and one made afresh with the same text
// agree.
size_t hash_string(const String& s) {
  return std::hash<std::u32string_view>{}(s.code_points());
}

// The visits budget is passed by reference and shared by the whole walk, while depth counts only
// the current path. Both limits depend on the shape of the value and not on addresses, so equal
// values are cut off at the same place and still hash alike.
size_t hash_at(const Variant& v, int depth, size_t& visits) {
  size_t h = static_cast<size_t>(v.type());
  if (depth > MAX_DEPTH || visits == 0) return h;
  --visits;
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int64_t>) {
          h = mix(h, std::hash<T>{}(x));
        } else if constexpr (std::is_same_v<T, double>) {
          // Follows equality: -0.0 and 0.0 become one value, and every NaN is given the same hash
          // whatever its bits.
          double d = std::isnan(x) ? std::numeric_limits<double>::quiet_NaN() : (x == 0 ? 0.0 : x);
          h = mix(h, std::isnan(d) ? 0x7ff8u : std::hash<double>{}(d));
        } else if constexpr (std::is_same_v<T, String>) {
          h = mix(h, hash_string(x));
        } else if constexpr (std::is_same_v<T, StringName>) {
          h = mix(h, hash_string(x.text()));
        } else if constexpr (std::is_same_v<T, Vector2>) {
          h = mix(mix(h, std::hash<float>{}(x.x)), std::hash<float>{}(x.y));
        } else if constexpr (std::is_same_v<T, Vector2i>) {
          h = mix(mix(h, std::hash<int32_t>{}(x.x)), std::hash<int32_t>{}(x.y));
        } else if constexpr (std::is_same_v<T, Rect2i>) {
          for (int32_t c : {x.position.x, x.position.y, x.size.x, x.size.y}) h = mix(h, std::hash<int32_t>{}(c));
        } else if constexpr (std::is_same_v<T, Object>) {
          h = mix(h, std::hash<uint64_t>{}(x.id));
        } else if constexpr (std::is_same_v<T, Array>) {
          // The element type is not mixed in. An untyped and a typed empty array therefore share a
          // hash though they are unequal, which a hash may do; the reverse is what must not
          // happen.
          for (const Variant& e : x.items()) h = mix(h, hash_at(e, depth + 1, visits));
        } else if constexpr (std::is_same_v<T, Dictionary>) {
          for (const auto& [k, e] : x.entries()) {
            h = mix(mix(h, hash_at(k, depth + 1, visits)), hash_at(e, depth + 1, visits));
          }
        } else if constexpr (std::is_same_v<T, PackedStringArray>) {
          for (const String& s : x) h = mix(h, hash_string(s));
        } else if constexpr (std::is_same_v<T, PackedInt32Array>) {
          for (int32_t i : x) h = mix(h, std::hash<int32_t>{}(i));
        }
      },
      v.storage());
  return h;
}

struct KeyEqual {
  bool operator()(const Variant& a, const Variant& b) const { return a == b; }
};

std::string quote(const String& s) {
  std::string out = "\"";
  for (char c : s.utf8()) {
    // Working on single bytes is sound because every byte of a multi-byte UTF-8 sequence is 0x80
    // or above and cannot look like a quote or a backslash.
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string number(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, r.ptr);
  // to_chars writes the shortest text that reads back as the same double, which for 3.0 is "3".
  // The ".0" keeps it distinct from the Int 3; texts with a point or an exponent stay as they are.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// Appends to out so that the recursion shares one string. Past either limit it writes "..." for
// the value and returns, while the callers still close their brackets.
void describe_into(const Variant& v, std::string& out, int depth, size_t& visits) {
  if (depth > MAX_DEPTH || visits == 0) {
    out += "...";
    return;
  }
  --visits;
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out += "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out += x ? "true" : "false";
        } else if constexpr (std::is_same_v<T, int64_t>) {
          out += std::to_string(x);
        } else if constexpr (std::is_same_v<T, double>) {
          out += number(x);
        } else if constexpr (std::is_same_v<T, String>) {
          out += quote(x);
        } else if constexpr (std::is_same_v<T, StringName>) {
          out += "&" + quote(x.text());
        } else if constexpr (std::is_same_v<T, Vector2>) {
          // The floats are widened to double before printing, so a component that is not exact in
          // binary shows more digits: 0.1f prints as 0.10000000149011612.
          out += "Vector2(" + number(x.x) + ", " + number(x.y) + ")";
        } else if constexpr (std::is_same_v<T, Vector2i>) {
          out += "Vector2i(" + std::to_string(x.x) + ", " + std::to_string(x.y) + ")";
        } else if constexpr (std::is_same_v<T, Rect2i>) {
          out += "Rect2i(" + std::to_string(x.position.x) + ", " + std::to_string(x.position.y) + ", " +
                 std::to_string(x.size.x) + ", " + std::to_string(x.size.y) + ")";
        } else if constexpr (std::is_same_v<T, Object>) {
          out += "Object#" + std::to_string(x.id);
        } else if constexpr (std::is_same_v<T, Array>) {
          if (x.is_typed()) out += "Array[" + std::string(type_name(*x.element_type())) + "]";
          out += "[";
          for (size_t i = 0; i < x.size(); ++i) {
            if (i) out += ", ";
            describe_into(x[i], out, depth + 1, visits);
          }
          out += "]";
        } else if constexpr (std::is_same_v<T, Dictionary>) {
          if (x.is_typed()) {
            out += "Dictionary[";
            // A side without a declared type is printed as Variant, so typed(Type::String,
            // std::nullopt) begins with "Dictionary[String, Variant]".
            out += x.key_type() ? type_name(*x.key_type()) : "Variant";
            out += ", ";
            out += x.value_type() ? type_name(*x.value_type()) : "Variant";
            out += "]";
          }
          out += "{";
          bool first = true;
          for (const auto& [k, e] : x.entries()) {
            if (!first) out += ", ";
            first = false;
            describe_into(k, out, depth + 1, visits);
            out += ": ";
            describe_into(e, out, depth + 1, visits);
          }
          out += "}";
        } else if constexpr (std::is_same_v<T, PackedStringArray>) {
          out += "PackedStringArray[";
          // Packed elements do not count as visits, so a packed array is printed in full however
          // long it is.
          for (size_t i = 0; i < x.size(); ++i) {
            if (i) out += ", ";
            out += quote(x[i]);
          }
          out += "]";
        } else if constexpr (std::is_same_v<T, PackedInt32Array>) {
          out += "PackedInt32Array[";
          for (size_t i = 0; i < x.size(); ++i) {
            if (i) out += ", ";
            out += std::to_string(x[i]);
          }
          out += "]";
        }
      },
      v.storage());
}

}  // namespace

std::string_view type_name(Type type) {
  // Without a default case, compilers that check switches over enums can point out a Type that was
  // added but not named here.
  switch (type) {
    case Type::Nil: return "Nil";
    case Type::Bool: return "bool";
    case Type::Int: return "int";
    case Type::Float: return "float";
    case Type::String: return "String";
    case Type::StringName: return "StringName";
    case Type::Vector2: return "Vector2";
    case Type::Vector2i: return "Vector2i";
    case Type::Rect2i: return "Rect2i";
    case Type::Object: return "Object";
    case Type::Dictionary: return "Dictionary";
    case Type::Array: return "Array";
    case Type::PackedStringArray: return "PackedStringArray";
    case Type::PackedInt32Array: return "PackedInt32Array";
  }
  return "?";
}

// String

struct String::Rep {
  // Starts at 1 for the String that made it.
  std::atomic<uint32_t> refs{1};
  // Counted in code points, not bytes.
  size_t size = 0;
  // The StringTable that holds this text, while it lives; nobody else makes a String of it there.
  std::atomic<const StringTable*> table{nullptr};
  // The text lies directly behind the header in the same allocation; the assertion guarantees that
  // it is suitably aligned there.
  char32_t* data() {
    static_assert(sizeof(Rep) % alignof(char32_t) == 0);
    return reinterpret_cast<char32_t*>(this + 1);
  }

  // One allocation for the count, the size and the code points; null for no code points.
  static Rep* make(size_t size) {
    // Empty text has no Rep at all. Every user of rep_ therefore checks for null, and equality may
    // take null against non-null as different.
    if (size == 0) return nullptr;
    // Keeps the size computation below from wrapping round to a small allocation.
    if (size > (SIZE_MAX - sizeof(Rep)) / sizeof(char32_t)) throw std::bad_alloc();
    // The code points are left uninitialised; the caller must fill all of them before the String
    // is read.
    void* at = ::operator new(sizeof(Rep) + size * sizeof(char32_t));
    Rep* rep = new (at) Rep;
    rep->size = size;
    return rep;
  }
  static void release(Rep* rep) {
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire and release ordering makes what other threads did with the Rep visible before it
    // is destroyed.
    if (rep && rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      rep->~Rep();
      ::operator delete(rep);
    }
  }
};


// A null pointer gives the empty text; otherwise the text ends at the first NUL.
String::String(const char* utf8) : String(std::string_view(utf8 ? utf8 : "")) {}

String::String(std::string_view utf8) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t ascii = 0;
  while (ascii < utf8.size() && s[ascii] < 0x80) ++ascii;
  // Pure ASCII is copied straight into the new Rep, one code point per byte, without an
  // intermediate string.
  if (ascii == utf8.size()) {
    rep_ = Rep::make(ascii);
    if (rep_) std::copy(s, s + ascii, rep_->data());
    return;
  }
  *this = String(std::u32string_view(decode_utf8(utf8.data(), utf8.size())));
}

String::String(std::u32string_view code_points) : rep_(Rep::make(code_points.size())) {
  if (rep_) std::copy(code_points.begin(), code_points.end(), rep_->data());
}

String::String(const String& other) noexcept : rep_(other.rep_) {
  // Relaxed order is enough because the source already holds a reference that keeps the Rep alive.
  if (rep_) rep_->refs.fetch_add(1, std::memory_order_relaxed);
}

String& String::operator=(const String& other) noexcept {
  // The new reference is taken before the old one is released; in the other order, assigning a
  // String to itself could free the text it is about to keep.
  if (other.rep_) other.rep_->refs.fetch_add(1, std::memory_order_relaxed);
  Rep::release(std::exchange(rep_, other.rep_));
  return *this;
}

String& String::operator=(String&& other) noexcept {
  // The source is left null, which is the empty text.
  if (this != &other) Rep::release(std::exchange(rep_, std::exchange(other.rep_, nullptr)));
  return *this;
}

String::~String() { Rep::release(rep_); }

// The view points into the Rep and is valid only while some String still holds it.
std::u32string_view String::code_points() const {
  return rep_ ? std::u32string_view(rep_->data(), rep_->size) : std::u32string_view();
}

bool operator==(const String& a, const String& b) {
  if (a.rep_ == b.rep_) return true;
  if (!a.rep_ || !b.rep_ || a.rep_->size != b.rep_->size) return false;
  const StringTable* table = a.rep_->table.load(std::memory_order_relaxed);
  // Two different Reps marked by the same living table must differ in text, since a table keeps
  // one String per text. "healing" and "hexagon" are told apart here without comparing letters.
  if (table && table == b.rep_->table.load(std::memory_order_relaxed)) return false;
  return a.code_points() == b.code_points();
}

String String::from_utf8(const char* data, size_t length) {
  return data ? String(std::string_view(data, length)) : String();
}

std::string String::utf8() const {
  const std::u32string_view text = code_points();
  std::string out;
  // One byte per code point is exact for ASCII and only a starting size for other text.
  out.reserve(text.size());
  for (char32_t cp : text) encode_utf8(cp, out);
  return out;
}

// StringTable

size_t StringTable::TextHash::operator()(std::u32string_view text) const {
  return std::hash<std::u32string_view>{}(text);
}

String StringTable::intern(std::string_view utf8) {
  String made(utf8);
  // Empty text has no Rep to mark, so it is returned without an entry and does not count towards
  // the table's size.
  if (made.empty()) return made;
  // The key is a view into the code points of made, and the stored String shares that Rep, so the
  // view lives as long as the entry. If the text is known already, made is dropped and the earlier
  // String returned.
  auto [at, added] = by_text_.try_emplace(made.code_points(), made);
  if (added) at->second.rep_->table.store(this, std::memory_order_relaxed);
  return at->second;
}

// Returns the slot that holds this address and size, or the free slot where it belongs. The mask
// needs a power of two as the number of slots, and the search ends only because some slot is free;
// literal ensures both.
StringTable::Slot* StringTable::probe(std::vector<Slot>& slots, const char* at, size_t size) {
  const size_t mask = slots.size() - 1;
  size_t i = ((reinterpret_cast<uintptr_t>(at) + size) * 0x9E3779B97F4A7C15ull) >> 40 & mask;
  while (slots[i].at && (slots[i].at != at || slots[i].size != size)) i = (i + 1) & mask;
  return &slots[i];
}

// Finds a text by address and size alone, without decoding it. The caller must pass text that
// stays in place unchanged for as long as the table is used, because the characters are not looked
// at again.
String StringTable::literal(std::string_view static_text) {
  if (static_text.empty()) return String();
  // Keeps at least half the slots free: 512 slots take 256 literals, and the 257th doubles them to
  // 1024.
  if (2 * (literals_ + 1) > by_address_.size()) {
    std::vector<Slot> bigger(by_address_.empty() ? 512 : by_address_.size() * 2);
    // Each entry is placed anew because its position depends on the number of slots.
    for (Slot& s : by_address_)
      if (s.at) *probe(bigger, s.at, s.size) = std::move(s);
    by_address_ = std::move(bigger);
  }
  // Must come after the growth above, which replaces the slots that an earlier pointer would refer
  // to.
  Slot* slot = probe(by_address_, static_text.data(), static_text.size());
  if (!slot->at) {
    *slot = {static_text.data(), static_text.size(), intern(static_text)};
    ++literals_;
  }
  return slot->text;
}

// Strings handed out may outlive the table. They keep their Rep through their own references and
// lose only the mark, after which they compare by text.
StringTable::~StringTable() {
  // A later table at this address must not take these for its own.
  for (auto& [text, string] : by_text_) string.rep_->table.store(nullptr, std::memory_order_relaxed);
}

// Array

template <class T>
Shared<T> Shared<T>::make() {
  return Shared(new T);
}
template <class T>
void Shared<T>::retain(T* p) noexcept {
  if (p) p->refs.fetch_add(1, std::memory_order_relaxed);
}
template <class T>
void Shared<T>::release(T* p) noexcept {
  if (p && p->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete p;
}

struct Array::Data {
  std::atomic<uint32_t> refs{1};
  std::vector<Variant> items;
  std::optional<Type> element_type;
};

// The members of Shared are defined in this source file, where Data is complete, so the code other
// files link against has to be instantiated here.
template class Shared<Array::Data>;

// Even an empty array allocates its Data, so that copies made now see elements added later.
Array::Array() : data_(Shared<Data>::make()) {}
Array::Array(std::initializer_list<Variant> items) : data_(Shared<Data>::make()) {
  data_->items.assign(items.begin(), items.end());
}
Array Array::typed(Type element_type) {
  Array a;
  // push_back does not consult this type; it shows in equality, in printing and through
  // element_type().
  a.data_->element_type = element_type;
  return a;
}
size_t Array::size() const { return data_->items.size(); }
// Uses at(), so an index past the end throws std::out_of_range.
const Variant& Array::operator[](size_t i) const { return data_->items.at(i); }
Variant& Array::operator[](size_t i) { return data_->items.at(i); }
const std::vector<Variant>& Array::items() const { return data_->items; }
void Array::reserve(size_t n) { data_->items.reserve(n); }
// Growth may move the items, so references obtained from operator[] do not survive it.
void Array::push_back(Variant value) { data_->items.push_back(std::move(value)); }
void Array::clear() { data_->items.clear(); }
std::optional<Type> Array::element_type() const { return data_->element_type; }

// Dictionary

struct Dictionary::Data {
  std::atomic<uint32_t> refs{1};
  // Holds the pairs in insertion order and is the authority; the index only maps keys to positions
  // in it.
  std::vector<Entry> entries;
  // Built only once the dictionary outgrows a short scan: most dictionaries hold a few dozen keys,
  // and a hashed index would cost a node, a key copy and a hash per entry.
  // Allocated only then, so that a small dictionary neither builds nor frees one.
  using Index = std::unordered_map<Variant, size_t, VariantHash, KeyEqual>;
  // Must hold the position of every key whenever indexed() is true, and is null otherwise.
  std::unique_ptr<Index> index;
  std::optional<Type> key_type;
  std::optional<Type> value_type;

  // 32 entries are still scanned; the 33rd causes the index to be built.
  static constexpr size_t SCAN_LIMIT = 32;
  bool indexed() const { return entries.size() > SCAN_LIMIT; }

  // Position of the key in entries, or entries.size().
  size_t find(const Variant& key) const {
    if (indexed()) {
      // Dereferenced without a check, relying on append and reindex to have built the index once
      // indexed() is true.
      auto it = index->find(key);
      return it == index->end() ? entries.size() : it->second;
    }
    // A shortcut for text keys that skips the general comparison. The answer is the same, because
    // a key of another type never equals a String.
    if (const String* text = key.get_if<String>()) {
      for (size_t i = 0; i < entries.size(); ++i) {
        const String* k = entries[i].first.get_if<String>();
        if (k && *k == *text) return i;
      }
      return entries.size();
    }
    for (size_t i = 0; i < entries.size(); ++i)
      if (KeyEqual{}(entries[i].first, key)) return i;
    return entries.size();
  }

  // The caller must have made sure that the key is absent. K lets a String be turned into a
  // Variant directly in its entry.
  template <class K>
  void append(K&& key, Variant&& value) {
    // Read before the entry is added, since adding it may change the answer.
    const bool was_indexed = indexed();
    if (entries.capacity() == 0) entries.reserve(8);
    entries.emplace_back(std::forward<K>(key), std::move(value));
    if (was_indexed) {
      index->emplace(entries.back().first, entries.size() - 1);
    } else if (indexed()) {
      // Only the step from 32 to 33 entries gets here, and it indexes all of them at once.
      reindex();
    }
  }

  void reindex() {
    if (!indexed()) {
      index.reset();
      return;
    }
    if (!index) index = std::make_unique<Index>();
    index->clear();
    index->reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) index->emplace(entries[i].first, i);
  }
};

template class Shared<Dictionary::Data>;

Dictionary::Dictionary() : data_(Shared<Data>::make()) {}
Dictionary::Dictionary(std::initializer_list<Entry> entries) : data_(Shared<Data>::make()) {
  data_->entries.reserve(entries.size());
  // Goes through set, so a repeated key keeps its first place and takes the last value: {a: 1, b:
  // 2, a: 3} becomes {a: 3, b: 2}.
  for (const auto& [k, v] : entries) set(k, v);
}
Dictionary Dictionary::typed(std::optional<Type> key_type, std::optional<Type> value_type) {
  Dictionary d;
  d.data_->key_type = key_type;
  d.data_->value_type = value_type;
  return d;
}
size_t Dictionary::size() const { return data_->entries.size(); }
void Dictionary::reserve(size_t n) { data_->entries.reserve(n); }

void Dictionary::set(Variant key, Variant value) {
  Data& d = *data_;
  const size_t at = d.find(key);
  if (at < d.entries.size()) {
    // The position does not change, so the index needs no update.
    d.entries[at].second = std::move(value);
    return;
  }
  d.append(std::move(key), std::move(value));
}

void Dictionary::append_distinct(Variant key, Variant value) {
  Data& d = *data_;
  // With NDEBUG the check and its search disappear, leaving an append without a lookup. Keeping
  // the keys distinct is then entirely up to the caller.
  assert(d.find(key) == d.entries.size() && "append_distinct: the key is there already");
  d.append(std::move(key), std::move(value));
}

void Dictionary::append_distinct(String&& key, Variant&& value) {
  Data& d = *data_;
  assert(d.find(Variant(key)) == d.entries.size() && "append_distinct: the key is there already");
  d.append(std::move(key), std::move(value));
}

// The pointer leads into the entries, so it holds only until a key is added or erased, the
// dictionary is cleared or more room is reserved.
const Variant* Dictionary::get(const Variant& key) const {
  const size_t at = data_->find(key);
  return at < data_->entries.size() ? &data_->entries[at].second : nullptr;
}

bool Dictionary::erase(const Variant& key) {
  Data& d = *data_;
  const size_t at = d.find(key);
  if (at >= d.entries.size()) return false;
  d.entries.erase(d.entries.begin() + static_cast<std::ptrdiff_t>(at));
  // Every entry behind the erased one moved down by one, so the stored positions are stale. The
  // index is rebuilt in full, or dropped once 32 entries are left.
  d.reindex();
  return true;
}

// The declared key and value types stay.
void Dictionary::clear() {
  data_->entries.clear();
  data_->index.reset();
}
const std::vector<Dictionary::Entry>& Dictionary::entries() const { return data_->entries; }
Array Dictionary::keys() const {
  // A fresh, untyped array: changing it does not touch the dictionary.
  Array a;
  for (const auto& [k, v] : data_->entries) a.push_back(k);
  return a;
}
std::optional<Type> Dictionary::key_type() const { return data_->key_type; }
std::optional<Type> Dictionary::value_type() const { return data_->value_type; }

// Comparison, hashing, printing

bool operator==(const Variant& a, const Variant& b) { return equal(a, b, 0); }
bool operator==(const Array& a, const Array& b) { return equal_arrays(a, b, 0); }
bool operator==(const Dictionary& a, const Dictionary& b) { return equal_dictionaries(a, b, 0); }

size_t hash(const Variant& v) {
  // Each call starts with a full budget, so the hash depends on the value alone and not on earlier
  // calls.
  size_t visits = MAX_VISITS;
  return hash_at(v, 0, visits);
}

std::string describe(const Variant& v) {
  std::string out;
  size_t visits = MAX_VISITS;
  describe_into(v, out, 0, visits);
  return out;
}

std::ostream& operator<<(std::ostream& os, const Variant& v) { return os << describe(v); }
std::ostream& operator<<(std::ostream& os, const String& s) { return os << quote(s); }
std::ostream& operator<<(std::ostream& os, const Array& a) { return os << describe(Variant(a)); }
std::ostream& operator<<(std::ostream& os, const Dictionary& d) { return os << describe(Variant(d)); }

}  // namespace tarvoln::values
