#pragma once

// Application-managed state: at most one value per type, found by its type from any thread.

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace brenvo::shell {

class ManagedState {
 public:
  // Adds `value` unless a value of type T is held already; returns the one held.
  template <class T>
  std::shared_ptr<T> manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)), std::move(value));
    return std::static_pointer_cast<T>(it->second);
  }

  // The value of type T, or null.
  template <class T>
  std::shared_ptr<T> lookup() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace brenvo::shell
