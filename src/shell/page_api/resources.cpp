#include "shell/page_api/resources.h"

namespace brenvo::shell::page_api {

std::string unknown_resource_text(ResourceId id) {
  return "There is no resource with id " + std::to_string(id);
}

ResourceId ResourceTable::add(std::string kind, std::shared_ptr<void> object) {
  std::lock_guard lock(mutex_);
  ResourceId id = next_id_++;
  entries_.emplace(id, Entry{std::move(kind), std::move(object)});
  return id;
}

Result<std::shared_ptr<void>> ResourceTable::find(ResourceId id, std::string_view kind) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(id);
  if (found == entries_.end()) return fail(unknown_resource_text(id));
  if (found->second.kind != kind) {
    return fail("Resource " + std::to_string(id) + " is a " + found->second.kind + ", not a " + std::string(kind));
  }
  return found->second.object;
}

Status ResourceTable::close(ResourceId id) {
  std::shared_ptr<void> released;  // ends outside the lock: an object's end may call back in
  {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(id);
    if (found == entries_.end()) return fail(unknown_resource_text(id));
    released = std::move(found->second.object);
    entries_.erase(found);
  }
  return {};
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace brenvo::shell::page_api
