// The book of calls whose arguments arrive in slices: slices join in order, every bound drops the
// call that crosses it with one answer's text, and a dropped or finished call's later slices are
// ignored.

#include <gtest/gtest.h>

#include "shell/page_api/images.h"
#include "shell/sliced_calls.h"

namespace brenvo::shell {
namespace {

using Kind = SliceOutcome::Kind;
using std::chrono::seconds;

const SliceClock::time_point t0{};

// Small bounds, so that each can be crossed with a few bytes.
SlicedCallBook small_book() { return SlicedCallBook({.call_bytes = 10, .pending_bytes = 25, .pending_calls = 3}); }

TEST(SlicedCalls, SlicesJoinInOrderAndTheCallLeavesWhole) {
  SlicedCallBook book = small_book();
  EXPECT_EQ(book.begin("p:1", "save_to_downloads", R"({"a":)", t0).kind, Kind::Kept);
  EXPECT_EQ(book.add("p:1", "1", t0).kind, Kind::Kept);
  EXPECT_EQ(book.add("p:1", "}", t0).kind, Kind::Kept);
  EXPECT_EQ(book.pending_bytes(), 7u);

  const auto call = book.finish("p:1");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->command, "save_to_downloads");
  EXPECT_EQ(call->args_json, R"({"a":1})");
  EXPECT_TRUE(book.empty());
  EXPECT_EQ(book.pending_bytes(), 0u);
  // Once finished, the id is no call of the book's: a second end or a late slice does nothing.
  EXPECT_FALSE(book.finish("p:1"));
  EXPECT_EQ(book.add("p:1", "x", t0).kind, Kind::Ignored);
  EXPECT_TRUE(book.empty());
}

TEST(SlicedCalls, SlicesOfACallNeverBegunAreIgnoredAndNothingIsKept) {
  SlicedCallBook book = small_book();
  EXPECT_EQ(book.add("never", "0123456789", t0).kind, Kind::Ignored);
  EXPECT_FALSE(book.finish("never"));
  EXPECT_TRUE(book.empty());
  EXPECT_EQ(book.pending_bytes(), 0u);
  EXPECT_FALSE(book.next_quiet_time());
}

TEST(SlicedCalls, ACallThatCrossesABoundIsDroppedWithItsAnswerAndItsLaterSlicesAreIgnored) {
  const struct {
    const char* bound;
    const char* error;
  } cases[] = {
      {"call", "Command big is too large: its arguments may be at most 10 bytes"},
      {"pending", "Command big is too large: the calls of a page still sending their arguments may hold at most "
                  "25 bytes together"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.bound);
    SlicedCallBook book = small_book();
    const bool pending_bound = std::string_view(test.bound) == "pending";
    // Another call holds 10 bytes; in the pending case a third holds 10 more.
    ASSERT_EQ(book.begin("other", "small", "0123456789", t0).kind, Kind::Kept);
    if (pending_bound) {
      ASSERT_EQ(book.begin("third", "small", "0123456789", t0).kind, Kind::Kept);
    }

    ASSERT_EQ(book.begin("big", "big", "01234", t0).kind, Kind::Kept);
    // The call bound is met exactly before it is crossed; the pending one is crossed on the way.
    const SliceOutcome crossing = book.add("big", pending_bound ? "567" : "56789x", t0);
    EXPECT_EQ(crossing.kind, Kind::Dropped);
    EXPECT_EQ(crossing.error, test.error);

    EXPECT_EQ(book.add("big", "1", t0).kind, Kind::Ignored);
    EXPECT_FALSE(book.finish("big"));
    // The other calls are whole, and only their bytes are held.
    EXPECT_EQ(book.pending_bytes(), pending_bound ? 20u : 10u);
    const auto other = book.finish("other");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->args_json, "0123456789");
  }
}

TEST(SlicedCalls, OnlySoManyCallsArePendingAtOnce) {
  SlicedCallBook book = small_book();
  for (const char* id : {"a", "b", "c"}) {
    ASSERT_EQ(book.begin(id, "cmd", "x", t0).kind, Kind::Kept);
  }
  const SliceOutcome fourth = book.begin("d", "save_to_downloads", "x", t0);
  EXPECT_EQ(fourth.kind, Kind::Dropped);
  EXPECT_EQ(fourth.error,
            "Command save_to_downloads was refused: at most 3 calls of a page may be sending their arguments at once");
  EXPECT_EQ(book.add("d", "y", t0).kind, Kind::Ignored);
  // The calls before it go on; once one has finished there is room again.
  ASSERT_TRUE(book.finish("a"));
  EXPECT_EQ(book.begin("d", "cmd", "x", t0).kind, Kind::Kept);
  EXPECT_EQ(book.pending_bytes(), 3u);
}

TEST(SlicedCalls, ACallIdThatBeginsAgainStartsOver) {
  SlicedCallBook book = small_book();
  ASSERT_EQ(book.begin("p:1", "first", "01234", t0).kind, Kind::Kept);
  ASSERT_EQ(book.begin("p:1", "second", "abc", t0).kind, Kind::Kept);
  EXPECT_EQ(book.pending_bytes(), 3u);
  const auto call = book.finish("p:1");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->command, "second");
  EXPECT_EQ(call->args_json, "abc");
}

TEST(SlicedCalls, CallsWhoseSlicesStopAreDroppedAfterTheQuietTime) {
  SlicedCallBook book(SliceBounds{.quiet_time = seconds(30)});
  ASSERT_EQ(book.begin("early", "save_to_downloads", "x", t0).kind, Kind::Kept);
  ASSERT_EQ(book.begin("late", "print_pdf", "x", t0 + seconds(20)).kind, Kind::Kept);
  EXPECT_EQ(book.next_quiet_time(), t0 + seconds(30));
  // A slice keeps its call alive for another quiet time.
  ASSERT_EQ(book.add("early", "y", t0 + seconds(25)).kind, Kind::Kept);
  EXPECT_EQ(book.next_quiet_time(), t0 + seconds(50));

  EXPECT_TRUE(book.drop_quiet(t0 + seconds(49)).empty());
  const auto dropped = book.drop_quiet(t0 + seconds(50));
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].call_id, "late");
  EXPECT_EQ(dropped[0].error, "Command print_pdf was dropped: no slice of its arguments came for 30 s");
  EXPECT_EQ(book.add("late", "z", t0 + seconds(51)).kind, Kind::Ignored);
  EXPECT_EQ(book.pending_bytes(), 2u);

  ASSERT_EQ(book.drop_quiet(t0 + seconds(55)).size(), 1u);
  EXPECT_TRUE(book.empty());
  EXPECT_FALSE(book.next_quiet_time());
}

TEST(SlicedCalls, ANewDocumentDropsEveryCallUnanswered) {
  SlicedCallBook book = small_book();
  ASSERT_EQ(book.begin("a", "cmd", "0123", t0).kind, Kind::Kept);
  ASSERT_EQ(book.begin("b", "cmd", "4567", t0).kind, Kind::Kept);
  book.drop_all();
  EXPECT_TRUE(book.empty());
  EXPECT_EQ(book.pending_bytes(), 0u);
  EXPECT_FALSE(book.next_quiet_time());
  EXPECT_EQ(book.add("a", "x", t0).kind, Kind::Ignored);
  EXPECT_FALSE(book.finish("b"));
}

TEST(SlicedCalls, TheLargestCallThePageApiMakesFitsTheBounds) {
  // plugin:image|new with the largest image: its RGBA bytes as Base64, in its JSON arguments.
  const std::size_t rgba_bytes = page_api::kMaxImagePixels * 4;
  const std::size_t base64_chars = (rgba_bytes + 2) / 3 * 4;
  const std::size_t args_bytes = base64_chars + std::string(R"({"rgba":"","width":4096,"height":4096})").size();
  EXPECT_LE(args_bytes, kMaxCallArgsBytes);
  EXPECT_GE(kMaxPendingArgsBytes, kMaxCallArgsBytes);
  EXPECT_EQ(call_too_large_text("save_to_downloads", kMaxCallArgsBytes),
            "Command save_to_downloads is too large: its arguments may be at most 512 MiB");
}

}  // namespace
}  // namespace brenvo::shell
