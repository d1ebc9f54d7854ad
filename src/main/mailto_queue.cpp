/*
 * Holds mailto texts until window "main"'s page is ready. Every member takes the one lock, and the
 * scripts it returns are run by the caller only after that lock is released.
 */
#include "main/mailto_queue.h"

#include "main/link_scripts.h"

namespace brenvo {

std::optional<std::string> MailtoQueue::offer(std::string url_text) {
  std::lock_guard guard(lock_);
  if (ready_) return build_mailto_queue_script({std::move(url_text)});
  queue_.push_back(std::move(url_text));
  return std::nullopt;
}

void MailtoQueue::mark_loading() {
  std::lock_guard guard(lock_);
  ready_ = false;
}

std::optional<std::string> MailtoQueue::mark_loaded() {
  std::lock_guard guard(lock_);
  ready_ = true;
  if (queue_.empty()) return std::nullopt;
  std::vector<std::string> taken;
  // The swap leaves the queue empty in the same locked step, so each text is delivered once.
  taken.swap(queue_);
  return build_mailto_queue_script(taken);
}

std::vector<std::string> MailtoQueue::pending() const {
  std::lock_guard guard(lock_);
  return queue_;
}

bool MailtoQueue::ready() const {
  std::lock_guard guard(lock_);
  return ready_;
}

}  // namespace brenvo
