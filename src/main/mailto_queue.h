#pragma once

// mailto addresses waiting for the page of window "main". One per application (managed state).
// Its lock is the only lock of the program's own code: it is held while `queue` and `ready` are
// read or changed and while a script text is built, never while a script runs or a window
// request is posted.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brenvo {

class MailtoQueue {
 public:
  // Takes one mailto URL text. While the page is ready the answer is the script that delivers
  // it at once; otherwise the text waits in the queue and there is no script.
  std::optional<std::string> offer(std::string url_text);

  // A load of window "main" has started: later URLs wait.
  void mark_loading();
  // A load has finished: the page is ready, and the answer is the one script that delivers
  // everything queued so far (nothing when the queue is empty).
  std::optional<std::string> mark_loaded();

  // For inspection: the waiting texts, oldest first, and whether the page is ready.
  std::vector<std::string> pending() const;
  bool ready() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> queue_;
  bool ready_ = false;
};

}  // namespace brenvo
