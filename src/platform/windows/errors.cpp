// System error texts on Windows: the system's own description of a code (FormatMessageW), then
// " (os error N)".

#include <string>

#include "platform/fs.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_support.h"

namespace brenvo::platform {
namespace {

std::string system_description(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || !text) return "Unknown error";
  std::wstring description(text, length);
  ::LocalFree(text);
  // The system ends its messages with a line break.
  while (!description.empty() &&
         (description.back() == L'\n' || description.back() == L'\r' || description.back() == L' ')) {
    description.pop_back();
  }
  return windows::from_wide(description);
}

}  // namespace

// `code` is a system error code (GetLastError) on Windows.
std::string os_error_text(int code) {
  return system_description(static_cast<DWORD>(code)) + " (os error " + std::to_string(code) + ")";
}

FsError fs_error_from_errno(int code) { return FsError{code, os_error_text(code)}; }

// The file, a folder on its path, its drive or its network share does not exist.
bool FsError::not_found() const {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_DRIVE ||
         code == ERROR_BAD_NETPATH || code == ERROR_BAD_NET_NAME;
}

namespace windows {

FsResult<std::wstring> path_to_wide(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return Failure{fs_error_from_errno(ERROR_INVALID_NAME)};
  auto wide = to_wide(path);
  if (!wide) return Failure{fs_error_from_errno(ERROR_NO_UNICODE_TRANSLATION)};
  return std::move(*wide);
}

FsError last_error() { return fs_error_from_errno(static_cast<int>(::GetLastError())); }

}  // namespace windows
}  // namespace brenvo::platform
