// Whole-file writes on Windows: a new sibling file, written, flushed to disk (FlushFileBuffers),
// then moved over the target with MoveFileExW (replace existing, write through).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

#include "platform/fs.h"
#include "platform/whole_file_writer.h"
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

FsResult<void> move_replacing(const std::wstring& from, const std::wstring& to) {
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Failure{last_error()};
  }
  return {};
}

HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

FsResult<WholeFileWriter> WholeFileWriter::create(const std::string& path) {
  BRENVO_TRY(const std::wstring target, path_to_wide(path));
  // A read-only file keeps its content, as it would against an open for writing. The move in
  // the commit is refused for it by Windows too; the test here makes that so on every system and
  // before anything is created.
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Failure{fs_error_from_errno(ERROR_ACCESS_DENIED)};
  }

  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string sibling = sibling_temp_name(path);
    BRENVO_TRY(const std::wstring wide_sibling, path_to_wide(sibling));
    // CREATE_NEW: a fresh file, never one that is there already or a link's target.
    const HANDLE file = ::CreateFileW(wide_sibling.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      return WholeFileWriter(path, std::move(sibling), reinterpret_cast<std::intptr_t>(file));
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) return Failure{last_error()};
  }
  return Failure{fs_error_from_errno(ERROR_FILE_EXISTS)};
}

FsResult<void> WholeFileWriter::write_part(std::span<const std::uint8_t> part) {
  std::size_t done = 0;
  while (done < part.size()) {
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(part.size() - done, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(handle_of(handle_), part.data() + done, asked, &written, nullptr)) {
      return Failure{last_error()};
    }
    if (written == 0) return Failure{FsError{0, "failed to write whole buffer"}};
    done += written;
  }
  return {};
}

FsResult<void> WholeFileWriter::close_and_rename() {
  OwnedHandle file(handle_of(std::exchange(handle_, kNoHandle)));
  if (!::FlushFileBuffers(file.get())) return Failure{last_error()};
  file.reset();
  // Both names were made wide when the sibling was created.
  BRENVO_TRY(const std::wstring sibling, path_to_wide(sibling_));
  BRENVO_TRY(const std::wstring target, path_to_wide(target_));
  // The target itself is replaced, a link at its place included, never followed.
  return move_replacing(sibling, target);
}

void WholeFileWriter::close_handle() { ::CloseHandle(handle_of(std::exchange(handle_, kNoHandle))); }

void WholeFileWriter::remove_sibling() {
  if (const auto sibling = path_to_wide(sibling_)) ::DeleteFileW(sibling->c_str());
}

FsResult<void> rename_replacing(const std::string& from, const std::string& to) {
  BRENVO_TRY(const std::wstring source, path_to_wide(from));
  BRENVO_TRY(const std::wstring target, path_to_wide(to));
  return move_replacing(source, target);
}

}  // namespace brenvo::platform
