// Whole-file writes on Windows: a new sibling file, written, flushed to disk (FlushFileBuffers),
// then moved over the target with MoveFileExW (replace existing, write through).

#include <atomic>
#include <chrono>

#include "platform/fs.h"
#include "platform/windows/win32_support.h"

namespace brenvo::platform {
namespace {

using windows::last_error;
using windows::OwnedHandle;
using windows::path_to_wide;

// Where the name of `path` starts: after the last separator, or after a bare drive "C:".
std::size_t name_start(const std::string& path) {
  const auto separator = path.find_last_of("\\/");
  if (separator != std::string::npos) return separator + 1;
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive ? 2 : 0;
}

std::string sibling_temp_name(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const std::size_t start = name_start(path);
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return path.substr(0, start) + "." + path.substr(start) + ".part-" +
         std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
         std::to_string(stamp & 0xFFFFFF);
}

FsResult<void> write_all(HANDLE handle, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data() + done, asked, &written, nullptr)) return Failure{last_error()};
    if (written == 0) return Failure{FsError{0, "failed to write whole buffer"}};
    done += written;
  }
  return {};
}

FsResult<void> move_replacing(const std::wstring& from, const std::wstring& to) {
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Failure{last_error()};
  }
  return {};
}

}  // namespace

FsResult<void> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  BRENVO_TRY(const std::wstring target, path_to_wide(path));
  // A read-only file keeps its content, as it would against an open for writing. The move below
  // is refused for it by Windows too; the test here makes that so on every system and before
  // anything is created.
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Failure{fs_error_from_errno(ERROR_ACCESS_DENIED)};
  }

  std::wstring temp;
  OwnedHandle file;
  for (int attempt = 0; attempt < 16 && !file.valid(); ++attempt) {
    BRENVO_TRY(temp, path_to_wide(sibling_temp_name(path)));
    // CREATE_NEW: a fresh file, never one that is there already or a link's target.
    file.reset(
        ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() && ::GetLastError() != ERROR_FILE_EXISTS) return Failure{last_error()};
  }
  if (!file.valid()) return Failure{fs_error_from_errno(ERROR_FILE_EXISTS)};

  auto written = write_all(file.get(), bytes);
  if (written && !::FlushFileBuffers(file.get())) written = Failure{last_error()};
  file.reset();
  // The target itself is replaced, a link at its place included, never followed.
  if (written) written = move_replacing(temp, target);
  if (!written) ::DeleteFileW(temp.c_str());
  return written;
}

FsResult<void> rename_replacing(const std::string& from, const std::string& to) {
  BRENVO_TRY(const std::wstring source, path_to_wide(from));
  BRENVO_TRY(const std::wstring target, path_to_wide(to));
  return move_replacing(source, target);
}

}  // namespace brenvo::platform
