/*
 * Tests that BRENVO_TRY and BRENVO_TRY_STATUS return the first failure unchanged and pass values
 * through, including a move-only std::unique_ptr.
 */
#include "base/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace brenvo {
namespace {

Result<int> half(int x) {
  if (x % 2 != 0) return fail("odd: " + std::to_string(x));
  return x / 2;
}

Status not_negative(int x) {
  if (x < 0) return fail("negative");
  return {};
}

Result<int> quarter(int x) {
  // quarter(6) gets 3 from the first step and then fails with "odd: 3"; quarter(5) already fails
  // at the first step.
  BRENVO_TRY(int h, half(x));
  BRENVO_TRY(auto q, half(h));
  return q;
}

Status checked_half(int x) {
  // BRENVO_TRY_STATUS takes a Status or a Result<int> alike, and the value of a Result is thrown
  // away.
  BRENVO_TRY_STATUS(not_negative(x));
  BRENVO_TRY_STATUS(half(x));
  return {};
}

Result<std::unique_ptr<int>> boxed(bool ok) {
  if (!ok) return fail("no box");
  return std::make_unique<int>(7);
}

Result<int> unboxed(bool ok) {
  BRENVO_TRY(auto box, boxed(ok));  // move-only values pass through
  return *box;
}

TEST(Try, PassesTheFirstFailureOnAndTheValueThrough) {
  EXPECT_EQ(*quarter(8), 2);
  EXPECT_EQ(quarter(6).error(), "odd: 3");
  EXPECT_EQ(quarter(5).error(), "odd: 5");
  EXPECT_EQ(*unboxed(true), 7);
  EXPECT_EQ(unboxed(false).error(), "no box");
}

TEST(TryStatus, ReturnsTheFailureOfAnyResultKind) {
  EXPECT_TRUE(checked_half(4).ok());
  EXPECT_EQ(checked_half(-2).error(), "negative");
  EXPECT_EQ(checked_half(3).error(), "odd: 3");
}

}  // namespace
}  // namespace brenvo
