// The current user's registry hive over advapi32: RegOpenKeyExW on HKEY_CURRENT_USER,
// RegQueryValueExW for the size and type and then the data, RegCloseKey. Status codes are the
// system's own.

#include <vector>

#include "platform/registry.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_support.h"

namespace brenvo::platform {
namespace {

// The key travels as a 64-bit integer inside RegistryKey; open_current_user_key makes it by the
// reverse cast.
HKEY to_hkey(RegistryKey key) { return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(key.handle)); }

class SystemRegistry : public Registry {
 public:
  Result<RegistryKey, RegistryStatus> open_current_user_key(std::string_view path, std::uint32_t options,
                                                            std::uint32_t access) override {
    const auto wide = windows::to_wide(path);
    // A NUL would cut the name short at the C-string call, so such a path is refused before any
    // system call.
    if (!wide || wide->find(L'\0') != std::wstring::npos)
      return Failure{RegistryStatus{ERROR_INVALID_PARAMETER}};
    HKEY key = nullptr;
    // options and access go to the system unchanged. A key opened here must be released through
    // close_key.
    const LSTATUS status = ::RegOpenKeyExW(HKEY_CURRENT_USER, wide->c_str(), options, access, &key);
    if (status != ERROR_SUCCESS) return Failure{RegistryStatus{status}};
    return RegistryKey{static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key))};
  }

  Result<RegistryValueInfo, RegistryStatus> query_value_info(RegistryKey key,
                                                             std::string_view value_name) override {
    const auto name = value_name_of(value_name);
    if (!name) return Failure{RegistryStatus{ERROR_INVALID_PARAMETER}};
    DWORD type = 0;
    DWORD size = 0;
    // A null data pointer asks the system only for the value's type and its size in bytes.
    const LSTATUS status = ::RegQueryValueExW(to_hkey(key), name->c_str(), nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS) return Failure{RegistryStatus{status}};
    return RegistryValueInfo{type, size};
  }

  Result<RegistryValueInfo, RegistryStatus> query_value(RegistryKey key, std::string_view value_name,
                                                        std::span<std::uint8_t> buffer) override {
    const auto name = value_name_of(value_name);
    if (!name) return Failure{RegistryStatus{ERROR_INVALID_PARAMETER}};
    DWORD type = 0;
    // On the way in, size is the buffer's capacity; on the way out, it is the number of bytes
    // written. If the buffer is too small, only the failure status comes back, so size the buffer
    // with query_value_info first.
    DWORD size = static_cast<DWORD>(buffer.size());
    // RegQueryValueExW needs a place to write even for an empty value.
    BYTE spare = 0;
    BYTE* data = buffer.empty() ? &spare : buffer.data();
    const LSTATUS status = ::RegQueryValueExW(to_hkey(key), name->c_str(), nullptr, &type, data, &size);
    if (status != ERROR_SUCCESS) return Failure{RegistryStatus{status}};
    return RegistryValueInfo{type, size};
  }

  // The system's status is returned as is.
  RegistryStatus close_key(RegistryKey key) override { return ::RegCloseKey(to_hkey(key)); }

 private:
  static std::optional<std::wstring> value_name_of(std::string_view name) {
    auto wide = windows::to_wide(name);
    if (!wide || wide->find(L'\0') != std::wstring::npos) return std::nullopt;
    return wide;
  }
};

}  // namespace

// Every caller gets one shared instance, which holds no state of its own.
Registry& system_registry() {
  static SystemRegistry registry;
  return registry;
}

}  // namespace brenvo::platform
