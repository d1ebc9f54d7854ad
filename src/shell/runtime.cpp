#include "shell/runtime.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brenvo::shell {
namespace {

thread_local bool t_on_worker = false;

// Each worker thread allocates from an arena of its own, and the allocator keeps what a burst of
// tasks freed there (large answers above all) for later use; once the pool has gone quiet, that
// memory is better returned (return_free_memory).
//
// The worker pool. Command tasks block their worker for as long as they take (a dialog holds one
// until the user closes it), so the pool grows whenever a task arrives and no worker is free,
// up to kMaxWorkers; above kKeptWorkers, a worker that stays idle for kIdleLifetime ends.
//
// The pool is never destroyed: at exit a worker may still be blocked in a dialog, and joining
// it would keep the process from ending.
class WorkerPool {
 public:
  static constexpr unsigned kKeptWorkers = 4;
  static constexpr unsigned kMaxWorkers = 64;
  static constexpr auto kIdleLifetime = std::chrono::seconds(30);
  // After this many tasks, the worker that leaves the pool idle returns the free memory at once;
  // fewer are trimmed after kIdleLifetime of quiet. A single call now and then costs no trim.
  static constexpr unsigned kTasksBeforeTrim = 32;

  void post(std::function<void()> task) {
    bool start_worker = false;
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      // Each idle worker takes one queued task; start another when the queue outgrows them.
      if (tasks_.size() > idle_ && workers_ < kMaxWorkers) {
        ++workers_;
        start_worker = true;
      }
    }
    if (start_worker) {
      try {
        std::thread([this] { run(); }).detach();
        return;
      } catch (const std::system_error&) {
        // No thread to be had now: the task waits for a worker that is already there.
        std::lock_guard lock(mutex_);
        --workers_;
      }
    }
    ready_.notify_one();
  }

 private:
  void run() {
    t_on_worker = true;
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      const bool woken = ready_.wait_for(lock, kIdleLifetime, [this] { return !tasks_.empty(); });
      --idle_;
      if (!woken && tasks_since_trim_ > 0) {
        // Quiet for a while after some work: what was freed since, answers released late on
        // other threads included, goes back.
        tasks_since_trim_ = 0;
        lock.unlock();
        return_free_memory();
        lock.lock();
      }
      if (!woken && workers_ > kKeptWorkers) break;
      if (tasks_.empty()) continue;

      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      run_one(task);
      // The task and what it holds are released before the worker waits for the next one.
      task = nullptr;
      lock.lock();
      ++tasks_since_trim_;
      // The last busy worker, with nothing queued: a burst is over.
      if (tasks_.empty() && idle_ + 1 == workers_ && tasks_since_trim_ >= kTasksBeforeTrim) {
        tasks_since_trim_ = 0;
        lock.unlock();
        return_free_memory();
        lock.lock();
      }
    }
    --workers_;
  }

  static void run_one(const std::function<void()>& task) {
    // An internal fault that unwinds through a task ends that task only; what it held has been
    // released on the way out, and the worker goes on with the next task.
    try {
      task();
    } catch (...) {
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  unsigned workers_ = 0;
  unsigned idle_ = 0;
  unsigned tasks_since_trim_ = 0;
};

WorkerPool& pool() {
  static WorkerPool* instance = new WorkerPool;
  return *instance;
}

}  // namespace

void spawn_task(std::function<void()> task) { pool().post(std::move(task)); }

bool on_worker_thread() { return t_on_worker; }

void return_free_memory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace brenvo::shell
