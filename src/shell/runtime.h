#pragma once

// The asynchronous run time: a pool of worker threads on which command tasks run. A task never
// runs on the event-loop thread, and spawning returns before any part of the task has run.

#include <functional>

namespace brenvo::shell {

// Queues `task` on the process-wide worker pool and returns at once.
void spawn_task(std::function<void()> task);

// True on a worker thread of the pool.
bool on_worker_thread();

// Gives the memory the allocator holds free back to the system (glibc keeps what a burst freed
// for later use). Any thread; it walks every arena, so for after a burst, not for every call.
void return_free_memory();

// How many times the worker pool has given the free memory back after its tasks (a count for
// tests and diagnostics).
unsigned long pool_memory_returns();

}  // namespace brenvo::shell
