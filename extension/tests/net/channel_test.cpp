/*
 * Exercises the channel between a sender and a receiver, within one thread and across two. Values
 * come out in the order sent, and a channel that is merely empty is told apart from one whose
 * sender has closed. What a closed sender left behind is still delivered, and closing the receiver
 * makes further sends fail.
 */
#include "net/channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace tarvoln::net {
namespace {

TEST(Channel, TellsEmptyFromClosedAndHandsOutWhatWasLeft) {
  auto [tx, rx] = channel<int>();
  EXPECT_TRUE(rx.take().empty());
  EXPECT_TRUE(tx.send(1));
  EXPECT_TRUE(tx.send(2));
  tx.close();
  auto a = rx.take();
  auto b = rx.take();
  ASSERT_TRUE(a.value && b.value);
  EXPECT_EQ(*a.value, 1);
  EXPECT_EQ(*b.value, 2);
  auto end = rx.take();
  EXPECT_FALSE(end.value);
  EXPECT_TRUE(end.closed);
}

TEST(Channel, TakeAllHandsOutWhatTheGoneSenderLeftThenTellsTheEnd) {
  auto [tx, rx] = channel<std::string>();
  std::deque<std::string> batch{"kept"};
  tx.send("b");
  tx.send("c");
  // False means the sender is still there, not that nothing came. Values are appended, so what
  // batch already held stays in front.
  EXPECT_FALSE(rx.take_all(batch));
  EXPECT_EQ(batch, (std::deque<std::string>{"kept", "b", "c"}));
  EXPECT_FALSE(rx.take_all(batch));
  EXPECT_EQ(batch.size(), 3u);
  // The last word before the sender went is still handed out, with the news of the end.
  tx.send("last");
  tx.close();
  batch.clear();
  EXPECT_TRUE(rx.take_all(batch));
  EXPECT_EQ(batch, (std::deque<std::string>{"last"}));
  batch.clear();
  EXPECT_TRUE(rx.take_all(batch));
  EXPECT_TRUE(batch.empty());
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
  auto [tx, rx] = channel<int>();
  EXPECT_TRUE(tx.receiver_alive());
  rx.close();
  EXPECT_FALSE(tx.receiver_alive());
  EXPECT_FALSE(tx.send(1));
  Sender<int> moved_from = std::move(tx);
  EXPECT_FALSE(tx.send(1));  // NOLINT: a moved-from end is closed, not broken
}

TEST(Channel, WakesOnFirstValueAndOnSenderEnd) {
  auto [tx, rx] = channel<int>();
  int wakes = 0;
  rx.on_ready([&] { ++wakes; });
  EXPECT_EQ(wakes, 0);
  tx.send(1);
  tx.send(2);  // not empty: the receiver has been told already
  EXPECT_EQ(wakes, 1);
  // Both values must be taken before the next send, since a send wakes the receiver only when it
  // finds the channel empty.
  rx.take();
  rx.take();
  tx.send(3);
  EXPECT_EQ(wakes, 2);
  tx.close();
  EXPECT_EQ(wakes, 3);
  rx.on_ready(nullptr);

  // Installed late, with values waiting: called at once.
  auto [tx2, rx2] = channel<int>();
  tx2.send(1);
  int late = 0;
  rx2.on_ready([&] { ++late; });
  EXPECT_EQ(late, 1);
}

TEST(Channel, KeepsOrderAcrossThreads) {
  auto [tx, rx] = channel<int>();
  constexpr int n = 20000;
  std::thread producer([&tx = tx] {
    for (int i = 0; i < n; ++i) tx.send(i);
    // Lets the loop below end: closed is told only once the last value has been taken, so none is
    // lost.
    tx.close();
  });
  int expected = 0;
  for (;;) {
    auto t = rx.take();
    if (t.value) {
      ASSERT_EQ(*t.value, expected);
      ++expected;
    } else if (t.closed) {
      break;
    } else {
      std::this_thread::yield();
    }
  }
  producer.join();
  EXPECT_EQ(expected, n);
}

}  // namespace
}  // namespace tarvoln::net
