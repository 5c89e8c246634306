/*
 * Builds the debug text of messages and combat events. Each debug overload calls print, which runs
 * a Printer whose value method picks a branch by type at compile time and calls itself for nested
 * values, adding to one shared string. Records go through record, which pairs the field names from
 * wire_names with the values that wire passes, and field hides the secret ones.
 */
#include "protocol/messages.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>
#include <vector>

namespace tarvoln::protocol {

namespace {

template <class T>
struct is_id : std::false_type {};
// Matches every Id whatever its tag, so value prints ids through id_text.
template <class Tag, class V>
struct is_id<Id<Tag, V>> : std::true_type {};

// Secrets are hidden by field name, so a new message with such a field is covered too.
bool secret(std::string_view field) { return field == "password" || field == "token" || field == "tokens"; }

// Turns "name, class_" into "name" and "class". An empty list gives an empty vector, which record
// takes to mean a record without fields.
std::vector<std::string_view> split_names(std::string_view list) {
  std::vector<std::string_view> out;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // A name that is a keyword in C++ carries a trailing underscore there, not in the debug form.
    if (name.size() > 1 && name.back() == '_') name.remove_suffix(1);
    out.push_back(name);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return out;
}

class Printer {
 public:
  std::string out;

  template <class T>
  void value(const T& v) {
    // Tested before the integral branch, since bool is integral too and would print as 1 or 0.
    if constexpr (std::is_same_v<T, bool>) {
      out += v ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
      // The unary plus promotes small types to int, so a char prints as a number and not as a
      // character.
      fmt::format_to(std::back_inserter(out), "{}", +v);
    } else if constexpr (std::is_floating_point_v<T>) {
      fmt::format_to(std::back_inserter(out), "{}", v);
    } else if constexpr (std::is_enum_v<T>) {
      fmt::format_to(std::back_inserter(out), "{}", static_cast<uint32_t>(v));
    } else if constexpr (std::is_same_v<T, std::string>) {
      text(v);
    } else if constexpr (is_id<T>::value) {
      out += id_text(v);
    } else if constexpr (wire::is_vector<T>::value || wire::is_array<T>::value) {
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ", ";
        first = false;
        value(item);
      }
      out += ']';
    } else if constexpr (wire::is_optional<T>::value) {
      if (!v) {
        out += "None";
      } else {
        out += "Some(";
        value(*v);
        out += ')';
      }
    } else if constexpr (wire::is_tuple_like<T>::value) {
      out += '(';
      std::apply(
          [this](const auto&... e) {
            size_t i = 0;
            ((out += (i++ ? ", " : ""), value(e)), ...);
          },
          v);
      out += ')';
    } else if constexpr (wire::VariantLike<T>) {
      std::visit(
          [this, &v](const auto& alt) {
            using A = std::decay_t<decltype(alt)>;
            if constexpr (!requires { A::debug_name(); }) {
              // An unnamed alternative shows as its index, then its fields if it has any.
              fmt::format_to(std::back_inserter(out), "#{}", v.index());
              // A field-less alternative at index 2 ends here as "#2", without a trailing space.
              if constexpr (requires { A::wire_names(); }) {
                if (A::wire_names().empty()) return;
              }
              out += ' ';
            }
            value(alt);
          },
          static_cast<const wire::variant_base_t<T>&>(v));
    } else if constexpr (requires { T::wire_names(); }) {
      record(v);
    } else {
      static_assert(wire::always_false<T>, "type has no debug form");
    }
  }

 private:
  // A record's fields, named from the same list the codec reads them by.
  struct Fields {
    Printer& p;
    std::vector<std::string_view> names;

    template <class... F>
    void operator()(const F&... f) {
      // The comma fold runs left to right, so i matches each value with the name at the same
      // position.
      [[maybe_unused]] size_t i = 0;
      (p.field(i++, names, f), ...);
    }
  };

  template <class T>
  void record(const T& v) {
    if constexpr (requires { T::debug_name(); }) out += T::debug_name();
    Fields fields{*this, split_names(T::wire_names())};
    // Leaves before the braces, so Attack prints as just "Attack".
    if (fields.names.empty()) return;
    out += requires { T::debug_name(); } ? " { " : "{ ";
    v.wire(fields);
    out += " }";
  }

  template <class F>
  void field(size_t i, const std::vector<std::string_view>& names, const F& f) {
    if (i > 0) out += ", ";
    // A name list shorter than the fields gives "?" and not a read past its end.
    const std::string_view name = i < names.size() ? names[i] : std::string_view("?");
    out += name;
    out += ": ";
    // Checked before value runs, so a hidden value is never written to the output.
    if (secret(name)) {
      out += "<hidden>";
    } else {
      value(f);
    }
  }

  void text(std::string_view s) {
    out += '"';
    for (char c : s) {
      const auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (c == '\n') {
        out += "\\n";
      } else if (u < 0x20 || u == 0x7F) {
        // A tab becomes \x09; bytes of 0x80 and above pass through unchanged, which keeps UTF-8
        // text readable.
        fmt::format_to(std::back_inserter(out), "\\x{:02x}", u);
      } else {
        out += c;
      }
    }
    out += '"';
  }
};

template <class T>
std::string print(const T& v) {
  Printer p;
  p.value(v);
  // A member is not moved implicitly on return, so without std::move the string would be copied.
  return std::move(p.out);
}

}  // namespace

std::string debug(const ClientMsg& m) { return print(m); }
std::string debug(const ServerMsg& m) { return print(m); }
std::string debug(const CombatEvent& e) { return print(e); }

}  // namespace tarvoln::protocol
