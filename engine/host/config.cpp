/*
 * Reads the extension configuration text and chooses from it the library to open. parse_config
 * goes line by line, remembers the current section and stops at the first bad line; parse_value
 * and parse_version handle the right-hand sides. Its result goes to pick_library, which matches
 * the tags of each entry against the platform's features. Paths are only put together here, not
 * looked up on disk.
 */
#include "config.hpp"

#include <charconv>

namespace tarvoln::host {

namespace {

// Also strips a carriage return, so files with CRLF line ends parse the same.
std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A quoted value with \" and \\ escapes, or a bare one up to a comment.
std::optional<std::string> parse_value(std::string_view v) {
  if (v.empty()) return std::nullopt;
  if (v.front() != '"') {
    size_t c = v.find_first_of(";#");
    return std::string(trim(v.substr(0, c)));
  }
  std::string out;
  for (size_t i = 1; i < v.size(); ++i) {
    char c = v[i];
    // The character after a backslash is taken as it stands, so \" gives a quote and \n gives the
    // letter n.
    if (c == '\\' && i + 1 < v.size()) {
      out.push_back(v[++i]);
    } else if (c == '"') {
      std::string_view rest = trim(v.substr(i + 1));
      // After the closing quote only a comment may follow; "a" b is rejected.
      if (!rest.empty() && rest.front() != ';' && rest.front() != '#') return std::nullopt;
      return out;
    } else {
      out.push_back(c);
    }
  }
  return std::nullopt;  // no closing quote
}

// The whole text must be digits that fit 32 bits: "7rc", "-1" and 4294967296 all fail.
bool parse_number(std::string_view s, uint32_t& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  Version v;
  uint32_t* parts[] = {&v.major, &v.minor, &v.patch};
  size_t count = 0;
  while (true) {
    size_t dot = text.find('.');
    if (count == 3 || !parse_number(text.substr(0, dot), *parts[count])) return std::nullopt;
    ++count;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  if (count < 2) return std::nullopt;
  return v;
}

std::string version_text_of(Version v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

std::variant<ExtensionConfig, ConfigError> parse_config(std::string_view text) {
  ExtensionConfig config;
  std::string section;
  bool has_minimum = false;
  size_t line_no = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++line_no;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    auto fail = [&](std::string_view what) {
      return ConfigError{"line " + std::to_string(line_no) + ": " + std::string(what)};
    };
    if (line.front() == '[') {
      // The bracket must be the last character, so a comment after a section name is an error.
      if (line.back() != ']') return fail("unclosed section name");
      section = std::string(trim(line.substr(1, line.size() - 2)));
      continue;
    }
    // Splits at the first equals sign; later ones belong to the value.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("expected key = value");
    std::string key(trim(line.substr(0, eq)));
    auto value = parse_value(trim(line.substr(eq + 1)));
    if (key.empty() || !value) return fail("expected key = value");
    // Unknown keys and sections are skipped, though their lines must still be well formed. A
    // repeated key in this section overwrites the earlier value.
    if (section == "configuration") {
      if (key == "entry_symbol") {
        config.entry_symbol = *value;
      } else if (key == "compatibility_minimum") {
        auto v = parse_version(*value);
        if (!v) return fail("compatibility_minimum is not a version: " + *value);
        config.compatibility_minimum = *v;
        has_minimum = true;
      }
    } else if (section == "libraries") {
      config.libraries.emplace_back(key, *value);
    }
  }
  if (config.entry_symbol.empty()) return ConfigError{"[configuration] has no entry_symbol"};
  if (!has_minimum) return ConfigError{"[configuration] has no compatibility_minimum"};
  return config;
}

std::optional<std::filesystem::path> pick_library(const ExtensionConfig& config,
                                                  const std::vector<std::string>& features,
                                                  const std::filesystem::path& config_dir) {
  const std::string* best = nullptr;
  size_t best_tags = 0;
  for (const auto& [tags, path] : config.libraries) {
    size_t count = 0;
    bool all = true;
    std::string_view rest = tags;
    while (all) {
      size_t dot = rest.find('.');
      std::string_view tag = rest.substr(0, dot);
      bool known = false;
      for (const auto& f : features) known = known || f == tag;
      all = known;
      ++count;
      if (dot == std::string_view::npos) break;
      rest.remove_prefix(dot + 1);
    }
    // With the features linux and x86_64, "linux.x86_64" counts 2 and beats "linux" with 1. The
    // strict comparison keeps the first of equals.
    if (all && (!best || count > best_tags)) {
      best = &path;
      best_tags = count;
    }
  }
  if (!best) return std::nullopt;
  std::string_view p = *best;
  constexpr std::string_view RES = "res://";
  if (p.substr(0, RES.size()) == RES) p.remove_prefix(RES.size());
  std::filesystem::path path(p);
  return path.is_absolute() ? path : config_dir / path;
}

}  // namespace tarvoln::host
