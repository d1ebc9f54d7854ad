#include "shell/page_restarts.h"

#include <gtest/gtest.h>

namespace brenvo::shell {
namespace {

TEST(PageRestarts, LoadsAgainUntilTheThirdEndWithinAMinute) {
  using namespace std::chrono_literals;
  PageRestarts restarts;
  const auto start = PageRestarts::Clock::time_point{} + 1h;
  EXPECT_EQ(restarts.page_ended(start), PageRestarts::Next::LoadAgain);
  EXPECT_EQ(restarts.page_ended(start + 10s), PageRestarts::Next::LoadAgain);
  EXPECT_EQ(restarts.page_ended(start + 59s), PageRestarts::Next::GiveUp);

  // Ends spread wider than the window never add up.
  PageRestarts spread;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(spread.page_ended(start + i * 31s), PageRestarts::Next::LoadAgain) << i;
  }

  // After giving up, and after the user's retry, the count starts from nothing.
  EXPECT_EQ(restarts.page_ended(start + 60s), PageRestarts::Next::LoadAgain);
  restarts.start_afresh();
  EXPECT_EQ(restarts.page_ended(start + 61s), PageRestarts::Next::LoadAgain);
  EXPECT_EQ(restarts.page_ended(start + 62s), PageRestarts::Next::LoadAgain);
  EXPECT_EQ(restarts.page_ended(start + 63s), PageRestarts::Next::GiveUp);
}

}  // namespace
}  // namespace brenvo::shell
