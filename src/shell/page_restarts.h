#pragma once

// Whether a web view whose page process ended abnormally loads its page again. It does, so that
// a window whose page the program draws (its title bar, its buttons) comes back, unless the
// page keeps ending: the kPageEndsBeforeGivingUp-th end within kPageEndWindow stops the
// retries, and the window says so and offers a retry of the user's own, which starts the count
// afresh. A page process the program itself ends (a closed window) is no end of this kind and
// is never handed in.
//
// Times are handed in by the caller. One thread; no locks.

#include <chrono>
#include <cstddef>
#include <deque>

namespace brenvo::shell {

inline constexpr std::size_t kPageEndsBeforeGivingUp = 3;
inline constexpr std::chrono::seconds kPageEndWindow{60};

class PageRestarts {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Next { LoadAgain, GiveUp };

  // The page's process ended abnormally at `now`.
  Next page_ended(Clock::time_point now);
  // The user asked for another try: earlier ends no longer count.
  void start_afresh() { ends_.clear(); }

 private:
  std::deque<Clock::time_point> ends_;  // within the window, oldest first
};

}  // namespace brenvo::shell
