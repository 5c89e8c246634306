/*
 * Checks that BuiltOnce builds its value a single time, hands the same object to racing callers,
 * and stays open to another try when the build throws.
 */
#include "base/once.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/fault.hpp"

using namespace tarvoln;

TEST(BuiltOnce, OneBuildUnderRacingThreads) {
  BuiltOnce<int> table;
  std::atomic<int> builds{0};
  std::vector<std::thread> threads;
  std::vector<const int*> seen(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      seen[i] = &table.get([&] {
        ++builds;
        // Holds the first build open so that other threads can call get while it runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 42;
      });
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(builds.load(), 1);
  for (const int* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(*seen[0], 42);
}

TEST(BuiltOnce, FailedBuildIsTriedAgain) {
  BuiltOnce<int> table;
  int calls = 0;
  auto build = [&] {
    // The throw must leave nothing stored: the second call builds 7 and the third reuses it, so
    // calls ends at 2.
    if (++calls == 1) content_fault("every cave has a mouth");
    return 7;
  };
  EXPECT_THROW(table.get(build), ContentFault);
  EXPECT_EQ(table.get(build), 7);
  EXPECT_EQ(table.get(build), 7);
  EXPECT_EQ(calls, 2);
}
