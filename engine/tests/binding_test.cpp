// The binding layer's own parts, without an engine.
#include <gtest/gtest.h>

#include "binding.hpp"

using namespace tarvoln;
using namespace tarvoln::binding;

namespace {

TEST(RegistrationQueue, OrderDoesNotDependOnArrivalOrder) {
  // What two source files and a class declaration queue, arriving in a scrambled order (as
  // static initialisation across units may have it).
  int owners[7];
  const void* cls = &owners[0];
  struct Arrival {
    int rank;
    EntryKind kind;
    const void* owner;
  };
  const Arrival arrivals[] = {
      {2, EntryKind::MethodAction, &owners[5]},   {2, EntryKind::ConstantAction, &owners[6]},
      {1, EntryKind::VirtualRecord, &owners[4]},  {1, EntryKind::MethodAction, &owners[1]},
      {1, EntryKind::ConstantAction, &owners[2]}, {1, EntryKind::ClassRecord, &owners[0]},
      {1, EntryKind::MethodRecord, &owners[3]},
  };
  RegistrationQueue queue;
  for (const auto& a : arrivals) queue.add({cls, iface::InitLevel::Scene, a.rank, a.kind, a.owner});

  std::vector<const void*> order;
  for (const auto& e : queue.entries()) order.push_back(e.owner);
  // Class record; the first file's method and constant actions; the method record; the
  // virtual record; the second file's actions.
  EXPECT_EQ(order, (std::vector<const void*>{&owners[0], &owners[1], &owners[2], &owners[3], &owners[4],
                                             &owners[5], &owners[6]}));
}

TEST(AccessState, FollowsTheSharedOrExclusiveRules) {
  AccessState s;
  EXPECT_TRUE(s.can_take(Access::Shared));
  EXPECT_TRUE(s.can_take(Access::Exclusive));
  {
    AccessGuard reading(s, Access::Shared);
    EXPECT_TRUE(s.can_take(Access::Shared));  // readers share
    EXPECT_FALSE(s.can_take(Access::Exclusive));
    EXPECT_THROW(AccessGuard(s, Access::Exclusive), AccessRefused);
  }
  {
    AccessGuard writing(s, Access::Exclusive);
    EXPECT_FALSE(s.can_take(Access::Shared));
    EXPECT_THROW(AccessGuard(s, Access::Shared), AccessRefused);
    EXPECT_THROW(AccessGuard(s, Access::Exclusive), AccessRefused);
    {
      Suspension emitting(&s);
      EXPECT_TRUE(s.can_take(Access::Shared));
      AccessGuard handler(s, Access::Exclusive);  // a handler's mutating call
      EXPECT_FALSE(s.can_take(Access::Shared));
      {
        Suspension nested(&s);  // which emits in turn
        EXPECT_TRUE(s.can_take(Access::Exclusive));
      }
      EXPECT_FALSE(s.can_take(Access::Shared));
    }
    EXPECT_FALSE(s.can_take(Access::Shared));  // restored
  }
  EXPECT_EQ(s.shared + s.exclusive + s.suspended, 0u);
}

TEST(AccessState, GuardsReleaseOnTheWayOutOfAFault) {
  AccessState s;
  try {
    AccessGuard writing(s, Access::Exclusive);
    Suspension emitting(&s);
    throw std::runtime_error("fault");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(s.exclusive, 0u);
  EXPECT_EQ(s.suspended, 0u);

  // Without an active exclusive access there is nothing to suspend.
  AccessGuard reading(s, Access::Shared);
  {
    Suspension none(&s);
    EXPECT_EQ(s.suspended, 0u);
  }
  Suspension null(nullptr);
}

TEST(Runtime, WithoutAnEngineServicesFaultAndPrintsGoToStandardError) {
  EXPECT_FALSE(engine_loaded());
  EXPECT_THROW(ticks_msec(), Fault);
  EXPECT_THROW(ObjectHandle().emit_signal("x", int64_t{1}), Fault);
  ::testing::internal::CaptureStderr();
  print_warning("no engine here");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "WARNING: no engine here\n");
  iface::Initialization init{};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(entry(nullptr, nullptr, &init), 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot load"), std::string::npos);
  EXPECT_FALSE(engine_loaded());
}

}  // namespace
