#pragma once

// The resource table of the page API: native objects a page holds by number (images, menus, tray
// icons, …) until it closes them with plugin:resources|close. Each entry belongs to the document
// that made it, in its web view: only that document may use or close it, a new document in the
// web view drops what earlier ones held (a change of the address's fragment is no new document),
// and the web view's end drops the rest. Ids start at 1 and are never reused within a run, so a
// stale id can never reach another object. Thread-safe: one lock around the table; objects end
// outside it.
//
// The table holds ids, not the caps: an object may outlive its entry (a closed item that a menu
// holds), so what a web view may keep alive is weighed in the table's ledger
// (resource_ledger.h), which each object joins when it is made and leaves when it ends.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/page_api/resource_ledger.h"

namespace brenvo::shell::page_api {

using ResourceId = std::uint32_t;

// Who holds an object: a web view, and the mark of the document it showed when it asked.
struct ResourceOwner {
  std::string webview;
  std::string document;
};

class ResourceTable {
 public:
  // Keeps `object` of `kind` under a new id for `owner`. Fails, keeping nothing, when the owner's
  // document is no longer the web view's; `what` names the kind in that text ("images").
  Result<ResourceId> add(const ResourceOwner& owner, std::string kind, std::shared_ptr<void> object,
                         std::string_view what);
  // Several objects of one kind, all kept (ids in their order) or none.
  Result<std::vector<ResourceId>> add_all(const ResourceOwner& owner, std::string kind,
                                          std::vector<std::shared_ptr<void>> objects, std::string_view what);

  // The object behind `id` when it is of `kind`.
  template <class T>
  Result<std::shared_ptr<T>> get(ResourceId id, std::string_view kind) const {
    BRENVO_TRY(std::shared_ptr<void> object, find(id, kind));
    return std::static_pointer_cast<T>(std::move(object));
  }

  // The same, for `owner` only: another web view's or document's object is answered as unknown.
  template <class T>
  Result<std::shared_ptr<T>> get_owned(const ResourceOwner& owner, ResourceId id, std::string_view kind) const {
    BRENVO_TRY(std::shared_ptr<void> object, find(id, kind, &owner));
    return std::static_pointer_cast<T>(std::move(object));
  }

  // Drops the table's hold on `id` when `owner` made it; the object ends when its last user lets go.
  Status close(const ResourceOwner& owner, ResourceId id);
  // Document `document` now shows in `webview`: what earlier documents there held is dropped.
  void document_changed(std::string_view webview, std::string_view document);
  // The web view has gone: everything it held is dropped.
  void forget_owner(std::string_view webview);
  std::size_t size() const;
  // The entries `webview` holds of `kind`.
  std::size_t count(std::string_view webview, std::string_view kind) const;

  // What the web views' objects keep alive, in the table or not: where the caps are weighed.
  ResourceLedger& ledger() { return ledger_; }

 private:
  struct Entry {
    ResourceOwner owner;
    std::string kind;
    std::shared_ptr<void> object;
  };
  Result<std::shared_ptr<void>> find(ResourceId id, std::string_view kind, const ResourceOwner* owner = nullptr) const;
  // Moves the objects of `webview` for which `drop` holds out of the table; under the lock.
  template <class Drop>
  std::vector<std::shared_ptr<void>> take_out(std::string_view webview, Drop drop);

  mutable std::mutex mutex_;
  ResourceId next_id_ = 1;
  std::map<ResourceId, Entry> entries_;
  std::map<std::string, std::string, std::less<>> documents_;  // web view -> the document it shows
  ResourceLedger ledger_;
};

// The text of a failure for an id the table does not hold.
std::string unknown_resource_text(ResourceId id);

}  // namespace brenvo::shell::page_api
