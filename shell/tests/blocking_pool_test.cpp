/*
 * Tests BlockingPool, which runs submitted jobs on worker threads. It adds a worker when all are
 * busy instead of queueing. A worker left idle is reused, and it leaves after the idle time given
 * to the constructor. A job that throws does not stop later jobs.
 */
#include "dispatch/blocking_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <vector>

namespace murra {
namespace {

using namespace std::chrono_literals;

TEST(BlockingPool, HangingJobsNeverDelayTheNextOne) {
  BlockingPool pool;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  constexpr int kHanging = 6;
  // The latch reaches zero only if all six jobs are inside their wait at once, so a pool that
  // queued them would hang at started.wait().
  std::latch started(kHanging);
  for (int i = 0; i < kHanging; ++i) {
    ASSERT_TRUE(pool.submit([&started, released] {
      started.count_down();
      released.wait();
    }));
  }
  // Every hanging job runs at once: the pool grew instead of queueing them.
  started.wait();
  std::promise<int> answer;
  // This job must finish while six others are still blocked, so at least seven workers must exist.
  ASSERT_TRUE(pool.submit([&answer] { answer.set_value(42); }));
  auto result = answer.get_future();
  ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(result.get(), 42);
  EXPECT_GE(pool.workers(), static_cast<std::size_t>(kHanging + 1));
  // Releasing the hanging jobs lets them return before the pool is destroyed at the end of the
  // test.
  release.set_value();
}

TEST(BlockingPool, IdleWorkersAreReusedAndThenLeave) {
  // The idle time is 200 milliseconds.
  BlockingPool pool(200ms);
  auto wait_until = [](auto condition) {
    // The check is retried up to 500 times, 10 milliseconds apart, so about five seconds in all.
    for (int i = 0; i < 500 && !condition(); ++i) std::this_thread::sleep_for(10ms);
    return condition();
  };
  for (int round = 0; round < 3; ++round) {
    std::promise<void> done;
    ASSERT_TRUE(pool.submit([&done] { done.set_value(); }));
    ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
    // The worker waits for the next job instead of ending.
    ASSERT_TRUE(wait_until([&] { return pool.idleWorkers() == 1; }));
    EXPECT_EQ(pool.workers(), 1u);
  }
  // No further job arrives, so the last worker ends once its idle time passes.
  EXPECT_TRUE(wait_until([&] { return pool.workers() == 0; }));
}

TEST(BlockingPool, AThrowingJobDoesNotEndThePool) {
  BlockingPool pool;
  ASSERT_TRUE(pool.submit([] { throw std::runtime_error("boom"); }));
  std::promise<void> done;
  ASSERT_TRUE(pool.submit([&done] { done.set_value(); }));
  EXPECT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
}

}  // namespace
}  // namespace murra
