// Whole-file writes: a sibling temporary file, flushed, then renamed over the target.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/fs.h"
#include "platform/whole_file_writer.h"

namespace brenvo::platform {
namespace {

// How many written bytes gather before they are handed on to the disk: enough that each hand-on
// is one large write-out, few enough that the disk starts early.
[[maybe_unused]] constexpr std::uint64_t kHandOnStep = 4 * 1024 * 1024;

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string sibling_temp_name(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  return folder + "." + name + ".part-" + std::to_string(getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + "-" + std::to_string(stamp & 0xFFFFFF);
}

}  // namespace

FsResult<WholeFileWriter> WholeFileWriter::create(const std::string& path) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string sibling = sibling_temp_name(path);
    const int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return WholeFileWriter(path, std::move(sibling), fd);
    if (errno != EEXIST) return Failure{fs_error_from_errno(errno)};
  }
  return Failure{fs_error_from_errno(EEXIST)};
}

FsResult<void> WholeFileWriter::write_part(std::span<const std::uint8_t> part) {
  const int fd = static_cast<int>(handle_);
#if defined(SYNC_FILE_RANGE_WRITE)
  // What the earlier parts wrote goes on to the disk when a next part comes, so a file written in
  // one part is left to the commit's flush. The call starts the write-out and returns; it is
  // advice only, and a failure of the write-out shows, and counts, in the commit's flush.
  if (written_ - handed_on_ >= kHandOnStep) {
    (void)::sync_file_range(fd, static_cast<off_t>(handed_on_), static_cast<off_t>(written_ - handed_on_),
                            SYNC_FILE_RANGE_WRITE);
    handed_on_ = written_;
  }
#endif
  std::size_t done = 0;
  while (done < part.size()) {
    const ssize_t n = ::write(fd, part.data() + done, part.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure{fs_error_from_errno(errno)};
    }
    if (n == 0) return Failure{FsError{0, "failed to write whole buffer"}};
    done += static_cast<std::size_t>(n);
  }
  written_ += part.size();
  return {};
}

FsResult<void> WholeFileWriter::close_and_rename() {
  const int fd = static_cast<int>(std::exchange(handle_, kNoHandle));
  FsResult<void> done;
  if (::fsync(fd) != 0) done = Failure{fs_error_from_errno(errno)};
  if (::close(fd) != 0 && done) done = Failure{fs_error_from_errno(errno)};
  if (done && ::rename(sibling_.c_str(), target_.c_str()) != 0) done = Failure{fs_error_from_errno(errno)};
  if (!done) return done;
  // Make the rename itself durable; a failure here loses nothing already written.
  const int dir = ::open(parent_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

void WholeFileWriter::close_handle() { ::close(static_cast<int>(std::exchange(handle_, kNoHandle))); }

void WholeFileWriter::remove_sibling() { ::unlink(sibling_.c_str()); }

FsResult<void> rename_replacing(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Failure{fs_error_from_errno(errno)};
  return {};
}

}  // namespace brenvo::platform
