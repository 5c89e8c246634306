/*
 * Gives the tests a node whose effects are easy to count, and registers it through static objects
 * built before the library's entry point is called. Calls change plain fields such as counter,
 * emit signals through base, or throw on purpose, so a test can see which steps ran before a call
 * ended. Two file-wide variables outlive the nodes: one counts finished records, the other arms a
 * failure of the next construction. The exported function at the end passes the engine's pointers
 * to the binding layer and issues one warning when that succeeds.
 */
#include "test_node.hpp"

#include <stdexcept>

namespace tarvoln::test_ext {

namespace {
// Completed constructions minus destructions, so a leaked record shows up as a wrong live_records
// result.
int64_t g_live = 0;
bool g_fail_next_create = false;
}

// Reading the clock among the initialisers lets a test's clock hook run while the record is half
// built. If that read throws, the body is not reached and an armed failure stays armed.
TestNode::TestNode(binding::ObjectHandle b) : base(b), born_msec(binding::ticks_msec()) {
  if (g_fail_next_create) {
    // Cleared before the throw, so just one creation fails and the next one can succeed.
    g_fail_next_create = false;
    throw std::runtime_error("refused as asked");
  }
  // Counted last: C++ runs no destructor for an object whose constructor threw, so counting
  // earlier would leave the total one too high.
  ++g_live;
}
TestNode::~TestNode() { --g_live; }

int64_t TestNode::add(int64_t amount) { return counter += amount; }
void TestNode::set_label(const String& text) { label = text; }
void TestNode::set_flag(bool value) { flag = value; }
Vector2i TestNode::move_by(Vector2i step) {
  pos.x += step.x;
  pos.y += step.y;
  return pos;
}
int64_t TestNode::take_array(const Array& list) {
  items = list;
  return static_cast<int64_t>(list.size());
}
Array TestNode::take_dict(const Dictionary& d) { return d.keys(); }
int64_t TestNode::take_names(const PackedStringArray& names) { return static_cast<int64_t>(names.size()); }
String TestNode::combine(int64_t count, const Dictionary& extra) {
  return String(std::to_string(count) + "/" + std::to_string(extra.size()));
}

// Changes the counter before throwing, so a caller can check that a fault does not roll back
// earlier work: from 0, fail_after(5) leaves 5.
void TestNode::fail_after(int64_t amount) {
  counter += amount;
  throw std::runtime_error("deliberate fault");
}

int64_t TestNode::ping(int64_t value) {
  base.emit_signal("pinged", value);
  ++counter;  // after the handlers: the emission has returned
  return counter;
}

// Throws right after the emission and leaves counter alone, to show whether the access suspended
// for the handlers is given back when the body then fails.
void TestNode::ping_then_fail(int64_t value) {
  base.emit_signal("pinged", value);
  throw std::runtime_error("fault after emission");
}

void TestNode::shape() {
  // A new dictionary each time, kept in the field and emitted as well, so a receiver's container
  // can be compared with last_shape by identity.
  shape_data = Dictionary{{"x", 1}};
  items = Array{"a", 2};
  base.emit_signal("shaped", pos, shape_data, items, flag);
  base.emit_signal("labelled", label, PackedStringArray{"one", "two"});
}

int64_t TestNode::stamp() {
  counter += 1;
  return static_cast<int64_t>(binding::ticks_msec());
}

void TestNode::arm_process_fault() { fault_next_frame = true; }

void TestNode::process(double delta) {
  // The armed fault fires before frames and time_total move and before the emission, so the failed
  // frame is not counted; clearing the flag first lets the following frame run normally.
  if (fault_next_frame) {
    fault_next_frame = false;
    throw std::runtime_error("deliberate frame fault");
  }
  ++frames;
  time_total += delta;
  base.emit_signal("ticked", frames, delta);
}

int64_t TestNode::count() const { return counter; }
String TestNode::get_label() const { return label; }
Dictionary TestNode::state() const {
  return Dictionary{{"counter", counter}, {"label", label}, {"flag", flag},     {"pos", pos},
                    {"items", items},     {"frames", frames}, {"time", time_total}, {"born", born_msec}};
}
int64_t TestNode::peek_clock() const { return static_cast<int64_t>(binding::ticks_msec()); }
Array TestNode::listeners(const String& signal) const { return base.signal_connections(signal.utf8()); }
bool TestNode::has_listeners(const String& signal) const { return base.has_connections(signal.utf8()); }
Dictionary TestNode::last_shape() const { return shape_data; }

int64_t TestNode::sum(int64_t a, int64_t b) { return a + b; }
int64_t TestNode::live_records() { return g_live; }
void TestNode::warn(const String& text) { binding::print_warning(text.utf8()); }
void TestNode::static_fault() { throw std::runtime_error("static fault"); }
bool TestNode::in_editor() { return binding::runs_as_editor(); }
void TestNode::fail_next_create() { g_fail_next_create = true; }

namespace {

using binding::method;
using binding::signal;

const binding::ClassDecl<TestNode> TEST_NODE{"TestNode", "Node", 1, &TestNode::make};

// Rows register top to bottom, behind the class and ahead of the table that begins with 2. The
// strings after a name become the argument names, in parameter order. process has no row because
// the engine reaches it as the virtual _process.
const binding::MethodTable<TestNode> METHODS{1, {
    method<&TestNode::add>("add", "amount"),
    method<&TestNode::set_label>("set_label", "text"),
    method<&TestNode::set_flag>("set_flag", "value"),
    method<&TestNode::move_by>("move_by", "step"),
    method<&TestNode::take_array>("take_array", "list"),
    method<&TestNode::take_dict>("take_dict", "d"),
    method<&TestNode::take_names>("take_names", "names"),
    method<&TestNode::combine>("combine", "count", "extra"),
    method<&TestNode::fail_after>("fail_after", "amount"),
    method<&TestNode::ping>("ping", "value"),
    method<&TestNode::ping_then_fail>("ping_then_fail", "value"),
    method<&TestNode::shape>("shape"),
    method<&TestNode::stamp>("stamp"),
    method<&TestNode::arm_process_fault>("arm_process_fault"),
    method<&TestNode::count>("count"),
    method<&TestNode::get_label>("get_label"),
    method<&TestNode::state>("state"),
    method<&TestNode::peek_clock>("peek_clock"),
    method<&TestNode::listeners>("listeners", "signal"),
    method<&TestNode::has_listeners>("has_listeners", "signal"),
    method<&TestNode::last_shape>("last_shape"),
    method<&TestNode::sum>("sum", "a", "b"),
    method<&TestNode::live_records>("live_records"),
    method<&TestNode::warn>("warn", "text"),
    method<&TestNode::static_fault>("static_fault"),
    method<&TestNode::in_editor>("in_editor"),
    method<&TestNode::fail_next_create>("fail_next_create"),
    method<&TestNode::echo_int>("echo_int", "v"),
    method<&TestNode::echo_float>("echo_float", "v"),
    method<&TestNode::echo_bool>("echo_bool", "v"),
    method<&TestNode::echo_string>("echo_string", "v"),
    method<&TestNode::echo_name>("echo_name", "v"),
    method<&TestNode::echo_vector2>("echo_vector2", "v"),
    method<&TestNode::echo_vector2i>("echo_vector2i", "v"),
    method<&TestNode::echo_rect2i>("echo_rect2i", "v"),
    method<&TestNode::echo_array>("echo_array", "v"),
    method<&TestNode::echo_dict>("echo_dict", "v"),
    method<&TestNode::echo_names>("echo_names", "v"),
    method<&TestNode::echo_ints>("echo_ints", "v"),
    signal<int64_t>("pinged", "value"),
    signal<int64_t, double>("ticked", "frame", "delta"),
    signal<Vector2i, Dictionary, Array, bool>("shaped", "pos", "data", "items", "flag"),
    signal<String, PackedStringArray>("labelled", "text", "names"),
}};

}  // namespace

}  // namespace tarvoln::test_ext

TARVOLN_EXPORT tarvoln::iface::Bool tarvoln_test_init(tarvoln::iface::GetProcAddress get_proc_address,
                                                      tarvoln::iface::LibraryPtr library,
                                                      tarvoln::iface::Initialization* initialization) {
  tarvoln::iface::Bool ready = tarvoln::binding::entry(get_proc_address, library, initialization);
  // Printed while loading, so held back until the engine's main loop starts.
  if (ready) {
    // An exception here must not cross into the loader or turn a successful load into a failure,
    // so it is dropped and ready is still returned.
    try {
      tarvoln::binding::print_warning("test extension loaded");
    } catch (...) {
    }
  }
  return ready;
}
