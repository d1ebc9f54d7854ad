#include "shell/shown_document.h"

#include <utility>

namespace brenvo::shell {
namespace {

// Marks are never reused within a run, so a mark that outlived its web view (a task's, a window
// closed and made again under the same label) never matches a later document.
std::atomic<ShownDocument::Mark> g_next_mark{1};

std::shared_ptr<std::atomic<bool>> new_life() { return std::make_shared<std::atomic<bool>>(true); }

}  // namespace

ShownDocument::ShownDocument(std::string committed_entry)
    : mark_(g_next_mark++), life_(new_life()), entry_(std::move(committed_entry)) {}

ShownDocument::~ShownDocument() { life_->store(false); }

void ShownDocument::navigation_started(const std::string& committed_entry) {
  // A commit that came before this start belongs to the navigation before it.
  entry_seen(committed_entry);
  navigating_ = true;
  committed_ = false;
}

void ShownDocument::entry_seen(const std::string& committed_entry) {
  if (committed_entry == entry_) return;
  if (!navigating_) {
    entry_ = committed_entry;
    return;
  }
  navigating_ = false;
  committed_ = true;
  begin_document(committed_entry);
}

bool ShownDocument::navigation_ended(bool loaded, const std::string& committed_entry) {
  if (!navigating_) {
    // It committed earlier, or the engine reports a page for a navigation it never reported as
    // started: a new document all the same.
    if (std::exchange(committed_, false)) return true;
    if (loaded) begin_document(committed_entry);
    return loaded;
  }
  navigating_ = false;
  if (loaded || committed_entry != entry_) {
    begin_document(committed_entry);
    return true;
  }
  // The document stays: what it was sent meanwhile goes out now, in order.
  std::vector<Send> sends;
  sends.swap(held_);
  for (std::size_t i = 0; i < sends.size(); ++i) {
    if (navigating_) {
      held_.insert(held_.begin(), std::make_move_iterator(sends.begin() + static_cast<std::ptrdiff_t>(i)),
                   std::make_move_iterator(sends.end()));
      break;
    }
    sends[i]();
  }
  return false;
}

void ShownDocument::process_ended(const std::string& committed_entry) {
  navigating_ = false;
  committed_ = false;
  begin_document(committed_entry);
}

void ShownDocument::deliver(Mark mark, Send send) {
  if (mark != mark_) return;
  if (navigating_) {
    held_.push_back(std::move(send));
    return;
  }
  send();
}

void ShownDocument::begin_document(const std::string& committed_entry) {
  life_->store(false);
  life_ = new_life();
  mark_ = g_next_mark++;
  entry_ = committed_entry;
  // What was held for the document before goes with it (answers can be large: freed now).
  std::vector<Send>().swap(held_);
  if (began_) began_(mark_);
}

}  // namespace brenvo::shell
