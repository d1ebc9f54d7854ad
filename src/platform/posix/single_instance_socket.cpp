// The single-instance lock and socket on POSIX: flock() and a Unix-domain stream socket.

#include "platform/single_instance_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/folders.h"
#include "platform/fs.h"

namespace brenvo::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Queue length handed to listen(); on Linux a non-blocking connect beyond a full queue fails with
// EAGAIN, which hand_over retries until its deadline.
constexpr int kListenBacklog = 16;

// The code is passed in rather than read from errno, because callers such as listen_at save it
// before further calls can overwrite errno.
std::string errno_text(std::string_view what, const std::string& path, int code) {
  std::string text(what);
  text.append(" ").append(path).append(": ").append(os_error_text(code));
  return text;
}

// A descriptor closed when it goes out of scope, unless released.
class Descriptor {
 public:
  // -1 means the object owns nothing; copying is deleted so one descriptor is closed only once.
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Gives up ownership without closing, for a descriptor that must outlive this scope, like the
  // listener from listen_at or the lock handed to the object.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

Result<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating zero, so a path that fills the field exactly is
  // rejected; the zeroed address supplies that terminator after the memcpy.
  if (path.size() >= sizeof(address.sun_path)) {
    return fail("the single-instance socket path is too long: " + path);
  }
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

// Writes all of `bytes` before `deadline`; the socket is non-blocking.
Status write_all(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    // An interrupted send is retried at once; only EAGAIN or EWOULDBLOCK, meaning a full socket
    // buffer, falls through to waiting.
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      return fail("the running instance did not take the launch: " + os_error_text(errno));
    }
    // The time left is recomputed each round, so all waiting stays within the deadline shared with
    // the connect retries.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return fail("the running instance did not take the launch in time");
    pollfd ready{fd, POLLOUT, 0};
    // A poll that times out returns 0 and is not an error here; the next send then gets EAGAIN
    // again and the deadline check ends the loop.
    if (::poll(&ready, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
      return fail("the running instance did not take the launch: " + os_error_text(errno));
    }
  }
  return {};
}

// Connects to the running instance, retrying while it is still starting up (it holds the lock
// but does not listen yet), and sends the whole frame.
Status hand_over(const std::string& path, const std::string& frame, std::chrono::milliseconds timeout) {
  BRENVO_TRY(const sockaddr_un address, socket_address(path));
  // One deadline covers both the connect retries and the write of the frame.
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Each attempt makes a fresh socket; a socket whose connect failed is not reused.
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return fail(errno_text("Couldn't make a socket for", path, errno));
    // A connect to a Unix-domain socket completes or fails at once, even when non-blocking.
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(sockaddr_un)) == 0) {
      // The peer's user is checked before any byte is written, so the frame is never sent to
      // another user's listener.
      if (!peer_is_this_user(fd.get())) {
        return fail("the single-instance socket " + path + " belongs to another user");
      }
      return write_all(fd.get(), frame, deadline);
    }
    const int error = errno;
    // ENOENT means no socket file yet, ECONNREFUSED means nobody is listening on it, and EAGAIN
    // means a full queue; each is retried every 50 ms, and any other error fails at once.
    const bool starting = error == ENOENT || error == ECONNREFUSED || error == EAGAIN;
    if (!starting || Clock::now() >= deadline) {
      return fail(errno_text("Couldn't reach the running instance at", path, error));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Order matters: bind fails on an existing file, so the old one is removed first; if listen fails,
// the file just bound is removed. The descriptor is returned raw, and the caller owns it.
Result<int> listen_at(const std::string& path) {
  BRENVO_TRY(const sockaddr_un address, socket_address(path));
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) return fail(errno_text("Couldn't make a socket for", path, errno));
  // We hold the lock, so whatever is at the path was left by an instance that is gone.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return fail(errno_text("Couldn't remove the stale single-instance socket", path, errno));
  }
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(sockaddr_un)) != 0) {
    return fail(errno_text("Couldn't bind the single-instance socket", path, errno));
  }
  // The folder is private already; the socket itself is the user's alone as well.
  (void)::chmod(path.c_str(), 0600);
  if (::listen(fd.get(), kListenBacklog) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    return fail(errno_text("Couldn't listen on the single-instance socket", path, error));
  }
  return fd.release();
}

}  // namespace

// Any getsockopt failure or short answer yields false, so a peer whose credentials cannot be read
// counts as another user.
bool peer_is_this_user(NativeSocket socket) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  return ::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         size == sizeof(peer) && peer.uid == ::getuid();
}

std::string current_working_folder() {
  std::string folder(4096, '\0');
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    // The buffer doubles on ERANGE from 4096 bytes; after the 1 MiB buffer fails it grows once
    // more to 2 MiB, and if that fails too, an empty string is returned, as for any other error.
    if (errno != ERANGE || folder.size() > (std::size_t{1} << 20)) return {};
    folder.resize(folder.size() * 2);
  }
  // getcwd writes a zero-terminated text, so the string is cut back to it.
  folder.resize(std::strlen(folder.c_str()));
  return folder;
}

Result<SingleInstanceSocket::Claim> SingleInstanceSocket::claim(const std::string& identifier,
                                                                const LaunchMessage& launch,
                                                                const Options& options) {
  // The identifier becomes part of a file name, so a '/' could place the socket outside the
  // folder.
  if (identifier.empty() || identifier.find('/') != std::string::npos) {
    return fail("the application identifier `" + identifier + "` cannot name a socket");
  }
  std::string folder = options.folder;
  if (folder.empty()) {
    BRENVO_TRY(folder, temp_folder_path());
  }
  const std::string socket_path = join_path(folder, identifier + "-si");
  const std::string lock_path = socket_path + ".lock";

  Descriptor lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0) return fail(errno_text("Couldn't open the single-instance lock", lock_path, errno));
  // A non-blocking flock decides the roles: success makes this process the first instance, and
  // EWOULDBLOCK means another process holds the lock and gets this launch. The kernel drops the
  // lock when its holder exits, even after a crash.
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      return fail(errno_text("Couldn't take the single-instance lock", lock_path, errno));
    }
    const std::string frame = encode_launch_message(launch);
    // Only the payload counts against the limit, hence the header bytes are subtracted first.
    if (frame.size() - kLaunchFrameHeaderBytes > kMaxLaunchMessageBytes) {
      return fail("the launch's arguments are too long to hand to the running instance");
    }
    if (auto sent = hand_over(socket_path, frame, options.hand_over_timeout); !sent) {
      // The holder may have been ending meanwhile; then this launch is the first after all.
      if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) return fail(std::move(sent).error());
    } else {
      // An empty Claim tells the caller that the running instance took the launch.
      return Claim{};
    }
  }

  // The lock is still held here, so only one process at a time can bind and listen at the path.
  BRENVO_TRY(const int listening, listen_at(socket_path));
  return Claim{std::unique_ptr<SingleInstanceSocket>(
      new SingleInstanceSocket(socket_path, lock.release(), listening))};
}

SingleInstanceSocket::SingleInstanceSocket(std::string path, std::intptr_t lock, NativeSocket listening)
    : path_(std::move(path)), lock_(lock), listening_(listening) {}

// The socket file is removed before the lock is released; after that, the next holder of the lock
// finds nothing left by this instance.
SingleInstanceSocket::~SingleInstanceSocket() {
  if (listening_ != kNoSocket) ::close(static_cast<int>(listening_));
  ::unlink(path_.c_str());
  ::close(static_cast<int>(lock_));
}

}  // namespace brenvo::platform
