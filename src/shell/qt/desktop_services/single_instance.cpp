#include "shell/qt/desktop_services/single_instance.h"

#include <string_view>
#include <utility>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace brenvo::shell::qt {
namespace {

using platform::kLaunchFrameHeaderBytes;
using platform::kMaxLaunchMessageBytes;

void drop(QLocalSocket* socket) {
  socket->abort();
  socket->deleteLater();
}

}  // namespace

Result<SingleInstance::Claim> SingleInstance::claim(const std::string& identifier,
                                                    const platform::LaunchMessage& launch) {
  return claim(identifier, launch, Options{});
}

Result<SingleInstance::Claim> SingleInstance::claim(const std::string& identifier,
                                                    const platform::LaunchMessage& launch, Options options) {
  BRENVO_TRY(auto claimed, platform::SingleInstanceSocket::claim(identifier, launch, options));
  if (claimed.handed_over()) return Claim{};
  return Claim{std::unique_ptr<SingleInstance>(new SingleInstance(std::move(claimed.held), options.read_timeout))};
}

SingleInstance::SingleInstance(std::unique_ptr<platform::SingleInstanceSocket> socket,
                               std::chrono::milliseconds read_timeout)
    : socket_(std::move(socket)), read_timeout_(read_timeout) {}

SingleInstance::~SingleInstance() {
  // The server closes the listening socket first; the socket's file then goes while the lock
  // still keeps a new first launch from binding there.
  server_.reset();
  socket_.reset();
}

Status SingleInstance::listen(LaunchHandler on_launch) {
  if (server_) return fail("the single instance listens already");
  if (socket_->listening() == platform::kNoSocket) return fail("the single-instance socket is closed");
  auto server = std::make_unique<QLocalServer>();
  if (!server->listen(static_cast<qintptr>(socket_->listening()))) {
    return fail("Couldn't take later launches: " + server->errorString().toStdString());
  }
  socket_->release_listening();  // the server owns and closes it now
  on_launch_ = std::move(on_launch);
  QObject::connect(server.get(), &QLocalServer::newConnection, server.get(),
                   [this] { take_pending_connections(); });
  server_ = std::move(server);
  return {};
}

void SingleInstance::take_pending_connections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Qt stops reading from the peer once one whole frame of the largest size is buffered.
    socket->setReadBufferSize(static_cast<qint64>(kLaunchFrameHeaderBytes + kMaxLaunchMessageBytes));
    if (!platform::peer_is_this_user(socket->socketDescriptor())) {
      drop(socket);
      continue;
    }
    // A peer that does not finish its message in time is cut off; the GUI thread never waits.
    QTimer::singleShot(read_timeout_, socket, [socket] { drop(socket); });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { read_from(socket); });
    read_from(socket);
  }
}

void SingleInstance::read_from(QLocalSocket* socket) {
  // A socket closes once its message has been taken or refused; what arrives later is ignored.
  if (socket->state() != QLocalSocket::ConnectedState) return;
  if (socket->bytesAvailable() < static_cast<qint64>(kLaunchFrameHeaderBytes)) return;
  const QByteArray header = socket->peek(kLaunchFrameHeaderBytes);
  const auto body_size = platform::decode_launch_frame_header(std::string_view(header.constData(), header.size()));
  if (!body_size || *body_size > kMaxLaunchMessageBytes) {
    drop(socket);
    return;
  }
  const qint64 frame_size = static_cast<qint64>(kLaunchFrameHeaderBytes + *body_size);
  if (socket->bytesAvailable() < frame_size) return;
  const QByteArray frame = socket->read(frame_size);
  drop(socket);
  auto message = platform::decode_launch_body(
      std::string_view(frame.constData() + kLaunchFrameHeaderBytes, frame.size() - kLaunchFrameHeaderBytes));
  if (message && on_launch_) on_launch_(std::move(message->args), std::move(message->cwd));
}

}  // namespace brenvo::shell::qt
