// The worker of a blocking call (a request, a database call): what the call
// holds (a run's statement, its bound inputs, the connection) is let go on
// the worker before the call counts as ended, so that the caller frees it
// last, on its own thread; a call given up keeps it until the call ends. One
// worker serves the calls one after another; a call given up takes its
// worker with it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/CallWorker.h"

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

// The thread a call ran on, waited for until it ended.
std::thread::id RunOn() {
  auto where = std::make_shared<std::thread::id>();
  CallWorker call([where] { *where = std::this_thread::get_id(); });
  EXPECT_TRUE(call.Wait(10000));
  return *where;
}

TEST(CallWorker, CallsOneAfterAnotherShareOneWorkerUntilOneIsGivenUp) {
  const std::thread::id first = RunOn();
  EXPECT_NE(first, std::this_thread::get_id());
  for (int round = 0; round < 20; ++round) ASSERT_EQ(RunOn(), first) << "round " << round;

  // Given up: its worker goes with it and still runs the call.
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto where = std::make_shared<std::thread::id>();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  {
    CallWorker call([release, where, finished] {
      *where = std::this_thread::get_id();
      while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      *finished = true;
    });
    EXPECT_FALSE(call.Wait(20));
  }
  // The next calls get a new worker while the given-up one is still busy,
  // and keep it.
  const std::thread::id next = RunOn();
  EXPECT_FALSE(*finished);
  EXPECT_NE(next, first);
  EXPECT_EQ(RunOn(), next);
  *release = true;
  for (int i = 0; i < 10000 && !*finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(*finished);
  EXPECT_EQ(*where, first);
  EXPECT_EQ(RunOn(), next);
}

TEST(CallWorker, CallsFromSeveralThreadsAtOnceEachRunAndEnd) {
  std::vector<std::thread> callers;
  std::atomic<int> ran{0};
  for (int i = 0; i < 8; ++i) {
    callers.emplace_back([&ran] {
      for (int round = 0; round < 50; ++round) {
        CallWorker call([&ran] { ++ran; });
        EXPECT_TRUE(call.Wait(10000));
      }
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(ran, 8 * 50);
}

}  // namespace
