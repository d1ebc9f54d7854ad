#pragma once

// The document a web view shows, as the shell learns it from the web engine, and the one door
// through which everything meant for that document (the answers of its calls, the events of its
// listeners) goes out to it.
//
// A document begins when a navigation of the main frame commits one: a page that loads, or the
// engine's error page for one that failed. A navigation that ends without one — a download, a
// 204, a stopped, refused or aborted load — keeps the document and all it holds, as a change of
// the fragment or pushState do. The engine reports when a navigation starts and ends, but no
// commit as such; the shell hands in what the engine's last committed history entry is (any text
// that changes with every commit), and while a navigation is under way a change of it is the
// commit. The end settles the rest: a load that succeeded, or an error page, is a new document
// even where the entry did not seem to change.
//
// From the start of a navigation until it commits or ends, nothing goes out (`deliver` holds it):
// the renderer may have committed the next document before the shell learns of it, and that
// document, a foreign one included, would hear what was meant for this one. When a new document
// commits, what was held is dropped with the one it was meant for; when the navigation ends
// without one, it goes out, in order, to the document that is still there. A page process that
// ends takes its document with it.
//
// Each document has a mark, unique within the run across all web views, and a life flag that
// turns false when the document goes (or the web view with it), so that work whose answer
// nobody can hear any more is skipped where it is still to come.
//
// Threads: the event-loop thread, except the life flags, which any thread may read.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brenvo::shell {

class ShownDocument {
 public:
  using Mark = std::uint64_t;
  // True while the document lives; any thread may read it.
  using Life = std::shared_ptr<const std::atomic<bool>>;
  using Send = std::function<void()>;
  // Called when a document begins, with its mark; what the earlier one held is dropped already.
  using Began = std::function<void(Mark)>;

  // The web view shows no document yet (the first navigation's commit begins one).
  explicit ShownDocument(std::string committed_entry = {});
  ~ShownDocument();  // the document's life ends with the web view
  ShownDocument(const ShownDocument&) = delete;
  ShownDocument& operator=(const ShownDocument&) = delete;

  void on_began(Began began) { began_ = std::move(began); }

  Mark current() const { return mark_; }
  Life life() const { return life_; }
  // A navigation of the main frame has started and has neither committed nor ended.
  bool navigating() const { return navigating_; }

  // A navigation of the main frame started; `committed_entry` is the entry as it is now.
  void navigation_started(const std::string& committed_entry);
  // The committed entry as it is now. While a navigation is under way a change begins the new
  // document; otherwise it is a change within the document (a fragment, pushState).
  void entry_seen(const std::string& committed_entry);
  // The navigation ended: `loaded` when the engine says it shows a page for it (loaded, or an
  // error page). True when the navigation made a new document (now or when it committed); false
  // when the document that was shown stays, and what was held goes out to it now.
  bool navigation_ended(bool loaded, const std::string& committed_entry);
  // The page's process ended: its document is gone.
  void process_ended(const std::string& committed_entry);

  // Sends `send` now when `mark` is the document shown and no navigation is under way; holds it
  // while one is; drops it when `mark` is no longer shown.
  void deliver(Mark mark, Send send);
  // What is held, waiting for the navigation under way to commit or end.
  std::size_t held() const { return held_.size(); }

 private:
  void begin_document(const std::string& committed_entry);

  Began began_;
  Mark mark_;
  std::shared_ptr<std::atomic<bool>> life_;
  std::string entry_;
  bool navigating_ = false;
  // Whether the navigation that ended last made a new document before its end.
  bool committed_ = false;
  std::vector<Send> held_;
};

}  // namespace brenvo::shell
