#pragma once

// The current user's registry hive, read only: open a key, ask a value's type and size, read its
// data, close the key. The operations keep the shape of the system calls (status codes, two-step
// value reads) so that every system implementation is a thin layer; `read_registry_text` is the
// one reading rule built on top.
//
// Linux has no registry: its stand-in fails to open every key. Tests install an in-memory hive
// (tests/support/memory_registry.h).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace brenvo::platform {

// Status codes as the system gives them (0 is success).
using RegistryStatus = std::int32_t;
inline constexpr RegistryStatus kRegistrySuccess = 0;
inline constexpr RegistryStatus kRegistryFileNotFound = 2;
inline constexpr RegistryStatus kRegistryAccessDenied = 5;
inline constexpr RegistryStatus kRegistryInvalidHandle = 6;
inline constexpr RegistryStatus kRegistryMoreData = 234;

// The access mask for reading a key and its values (the system's KEY_READ).
inline constexpr std::uint32_t kRegistryKeyRead = 0x20019;

// Value types as the system numbers them.
enum class RegistryValueType : std::uint32_t {
  None = 0,
  String = 1,        // REG_SZ: UTF-16 text
  ExpandString = 2,  // REG_EXPAND_SZ: UTF-16 text with unexpanded %VARIABLE% references
  Binary = 3,        // REG_BINARY
  Dword = 4,         // REG_DWORD
  MultiString = 7,   // REG_MULTI_SZ: NUL-separated UTF-16 texts
  Qword = 11,        // REG_QWORD
};

// An open key; only meaningful to the registry that opened it.
struct RegistryKey {
  std::uint64_t handle = 0;
};

struct RegistryValueInfo {
  std::uint32_t type = 0;  // a RegistryValueType, or another number the system knows
  std::uint32_t size = 0;  // bytes of data
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens `path` (components separated by "\") below the current user's hive.
  virtual Result<RegistryKey, RegistryStatus> open_current_user_key(std::string_view path,
                                                                    std::uint32_t options,
                                                                    std::uint32_t access) = 0;
  // The value's type and size, without its data.
  virtual Result<RegistryValueInfo, RegistryStatus> query_value_info(RegistryKey key,
                                                                     std::string_view value_name) = 0;
  // Reads the value's data into `buffer`. On success `size` is the number of bytes written; a
  // buffer that is too small fails with kRegistryMoreData and reads nothing.
  virtual Result<RegistryValueInfo, RegistryStatus> query_value(RegistryKey key, std::string_view value_name,
                                                                std::span<std::uint8_t> buffer) = 0;
  virtual RegistryStatus close_key(RegistryKey key) = 0;
};

// The registry in use: the system's, unless a test installed another.
Registry& registry();
// Installs `registry` for the whole process (null restores the system's); returns the previous one.
Registry* install_registry(Registry* registry);

// A string value's text as UTF-8: REG_SZ, or REG_EXPAND_SZ taken literally. The value is read
// whole (type and size first, then the data into a buffer of that size), decoded from UTF-16
// strictly and stripped of every trailing NUL. A missing value, another type, an unpaired
// surrogate, a value that grew between the two queries or any other failure gives nothing.
std::optional<std::string> read_registry_text(Registry& registry, RegistryKey key,
                                              std::string_view value_name);

// UTF-16 code units (little-endian bytes) to UTF-8; nothing when a surrogate is unpaired.
std::optional<std::string> utf16le_to_utf8_strict(std::span<const std::uint8_t> bytes);

}  // namespace brenvo::platform
