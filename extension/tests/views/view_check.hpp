#pragma once
// Helpers of the view tests: a dictionary's keys in order, typed reads by key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/view.hpp"

namespace tarvoln::views::check {

inline std::vector<std::string> keys(const Dictionary& d) {
  std::vector<std::string> out;
  for (const auto& [k, v] : d.entries()) out.push_back(k.is<String>() ? k.get<String>().utf8() : "<not a String>");
  return out;
}

// Static, so the reference returned for a missing key stays valid after the call.
inline const Variant& at(const Dictionary& d, const char* key) {
  static const Variant missing;
  const Variant* v = d.get(String(key));
  EXPECT_NE(v, nullptr) << "no key " << key;
  return v ? *v : missing;
}

inline std::string text(const Dictionary& d, const char* key) {
  const Variant& v = at(d, key);
  EXPECT_TRUE(v.is<String>()) << key << " is " << v;
  return v.is<String>() ? v.get<String>().utf8() : std::string();
}

// Falls back to INT64_MIN because 0 and -1 are values the tests expect.
inline int64_t num(const Dictionary& d, const char* key) {
  const Variant& v = at(d, key);
  EXPECT_TRUE(v.is<int64_t>()) << key << " is " << v;
  return v.is<int64_t>() ? v.get<int64_t>() : INT64_MIN;
}

inline bool flag(const Dictionary& d, const char* key) {
  const Variant& v = at(d, key);
  EXPECT_TRUE(v.is<bool>()) << key << " is " << v;
  return v.is<bool>() && v.get<bool>();
}

inline Dictionary sub(const Dictionary& d, const char* key) {
  const Variant& v = at(d, key);
  EXPECT_TRUE(v.is<Dictionary>()) << key << " is " << v;
  return v.is<Dictionary>() ? v.get<Dictionary>() : Dictionary();
}

inline Array list(const Dictionary& d, const char* key) {
  const Variant& v = at(d, key);
  EXPECT_TRUE(v.is<Array>()) << key << " is " << v;
  return v.is<Array>() ? v.get<Array>() : Array();
}

}  // namespace tarvoln::views::check
