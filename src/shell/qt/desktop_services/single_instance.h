#pragma once

// One running instance per user: the first launch claims the instance and takes later launches
// on the GUI thread; a later launch hands its arguments and working folder to the running
// instance and then exits without building any window. The lock, the socket and the hand-over
// are the platform layer's (platform/single_instance_socket.h); here a QLocalServer takes over
// the listening socket, refuses peers of other users and reads each peer's one launch frame,
// without the GUI thread ever waiting for a peer.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/launch_message.h"
#include "platform/single_instance_socket.h"

class QLocalServer;
class QLocalSocket;

namespace brenvo::shell::qt {

class SingleInstance {
 public:
  using LaunchHandler = std::function<void(std::vector<std::string> args, std::string cwd)>;

  // The folder of the socket and the hand-over timeout, as the platform layer takes them.
  struct Options : platform::SingleInstanceSocket::Options {
    // How long the running instance waits for a connected peer's whole message.
    std::chrono::milliseconds read_timeout{2000};
  };

  // The first launch holds `instance`; a later one has handed its launch over and holds none.
  struct Claim {
    std::unique_ptr<SingleInstance> instance;
    bool handed_over() const { return !instance; }
  };

  // Claims the instance named from `identifier`, or hands `launch` to the instance that holds
  // it. Needs no QCoreApplication. Fails when neither can be done.
  static Result<Claim> claim(const std::string& identifier, const platform::LaunchMessage& launch);
  static Result<Claim> claim(const std::string& identifier, const platform::LaunchMessage& launch,
                             Options options);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // On the GUI thread, once the QCoreApplication exists: takes later launches from now on.
  // `on_launch` runs on this thread for each message of a peer of the same user.
  Status listen(LaunchHandler on_launch);

  const std::string& socket_path() const { return socket_->path(); }

 private:
  SingleInstance(std::unique_ptr<platform::SingleInstanceSocket> socket, std::chrono::milliseconds read_timeout);
  void take_pending_connections();
  void read_from(QLocalSocket* socket);

  std::unique_ptr<platform::SingleInstanceSocket> socket_;
  std::chrono::milliseconds read_timeout_;
  LaunchHandler on_launch_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace brenvo::shell::qt
