#pragma once

// File-system operations the commands use, by role. Paths are the platform's byte strings
// (UTF-8 on Linux, though a name need not be valid UTF-8; on Windows UTF-8 in which an unpaired
// UTF-16 surrogate keeps its own three bytes, windows/wide_text.h). Errors carry the system's
// code (errno, or the Windows error code) and its description "<text> (os error N)".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace brenvo::platform {

struct FsError {
  int code = 0;         // errno on POSIX; 0 for errors without a code
  std::string message;  // "No such file or directory (os error 2)"
  bool not_found() const;
};

// "<description of code> (os error <code>)".
std::string os_error_text(int code);
FsError fs_error_from_errno(int code);

template <class T>
using FsResult = Result<T, FsError>;

// Attribute bits and reparse tag as the document rules read them. On Linux a symbolic link is
// reported with kAttrReparsePoint and kReparseTagNameSurrogate set.
inline constexpr std::uint32_t kAttrDirectory = 0x10;
// Neither a regular file, nor a folder, nor a link: on Linux a FIFO, a socket or a device.
inline constexpr std::uint32_t kAttrDevice = 0x40;
inline constexpr std::uint32_t kAttrReparsePoint = 0x400;
inline constexpr std::uint32_t kReparseTagNameSurrogate = 0x20000000;

struct FileTime {
  std::int64_t seconds = 0;  // since 1970-01-01 00:00:00 UTC; negative before
  std::uint32_t nanoseconds = 0;
  bool operator==(const FileTime&) const = default;
};

struct FileInfo {
  std::uint32_t attributes = 0;
  std::uint32_t reparse_tag = 0;
  std::uint64_t size = 0;
  FileTime last_write;

  bool is_directory() const { return attributes & kAttrDirectory; }
  bool is_link_entry() const {
    return (attributes & kAttrReparsePoint) && (reparse_tag & kReparseTagNameSurrogate);
  }
  bool is_plain_folder() const { return is_directory() && !is_link_entry(); }
  bool is_device() const { return attributes & kAttrDevice; }
  // A file whose bytes can be read as a document: no folder, link, FIFO, socket or device.
  bool is_regular_file() const { return !is_directory() && !is_link_entry() && !is_device(); }
};

FsResult<FileInfo> file_info_no_follow(const std::string& path);  // the entry itself
FsResult<FileInfo> file_info(const std::string& path);            // links followed
FsResult<std::string> resolve_real_path(const std::string& path);  // canonical, links followed
bool is_existing_folder(const std::string& path);                  // links followed; errors: false

// What the file system tells of a file, enough to see that it changed: any write, replacement or
// change of its attributes gives another stamp (the change time cannot be set by programs).
struct FileStamp {
  std::uint64_t device = 0;   // the volume
  std::uint64_t file_id = 0;  // the inode, or the file index on Windows
  std::uint64_t size = 0;
  FileTime modified;
  FileTime changed;  // of the file's data or attributes
  bool operator==(const FileStamp&) const = default;
};
FsResult<FileStamp> file_stamp(const std::string& path);  // links followed

// ---- pure path operations (no file-system access) ----

bool is_absolute_path(std::string_view path);

struct PathComponent {
  enum class Kind { Prefix, Root, CurDir, ParentDir, Normal } kind;
  std::string text;
};
// The components in order; empty and "." components are dropped (but a leading "." stays).
std::vector<PathComponent> split_path_components(std::string_view path);
// The final component when it is a name; nothing when the path ends in a root or "..".
std::optional<std::string> last_component(std::string_view path);
// The components of `base` are the first components of `path`, each compared exactly.
bool path_starts_with(std::string_view path, std::string_view base);
std::string join_path(std::string_view folder, std::string_view name);
void append_path_component(std::string& path, std::string_view part);

// ---- folders ----

struct ListingItem {
  bool error = false;  // the entry could not be read
  std::string name;    // the entry's name as the system gives it
  std::string path;    // the listed folder joined with the name
};
// Each entry once, never "." or "..".
FsResult<std::vector<ListingItem>> list_folder_entries(const std::string& folder);
// Creates the folder and every missing parent; an existing folder is success.
FsResult<void> create_folders(const std::string& path);

// ---- folders opened once, and what lies below them ----

// A folder held open, through which the names below it are looked up without its own path being
// looked up again: what was checked of the open folder stays true of everything found below it,
// whatever happens to the path meanwhile. Closed when destroyed. Windows has no lookup relative
// to an open folder: there the names below are looked up from the folder's final path, links on
// the way are followed by the system, and each folder or file opened below is checked to lie
// where that path says (windows/fs.cpp).
class OpenFolder {
 public:
  OpenFolder() = default;
  explicit OpenFolder(std::intptr_t handle) : handle_(handle) {}
  OpenFolder(OpenFolder&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder();
  std::intptr_t handle() const { return handle_; }  // a descriptor on POSIX, a HANDLE on Windows

 private:
  std::intptr_t handle_ = -1;
};

// Opens the folder `path` names, links followed. Needs no right to list it. Something that is no
// folder fails (ENOTDIR; ERROR_DIRECTORY on Windows).
FsResult<OpenFolder> open_folder(const std::string& path);
// The canonical path of the open folder, as the system reports it for the open folder itself now.
FsResult<std::string> resolve_open_folder_path(const OpenFolder& folder);
// The folder `name` right below `folder`. A link in its place is not followed and fails, as does
// something that is no folder and a name that is empty, "." or ".." or holds a separator.
FsResult<OpenFolder> open_folder_below(const OpenFolder& folder, const std::string& name);
// The entry `name` right below `folder` itself, no link followed; names as for open_folder_below.
FsResult<FileInfo> entry_info_below(const OpenFolder& folder, const std::string& name);

struct FolderItem {
  bool error = false;            // the listing could not read this entry
  std::string name;              // the entry's name as the system gives it
  std::optional<FileInfo> info;  // the entry itself, no link followed; none when it is gone
};
// The entries of the open folder, each once, never "." or "..", each with what it is.
FsResult<std::vector<FolderItem>> list_open_folder(const OpenFolder& folder);

// ---- files ----

// An open file for reading only; closed when destroyed.
class ReadFile {
 public:
  ReadFile() = default;
  explicit ReadFile(int fd) : fd_(fd) {}
  ReadFile(ReadFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  ReadFile& operator=(ReadFile&& other) noexcept;
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  ~ReadFile();
  int fd() const { return fd_; }
  void close();

 private:
  int fd_ = -1;
};

// Opens for reading only, without following a final symbolic link (callers open canonical
// paths) and without waiting on a FIFO or a device. Others may go on using the file meanwhile.
FsResult<ReadFile> open_for_read(const std::string& path);
// Opens for reading the file that `parts` name below the folder `root`, each part from the open
// folder before it, so that the path is looked up once and no link below `root` is followed: a
// part that is a link (also one swapped in after the caller looked), a folder part that is no
// folder, or a part that is empty, "." or ".." or holds a separator fails to open. `root` itself
// is opened by its path, links followed. Like open_for_read it never waits on a FIFO or a device;
// callers check what was opened (open_file_info). On Windows the folders on the way are looked
// up with the final name and only its last part is guarded; callers there check where the open
// file lies (resolve_open_file_path).
FsResult<ReadFile> open_for_read_below(const std::string& root, const std::vector<std::string>& parts);
// Opens for reading the file `name` right below the open folder, a final link not followed,
// without waiting on a FIFO or a device; names as for open_folder_below.
FsResult<ReadFile> open_for_read_at(const OpenFolder& folder, const std::string& name);
// The information of the object an open file refers to, links followed by the open itself.
FsResult<FileInfo> open_file_info(const ReadFile& file);
// The canonical path of the object that an open file refers to now, as the system reports it
// for the open file itself (not for a name that may have changed since the open).
FsResult<std::string> resolve_open_file_path(const ReadFile& file);
// Appends bytes from the current position until the end or until `limit` bytes were read.
FsResult<void> read_bounded(ReadFile& file, std::uint64_t limit, std::vector<std::uint8_t>& buffer);
FsResult<std::string> read_whole_file(const std::string& path);

// Writes the whole file: the bytes go to a new sibling file, which is flushed to disk and then
// renamed over `path`, so that `path` holds the old content or the new one, never a part.
// A link at `path` is replaced, never followed. For bytes made part by part, whole_file_writer.h.
FsResult<void> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes);
inline FsResult<void> write_whole_file(const std::string& path, std::string_view bytes) {
  return write_whole_file(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}
// Renames `from` onto `to`, replacing an existing `to`.
FsResult<void> rename_replacing(const std::string& from, const std::string& to);
// Deletes a file; `not_found()` tells a missing file (or folder on its path) apart.
FsResult<void> delete_file(const std::string& path);

}  // namespace brenvo::platform
