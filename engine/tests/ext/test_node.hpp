/*
 * Holds a node's fields and the calls made on it, split by qualifier: the tests expect a non-const
 * method to hold the node exclusively, a const one to share it, and a static one to need no node.
 * Adding or dropping const or static on a method therefore changes both its recorded flags and
 * what may run beside it. The setters and counters feed state and the signals, so a later call can
 * show what an earlier one did.
 */
#pragma once
// The test class of the test extension: one method of each kind and parameter type, and a
// few signals, enough to drive every calling rule of the binding layer through the host.
#include <cstdint>

#include "binding.hpp"

namespace tarvoln::test_ext {

using namespace values;

struct TestNode {
  explicit TestNode(binding::ObjectHandle base);
  ~TestNode();
  // A copy would lower the live count on destruction without ever having raised it.
  TestNode(const TestNode&) = delete;
  TestNode& operator=(const TestNode&) = delete;
  // Returns a prvalue, which C++17 builds directly in the caller's storage; a named local would
  // need the deleted copy constructor.
  static TestNode make(binding::ObjectHandle base) { return TestNode(base); }

  binding::ObjectHandle base;
  int64_t counter = 0;
  String label;
  bool flag = false;
  Vector2i pos;
  Array items;
  Dictionary shape_data;
  int64_t frames = 0;
  double time_total = 0;
  uint64_t born_msec = 0;
  bool fault_next_frame = false;

  // mutating
  int64_t add(int64_t amount);
  void set_label(const String& text);
  void set_flag(bool value);
  Vector2i move_by(Vector2i step);
  int64_t take_array(const Array& list);
  Array take_dict(const Dictionary& d);
  int64_t take_names(const PackedStringArray& names);
  String combine(int64_t count, const Dictionary& extra);
  void fail_after(int64_t amount);
  int64_t ping(int64_t value);
  void ping_then_fail(int64_t value);
  void shape();
  int64_t stamp();
  void arm_process_fault();
  void process(double delta);
  // const
  int64_t count() const;
  String get_label() const;
  Dictionary state() const;
  int64_t peek_clock() const;
  Array listeners(const String& signal) const;
  bool has_listeners(const String& signal) const;
  Dictionary last_shape() const;
  // static
  static int64_t sum(int64_t a, int64_t b);
  static int64_t live_records();
  static void warn(const String& text);
  static void static_fault();
  static bool in_editor();
  static void fail_next_create();
  // The echo functions return their argument unchanged, so a difference seen by the caller comes
  // from conversion on the way in or out.
  static int64_t echo_int(int64_t v) { return v; }
  static double echo_float(double v) { return v; }
  static bool echo_bool(bool v) { return v; }
  static String echo_string(const String& v) { return v; }
  static StringName echo_name(const StringName& v) { return v; }
  static Vector2 echo_vector2(Vector2 v) { return v; }
  static Vector2i echo_vector2i(Vector2i v) { return v; }
  static Rect2i echo_rect2i(Rect2i v) { return v; }
  static Array echo_array(const Array& v) { return v; }
  static Dictionary echo_dict(const Dictionary& v) { return v; }
  static PackedStringArray echo_names(const PackedStringArray& v) { return v; }
  static PackedInt32Array echo_ints(const PackedInt32Array& v) { return v; }

  // from the second source file
  void reset();
  int64_t doubled() const;
  static String greeting(const String& name);
};

}  // namespace tarvoln::test_ext
