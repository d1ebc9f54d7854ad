#pragma once

// The asynchronous run time: a pool of worker threads on which command tasks run. A task never
// runs on the event-loop thread, and spawning returns before any part of the task has run.

#include <functional>

namespace brenvo::shell {

// Queues `task` on the process-wide worker pool and returns at once.
void spawn_task(std::function<void()> task);

// True on a worker thread of the pool.
bool on_worker_thread();

}  // namespace brenvo::shell
