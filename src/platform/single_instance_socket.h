#pragma once

// One running instance per user, the system's part: a lock named from the application
// identifier that the first launch holds for its life, and a local socket beside it on which
// the first launch listens and to which a later launch hands its launch message
// (launch_message.h) before it exits. Reading the listening socket is left to the caller's
// event loop, which takes the socket over; this layer claims, hands over and checks peers.
//
// POSIX: an flock() on "<identifier>-si.lock" and a Unix-domain socket "<identifier>-si" in the
// user's private folder. The kernel drops the lock when its process ends, so a socket file left
// by a crashed instance is recognised as stale, removed and claimed again.
//
// Threads: any. A claim blocks, for at most the hand-over timeout, while a running instance is
// still starting. Failures are texts that name the path and the system's reason.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"
#include "platform/launch_message.h"

namespace brenvo::platform {

// The system's handle of a socket: a file descriptor on POSIX.
using NativeSocket = std::intptr_t;
inline constexpr NativeSocket kNoSocket = -1;

class SingleInstanceSocket {
 public:
  struct Options {
    // The folder of the socket and its lock; empty: the user's private temporary folder
    // (temp_folder_path: $XDG_RUNTIME_DIR when it is a private folder of ours, else our own
    // 0700 folder).
    std::string folder;
    // How long a later launch tries to reach an instance that holds the lock but is not
    // listening yet (it is starting), and to write its message.
    std::chrono::milliseconds hand_over_timeout{3000};
  };

  // The first launch holds the socket; a later one has handed its launch over and holds none.
  struct Claim {
    std::unique_ptr<SingleInstanceSocket> held;
    bool handed_over() const { return !held; }
  };

  // Claims the instance named from `identifier`, or hands `launch` to the instance that holds
  // it. Fails when neither can be done: among others for an identifier that cannot name a file,
  // a launch longer than kMaxLaunchMessageBytes, or a socket that belongs to another user.
  static Result<Claim> claim(const std::string& identifier, const LaunchMessage& launch, const Options& options);

  // Removes the socket, then lets the lock go, so that no new first launch binds in between.
  ~SingleInstanceSocket();
  SingleInstanceSocket(const SingleInstanceSocket&) = delete;
  SingleInstanceSocket& operator=(const SingleInstanceSocket&) = delete;

  // The listening socket (non-blocking), until release_listening; then kNoSocket.
  NativeSocket listening() const { return listening_; }
  // The event loop reading `listening()` owns it from now on and closes it itself.
  void release_listening() { listening_ = kNoSocket; }

  const std::string& path() const { return path_; }

 private:
  SingleInstanceSocket(std::string path, std::intptr_t lock, NativeSocket listening);

  std::string path_;
  std::intptr_t lock_;  // the system's handle of the held lock: a file descriptor on POSIX
  NativeSocket listening_;
};

// Whether the connected peer at the other end of `socket` runs as this user; false when the
// system cannot tell.
bool peer_is_this_user(NativeSocket socket);

// The process's working folder, as a launch hands it over; "" when the system cannot give it.
std::string current_working_folder();

}  // namespace brenvo::platform
