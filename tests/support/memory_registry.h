#pragma once

// An in-memory current-user hive for tests: keys with typed values, and ways to make the system's
// rarer behaviours happen (access denied, a value that grows between its two queries).

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace brenvo::platform {

class MemoryRegistry : public Registry {
 public:
  // Makes the key (and no value in it). Key paths use "\" and, as in the system's hive, compare
  // without regard to ASCII case; so do value names.
  void add_key(std::string_view path);
  void set_value(std::string_view path, std::string_view name, std::uint32_t type,
                 std::vector<std::uint8_t> data);
  // A REG_SZ or REG_EXPAND_SZ value holding `text` in UTF-16 followed by one NUL terminator.
  void set_text(std::string_view path, std::string_view name, std::u16string_view text,
                RegistryValueType type = RegistryValueType::String);
  // The text exactly as given, with no terminator added.
  void set_raw_text(std::string_view path, std::string_view name, std::u16string_view units,
                    RegistryValueType type = RegistryValueType::String);
  void set_dword(std::string_view path, std::string_view name, std::uint32_t value);
  void set_multi_text(std::string_view path, std::string_view name, const std::vector<std::u16string>& texts);
  // Opening the key fails with "access denied".
  void deny_access(std::string_view path);
  // After the next size query of the value, `extra` bytes are appended to its data, as when
  // another program writes it between the two queries.
  void grow_after_size_query(std::string_view path, std::string_view name, std::vector<std::uint8_t> extra);

  struct OpenRecord {
    std::string path;
    std::uint32_t options;
    std::uint32_t access;
  };
  // Every open asked for, in order, whether it succeeded or not.
  std::vector<OpenRecord> opens() const;
  // Keys opened and not yet closed.
  std::size_t open_key_count() const;

  Result<RegistryKey, RegistryStatus> open_current_user_key(std::string_view path, std::uint32_t options,
                                                            std::uint32_t access) override;
  Result<RegistryValueInfo, RegistryStatus> query_value_info(RegistryKey key,
                                                             std::string_view value_name) override;
  Result<RegistryValueInfo, RegistryStatus> query_value(RegistryKey key, std::string_view value_name,
                                                        std::span<std::uint8_t> buffer) override;
  RegistryStatus close_key(RegistryKey key) override;

 private:
  struct Value {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> grow_by;  // appended after the next size query
  };
  struct Key {
    std::map<std::string, Value> values;  // by folded name
    bool denied = false;
  };

  static std::string fold(std::string_view text);
  Key& key_locked(std::string_view path);
  Value* find_value_locked(RegistryKey key, std::string_view name, RegistryStatus& status);

  mutable std::mutex mutex_;
  std::map<std::string, Key> keys_;               // by folded path
  std::map<std::uint64_t, std::string> handles_;  // open handle -> folded path
  std::uint64_t next_handle_ = 1;
  std::vector<OpenRecord> opens_;
};

}  // namespace brenvo::platform
