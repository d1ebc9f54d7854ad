#include "shell/runtime.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace brenvo::shell {
namespace {

thread_local bool t_on_worker = false;
std::atomic<unsigned long> g_pool_memory_returns{0};

// The pool's trim: return_free_memory, counted.
void pool_return_free_memory() {
  g_pool_memory_returns.fetch_add(1, std::memory_order_relaxed);
  return_free_memory();
}

// The cores this process may run on (its affinity, where the system tells it).
unsigned usable_cores() {
#if defined(__linux__)
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

// Each worker thread allocates from an arena of its own, and the allocator keeps what a burst of
// tasks freed there (large answers above all) for later use; once the pool has gone quiet, that
// memory is better returned (return_free_memory). Quiet means no task for kQuietBeforeTrim
// after the last one: a trim walks every arena, which calls in a row should not pay for.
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
  // How long the pool stays without a task, after some, before it returns the free memory: far
  // longer than the gaps between the calls of a run, short beside the memory's time in a snapshot.
  static constexpr auto kQuietBeforeTrim = std::chrono::seconds(1);
  // A worker that has just finished a task looks for the next one this long before it sleeps:
  // calls come in runs (a page's start, a list it walks), and a worker that is still awake takes
  // the next one without the system waking a thread for it. Only where the process has cores to
  // spare: on two, the awake worker would take the core the event loop and the page need.
  static constexpr auto kAwakeAfterTask = std::chrono::microseconds(300);
  static constexpr unsigned kCoresToStayAwake = 3;

  void post(std::function<void()> task) {
    bool start_worker = false;
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      queued_.store(tasks_.size(), std::memory_order_release);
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
    const auto has_task = [this] { return !tasks_.empty(); };
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      if (tasks_.empty()) {
        lock.unlock();
        stay_awake();
        lock.lock();
      }
      bool woken = true;
      if (tasks_.empty() && trim_due_ && !watching_for_quiet_) {
        // One idle worker at a time waits out the quiet after some work, then trims; what was
        // freed since, answers released late on other threads included, goes back.
        watching_for_quiet_ = true;
        for (;;) {
          const std::uint64_t taken = tasks_taken_;
          woken = ready_.wait_for(lock, kQuietBeforeTrim, has_task);
          if (woken) break;
          // Another worker took a task meanwhile: the quiet starts again.
          if (tasks_taken_ != taken) continue;
          trim_due_ = false;
          lock.unlock();
          pool_return_free_memory();
          lock.lock();
          break;
        }
        watching_for_quiet_ = false;
      }
      if (tasks_.empty()) woken = ready_.wait_for(lock, kIdleLifetime, has_task);
      --idle_;
      if (!woken && workers_ > kKeptWorkers) break;
      if (tasks_.empty()) continue;

      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      ++tasks_taken_;
      queued_.store(tasks_.size(), std::memory_order_release);
      lock.unlock();
      run_one(task);
      // The task and what it holds are released before the worker waits for the next one.
      task = nullptr;
      lock.lock();
      trim_due_ = true;
    }
    --workers_;
  }

  // Waits, awake, until a task is queued or kAwakeAfterTask has passed.
  void stay_awake() {
    static const bool spare_cores = usable_cores() >= kCoresToStayAwake;
    if (!spare_cores) return;
    const auto until = std::chrono::steady_clock::now() + kAwakeAfterTask;
    while (queued_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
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
  std::atomic<std::size_t> queued_{0};  // tasks_.size(), read without the lock
  unsigned workers_ = 0;
  unsigned idle_ = 0;
  std::uint64_t tasks_taken_ = 0;
  bool trim_due_ = false;           // a task has run since the last trim
  bool watching_for_quiet_ = false;  // an idle worker waits for the quiet that makes it trim
};

WorkerPool& pool() {
  static WorkerPool* instance = new WorkerPool;
  return *instance;
}

}  // namespace

void spawn_task(std::function<void()> task) { pool().post(std::move(task)); }

bool on_worker_thread() { return t_on_worker; }

unsigned long pool_memory_returns() { return g_pool_memory_returns.load(std::memory_order_relaxed); }

void return_free_memory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace brenvo::shell
