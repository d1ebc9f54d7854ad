#pragma once

// Work handed to the GUI thread from any thread. Every task posted here either runs on the GUI
// thread or, once the event loop has ended, is dropped; a caller that waits for an answer is
// released in both cases, so no thread stays blocked on a loop that will never run again.

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include <QObject>
#include <QPointer>

namespace brenvo::shell::qt {

class GuiThread {
 public:
  // Binds to the calling thread, which must be the GUI thread, and to its event loop.
  GuiThread();
  ~GuiThread();
  GuiThread(const GuiThread&) = delete;
  GuiThread& operator=(const GuiThread&) = delete;

  static bool is_current();

  // Queues `task` for the GUI thread; false once the loop has been closed.
  bool post(std::function<void()> task);

  // Runs `task` on the GUI thread and waits for its result: at once when already there.
  // Nothing when the loop has been closed before the task could run.
  template <class Fn>
  auto call(Fn&& task) -> std::optional<std::invoke_result_t<Fn&>> {
    using T = std::invoke_result_t<Fn&>;
    static_assert(!std::is_void_v<T>, "a task whose caller waits gives an answer");
    if (is_current()) return std::optional<T>(task());
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> answer = promise->get_future();
    // The task is the promise's only owner: a dropped task destroys it unfulfilled, which
    // releases the waiter below.
    const bool posted = post([promise = std::move(promise), &task]() mutable { promise->set_value(task()); });
    if (!posted) return std::nullopt;
    try {
      return std::optional<T>(answer.get());
    } catch (const std::future_error&) {
      return std::nullopt;
    }
  }

  // Refuses further tasks and drops those still waiting. Called on the GUI thread when the event
  // loop has ended.
  void close();
  bool closed() const;

 private:
  void schedule_drain();
  void run_next();

  mutable std::mutex mutex_;
  std::deque<std::function<void()>> pending_;
  bool closed_ = false;
  bool drain_scheduled_ = false;
  QObject* receiver_ = nullptr;
};

}  // namespace brenvo::shell::qt
