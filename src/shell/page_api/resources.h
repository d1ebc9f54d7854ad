#pragma once

// The resource table of the page API: native objects a page holds by number (images, menus, tray
// icons, …) until it closes them with plugin:resources|close. Each entry belongs to the document
// that made it, in its web view: only that document may use or close it, a new document in the
// web view drops what earlier ones held (a change of the address's fragment is no new document),
// and the web view's end drops the rest. A web view holds at most a kind's cap of objects of that
// kind at once, and of their bytes; over a cap nothing is kept. Ids start at 1 and are never
// reused within a run, so a stale id can never reach another object. Thread-safe: one lock
// around the table; objects end outside it.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace brenvo::shell::page_api {

using ResourceId = std::uint32_t;

// Who holds an object: a web view, and the mark of the document it showed when it asked.
struct ResourceOwner {
  std::string webview;
  std::string document;
};

// How much of one kind a web view may hold at once.
struct ResourceCap {
  std::string_view what;    // the kind's name in the failure text: "images", "trays" …
  std::size_t count = 0;    // objects
  std::uint64_t bytes = 0;  // their bytes together; 0: not counted
};

class ResourceTable {
 public:
  // Keeps `object` of `kind` under a new id for `owner`, weighing `bytes` against `cap`. Fails,
  // keeping nothing, over the cap, or when the owner's document is no longer the web view's.
  Result<ResourceId> add(const ResourceOwner& owner, std::string kind, std::shared_ptr<void> object,
                         const ResourceCap& cap, std::uint64_t bytes = 0);
  // Several objects of one kind, all kept (ids in their order) or none.
  Result<std::vector<ResourceId>> add_all(const ResourceOwner& owner, std::string kind,
                                          std::vector<std::shared_ptr<void>> objects, const ResourceCap& cap);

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
  // What `webview` holds of `kind`: objects and bytes.
  std::size_t count(std::string_view webview, std::string_view kind) const;
  std::uint64_t bytes(std::string_view webview, std::string_view kind) const;

 private:
  struct Entry {
    ResourceOwner owner;
    std::string kind;
    std::shared_ptr<void> object;
    std::uint64_t bytes = 0;
  };
  struct Weighed {
    std::shared_ptr<void> object;
    std::uint64_t bytes = 0;
  };
  Result<std::vector<ResourceId>> keep(const ResourceOwner& owner, std::string kind, std::vector<Weighed> objects,
                                       const ResourceCap& cap);
  Result<std::shared_ptr<void>> find(ResourceId id, std::string_view kind, const ResourceOwner* owner = nullptr) const;
  // Moves the objects of `webview` for which `drop` holds out of the table; under the lock.
  template <class Drop>
  std::vector<std::shared_ptr<void>> take_out(std::string_view webview, Drop drop);

  mutable std::mutex mutex_;
  ResourceId next_id_ = 1;
  std::map<ResourceId, Entry> entries_;
  std::map<std::string, std::string, std::less<>> documents_;  // web view -> the document it shows
};

// The text of a failure for an id the table does not hold.
std::string unknown_resource_text(ResourceId id);

}  // namespace brenvo::shell::page_api
