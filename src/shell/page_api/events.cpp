/*
 * Keeps, under one mutex, a table from web view label to the document it last recorded, its
 * window's label and the handler ids for each event name. The shell calls document_changed when a
 * web view shows a document and forget_webview when it goes; listen and unlisten change handler
 * sets in between, and listening_webviews reads the table to choose who hears an event. A listen
 * from any document but the recorded one is refused, so a call from a replaced page adds nothing.
 */
#include "shell/page_api/events.h"

namespace brenvo::shell::page_api {
namespace {

bool is_event_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
         c == ':' || c == '_';
}

}  // namespace

Status check_event_name(std::string_view name) {
  if (name.empty()) return fail("An event name must not be empty");
  for (char c : name) {
    if (!is_event_name_char(c)) {
      return fail("Event names may only hold letters, digits, '-', '/', ':' and '_'");
    }
  }
  return {};
}

Status EventHub::listen(const ListenerOwner& owner, std::string_view event, std::uint64_t handler_id) {
  BRENVO_TRY_STATUS(check_event_name(event));
  std::lock_guard lock(mutex_);
  const auto known = webviews_.find(owner.webview);
  // A web view not yet in the table takes the first listener's document as its own; one already
  // there accepts listeners only from its recorded document.
  if (known != webviews_.end() && known->second.document != owner.document) {
    return fail("The page's document changed before its listener could be kept");
  }
  WebviewListeners& entry = known != webviews_.end() ? known->second : webviews_[owner.webview];
  entry.document = owner.document;
  entry.window = owner.window;
  auto found = entry.handlers.find(event);
  if (found == entry.handlers.end()) found = entry.handlers.emplace(std::string(event), std::set<std::uint64_t>{}).first;
  found->second.insert(handler_id);
  return {};
}

void EventHub::unlisten(const std::string& webview, std::string_view event, std::uint64_t handler_id) {
  std::lock_guard lock(mutex_);
  auto entry = webviews_.find(webview);
  if (entry == webviews_.end()) return;
  auto handlers = entry->second.handlers.find(event);
  if (handlers == entry->second.handlers.end()) return;
  handlers->second.erase(handler_id);
  // Emptied sets are erased because listening_webviews only asks whether a name is present, so a
  // web view with no handlers left must not still match.
  if (handlers->second.empty()) entry->second.handlers.erase(handlers);
}

void EventHub::document_changed(const std::string& webview, const std::string& document) {
  std::lock_guard lock(mutex_);
  // operator[] records the document even for a web view not seen before, so a later listen from an
  // older document is refused.
  WebviewListeners& entry = webviews_[webview];
  if (entry.document == document) return;
  entry.handlers.clear();
  entry.document = document;
}

void EventHub::forget_webview(const std::string& webview) {
  std::lock_guard lock(mutex_);
  webviews_.erase(webview);
}

std::vector<std::string> EventHub::listening_webviews(std::string_view event,
                                                      std::optional<std::string_view> target) const {
  std::vector<std::string> out;
  std::lock_guard lock(mutex_);
  for (const auto& [label, entry] : webviews_) {
    // The target may be a web view label or a window label, so naming a window reaches every web
    // view it holds.
    if (target && *target != label && *target != entry.window) continue;
    if (entry.handlers.find(event) != entry.handlers.end()) out.push_back(label);
  }
  return out;
}

std::size_t EventHub::listener_count(const std::string& webview) const {
  std::lock_guard lock(mutex_);
  auto entry = webviews_.find(webview);
  if (entry == webviews_.end()) return 0;
  std::size_t count = 0;
  for (const auto& [name, handlers] : entry->second.handlers) count += handlers.size();
  return count;
}

}  // namespace brenvo::shell::page_api
