#pragma once

// One running instance per user: the first launch claims a lock and listens on a Unix-domain
// socket named from the application identifier in the user's private runtime folder; a later
// launch finds the lock taken, hands its arguments and working folder to the running instance
// through the socket and then exits without building any window.
//
// The lock is an flock() on a file beside the socket, held for the life of the first instance;
// the kernel drops it when that process ends, so a socket file left by a crashed instance is
// recognised as stale, removed and claimed again.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/launch_message.h"

class QLocalServer;
class QLocalSocket;

namespace brenvo::shell::qt {

using platform::LaunchMessage;

// The process's working folder, or "" when the system cannot give it.
std::string current_working_folder();

class SingleInstance {
 public:
  using LaunchHandler = std::function<void(std::vector<std::string> args, std::string cwd)>;

  struct Options {
    // The folder of the socket and its lock; empty: the user's private runtime folder
    // ($XDG_RUNTIME_DIR when it is a private folder of ours, else our own 0700 folder).
    std::string folder;
    // How long the running instance waits for a connected peer's whole message.
    std::chrono::milliseconds read_timeout{2000};
    // How long a later launch tries to reach an instance that holds the lock but is not
    // listening yet (it is starting), and to write its message.
    std::chrono::milliseconds hand_over_timeout{3000};
  };

  // The first launch holds `instance`; a later one has handed its launch over and holds none.
  struct Claim {
    std::unique_ptr<SingleInstance> instance;
    bool handed_over() const { return !instance; }
  };

  // Claims the instance named from `identifier`, or hands `launch` to the instance that holds
  // it. Needs no QCoreApplication. Fails when neither can be done.
  static Result<Claim> claim(const std::string& identifier, const LaunchMessage& launch);
  static Result<Claim> claim(const std::string& identifier, const LaunchMessage& launch, Options options);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // On the GUI thread, once the QCoreApplication exists: takes later launches from now on.
  // `on_launch` runs on this thread for each message of a peer of the same user.
  Status listen(LaunchHandler on_launch);

  const std::string& socket_path() const { return socket_path_; }

 private:
  SingleInstance(std::string socket_path, int lock_fd, int listen_fd, std::chrono::milliseconds read_timeout);
  void take_pending_connections();
  void read_from(QLocalSocket* socket);

  std::string socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;  // owned by `server_` once it listens
  std::chrono::milliseconds read_timeout_;
  LaunchHandler on_launch_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace brenvo::shell::qt
