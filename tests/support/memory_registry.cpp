/*
 * An in-memory registry for tests that keeps keys by ASCII-lowercased path and values by
 * lowercased name. The setters turn texts and numbers into little-endian byte payloads and store
 * them with a type. open_current_user_key logs every attempt, refuses missing or denied keys, and
 * hands out a numeric handle that maps to the folded path; close_key drops that handle.
 * query_value_info reports the size and only then applies any pending growth, so a following
 * query_value with a buffer of the reported size gets kRegistryMoreData. Every public method takes
 * mutex_, and the *_locked helpers expect it already held.
 */
#include "memory_registry.h"

#include <algorithm>

namespace brenvo::platform {
namespace {

// Each UTF-16 unit becomes two bytes, low byte first, so u'A' (0x0041) gives 0x41, 0x00; the
// result is exactly twice the unit count and adds no terminator.
std::vector<std::uint8_t> utf16le_bytes(std::u16string_view units) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

}  // namespace

// Only the bytes A to Z are lowered, so "Software\Foo" becomes "software\foo", while non-ASCII
// bytes, such as those of UTF-8 letters, still compare case-sensitively.
std::string MemoryRegistry::fold(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// operator[] creates the key when it is absent, so add_key, set_value, deny_access and
// grow_after_size_query all make the key exist; the caller must hold mutex_.
MemoryRegistry::Key& MemoryRegistry::key_locked(std::string_view path) { return keys_[fold(path)]; }

void MemoryRegistry::add_key(std::string_view path) {
  std::lock_guard lock(mutex_);
  key_locked(path);
}

void MemoryRegistry::set_value(std::string_view path, std::string_view name, std::uint32_t type,
                               std::vector<std::uint8_t> data) {
  std::lock_guard lock(mutex_);
  // A missing value is created here; an existing one has its type and data replaced.
  Value& value = key_locked(path).values[fold(name)];
  value.type = type;
  value.data = std::move(data);
  // Any pending growth is dropped, so grow_after_size_query only takes effect when it is called
  // after the value's last set.
  value.grow_by.clear();
}

void MemoryRegistry::set_text(std::string_view path, std::string_view name, std::u16string_view text,
                              RegistryValueType type) {
  std::u16string terminated(text);
  // One NUL unit is added, so "ab" is stored as the 6 bytes 61 00 62 00 00 00.
  terminated.push_back(u'\0');
  set_raw_text(path, name, terminated, type);
}

void MemoryRegistry::set_raw_text(std::string_view path, std::string_view name, std::u16string_view units,
                                  RegistryValueType type) {
  set_value(path, name, static_cast<std::uint32_t>(type), utf16le_bytes(units));
}

void MemoryRegistry::set_dword(std::string_view path, std::string_view name, std::uint32_t number) {
  // The number is stored little-endian: 0x12345678 becomes 78 56 34 12.
  std::vector<std::uint8_t> data(4);
  for (int i = 0; i < 4; ++i)
    data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(number >> (8 * i));
  set_value(path, name, static_cast<std::uint32_t>(RegistryValueType::Dword), std::move(data));
}

void MemoryRegistry::set_multi_text(std::string_view path, std::string_view name,
                                    const std::vector<std::u16string>& texts) {
  // Each text is followed by a NUL and the list ends with one more, so {"a", "b"} becomes a\0b\0\0
  // (5 units, 10 bytes), and an empty list becomes a single NUL (2 bytes).
  std::u16string units;
  for (const auto& text : texts) {
    units += text;
    units.push_back(u'\0');
  }
  units.push_back(u'\0');
  set_value(path, name, static_cast<std::uint32_t>(RegistryValueType::MultiString), utf16le_bytes(units));
}

void MemoryRegistry::deny_access(std::string_view path) {
  std::lock_guard lock(mutex_);
  // The key is created if it is absent, so opening a denied path reports access denied rather than
  // not found.
  key_locked(path).denied = true;
}

void MemoryRegistry::grow_after_size_query(std::string_view path, std::string_view name,
                                           std::vector<std::uint8_t> extra) {
  std::lock_guard lock(mutex_);
  // If the value does not exist yet, it is created with type 0, and find_value_locked treats it as
  // absent until a setter gives it a type.
  key_locked(path).values[fold(name)].grow_by = std::move(extra);
}

std::vector<MemoryRegistry::OpenRecord> MemoryRegistry::opens() const {
  std::lock_guard lock(mutex_);
  // The log is returned as a copy taken under the lock, so the caller can read it while other
  // threads keep opening keys.
  return opens_;
}

std::size_t MemoryRegistry::open_key_count() const {
  std::lock_guard lock(mutex_);
  return handles_.size();
}

Result<RegistryKey, RegistryStatus> MemoryRegistry::open_current_user_key(std::string_view path,
                                                                          std::uint32_t options,
                                                                          std::uint32_t access) {
  std::lock_guard lock(mutex_);
  // The open is recorded before the lookup, so failed opens appear in opens() too.
  opens_.push_back({std::string(path), options, access});
  // find rather than key_locked is used here, so opening a key never creates it.
  const auto it = keys_.find(fold(path));
  if (it == keys_.end()) return Failure{kRegistryFileNotFound};
  if (it->second.denied) return Failure{kRegistryAccessDenied};
  // Handles start at 1 and only increase, so a closed handle is never handed out again.
  const std::uint64_t handle = next_handle_++;
  handles_.emplace(handle, it->first);
  return RegistryKey{handle};
}

MemoryRegistry::Value* MemoryRegistry::find_value_locked(RegistryKey key, std::string_view name,
                                                         RegistryStatus& status) {
  const auto handle = handles_.find(key.handle);
  if (handle == handles_.end()) {
    status = kRegistryInvalidHandle;
    return nullptr;
  }
  // Keys are never erased, so the path that the handle names is still present in keys_.
  auto& values = keys_[handle->second].values;
  const auto it = values.find(fold(name));
  // A value made only to grow later does not exist until it has a type.
  if (it == values.end() || it->second.type == 0) {
    status = kRegistryFileNotFound;
    return nullptr;
  }
  return &it->second;
}

Result<RegistryValueInfo, RegistryStatus> MemoryRegistry::query_value_info(RegistryKey key,
                                                                           std::string_view value_name) {
  std::lock_guard lock(mutex_);
  RegistryStatus status = kRegistrySuccess;
  Value* value = find_value_locked(key, value_name, status);
  if (!value) return Failure{status};
  // The size is captured before the growth below, so the caller is told the old length.
  const RegistryValueInfo info{value->type, static_cast<std::uint32_t>(value->data.size())};
  // The growth happens once and is then cleared, so only the first size query after
  // grow_after_size_query enlarges the data.
  if (!value->grow_by.empty()) {
    value->data.insert(value->data.end(), value->grow_by.begin(), value->grow_by.end());
    value->grow_by.clear();
  }
  return info;
}

Result<RegistryValueInfo, RegistryStatus> MemoryRegistry::query_value(RegistryKey key,
                                                                      std::string_view value_name,
                                                                      std::span<std::uint8_t> buffer) {
  std::lock_guard lock(mutex_);
  RegistryStatus status = kRegistrySuccess;
  Value* value = find_value_locked(key, value_name, status);
  if (!value) return Failure{status};
  // The buffer must hold all of the data, and nothing is copied when it is too small; for example,
  // a size query that reported 6 bytes followed by a growth of 2 gives 8 > 6 and so
  // kRegistryMoreData.
  if (value->data.size() > buffer.size()) return Failure{kRegistryMoreData};
  std::copy(value->data.begin(), value->data.end(), buffer.begin());
  return RegistryValueInfo{value->type, static_cast<std::uint32_t>(value->data.size())};
}

RegistryStatus MemoryRegistry::close_key(RegistryKey key) {
  std::lock_guard lock(mutex_);
  // erase returns the number of handles it removed, so closing the same key a second time gives
  // kRegistryInvalidHandle.
  return handles_.erase(key.handle) ? kRegistrySuccess : kRegistryInvalidHandle;
}

}  // namespace brenvo::platform
