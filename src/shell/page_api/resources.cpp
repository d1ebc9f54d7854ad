#include "shell/page_api/resources.h"

#include <vector>

namespace brenvo::shell::page_api {

std::string unknown_resource_text(ResourceId id) {
  return "There is no resource with id " + std::to_string(id);
}

ResourceId ResourceTable::add(std::string owner, std::string kind, std::shared_ptr<void> object) {
  std::lock_guard lock(mutex_);
  ResourceId id = next_id_++;
  entries_.emplace(id, Entry{std::move(owner), std::move(kind), std::move(object)});
  return id;
}

Result<std::shared_ptr<void>> ResourceTable::find(ResourceId id, std::string_view kind,
                                                  std::optional<std::string_view> owner) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(id);
  if (found == entries_.end() || (owner && found->second.owner != *owner)) return fail(unknown_resource_text(id));
  if (found->second.kind != kind) {
    return fail("Resource " + std::to_string(id) + " is of kind " + found->second.kind + ", not " + std::string(kind));
  }
  return found->second.object;
}

Status ResourceTable::close(std::string_view owner, ResourceId id) {
  std::shared_ptr<void> released;  // ends outside the lock: an object's end may call back in
  {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(id);
    // Another web view's resource is answered as unknown: a page learns nothing of other pages' ids.
    if (found == entries_.end() || found->second.owner != owner) return fail(unknown_resource_text(id));
    released = std::move(found->second.object);
    entries_.erase(found);
  }
  return {};
}

void ResourceTable::forget_owner(std::string_view owner) {
  std::vector<std::shared_ptr<void>> released;
  {
    std::lock_guard lock(mutex_);
    for (auto entry = entries_.begin(); entry != entries_.end();) {
      if (entry->second.owner == owner) {
        released.push_back(std::move(entry->second.object));
        entry = entries_.erase(entry);
      } else {
        ++entry;
      }
    }
  }
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace brenvo::shell::page_api
