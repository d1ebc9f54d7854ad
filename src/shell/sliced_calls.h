#pragma once

// The calls whose arguments a page sends in slices, as the command bridge of one web view keeps
// them until their last slice. A call's first slice names its command; the bridge puts a call
// into the book only once the access check has admitted it, so a refused page has nothing kept.
//
// The book keeps bounds: a call's arguments may not outgrow the largest call the program
// accepts, all pending calls of the web view together may not outgrow a second bound, and only
// so many calls may be pending at once. A call that would cross a bound is dropped at once, and
// the outcome carries the text of its one answer; later slices and the end of a call the book
// does not hold (dropped, never begun, already finished) are ignored, so no call is answered
// twice. The bridge drops every call when the web view's document goes (drop_all), and calls
// whose slices stopped coming (drop_quiet).
//
// Times are handed in by the caller. One thread (the bridge's); no locks.

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/page_call.h"

namespace brenvo::shell {

// A call's arguments may be at most kMaxCallArgsBytes (page_call.h), the largest the program
// accepts. All calls of one web view whose slices are still arriving may hold this much together:
// two of the largest.
inline constexpr std::size_t kMaxPendingArgsBytes = std::size_t{1024} << 20;
// Calls of one web view whose slices are still arriving at once.
inline constexpr std::size_t kMaxPendingCalls = 16;
// A pending call that gets no slice for this long is dropped.
inline constexpr std::chrono::seconds kSliceQuietTime{30};

using SliceClock = std::chrono::steady_clock;

struct SliceBounds {
  std::size_t call_bytes = kMaxCallArgsBytes;
  std::size_t pending_bytes = kMaxPendingArgsBytes;
  std::size_t pending_calls = kMaxPendingCalls;
  SliceClock::duration quiet_time = kSliceQuietTime;
};

// What became of a slice.
struct SliceOutcome {
  enum class Kind {
    Kept,     // the call is pending
    Ignored,  // no pending call has this id: nothing is kept, nothing is answered
    Dropped,  // the call crossed a bound and is gone: answer it with `error`
  };
  Kind kind = Kind::Kept;
  std::string error;
};

// A call whose slices are all in: its command and the JSON text of its arguments.
struct AssembledCall {
  std::string command;
  std::string args_json;
};

// A call the book dropped, and the text of its answer.
struct DroppedCall {
  std::string call_id;
  std::string error;
};

class SlicedCallBook {
 public:
  explicit SlicedCallBook(SliceBounds bounds = {}) : bounds_(bounds) {}

  // The first slice of the admitted call `call_id` of `command`. An id that is pending already
  // starts over: the slices before are dropped unanswered, the call's one answer is still to come.
  SliceOutcome begin(std::string_view call_id, std::string_view command, std::string_view slice,
                     SliceClock::time_point now);
  // The next slice of call `call_id`.
  SliceOutcome add(std::string_view call_id, std::string_view slice, SliceClock::time_point now);
  // Takes call `call_id` out with all its slices; none when it is not pending.
  std::optional<AssembledCall> finish(std::string_view call_id);

  // Drops the calls that got no slice for the quiet time up to `now`; each is to be answered.
  std::vector<DroppedCall> drop_quiet(SliceClock::time_point now);
  // Drops every call unanswered: the document that sent them is gone, and nobody waits.
  void drop_all();

  // When the next pending call falls quiet; none while nothing is pending.
  std::optional<SliceClock::time_point> next_quiet_time() const;
  bool empty() const { return calls_.empty(); }
  bool holds(std::string_view call_id) const { return calls_.find(call_id) != calls_.end(); }
  // The bytes of arguments held for all pending calls.
  std::size_t pending_bytes() const { return pending_bytes_; }

 private:
  struct Pending {
    std::string command;
    std::string text;
    SliceClock::time_point last_slice;
  };
  using Calls = std::map<std::string, Pending, std::less<>>;

  SliceOutcome append(Calls::iterator call, std::string_view slice, SliceClock::time_point now);
  SliceOutcome drop(Calls::iterator call, std::string error);

  SliceBounds bounds_;
  Calls calls_;
  std::size_t pending_bytes_ = 0;
};

}  // namespace brenvo::shell
