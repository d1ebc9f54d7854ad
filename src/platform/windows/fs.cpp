// File-system operations over Win32: attributes and reparse tags of the object itself, canonical
// final paths, folder listings, folders held open, bounded reads and deletes. Objects are opened
// with every sharing mode, so that other programs may go on reading, writing and deleting them
// meanwhile.

#include <fcntl.h>
#include <io.h>

#include <algorithm>

#include "platform/fs.h"
#include "platform/windows/path_grammar.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/win32_support.h"

namespace brenvo::platform {
namespace {

using windows::last_error;
using windows::OwnedHandle;
using windows::path_to_wide;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Newer than the toolchain's headers: "the create operation stopped after reaching a symbolic
// link", and the information class of the extended delete disposition.
constexpr int kErrorStoppedOnSymlink = 681;
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000LL;

FileTime file_time_from(FILETIME time) {
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime) -
      kUnixEpochIn100ns;
  std::int64_t seconds = ticks / 10000000;
  std::int64_t rest = ticks % 10000000;
  if (rest < 0) {  // floor, so that the nanoseconds stay positive before 1970
    rest += 10000000;
    --seconds;
  }
  return FileTime{seconds, static_cast<std::uint32_t>(rest * 100)};
}

FILETIME filetime_of(LARGE_INTEGER time) {
  return FILETIME{static_cast<DWORD>(time.QuadPart & 0xFFFFFFFF), static_cast<DWORD>(time.QuadPart >> 32)};
}

// Opens the object for reading its attributes. FILE_FLAG_BACKUP_SEMANTICS lets folders open;
// FILE_FLAG_OPEN_REPARSE_POINT opens a final link itself instead of its target.
FsResult<OwnedHandle> open_object(const std::string& path, bool follow_final_link) {
  BRENVO_TRY(const std::wstring wide, path_to_wide(path));
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow_final_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  OwnedHandle handle(
      ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!handle.valid()) return Failure{last_error()};
  return handle;
}

FsResult<FileInfo> info_of_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION data{};
  if (!::GetFileInformationByHandle(handle, &data)) return Failure{last_error()};
  FileInfo info;
  info.attributes = data.dwFileAttributes;
  info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  info.last_write = file_time_from(data.ftLastWriteTime);
  if (info.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
      return Failure{last_error()};
    }
    info.reparse_tag = tag.ReparseTag;
  }
  return info;
}

FsResult<FileInfo> info_of_path(const std::string& path, bool follow_final_link) {
  BRENVO_TRY(const OwnedHandle handle, open_object(path, follow_final_link));
  return info_of_handle(handle.get());
}

// The full final path as the file system reports it for the open object ("\\?\C:\…" or
// "\\?\UNC\server\share\…").
FsResult<std::string> final_path_of_handle(HANDLE handle) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return Failure{last_error()};
    if (length < buffer.size()) {
      buffer.resize(length);
      return windows::from_wide(buffer);
    }
    buffer.resize(length + 1);  // the length asked for includes the terminator
  }
}

HANDLE handle_of(const ReadFile& file) {
  if (file.fd() < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(::_get_osfhandle(file.fd()));
}

// ListingItem errors in a row past which a listing is taken to have ended.
constexpr int kMaxListingErrorsInARow = 16;

}  // namespace

FsResult<FileInfo> file_info_no_follow(const std::string& path) { return info_of_path(path, false); }

FsResult<FileInfo> file_info(const std::string& path) { return info_of_path(path, true); }

FsResult<std::string> resolve_real_path(const std::string& path) {
  BRENVO_TRY(const OwnedHandle handle, open_object(path, true));
  return final_path_of_handle(handle.get());
}

bool is_existing_folder(const std::string& path) {
  const auto info = file_info(path);
  return info && info->is_directory();
}

FsResult<FileStamp> file_stamp(const std::string& path) {
  BRENVO_TRY(const OwnedHandle handle, open_object(path, true));
  BY_HANDLE_FILE_INFORMATION data{};
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandle(handle.get(), &data) ||
      !::GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &basic, sizeof basic)) {
    return Failure{last_error()};
  }
  FileStamp stamp;
  stamp.device = data.dwVolumeSerialNumber;
  stamp.file_id = (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
  stamp.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  stamp.modified = file_time_from(data.ftLastWriteTime);
  stamp.changed = file_time_from(filetime_of(basic.ChangeTime));
  return stamp;
}

FsResult<std::vector<ListingItem>> list_folder_entries(const std::string& folder) {
  BRENVO_TRY(const std::wstring pattern, path_to_wide(join_path(folder, "*")));
  WIN32_FIND_DATAW data{};
  HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  std::vector<ListingItem> items;
  if (find == INVALID_HANDLE_VALUE) {
    // A folder with no entry at all (a drive's empty root) is an empty listing.
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return items;
    return Failure{last_error()};
  }
  int errors_in_a_row = 0;
  for (;;) {
    const std::wstring_view wide_name(data.cFileName);
    if (wide_name != L"." && wide_name != L"..") {
      std::string name = windows::from_wide(wide_name);
      std::string path = join_path(folder, name);
      items.push_back(ListingItem{false, std::move(name), std::move(path)});
    }
    bool next = false;
    while (!(next = ::FindNextFileW(find, &data))) {
      if (::GetLastError() == ERROR_NO_MORE_FILES) break;
      items.push_back(ListingItem{true, {}, {}});
      if (++errors_in_a_row >= kMaxListingErrorsInARow) break;
    }
    if (!next) break;
    errors_in_a_row = 0;
  }
  ::FindClose(find);
  return items;
}

FsResult<void> create_folders(const std::string& path) {
  if (path.empty()) return Failure{fs_error_from_errno(ERROR_INVALID_NAME)};
  BRENVO_TRY_STATUS(path_to_wide(path));
  // Names start after the prefix and the root; each prefix that ends before a separator is made
  // in turn, then the whole path.
  const auto prefix = windows::windows_parse_prefix(path);
  const bool verbatim = prefix && prefix->is_verbatim();
  const auto is_separator = [&](char c) { return c == '\\' || (!verbatim && c == '/'); };
  std::size_t start = prefix ? prefix->text.size() : 0;
  while (start < path.size() && is_separator(path[start])) ++start;

  for (std::size_t pos = start; pos <= path.size(); ++pos) {
    if (pos < path.size() && !is_separator(path[pos])) continue;
    if (pos == start || is_separator(path[pos - 1])) continue;  // an empty name
    const std::string step = path.substr(0, pos);
    const auto wide_step = path_to_wide(step);
    if (::CreateDirectoryW(wide_step->c_str(), nullptr)) continue;
    const FsError error = last_error();
    // An existing folder is fine, also where the system answers "access denied" for it.
    if (is_existing_folder(step)) continue;
    return Failure{error};
  }
  return {};
}

// ---- folders opened once ----
//
// Win32 looks names up by path only (a lookup relative to an open folder is the native layer's
// alone). So a name below an open folder is looked up from the folder's final path as the system
// reports it for the open handle, with no link followed at the last step, and what was opened is
// checked to lie below that path: a folder on the way swapped for a link meanwhile makes the open
// fail rather than reach another place.

namespace {

HANDLE folder_handle(const OpenFolder& folder) { return reinterpret_cast<HANDLE>(folder.handle()); }

OpenFolder open_folder_of(OwnedHandle handle) {
  return OpenFolder(reinterpret_cast<std::intptr_t>(handle.release()));
}

bool is_plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// The path of `name` right below the open folder, from the folder's final path.
FsResult<std::string> path_below(const OpenFolder& folder, const std::string& name) {
  if (!is_plain_name(name)) return Failure{fs_error_from_errno(ERROR_INVALID_NAME)};
  BRENVO_TRY(std::string path, final_path_of_handle(folder_handle(folder)));
  append_path_component(path, name);
  return path;
}

// The object opened lies right below the folder whose final path is `folder_path`.
FsResult<void> check_opened_below(HANDLE opened, const std::string& folder_path) {
  BRENVO_TRY(const std::string opened_path, final_path_of_handle(opened));
  if (!path_starts_with(opened_path, folder_path))
    return Failure{fs_error_from_errno(kErrorStoppedOnSymlink)};
  return {};
}

// A folder opened for listing; without the right to list it, for its attributes only (a listing
// of it then fails, as it would by its name).
FsResult<OwnedHandle> open_folder_object(const std::wstring& wide, DWORD extra_flags) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | extra_flags;
  OwnedHandle handle(::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                   kShareAll, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!handle.valid() && ::GetLastError() == ERROR_ACCESS_DENIED) {
    handle = OwnedHandle(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, nullptr,
                                       OPEN_EXISTING, flags, nullptr));
  }
  if (!handle.valid()) return Failure{last_error()};
  return handle;
}

constexpr std::size_t kListingBuffer = 64 * 1024;

}  // namespace

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

OpenFolder::~OpenFolder() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

FsResult<OpenFolder> open_folder(const std::string& path) {
  BRENVO_TRY(const std::wstring wide, path_to_wide(path));
  BRENVO_TRY(OwnedHandle handle, open_folder_object(wide, 0));
  BRENVO_TRY(const FileInfo info, info_of_handle(handle.get()));
  if (!info.is_directory()) return Failure{fs_error_from_errno(ERROR_DIRECTORY)};
  return open_folder_of(std::move(handle));
}

FsResult<std::string> resolve_open_folder_path(const OpenFolder& folder) {
  return final_path_of_handle(folder_handle(folder));
}

FsResult<OpenFolder> open_folder_below(const OpenFolder& folder, const std::string& name) {
  BRENVO_TRY(const std::string path, path_below(folder, name));
  BRENVO_TRY(const std::wstring wide, path_to_wide(path));
  // The entry itself: a link in the folder's place is opened as the link, and refused.
  BRENVO_TRY(OwnedHandle handle, open_folder_object(wide, FILE_FLAG_OPEN_REPARSE_POINT));
  BRENVO_TRY(const FileInfo info, info_of_handle(handle.get()));
  if (info.is_link_entry()) return Failure{fs_error_from_errno(kErrorStoppedOnSymlink)};
  if (!info.is_directory()) return Failure{fs_error_from_errno(ERROR_DIRECTORY)};
  if (info.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // Another kind of reparse point (a cloud folder) is listed through its file-system filter,
    // which the first open bypassed; the second open must reach the same folder.
    BRENVO_TRY(OwnedHandle through, open_folder_object(wide, 0));
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    if (!::GetFileInformationByHandle(handle.get(), &first) ||
        !::GetFileInformationByHandle(through.get(), &second)) {
      return Failure{last_error()};
    }
    if (first.dwVolumeSerialNumber != second.dwVolumeSerialNumber ||
        first.nFileIndexHigh != second.nFileIndexHigh || first.nFileIndexLow != second.nFileIndexLow) {
      return Failure{fs_error_from_errno(kErrorStoppedOnSymlink)};
    }
    handle = std::move(through);
  }
  BRENVO_TRY(const std::string folder_path, final_path_of_handle(folder_handle(folder)));
  BRENVO_TRY_STATUS(check_opened_below(handle.get(), folder_path));
  return open_folder_of(std::move(handle));
}

FsResult<FileInfo> entry_info_below(const OpenFolder& folder, const std::string& name) {
  BRENVO_TRY(const std::string path, path_below(folder, name));
  return info_of_path(path, false);
}

FsResult<std::vector<FolderItem>> list_open_folder(const OpenFolder& folder) {
  // The listing is read from the open folder itself, a buffer of entries at a time.
  std::vector<std::uint8_t> buffer(kListingBuffer);
  std::vector<FolderItem> items;
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!::GetFileInformationByHandleEx(folder_handle(folder), kind, buffer.data(),
                                        static_cast<DWORD>(buffer.size()))) {
      const DWORD error = ::GetLastError();
      // The end of the listing; a folder with no entry at all (a drive's empty root) has none.
      if (error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND) break;
      if (kind == FileIdBothDirectoryRestartInfo)
        return Failure{fs_error_from_errno(static_cast<int>(error))};
      items.push_back(FolderItem{true, {}, std::nullopt});  // the rest could not be read
      break;
    }
    kind = FileIdBothDirectoryInfo;
    for (std::size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
      const std::wstring_view wide_name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (wide_name != L"." && wide_name != L"..") {
        FileInfo info;
        info.attributes = entry->FileAttributes;
        // For a reparse point the listing gives its tag where extended attributes' size would be.
        if (info.attributes & FILE_ATTRIBUTE_REPARSE_POINT) info.reparse_tag = entry->EaSize;
        info.size = static_cast<std::uint64_t>(entry->EndOfFile.QuadPart);
        info.last_write = file_time_from(filetime_of(entry->LastWriteTime));
        items.push_back(FolderItem{false, windows::from_wide(wide_name), info});
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  return items;
}

// ---- files ----

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

ReadFile::~ReadFile() { close(); }

// The descriptor owns the system handle: closing it closes the handle.
void ReadFile::close() {
  if (fd_ >= 0) {
    ::_close(fd_);
    fd_ = -1;
  }
}

FsResult<ReadFile> open_for_read(const std::string& path) {
  BRENVO_TRY(const std::wstring wide, path_to_wide(path));
  // The final link is opened itself and then refused: callers open canonical paths.
  OwnedHandle handle(::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid()) return Failure{last_error()};
  BRENVO_TRY(const FileInfo info, info_of_handle(handle.get()));
  if (info.is_link_entry()) return Failure{fs_error_from_errno(kErrorStoppedOnSymlink)};
  if (info.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // Another kind of reparse point (a cloud placeholder, a deduplicated file) is read through
    // its file-system filter, which the first open bypassed. The second open must reach the same
    // object, so that no link put in its place meanwhile is followed.
    OwnedHandle through(::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!through.valid()) return Failure{last_error()};
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    if (!::GetFileInformationByHandle(handle.get(), &first) ||
        !::GetFileInformationByHandle(through.get(), &second)) {
      return Failure{last_error()};
    }
    if (first.dwVolumeSerialNumber != second.dwVolumeSerialNumber ||
        first.nFileIndexHigh != second.nFileIndexHigh || first.nFileIndexLow != second.nFileIndexLow) {
      return Failure{fs_error_from_errno(kErrorStoppedOnSymlink)};
    }
    handle = std::move(through);
  }

  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), _O_RDONLY | _O_BINARY);
  if (fd < 0) return Failure{fs_error_from_errno(ERROR_TOO_MANY_OPEN_FILES)};
  handle.release();
  return ReadFile(fd);
}

FsResult<ReadFile> open_for_read_below(const std::string& root, const std::vector<std::string>& parts) {
  if (parts.empty() || !std::all_of(parts.begin(), parts.end(), is_plain_name)) {
    return Failure{fs_error_from_errno(ERROR_INVALID_NAME)};
  }
  std::string path = root;
  for (const std::string& part : parts) append_path_component(path, part);
  return open_for_read(path);
}

FsResult<ReadFile> open_for_read_at(const OpenFolder& folder, const std::string& name) {
  BRENVO_TRY(const std::string path, path_below(folder, name));
  BRENVO_TRY(ReadFile file, open_for_read(path));
  BRENVO_TRY(const std::string folder_path, final_path_of_handle(folder_handle(folder)));
  BRENVO_TRY_STATUS(check_opened_below(handle_of(file), folder_path));
  return file;
}

FsResult<FileInfo> open_file_info(const ReadFile& file) {
  const HANDLE handle = handle_of(file);
  if (handle == INVALID_HANDLE_VALUE) return Failure{fs_error_from_errno(ERROR_INVALID_HANDLE)};
  BRENVO_TRY(FileInfo info, info_of_handle(handle));
  // A pipe or a character device reached through its name is no document.
  if (::GetFileType(handle) != FILE_TYPE_DISK) info.attributes |= kAttrDevice;
  return info;
}

FsResult<std::string> resolve_open_file_path(const ReadFile& file) {
  const HANDLE handle = handle_of(file);
  if (handle == INVALID_HANDLE_VALUE) return Failure{fs_error_from_errno(ERROR_INVALID_HANDLE)};
  return final_path_of_handle(handle);
}

namespace {

// One read; 0 at the end of the file.
Result<std::size_t, FsError> read_some(HANDLE handle, std::uint8_t* into, std::size_t count) {
  DWORD done = 0;
  const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  if (!::ReadFile(handle, into, asked, &done, nullptr)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return std::size_t{0};
    return Failure{fs_error_from_errno(static_cast<int>(error))};
  }
  return static_cast<std::size_t>(done);
}

}  // namespace

FsResult<void> read_bounded(ReadFile& file, std::uint64_t limit, std::vector<std::uint8_t>& buffer) {
  const HANDLE handle = handle_of(file);
  if (handle == INVALID_HANDLE_VALUE) return Failure{fs_error_from_errno(ERROR_INVALID_HANDLE)};
  std::uint64_t total = 0;
  while (total < limit) {
    const std::size_t start = buffer.size();
    const std::uint64_t left = limit - total;
    const std::size_t spare = buffer.capacity() - start;
    if (spare == 0) {
      // The room is full, which is where a file of the reserved size ends: look for the end
      // with a small read before the buffer grows.
      std::uint8_t probe[4096];
      BRENVO_TRY(
          const std::size_t n,
          read_some(handle, probe, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof probe, left))));
      if (n == 0) break;
      buffer.insert(buffer.end(), probe, probe + n);
      total += n;
      continue;
    }
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(spare, left));
    buffer.resize(start + chunk);
    const auto n = read_some(handle, buffer.data() + start, chunk);
    buffer.resize(start + (n ? *n : 0));
    if (!n) return Failure{std::move(n).error()};
    if (*n == 0) break;
    total += *n;
  }
  return {};
}

FsResult<std::string> read_whole_file(const std::string& path) {
  BRENVO_TRY(const std::wstring wide, path_to_wide(path));
  OwnedHandle handle(::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return Failure{last_error()};
  LARGE_INTEGER size{};
  std::string content;
  if (::GetFileSizeEx(handle.get(), &size) && size.QuadPart > 0) {
    content.reserve(static_cast<std::size_t>(size.QuadPart));
  }
  char chunk[64 * 1024];
  for (;;) {
    BRENVO_TRY(const std::size_t n,
               read_some(handle.get(), reinterpret_cast<std::uint8_t*>(chunk), sizeof chunk));
    if (n == 0) break;
    content.append(chunk, n);
  }
  return content;
}

FsResult<void> delete_file(const std::string& path) {
  BRENVO_TRY(const std::wstring wide, path_to_wide(path));
  if (::DeleteFileW(wide.c_str())) return {};
  const FsError refused = last_error();
  if (refused.code != ERROR_ACCESS_DENIED) return Failure{refused};

  // A read-only file: open it for deletion (the entry itself, never a link's target) and delete
  // it with the read-only attribute ignored. Where the system lacks that flag, the attribute is
  // cleared on the open file first.
  OwnedHandle handle(::CreateFileW(wide.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                   kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid()) return Failure{refused};
  FILE_DISPOSITION_INFO_EX disposition{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                       FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
  if (::SetFileInformationByHandle(handle.get(), kFileDispositionInfoEx, &disposition, sizeof disposition)) {
    return {};
  }
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(handle.get(), FileBasicInfo, &basic, sizeof basic))
    return Failure{refused};
  basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(handle.get(), FileBasicInfo, &basic, sizeof basic))
    return Failure{refused};
  FILE_DISPOSITION_INFO remove{TRUE};
  if (!::SetFileInformationByHandle(handle.get(), FileDispositionInfo, &remove, sizeof remove)) {
    const FsError error = last_error();
    basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;  // the file stays as it was
    ::SetFileInformationByHandle(handle.get(), FileBasicInfo, &basic, sizeof basic);
    return Failure{error};
  }
  return {};
}

}  // namespace brenvo::platform
