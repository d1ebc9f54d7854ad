// Known folders, the temporary folder and the process id on Windows.

#include <objbase.h>
#include <shlobj.h>

#include "platform/folders.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_support.h"

namespace brenvo::platform {
namespace {

const KNOWNFOLDERID& folder_id(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::RoamingAppData:
      return FOLDERID_RoamingAppData;
    case KnownFolder::Documents:
      return FOLDERID_Documents;
    case KnownFolder::Downloads:
      return FOLDERID_Downloads;
    case KnownFolder::Profile:
      break;
  }
  return FOLDERID_Profile;
}

// GetTempPath2W gives a folder of the user's own also to a process of the system account; it is
// new to the system (Windows 11), so it is looked up rather than linked.
using GetTempPath2Function = DWORD(WINAPI*)(DWORD, LPWSTR);

GetTempPath2Function temp_path_2() {
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return nullptr;
  return reinterpret_cast<GetTempPath2Function>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "GetTempPath2W")));
}

}  // namespace

std::optional<std::string> known_folder_path(KnownFolder folder) {
  // Default flags, the current user.
  PWSTR path = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(folder_id(folder), 0, nullptr, &path);
  if (FAILED(result) || !path) {
    ::CoTaskMemFree(path);
    return std::nullopt;
  }
  std::string text = windows::from_wide(path);
  ::CoTaskMemFree(path);
  if (text.empty()) return std::nullopt;
  return text;
}

Result<std::string> temp_folder_path() {
  static const GetTempPath2Function newer = temp_path_2();
  // Either call may report a longer path than the room given; it then asks for more room.
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = newer ? newer(size, buffer.data()) : ::GetTempPathW(size, buffer.data());
    if (length == 0) return fail("Couldn't find the temporary folder: " + windows::last_error().message);
    if (length < size) {
      buffer.resize(length);
      return windows::from_wide(buffer);
    }
    buffer.resize(length + 1);
  }
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::GetCurrentProcessId()); }

}  // namespace brenvo::platform
