// The worker of a database call: what the call holds (the run's statement,
// its bound inputs, the connection) is let go on the worker before the call
// counts as ended, so that the caller frees it last, on its own thread; a
// call given up keeps it until the call ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/odbc/CallWorker.h"

namespace {

TEST(CallWorker, WhatTheCallHoldsIsLetGoBeforeItCountsAsEnded) {
  for (int round = 0; round < 200; ++round) {
    auto held = std::make_shared<int>(round);
    std::weak_ptr<int> watch = held;
    CallWorker call([held] {});
    held.reset();
    ASSERT_TRUE(call.Wait(10000));
    // The worker object is still alive here, as it is in the caller's frame.
    ASSERT_TRUE(watch.expired()) << "round " << round;
  }
}

TEST(CallWorker, ACallGivenUpKeepsWhatItHoldsUntilItEnds) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  {
    CallWorker call([held, release] {
      while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_EQ(*held, 7);
    });
    held.reset();
    EXPECT_FALSE(call.Wait(20));
  }
  EXPECT_FALSE(watch.expired()) << "the call still runs";
  *release = true;
  for (int i = 0; i < 10000 && !watch.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(watch.expired()) << "the call ended and let go";
}

}  // namespace
