// A second source file adding to TestNode: its rows register after the first file's.
#include "test_node.hpp"

namespace tarvoln::test_ext {

void TestNode::reset() {
  counter = 0;
  label = String();
}

int64_t TestNode::doubled() const { return counter * 2; }

String TestNode::greeting(const String& name) { return String("hello " + name.utf8()); }

namespace {

const binding::MethodTable<TestNode> MORE{2, {
    binding::method<&TestNode::reset>("reset"),
    binding::method<&TestNode::doubled>("doubled"),
    binding::method<&TestNode::greeting>("greeting", "name"),
}};

}  // namespace

}  // namespace tarvoln::test_ext
