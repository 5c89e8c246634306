/*
 * Gathers method rows from Rows objects across source files and registers them with the engine in
 * METHOD_ORDER. Each Rows constructor adds itself to one mutex-guarded list, while each
 * OrderedTable puts itself in the binding's queue. When a table is asked to register, it builds a
 * name map from the list and walks its own range, so a Rows object constructed later is missed.
 */
#include "script/registration.hpp"

#include <map>
#include <mutex>
#include <string>

namespace tarvoln::script {

namespace {

// Filled by the static Rows objects of every file before the entry function runs.
struct Contributions {
  std::mutex mutex;
  // Plain pointers, not owned: a Rows object must stay alive as long as lookups can happen.
  std::vector<const Rows*> files;
};

Contributions& contributions() {
  // Built on first use, so a static Rows in any source file can add itself whatever the order of
  // static initialisation.
  static Contributions c;
  return c;
}

// By name, with every row that has no single place reported once.
std::map<std::string_view, const binding::MethodRow*> rows_by_name(bool report) {
  Contributions& c = contributions();
  std::lock_guard lock(c.mutex);
  std::map<std::string_view, const binding::MethodRow*> by_name;
  for (const Rows* file : c.files) {
    for (const Row& r : file->rows()) {
      const auto* m = std::get_if<binding::MethodRow>(&r.item);
      if (!m) {
        if (report) binding::print_error("TarvolnClient: a method file lists a signal; signals have one table");
        continue;
      }
      if (!method_place(m->name)) {
        if (report) binding::print_error(std::string("TarvolnClient: the method ") + m->name + " has no place in the order");
        continue;
      }
      // emplace keeps the first row found, so a duplicate never replaces it.
      if (!by_name.emplace(m->name, m).second && report) {
        binding::print_error(std::string("TarvolnClient: the method ") + m->name + " is listed twice");
      }
    }
  }
  return by_name;
}

}  // namespace

std::optional<size_t> method_place(std::string_view name) {
  for (size_t i = 0; i < METHOD_ORDER.size(); ++i) {
    if (METHOD_ORDER[i] == name) return i;
  }
  return std::nullopt;
}

// The rows are stored before the pointer is published under the lock.
Rows::Rows(std::initializer_list<Row> rows) : rows_(rows) {
  Contributions& c = contributions();
  std::lock_guard lock(c.mutex);
  c.files.push_back(this);
}

const binding::MethodRow* contributed(std::string_view name) {
  // Rebuilt on every call, without printing errors.
  auto by_name = rows_by_name(false);
  auto it = by_name.find(name);
  return it == by_name.end() ? nullptr : it->second;
}

OrderedTable::OrderedTable(int rank, size_t first, size_t last, bool with_signals)
    : rank_(rank), first_(first), last_(last), with_signals_(with_signals) {
  auto& queue = binding::RegistrationQueue::global();
  const void* key = binding::class_key<TarvolnClient>();
  // The entries carry this pointer, so the table must outlive their use.
  queue.add({key, iface::InitLevel::Scene, rank, binding::EntryKind::MethodAction, this});
  queue.add({key, iface::InitLevel::Scene, rank, binding::EntryKind::ConstantAction, this});
}

void OrderedTable::register_methods(const char* class_name) const {
  // The first table reports the rows that fit nowhere; each table registers its own range.
  auto by_name = rows_by_name(first_ == 0);
  // Places are 0-based: the range 0 to 114 ends with "xp_to_next" at 113, and "field_info" at 114
  // is left for the next table.
  for (size_t i = first_; i < last_ && i < METHOD_ORDER.size(); ++i) {
    auto it = by_name.find(METHOD_ORDER[i]);
    if (it != by_name.end()) binding::detail::register_method(class_name, *it->second);
  }
  if (with_signals_) {
    for (const binding::SignalRow& s : signal_rows()) binding::detail::register_signal(class_name, s);
  }
}

}  // namespace tarvoln::script
