#pragma once
// The engine's value types, shared by the engine and every extension it loads.
// Array and Dictionary are shared references (copying one shares its contents), the other
// types are plain values. Nothing here keeps global state: the engine and an extension each
// link their own copy, and values cross between them freely.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace tarvoln::values {

// The order is the engine's type numbering at the interface; keep it stable.
enum class Type : uint32_t {
  Nil,
  Bool,
  Int,
  Float,
  String,
  StringName,
  Vector2,
  Vector2i,
  Rect2i,
  Object,
  Dictionary,
  Array,
  PackedStringArray,
  PackedInt32Array,
};
inline constexpr uint32_t TYPE_COUNT = 14;

// The engine's own name of a type ("int", "float", "String", ...).
std::string_view type_name(Type type);

// Unicode text as code points. UTF-8 in and out always carries an explicit length, so text
// with NUL characters survives; malformed UTF-8 decodes to U+FFFD per bad sequence.
// Immutable and shared like the engine's own: a copy shares the code points (one reference
// count, atomic), the empty text holds no storage.
class String {
 public:
  String() = default;
  String(const char* utf8);
  String(std::string_view utf8);
  String(const std::string& utf8) : String(std::string_view(utf8)) {}
  explicit String(std::u32string_view code_points);
  String(const String& other) noexcept;
  String(String&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
  String& operator=(const String& other) noexcept;
  String& operator=(String&& other) noexcept;
  ~String();

  static String from_utf8(const char* data, size_t length);
  std::string utf8() const;
  std::u32string_view code_points() const;
  size_t length() const { return code_points().size(); }
  bool empty() const { return rep_ == nullptr; }

  // Whether both share the same code points: the same String, or copies of one.
  bool same(const String& other) const { return rep_ == other.rep_; }

  // Two Strings of one StringTable compare without reading their text.
  friend bool operator==(const String& a, const String& b);
  friend auto operator<=>(const String& a, const String& b) { return a.code_points() <=> b.code_points(); }

 private:
  friend class StringTable;
  struct Rep;
  Rep* rep_ = nullptr;
};

// One shared String per text, for texts that are used over and over (dictionary keys, signal
// names): handing out the table's String costs a reference instead of a decode and an
// allocation, and two Strings of the same table are equal exactly when they are the same String.
// Used by one thread at a time; its Strings may go anywhere. Once the table is gone, the Strings
// it made compare by text like any other.
class StringTable {
 public:
  StringTable() = default;
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;
  ~StringTable();

  String intern(std::string_view utf8);
  // The same for a text in static storage, found again by its address and size without reading
  // it. Never for a text that may change or go away.
  String literal(std::string_view static_text);
  size_t size() const { return by_text_.size(); }

 private:
  struct TextHash {
    size_t operator()(std::u32string_view text) const;
  };
  struct Slot {
    const char* at = nullptr;
    size_t size = 0;
    String text;
  };
  static Slot* probe(std::vector<Slot>& slots, const char* at, size_t size);

  // Keyed by a view of the held String's own code points.
  std::unordered_map<std::u32string_view, String, TextHash> by_text_;
  // Open addressing on the address and the size (a literal with a NUL inside may share its
  // address with a shorter one); a few hundred literals at most ever arrive.
  std::vector<Slot> by_address_;
  size_t literals_ = 0;
};

// A name: compared by its text.
class StringName {
 public:
  StringName() = default;
  StringName(const char* utf8) : text_(utf8) {}
  StringName(std::string_view utf8) : text_(utf8) {}
  StringName(const std::string& utf8) : text_(utf8) {}
  explicit StringName(String text) : text_(std::move(text)) {}

  const String& text() const { return text_; }
  std::string utf8() const { return text_.utf8(); }
  bool empty() const { return text_.empty(); }

  friend bool operator==(const StringName&, const StringName&) = default;
  friend auto operator<=>(const StringName& a, const StringName& b) { return a.text_ <=> b.text_; }

 private:
  String text_;
};

// The engine's real vector: 32-bit components.
struct Vector2 {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vector2&, const Vector2&) = default;
};

struct Vector2i {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Vector2i&, const Vector2i&) = default;
};

struct Rect2i {
  Vector2i position;
  Vector2i size;
  friend bool operator==(const Rect2i&, const Rect2i&) = default;
};

// A handle on an engine object by its instance id; 0 is the null object.
struct Object {
  uint64_t id = 0;
  friend bool operator==(const Object&, const Object&) = default;
};

class Variant;

// A counted handle on the contents of a shared value. The count lives in the contents and the
// last handle frees them with the code of whichever side lets go: nothing in a value points back
// into the module that made it, which may have been unloaded since.
template <class T>
class Shared {
 public:
  static Shared make();
  Shared(const Shared& o) noexcept : p_(o.p_) { retain(p_); }
  Shared(Shared&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Shared& operator=(Shared o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Shared() { release(p_); }

  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  friend bool operator==(const Shared& a, const Shared& b) { return a.p_ == b.p_; }

 private:
  explicit Shared(T* p) : p_(p) {}
  static void retain(T* p) noexcept;
  static void release(T* p) noexcept;
  T* p_;
};

// Ordered list of values, shared by reference. May carry an element type.
class Array {
 public:
  Array();
  Array(std::initializer_list<Variant> items);
  static Array typed(Type element_type);

  size_t size() const;
  bool empty() const { return size() == 0; }
  const Variant& operator[](size_t i) const;
  Variant& operator[](size_t i);
  const std::vector<Variant>& items() const;
  // Room for n elements in all, for a builder that knows how many it adds.
  void reserve(size_t n);
  void push_back(Variant value);
  void clear();

  std::optional<Type> element_type() const;
  bool is_typed() const { return element_type().has_value(); }
  // Whether both handles share the same contents.
  bool same(const Array& other) const { return data_ == other.data_; }

 private:
  struct Data;
  Shared<Data> data_;
};

// Key-value map in insertion order, shared by reference. Setting an existing key keeps its
// place. Keys compare by type and value: the int 1 and the float 1.0 are different keys.
// May carry a key type and a value type.
class Dictionary {
 public:
  using Entry = std::pair<Variant, Variant>;

  Dictionary();
  Dictionary(std::initializer_list<Entry> entries);
  static Dictionary typed(std::optional<Type> key_type, std::optional<Type> value_type);

  size_t size() const;
  bool empty() const { return size() == 0; }
  // Room for n entries in all, so that a builder that knows its size allocates once.
  void reserve(size_t n);
  void set(Variant key, Variant value);
  // A new key last, for a caller that knows the key is not there yet: set without the search.
  // Debug builds check that it is not.
  void append_distinct(Variant key, Variant value);
  // The same for a builder's text key, with the value moved from where it was made.
  void append_distinct(String&& key, Variant&& value);
  // Nullptr when the key is absent.
  const Variant* get(const Variant& key) const;
  bool has(const Variant& key) const { return get(key) != nullptr; }
  bool erase(const Variant& key);
  void clear();
  const std::vector<Entry>& entries() const;
  Array keys() const;

  std::optional<Type> key_type() const;
  std::optional<Type> value_type() const;
  bool is_typed() const { return key_type() || value_type(); }
  bool same(const Dictionary& other) const { return data_ == other.data_; }

 private:
  struct Data;
  Shared<Data> data_;
};

class PackedStringArray {
 public:
  PackedStringArray() = default;
  PackedStringArray(std::initializer_list<String> items) : items_(items) {}
  explicit PackedStringArray(std::vector<String> items) : items_(std::move(items)) {}

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const String& operator[](size_t i) const { return items_[i]; }
  String& operator[](size_t i) { return items_[i]; }
  void push_back(String s) { items_.push_back(std::move(s)); }
  const std::vector<String>& items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  friend bool operator==(const PackedStringArray&, const PackedStringArray&) = default;

 private:
  std::vector<String> items_;
};

class PackedInt32Array {
 public:
  PackedInt32Array() = default;
  PackedInt32Array(std::initializer_list<int32_t> items) : items_(items) {}
  explicit PackedInt32Array(std::vector<int32_t> items) : items_(std::move(items)) {}

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  int32_t operator[](size_t i) const { return items_[i]; }
  int32_t& operator[](size_t i) { return items_[i]; }
  void push_back(int32_t v) { items_.push_back(v); }
  const std::vector<int32_t>& items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  friend bool operator==(const PackedInt32Array&, const PackedInt32Array&) = default;

 private:
  std::vector<int32_t> items_;
};

// Any engine value, with its exact type: an int is never a float, nil is not an empty
// Dictionary, an Array of strings is not a PackedStringArray.
class Variant {
 public:
  using Storage = std::variant<std::monostate, bool, int64_t, double, String, StringName, Vector2,
                               Vector2i, Rect2i, Object, Dictionary, Array, PackedStringArray,
                               PackedInt32Array>;

  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(bool v) : data_(v) {}
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  Variant(I v) : data_(static_cast<int64_t>(v)) {}
  Variant(double v) : data_(v) {}
  Variant(float v) : data_(static_cast<double>(v)) {}
  Variant(const char* utf8) : data_(String(utf8)) {}
  Variant(std::string_view utf8) : data_(String(utf8)) {}
  Variant(const std::string& utf8) : data_(String(utf8)) {}
  Variant(String v) : data_(std::move(v)) {}
  Variant(StringName v) : data_(std::move(v)) {}
  Variant(Vector2 v) : data_(v) {}
  Variant(Vector2i v) : data_(v) {}
  Variant(Rect2i v) : data_(v) {}
  Variant(Object v) : data_(v) {}
  Variant(Dictionary v) : data_(std::move(v)) {}
  Variant(Array v) : data_(std::move(v)) {}
  Variant(PackedStringArray v) : data_(std::move(v)) {}
  Variant(PackedInt32Array v) : data_(std::move(v)) {}

  Type type() const { return static_cast<Type>(data_.index()); }
  bool is_nil() const { return type() == Type::Nil; }

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(data_);
  }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&data_);
  }
  template <class T>
  T* get_if() {
    return std::get_if<T>(&data_);
  }
  // Throws std::bad_variant_access when the value is of another type.
  template <class T>
  const T& get() const {
    return std::get<T>(data_);
  }
  template <class T>
  T& get() {
    return std::get<T>(data_);
  }

  const Storage& storage() const { return data_; }
  Storage& storage() { return data_; }

  // Deep, order-sensitive equality: same type and same contents (typed containers only equal
  // containers of the same element types). NaN equals NaN, so that values can be keys.
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  Storage data_;
};

bool operator==(const Array& a, const Array& b);
bool operator==(const Dictionary& a, const Dictionary& b);

// Hash that agrees with ==.
size_t hash(const Variant& v);
struct VariantHash {
  size_t operator()(const Variant& v) const { return hash(v); }
};

// Readable form for test failures: 3, 3.0, "text", &"name", Vector2i(1, 2), [1, "a"], {"k": 1}.
std::string describe(const Variant& v);
std::ostream& operator<<(std::ostream& os, const Variant& v);
std::ostream& operator<<(std::ostream& os, const String& s);
std::ostream& operator<<(std::ostream& os, const Array& a);
std::ostream& operator<<(std::ostream& os, const Dictionary& d);

}  // namespace tarvoln::values
