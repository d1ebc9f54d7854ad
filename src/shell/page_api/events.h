#pragma once

// Page events (plugin:event): which documents listen for which event names.
//
// A page registers a listener by event name and its own handler id; the handlers themselves stay
// in the page, which delivers an event to all of its handlers for that name. The hub therefore
// answers one question for the shell: which web views must hear an event. Listeners belong to the
// document that made them (a web view label plus the document's mark) and go with it: a new
// document in the same web view, or the web view's end, drops them, and a document that is no
// longer the web view's (once the shell has named the one it shows) can add none.
//
// Events that pages emit reach page listeners only; the shell's own native listeners of its app
// events are a separate road and never see them. Thread-safe: one lock around the table.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace brenvo::shell::page_api {

// An event name is non-empty and holds only ASCII letters, digits, "-", "/", ":" and "_".
Status check_event_name(std::string_view name);

struct ListenerOwner {
  std::string window;    // the label of the window that holds the web view
  std::string webview;   // the web view's label
  std::string document;  // the mark of the document that made the listener
};

class EventHub {
 public:
  // Adds handler `handler_id` of the owner's document for `event`; the name is checked, and so is
  // the document: another than the one last named for the web view is refused.
  Status listen(const ListenerOwner& owner, std::string_view event, std::uint64_t handler_id);
  // Removes one handler; nothing happens when it is not there.
  void unlisten(const std::string& webview, std::string_view event, std::uint64_t handler_id);
  // `document` is shown in `webview` (its first, or a new one): every listener of its earlier
  // documents is dropped.
  void document_changed(const std::string& webview, const std::string& document);
  // The web view has gone.
  void forget_webview(const std::string& webview);

  // The web views whose current documents listen for `event`, in label order. With a target, only
  // those whose window or web view label equals it.
  std::vector<std::string> listening_webviews(std::string_view event,
                                              std::optional<std::string_view> target = std::nullopt) const;
  // Listeners held for `webview` (all names), for tests and diagnostics.
  std::size_t listener_count(const std::string& webview) const;

 private:
  struct WebviewListeners {
    std::string window;
    std::string document;
    std::map<std::string, std::set<std::uint64_t>, std::less<>> handlers;  // event -> handler ids
  };
  mutable std::mutex mutex_;
  std::map<std::string, WebviewListeners, std::less<>> webviews_;
};

}  // namespace brenvo::shell::page_api
