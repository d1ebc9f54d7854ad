#include "shell/runtime.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "fake_shell.h"

namespace brenvo::shell {
namespace {

using namespace std::chrono_literals;

TEST(RuntimeTest, TasksSpawnedFromTheLoopRunOnAWorkerAfterSpawnReturned) {
  testing::EventLoopThread loop;
  // Held by the spawner until spawn_task has returned; recursive, so that a task run inside
  // spawn_task itself would see `spawn_returned` still false instead of deadlocking.
  std::recursive_mutex spawning;
  bool spawn_returned = false;
  std::promise<std::tuple<bool, bool, std::thread::id>> seen;
  std::thread::id loop_thread;

  loop.run_sync([&] {
    loop_thread = std::this_thread::get_id();
    std::lock_guard lock(spawning);
    spawn_task([&] {
      bool returned = false;
      {
        std::lock_guard wait_for_spawner(spawning);
        returned = spawn_returned;
      }
      // The mutex is released first: once the answer is in, the test's locals may be gone.
      seen.set_value({returned, on_worker_thread(), std::this_thread::get_id()});
    });
    spawn_returned = true;
  });

  auto future = seen.get_future();
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  const auto [returned_first, on_worker, task_thread] = future.get();
  EXPECT_TRUE(returned_first);
  EXPECT_TRUE(on_worker);
  EXPECT_NE(task_thread, loop_thread);
  EXPECT_FALSE(on_worker_thread()) << "the test's own thread is no worker";
}

// Tasks block their worker (a dialog until the user closes it); any number of them may be
// blocked at once without keeping a later task from running.
TEST(RuntimeTest, BlockedTasksDoNotStarveLaterOnes) {
  constexpr int kBlocked = 40;
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  bool release = false;
  for (int i = 0; i < kBlocked; ++i) {
    spawn_task([&] {
      std::unique_lock lock(mutex);
      ++running;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
      --running;
      changed.notify_all();
    });
  }
  {
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return running == kBlocked; }))
        << running << " of " << kBlocked << " tasks running at once";
  }
  std::promise<void> later;
  spawn_task([&] { later.set_value(); });
  EXPECT_EQ(later.get_future().wait_for(10s), std::future_status::ready);

  std::unique_lock lock(mutex);
  release = true;
  changed.notify_all();
  EXPECT_TRUE(changed.wait_for(lock, 10s, [&] { return running == 0; }));
}

TEST(RuntimeTest, AFaultingTaskReleasesWhatItHeldAndTheWorkersGoOn) {
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> watch = held;
  for (int i = 0; i < 8; ++i) {
    spawn_task([held] { throw std::runtime_error("internal fault"); });
  }
  held.reset();
  std::promise<void> after;
  spawn_task([&] { after.set_value(); });
  ASSERT_EQ(after.get_future().wait_for(10s), std::future_status::ready);
  for (int i = 0; i < 1000 && !watch.expired(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(watch.expired());
}

// Runs `count` tasks one after another, each spawned once the one before has finished: a page
// making calls in a row.
void run_in_a_row(int count) {
  for (int i = 0; i < count; ++i) {
    std::promise<void> done;
    spawn_task([&] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
  }
}

// Waits until the pool has given memory back more often than `known` times.
bool memory_returned_since(unsigned long known) {
  for (int i = 0; i < 10000; ++i) {
    if (pool_memory_returns() > known) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

// Trimming walks every arena: calls in a row pay nothing for it, and the pool gives the memory
// back once they stop, however few they were.
TEST(RuntimeTest, MemoryGoesBackWhenThePoolGoesQuietNotDuringARunOfCalls) {
  // Whatever earlier work left to trim is trimmed first, after a single call.
  run_in_a_row(1);
  ASSERT_TRUE(memory_returned_since(pool_memory_returns())) << "a single call's memory was not given back";

  const unsigned long before = pool_memory_returns();
  run_in_a_row(200);
  EXPECT_EQ(pool_memory_returns(), before) << "trimmed while the calls went on";
  EXPECT_TRUE(memory_returned_since(before)) << "not trimmed once the calls stopped";
}

}  // namespace
}  // namespace brenvo::shell
