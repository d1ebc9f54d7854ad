/*
 * Keeps the page API's table of native objects held by number, under one lock. add wraps a single
 * object into add_all, which refuses when the web view's recorded document differs from the
 * owner's and otherwise hands out consecutive ids. find serves both get and get_owned. close,
 * document_changed and forget_owner move the removed objects into a local vector, so those objects
 * end only once the lock is let go. documents_ is written only by document_changed and erased by
 * forget_owner, and add_all reads it.
 */
#include "shell/page_api/resources.h"

namespace brenvo::shell::page_api {
std::string unknown_resource_text(ResourceId id) {
  return "There is no resource with id " + std::to_string(id);
}

Result<ResourceId> ResourceTable::add(const ResourceOwner& owner, std::string kind, std::shared_ptr<void> object,
                                      std::string_view what) {
  std::vector<std::shared_ptr<void>> objects;
  objects.push_back(std::move(object));
  // add_all returns one id per object in order, so with one object front() is its id; a refusal
  // passes through BRENVO_TRY unchanged.
  BRENVO_TRY(const std::vector<ResourceId> ids, add_all(owner, std::move(kind), std::move(objects), what));
  return ids.front();
}

Result<std::vector<ResourceId>> ResourceTable::add_all(const ResourceOwner& owner, std::string kind,
                                                       std::vector<std::shared_ptr<void>> objects,
                                                       std::string_view what) {
  // What a refused call brought (`objects`, a parameter) ends after the lock is let go.
  std::lock_guard lock(mutex_);
  // A web view with no recorded document accepts any owner; only a different recorded mark
  // refuses. For example, with "main" showing "d2", an owner with document "d1" is refused.
  if (const auto shown = documents_.find(owner.webview); shown != documents_.end() && shown->second != owner.document) {
    return fail("The page's document changed before its " + std::string(what) + " could be kept");
  }
  // The check above comes before any entry is made, so a refusal keeps none of the objects.
  std::vector<ResourceId> ids;
  ids.reserve(objects.size());
  for (auto& object : objects) {
    // Ids follow the objects' order: with next_id_ at 5, three objects get 5, 6 and 7, and 8 is
    // next.
    const ResourceId id = next_id_++;
    entries_.emplace(id, Entry{owner, kind, std::move(object)});
    ids.push_back(id);
  }
  return ids;
}

Result<std::shared_ptr<void>> ResourceTable::find(ResourceId id, std::string_view kind,
                                                  const ResourceOwner* owner) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(id);
  // Ownership is weighed only when an owner is given; get passes none, so it finds any web view's
  // id.
  const bool foreign = owner != nullptr && found != entries_.end() &&
                       (found->second.owner.webview != owner->webview || found->second.owner.document != owner->document);
  // Another web view's or document's resource is answered as unknown: a page learns nothing of
  // other pages' ids.
  if (found == entries_.end() || foreign) return fail(unknown_resource_text(id));
  // This comes after the ownership test, so the kind in this text is only ever that of the
  // caller's own resource.
  if (found->second.kind != kind) {
    return fail("Resource " + std::to_string(id) + " is of kind " + found->second.kind + ", not " + std::string(kind));
  }
  return found->second.object;
}

Status ResourceTable::close(const ResourceOwner& owner, ResourceId id) {
  std::shared_ptr<void> released;  // ends outside the lock: an object's end may call back in
  {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(id);
    if (found == entries_.end() || found->second.owner.webview != owner.webview ||
        found->second.owner.document != owner.document) {
      return fail(unknown_resource_text(id));
    }
    // The object is moved out before the entry is erased, so it outlives the lock's block and ends
    // at return.
    released = std::move(found->second.object);
    entries_.erase(found);
  }
  return {};
}

template <class Drop>
std::vector<std::shared_ptr<void>> ResourceTable::take_out(std::string_view webview, Drop drop) {
  std::vector<std::shared_ptr<void>> released;
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    if (entry->second.owner.webview == webview && drop(entry->second)) {
      released.push_back(std::move(entry->second.object));
      // erase returns the following entry, which keeps the walk valid while removing.
      entry = entries_.erase(entry);
    } else {
      ++entry;
    }
  }
  return released;
}

void ResourceTable::document_changed(std::string_view webview, std::string_view document) {
  std::vector<std::shared_ptr<void>> released;
  std::lock_guard lock(mutex_);
  documents_.insert_or_assign(std::string(webview), std::string(document));
  // Entries of the newly shown document stay, so a repeated call with the same mark drops nothing.
  released = take_out(webview, [document](const Entry& entry) { return entry.owner.document != document; });
  // Objects end after the lock is let go: `released` is destroyed after `lock`.
}

void ResourceTable::forget_owner(std::string_view webview) {
  std::vector<std::shared_ptr<void>> released;
  std::lock_guard lock(mutex_);
  // With the mark gone, a later add for a web view of this name is refused by no earlier document.
  if (const auto shown = documents_.find(webview); shown != documents_.end()) documents_.erase(shown);
  released = take_out(webview, [](const Entry&) { return true; });
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::size_t ResourceTable::count(std::string_view webview, std::string_view kind) const {
  std::lock_guard lock(mutex_);
  std::size_t held = 0;
  // Each matching entry adds one, since the bool converts to 0 or 1.
  for (const auto& [id, entry] : entries_) held += entry.owner.webview == webview && entry.kind == kind;
  return held;
}

}  // namespace brenvo::shell::page_api
