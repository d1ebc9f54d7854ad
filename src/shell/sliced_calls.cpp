/*
 * Keeps each pending call's command, argument text and time of last slice in a map keyed by call
 * id, beside a running byte total. begin and add both go through append, which checks the per-call
 * and total bounds before copying. Every path that removes a call (drop, finish, drop_quiet, a
 * restarted begin) first subtracts its text size, so pending_bytes_ stays the sum of the texts
 * held.
 */
#include "shell/sliced_calls.h"

#include <algorithm>

#include "formats/fill_buffer.h"

namespace brenvo::shell {
namespace {

// duration_cast truncates, so a quiet time of 30.9 s reads as "30 s".
std::string seconds_text(SliceClock::duration duration) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(duration).count()) + " s";
}

std::string command_text(std::string_view command) {
  std::string text = "Command ";
  return text.append(command);
}

// A call's text grows by doubling, up to the largest a call may hold, each new buffer advised for
// huge pages before the text so far is copied into it: tens of MiB of arguments then cost a few
// dozen page faults. `limit` is at least the size the text grows to.
void append_slice(std::string& text, std::string_view slice, std::size_t limit) {
  // append has already checked needed against the limit, so clamp's bounds are ordered; with
  // capacity 4 MiB and needed 5 MiB the new buffer reserves 8 MiB unless the limit is lower.
  const std::size_t needed = text.size() + slice.size();
  if (needed > text.capacity()) {
    std::string grown;
    grown.reserve(std::clamp(text.capacity() * 2, needed, limit));
    formats::advise_huge_pages(grown.data(), grown.capacity());
    grown.append(text);
    text.swap(grown);
  }
  text.append(slice);
}

}  // namespace

SliceOutcome SlicedCallBook::begin(std::string_view call_id, std::string_view command, std::string_view slice,
                                   SliceClock::time_point now) {
  // The old slices leave the total before the count bound is tested, so a restart never counts
  // against itself.
  if (const auto found = calls_.find(call_id); found != calls_.end()) {
    pending_bytes_ -= found->second.text.size();
    calls_.erase(found);
  }
  // Tested before the new entry exists: with pending_calls at 16 and 16 held, the seventeenth is
  // refused and none held is touched.
  if (calls_.size() >= bounds_.pending_calls) {
    return {SliceOutcome::Kind::Dropped, command_text(command) + " was refused: at most " +
                                             std::to_string(bounds_.pending_calls) +
                                             " calls of a page may be sending their arguments at once"};
  }
  const auto call = calls_.emplace(std::string(call_id), Pending{std::string(command), {}, now}).first;
  // The first slice meets the same bounds as later ones; if it crosses one, append erases the
  // entry just made.
  return append(call, slice, now);
}

SliceOutcome SlicedCallBook::add(std::string_view call_id, std::string_view slice, SliceClock::time_point now) {
  const auto call = calls_.find(call_id);
  // No error text, so a call already answered through a drop is never answered again.
  if (call == calls_.end()) return {SliceOutcome::Kind::Ignored, {}};
  return append(call, slice, now);
}

SliceOutcome SlicedCallBook::append(Calls::iterator call, std::string_view slice, SliceClock::time_point now) {
  Pending& pending = call->second;
  // The per-call bound is tested first, so a call too large on its own gets that message even when
  // the total is also crossed.
  if (pending.text.size() + slice.size() > bounds_.call_bytes) {
    return drop(call, call_too_large_text(pending.command, bounds_.call_bytes));
  }
  if (pending_bytes_ + slice.size() > bounds_.pending_bytes) {
    return drop(call, command_text(pending.command) +
                          " is too large: the calls of a page still sending their arguments may hold at most " +
                          size_bound_text(bounds_.pending_bytes) + " together");
  }
  append_slice(pending.text, slice, bounds_.call_bytes);
  pending_bytes_ += slice.size();
  pending.last_slice = now;
  return {SliceOutcome::Kind::Kept, {}};
}

SliceOutcome SlicedCallBook::drop(Calls::iterator call, std::string error) {
  pending_bytes_ -= call->second.text.size();
  calls_.erase(call);
  return {SliceOutcome::Kind::Dropped, std::move(error)};
}

std::optional<AssembledCall> SlicedCallBook::finish(std::string_view call_id) {
  const auto call = calls_.find(call_id);
  if (call == calls_.end()) return std::nullopt;
  pending_bytes_ -= call->second.text.size();
  AssembledCall assembled{std::move(call->second.command), std::move(call->second.text)};
  calls_.erase(call);
  return assembled;
}

std::vector<DroppedCall> SlicedCallBook::drop_quiet(SliceClock::time_point now) {
  std::vector<DroppedCall> dropped;
  for (auto call = calls_.begin(); call != calls_.end();) {
    // A call exactly quiet_time old is dropped: last slice at 0 s, quiet time 30 s, now 30 s gives
    // 30 < 30, false.
    if (now - call->second.last_slice < bounds_.quiet_time) {
      ++call;
      continue;
    }
    dropped.push_back({call->first, command_text(call->second.command) +
                                        " was dropped: no slice of its arguments came for " +
                                        seconds_text(bounds_.quiet_time)});
    pending_bytes_ -= call->second.text.size();
    call = calls_.erase(call);
  }
  return dropped;
}

void SlicedCallBook::drop_all() {
  calls_.clear();
  pending_bytes_ = 0;
}

std::optional<SliceClock::time_point> SlicedCallBook::next_quiet_time() const {
  std::optional<SliceClock::time_point> next;
  for (const auto& [id, call] : calls_) {
    const auto quiet = call.last_slice + bounds_.quiet_time;
    // The earliest deadline over all calls, so drop_quiet at that moment drops at least one if no
    // slice came.
    if (!next || quiet < *next) next = quiet;
  }
  return next;
}

}  // namespace brenvo::shell
