#include "views/view.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>

#include <fmt/format.h>

namespace tarvoln::views {

// Open addressing on the literal's address; a few hundred literals at most ever arrive.
class Key::Made {
 public:
  const String* find_or_make(std::string_view literal) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    Slot* slot = probe(slots_, literal.data());
    if (!slot->at) {
      *slot = {literal.data(), String(literal)};
      ++count_;
    }
    return &slot->text;
  }

 private:
  struct Slot {
    const char* at = nullptr;
    String text;
  };

  static Slot* probe(std::vector<Slot>& slots, const char* at) {
    const size_t mask = slots.size() - 1;
    size_t i = (reinterpret_cast<uintptr_t>(at) * 0x9E3779B97F4A7C15ull) >> 40 & mask;
    while (slots[i].at && slots[i].at != at) i = (i + 1) & mask;
    return &slots[i];
  }

  void grow() {
    std::vector<Slot> bigger(slots_.empty() ? 512 : slots_.size() * 2);
    for (Slot& s : slots_)
      if (s.at) *probe(bigger, s.at) = std::move(s);
    slots_ = std::move(bigger);
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

namespace {

// Every thread's table, freed with the library. A thread-local with a destructor would pin the
// library in memory while its thread lives; a table never freed would be lost at every unload.
struct Tables {
  std::mutex mutex;
  std::vector<std::unique_ptr<Key::Made>> all;
};

}  // namespace

Key::Made& Key::made() {
  thread_local Made* made = nullptr;
  if (!made) {
    static Tables tables;
    std::lock_guard lock(tables.mutex);
    made = tables.all.emplace_back(std::make_unique<Made>()).get();
  }
  return *made;
}

String Key::string(Made& made) const {
  if (!literal_) return String(text_);
  const String* text = made.find_or_make(text_);
  // A literal may end another one with a NUL inside at the same address: trust the size too.
  return text->length() == text_.size() ? *text : String(text_);
}

String Key::string() const { return string(made()); }

String interned(std::string_view static_text) {
  if (static_text.empty()) return String();
  const String* text = Key::made().find_or_make(static_text);
  return text->length() == static_text.size() ? *text : String(static_text);
}

Dictionary dict(std::vector<Pair>&& pairs) {
  Dictionary d;
  Key::Made& made = Key::made();
  for (auto& [key, value] : pairs) d.set(key.string(made), std::move(value));
  pairs.clear();
  return d;
}

RoomId room_id(int32_t x, int32_t y) {
  return {static_cast<uint16_t>(std::clamp<int32_t>(x, 0, 65535)),
          static_cast<uint8_t>(std::clamp<int32_t>(y, 0, 255))};
}

std::string level_text(uint32_t lo, uint32_t hi) {
  if (lo == hi) return fmt::format("{}", lo);
  return fmt::format("{}–{}", lo, hi);
}

}  // namespace tarvoln::views
