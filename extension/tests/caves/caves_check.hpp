/*
 * Reads dictionaries and arrays so that a wrong shape fails the running test without ending it.
 * at() looks a key up, get() checks the type on top of that, and the short typed readers go
 * through get(). A miss records a non-fatal failure and a default value comes back.
 */
#pragma once
// Helpers of the cave, journal and farm tests: keys in order, typed reads, small fixtures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/view.hpp"

namespace tarvoln::caves_test {

using values::Array;
using values::Dictionary;
using values::String;
using values::Variant;
using values::Vector2i;
using Keys = std::vector<std::string>;

inline Keys keys(const Dictionary& d) {
  Keys out;
  for (const auto& [k, v] : d.entries()) out.push_back(k.is<String>() ? k.get<String>().utf8() : "<not a String>");
  return out;
}

inline Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The empty Variant is static because a reference to it leaves the function.
inline const Variant& at(const Dictionary& d, const char* key) {
  static const Variant missing;
  const Variant* v = d.get(String(key));
  EXPECT_NE(v, nullptr) << "no key " << key;
  return v ? *v : missing;
}

template <class T>
T get(const Dictionary& d, const char* key) {
  const Variant& v = at(d, key);
  EXPECT_TRUE(v.is<T>()) << key << " is " << v;
  return v.is<T>() ? v.get<T>() : T{};
}

inline std::string text(const Dictionary& d, const char* key) { return get<String>(d, key).utf8(); }
inline int64_t whole(const Dictionary& d, const char* key) { return get<int64_t>(d, key); }
inline double real(const Dictionary& d, const char* key) { return get<double>(d, key); }
inline bool flag(const Dictionary& d, const char* key) { return get<bool>(d, key); }
inline Array list(const Dictionary& d, const char* key) { return get<Array>(d, key); }
inline Dictionary sub(const Dictionary& d, const char* key) { return get<Dictionary>(d, key); }
inline Vector2i tile(const Dictionary& d, const char* key) { return get<Vector2i>(d, key); }

// EXPECT_LT does not stop the helper, so the bound is tested again before indexing. An element of
// another type gives an empty Dictionary with no failure of its own.
inline Dictionary row(const Array& a, size_t i) {
  EXPECT_LT(i, a.size());
  if (i >= a.size() || !a[i].is<Dictionary>()) return {};
  return a[i].get<Dictionary>();
}

}  // namespace tarvoln::caves_test
