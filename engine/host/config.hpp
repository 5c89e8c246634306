#pragma once
// The extension configuration file: which library to open and which symbol to call.
//
//   [configuration]
//   entry_symbol = "tarvoln_library_init"
//   compatibility_minimum = "4.7"
//   [libraries]
//   linux.x86_64 = "res://libtarvoln.so"
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvoln::host {

struct Version {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t patch = 0;
  friend auto operator<=>(const Version&, const Version&) = default;
};

// "4.7" or "4.7.1"; nullopt for anything else.
std::optional<Version> parse_version(std::string_view text);
std::string version_text_of(Version v);

struct ExtensionConfig {
  std::string entry_symbol;
  Version compatibility_minimum;
  // The [libraries] entries in file order: feature tags ("linux.x86_64") and path as written.
  std::vector<std::pair<std::string, std::string>> libraries;
};

struct ConfigError {
  std::string message;
};

// Parses the file's text; the error names the line or the missing entry.
std::variant<ExtensionConfig, ConfigError> parse_config(std::string_view text);

// The library for a platform: of the entries whose every tag is a feature, the one with the
// most tags (the first of equals). "res://" and relative paths are taken from the
// configuration file's folder.
std::optional<std::filesystem::path> pick_library(const ExtensionConfig& config,
                                                  const std::vector<std::string>& features,
                                                  const std::filesystem::path& config_dir);

}  // namespace tarvoln::host
