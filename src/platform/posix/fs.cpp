// File-system operations over POSIX calls: attributes, canonical paths, folder listings, folders
// held open and looked into by descriptor (the *at calls), and bounded reads.

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/fs.h"

namespace brenvo::platform {
namespace {

// A path holding a NUL byte would be cut short by the C interface and name another object
// than the one the caller means; such a path names nothing.
bool has_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

FsError invalid_path_error() { return fs_error_from_errno(EINVAL); }

FileInfo info_from_stat(const struct stat& st) {
  FileInfo info;
  if (S_ISDIR(st.st_mode)) info.attributes |= kAttrDirectory;
  // A symbolic link plays the part of a name-surrogate reparse point: a link entry.
  if (S_ISLNK(st.st_mode)) {
    info.attributes |= kAttrReparsePoint;
    info.reparse_tag = kReparseTagNameSurrogate;
  }
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    info.attributes |= kAttrDevice;
  }
  info.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  info.last_write.seconds = st.st_mtim.tv_sec;
  info.last_write.nanoseconds = static_cast<std::uint32_t>(st.st_mtim.tv_nsec);
  return info;
}

int retry_open(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// readdir may fail at the same place again and again; past this many errors in a row the
// listing is taken to have ended.
constexpr int kMaxListingErrorsInARow = 16;

}  // namespace

FsResult<FileInfo> file_info_no_follow(const std::string& path) {
  if (has_nul(path)) return Failure{invalid_path_error()};
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return Failure{fs_error_from_errno(errno)};
  return info_from_stat(st);
}

FsResult<FileInfo> file_info(const std::string& path) {
  if (has_nul(path)) return Failure{invalid_path_error()};
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Failure{fs_error_from_errno(errno)};
  return info_from_stat(st);
}

FsResult<std::string> resolve_real_path(const std::string& path) {
  if (has_nul(path)) return Failure{invalid_path_error()};
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return Failure{fs_error_from_errno(errno)};
  return std::string(resolved.get());
}

bool is_existing_folder(const std::string& path) {
  if (has_nul(path)) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FsResult<FileStamp> file_stamp(const std::string& path) {
  if (has_nul(path)) return Failure{invalid_path_error()};
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Failure{fs_error_from_errno(errno)};
  FileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.file_id = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  stamp.modified = {st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
  stamp.changed = {st.st_ctim.tv_sec, static_cast<std::uint32_t>(st.st_ctim.tv_nsec)};
  return stamp;
}

FsResult<std::vector<ListingItem>> list_folder_entries(const std::string& folder) {
  if (has_nul(folder)) return Failure{invalid_path_error()};
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return Failure{fs_error_from_errno(errno)};

  std::vector<ListingItem> items;
  int errors_in_a_row = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno == 0) break;  // the end of the listing
      items.push_back(ListingItem{true, {}, {}});
      if (++errors_in_a_row >= kMaxListingErrorsInARow) break;
      continue;
    }
    errors_in_a_row = 0;
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    items.push_back(ListingItem{false, std::string(name), join_path(folder, name)});
  }
  return items;
}

FsResult<void> create_folders(const std::string& path) {
  if (has_nul(path) || path.empty()) return Failure{invalid_path_error()};
  // Mostly the parent is there: one call makes the folder or finds it.
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  if (const int error = errno; error == EEXIST) {
    if (is_existing_folder(path)) return {};
    return Failure{fs_error_from_errno(ENOTDIR)};
  } else if (error != ENOENT) {
    return Failure{fs_error_from_errno(error)};
  }
  // Else make each prefix that ends before a separator, then the whole path.
  std::size_t pos = 0;
  for (;;) {
    pos = path.find('/', pos + 1);
    const std::string prefix = path.substr(0, pos);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0777) != 0) {
      const int error = errno;
      if (error != EEXIST) return Failure{fs_error_from_errno(error)};
      if (!is_existing_folder(prefix)) return Failure{fs_error_from_errno(ENOTDIR)};
    }
    if (pos == std::string::npos) break;
  }
  return {};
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

void ReadFile::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FsResult<ReadFile> open_for_read(const std::string& path) {
  if (has_nul(path)) return Failure{invalid_path_error()};
  // O_NONBLOCK: opening a FIFO or a device must not hold the caller; it changes nothing for
  // regular files.
  const int fd = retry_open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Failure{fs_error_from_errno(errno)};
  return ReadFile(fd);
}

namespace {

bool is_plain_part(const std::string& part) {
  return !part.empty() && part != "." && part != ".." && part.find('/') == std::string::npos && !has_nul(part);
}

int retry_openat(int folder, const char* name, int flags) {
  int fd;
  do {
    fd = ::openat(folder, name, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int fd_of(const OpenFolder& folder) { return static_cast<int>(folder.handle()); }

// Where the object an open descriptor refers to lies now, as the system reports it for the
// descriptor itself.
FsResult<std::string> path_of_descriptor(int fd) {
  if (fd < 0) return Failure{fs_error_from_errno(EBADF)};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string target(PATH_MAX, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n < 0) return Failure{fs_error_from_errno(errno)};
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

// ---- folders opened once ----

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

OpenFolder::~OpenFolder() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

FsResult<OpenFolder> open_folder(const std::string& path) {
  if (has_nul(path)) return Failure{invalid_path_error()};
  // O_PATH: the folder is only a place to look names up in, which needs no right to list it.
  const int fd = retry_open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failure{fs_error_from_errno(errno)};
  return OpenFolder(fd);
}

FsResult<std::string> resolve_open_folder_path(const OpenFolder& folder) {
  return path_of_descriptor(fd_of(folder));
}

FsResult<OpenFolder> open_folder_below(const OpenFolder& folder, const std::string& name) {
  if (!is_plain_part(name)) return Failure{invalid_path_error()};
  // O_NOFOLLOW with O_DIRECTORY: a link in a folder's place fails (ENOTDIR) instead of being followed.
  const int fd = retry_openat(fd_of(folder), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Failure{fs_error_from_errno(errno)};
  return OpenFolder(fd);
}

FsResult<FileInfo> entry_info_below(const OpenFolder& folder, const std::string& name) {
  if (!is_plain_part(name)) return Failure{invalid_path_error()};
  struct stat st;
  if (::fstatat(fd_of(folder), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return Failure{fs_error_from_errno(errno)};
  }
  return info_from_stat(st);
}

FsResult<std::vector<FolderItem>> list_open_folder(const OpenFolder& folder) {
  // The listing reads the folder: the open folder itself, opened again for reading.
  const int fd = retry_openat(fd_of(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failure{fs_error_from_errno(errno)};
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    const int error = errno;
    ::close(fd);
    return Failure{fs_error_from_errno(error)};
  }

  std::vector<FolderItem> items;
  int errors_in_a_row = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno == 0) break;  // the end of the listing
      items.push_back(FolderItem{true, {}, std::nullopt});
      if (++errors_in_a_row >= kMaxListingErrorsInARow) break;
      continue;
    }
    errors_in_a_row = 0;
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    FolderItem item{false, std::string(name), std::nullopt};
    struct stat st;
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
      item.info = info_from_stat(st);
    items.push_back(std::move(item));
  }
  return items;
}

FsResult<ReadFile> open_for_read_at(const OpenFolder& folder, const std::string& name) {
  if (!is_plain_part(name)) return Failure{invalid_path_error()};
  const int fd =
      retry_openat(fd_of(folder), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Failure{fs_error_from_errno(errno)};
  return ReadFile(fd);
}

FsResult<ReadFile> open_for_read_below(const std::string& root, const std::vector<std::string>& parts) {
  if (has_nul(root) || parts.empty() || !std::all_of(parts.begin(), parts.end(), is_plain_part)) {
    return Failure{invalid_path_error()};
  }
  BRENVO_TRY(OpenFolder folder, open_folder(root));
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    BRENVO_TRY(OpenFolder next, open_folder_below(folder, parts[i]));
    folder = std::move(next);
  }
  return open_for_read_at(folder, parts.back());
}

FsResult<FileInfo> open_file_info(const ReadFile& file) {
  struct stat st {};
  if (::fstat(file.fd(), &st) != 0) return Failure{fs_error_from_errno(errno)};
  return info_from_stat(st);
}

FsResult<std::string> resolve_open_file_path(const ReadFile& file) { return path_of_descriptor(file.fd()); }

namespace {

Result<std::size_t, FsError> read_some(int fd, std::uint8_t* into, std::size_t count) {
  ssize_t n;
  do {
    n = ::read(fd, into, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return Failure{fs_error_from_errno(errno)};
  return static_cast<std::size_t>(n);
}

}  // namespace

FsResult<void> read_bounded(ReadFile& file, std::uint64_t limit, std::vector<std::uint8_t>& buffer) {
  std::uint64_t total = 0;
  while (total < limit) {
    const std::size_t start = buffer.size();
    const std::uint64_t left = limit - total;
    const std::size_t spare = buffer.capacity() - start;
    if (spare == 0) {
      // The room is full, which is where a file of the reserved size ends: look for the end
      // with a small read before the buffer grows (by the vector's own doubling).
      std::uint8_t probe[4096];
      BRENVO_TRY(
          const std::size_t n,
          read_some(file.fd(), probe, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof probe, left))));
      if (n == 0) break;
      buffer.insert(buffer.end(), probe, probe + n);
      total += n;
      continue;
    }
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(spare, left));
    buffer.resize(start + chunk);
    const auto n = read_some(file.fd(), buffer.data() + start, chunk);
    buffer.resize(start + (n ? *n : 0));
    if (!n) return Failure{std::move(n).error()};
    if (*n == 0) break;
    total += *n;
  }
  return {};
}

FsResult<std::string> read_whole_file(const std::string& path) {
  if (has_nul(path)) return Failure{invalid_path_error()};
  const int fd = retry_open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Failure{fs_error_from_errno(errno)};
  ReadFile file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0) return Failure{fs_error_from_errno(errno)};
  if (S_ISDIR(st.st_mode)) return Failure{fs_error_from_errno(EISDIR)};

  std::string content;
  if (st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure{fs_error_from_errno(errno)};
    }
    if (n == 0) break;
    content.append(chunk, static_cast<std::size_t>(n));
  }
  return content;
}

FsResult<void> delete_file(const std::string& path) {
  if (has_nul(path)) return Failure{invalid_path_error()};
  if (::unlink(path.c_str()) != 0) return Failure{fs_error_from_errno(errno)};
  return {};
}

}  // namespace brenvo::platform
