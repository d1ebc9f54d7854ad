#include "shell/page_restarts.h"

namespace brenvo::shell {

PageRestarts::Next PageRestarts::page_ended(Clock::time_point now) {
  while (!ends_.empty() && now - ends_.front() >= kPageEndWindow) ends_.pop_front();
  ends_.push_back(now);
  if (ends_.size() < kPageEndsBeforeGivingUp) return Next::LoadAgain;
  // Given up: the next try is the user's, and it counts from nothing.
  ends_.clear();
  return Next::GiveUp;
}

}  // namespace brenvo::shell
