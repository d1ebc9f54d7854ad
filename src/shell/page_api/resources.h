#pragma once

// The resource table of the page API: native objects a page holds by number (images, menus, tray
// icons, …) until it closes them with plugin:resources|close. Each entry belongs to the web view
// that made it: only that web view may close it, and the web view's end drops what it still
// holds. Ids start at 1 and are never reused within a run, so a stale id can never reach another
// object. Thread-safe: one lock around the table; objects end outside it.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace brenvo::shell::page_api {

using ResourceId = std::uint32_t;

class ResourceTable {
 public:
  // Keeps `object` under a new id for web view `owner`; `kind` names what it is ("image", "menu" …).
  ResourceId add(std::string owner, std::string kind, std::shared_ptr<void> object);

  // The object behind `id` when it is of `kind`.
  template <class T>
  Result<std::shared_ptr<T>> get(ResourceId id, std::string_view kind) const {
    BRENVO_TRY(std::shared_ptr<void> object, find(id, kind));
    return std::static_pointer_cast<T>(std::move(object));
  }

  // The same, for web view `owner` only: another web view's object is answered as unknown.
  template <class T>
  Result<std::shared_ptr<T>> get_owned(std::string_view owner, ResourceId id, std::string_view kind) const {
    BRENVO_TRY(std::shared_ptr<void> object, find(id, kind, owner));
    return std::static_pointer_cast<T>(std::move(object));
  }

  // Drops the table's hold on `id` when web view `owner` made it; the object ends when its last
  // user lets go.
  Status close(std::string_view owner, ResourceId id);
  // The web view has gone: everything it held is dropped.
  void forget_owner(std::string_view owner);
  std::size_t size() const;

 private:
  struct Entry {
    std::string owner;
    std::string kind;
    std::shared_ptr<void> object;
  };
  Result<std::shared_ptr<void>> find(ResourceId id, std::string_view kind,
                                     std::optional<std::string_view> owner = std::nullopt) const;

  mutable std::mutex mutex_;
  ResourceId next_id_ = 1;
  std::map<ResourceId, Entry> entries_;
};

// The text of a failure for an id the table does not hold.
std::string unknown_resource_text(ResourceId id);

}  // namespace brenvo::shell::page_api
