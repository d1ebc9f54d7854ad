#include "shell/runtime.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace brenvo::shell {
namespace {

thread_local bool t_on_worker = false;

// A fixed pool sized for blocking tasks: a dialog holds its worker until the user closes it,
// so the pool never drops below four threads even on a two-core machine.
class WorkerPool {
 public:
  WorkerPool() {
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 4u, 16u);
    for (unsigned i = 0; i < count; ++i) {
      workers_.emplace_back([this] { run(); });
    }
  }

  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (auto& worker : workers_) worker.join();
  }

  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
  }

 private:
  void run() {
    t_on_worker = true;
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

WorkerPool& pool() {
  static WorkerPool instance;
  return instance;
}

}  // namespace

void spawn_task(std::function<void()> task) { pool().post(std::move(task)); }

bool on_worker_thread() { return t_on_worker; }

}  // namespace brenvo::shell
