// Whole-file writes: a sibling temporary file, flushed, then renamed over the target.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

#include "platform/fs.h"

namespace brenvo::platform {
namespace {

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

FsResult<void> write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure{fs_error_from_errno(errno)};
    }
    if (n == 0) return Failure{FsError{0, "failed to write whole buffer"}};
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

FsResult<void> write_whole_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = sibling_temp_name(path);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Failure{fs_error_from_errno(errno)};
  }
  if (fd < 0) return Failure{fs_error_from_errno(EEXIST)};

  auto written = write_all(fd, bytes);
  if (written && ::fsync(fd) != 0) written = Failure{fs_error_from_errno(errno)};
  if (::close(fd) != 0 && written) written = Failure{fs_error_from_errno(errno)};
  if (written && ::rename(temp.c_str(), path.c_str()) != 0) written = Failure{fs_error_from_errno(errno)};
  if (!written) {
    ::unlink(temp.c_str());
    return written;
  }
  // Make the rename itself durable; a failure here loses nothing already written.
  const int dir = ::open(parent_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

FsResult<void> rename_replacing(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Failure{fs_error_from_errno(errno)};
  return {};
}

}  // namespace brenvo::platform
