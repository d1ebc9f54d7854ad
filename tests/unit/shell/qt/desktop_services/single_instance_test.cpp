// The running instance's side of the single instance on the event loop: launches handed over
// arrive at the handler; bad frames, stalled peers and other users' peers are cut off. The lock
// and the socket themselves are tested in tests/unit/platform.

#include "shell/qt/desktop_services/single_instance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include <gtest/gtest.h>

#include "qt_test_support.h"

namespace brenvo::shell::qt {
namespace {

using platform::encode_launch_message;
using platform::LaunchMessage;
using platform::kMaxLaunchMessageBytes;
using brenvo::testing::pump_for;
using brenvo::testing::pump_until;
using brenvo::testing::TempFolder;
using namespace std::chrono_literals;

constexpr const char* kIdentifier = "ai.brenvo.mail";

struct Received {
  std::vector<LaunchMessage> launches;
  SingleInstance::LaunchHandler handler() {
    return [this](std::vector<std::string> args, std::string cwd) {
      launches.push_back({std::move(args), std::move(cwd)});
    };
  }
};

SingleInstance::Options in_folder(const TempFolder& folder) {
  SingleInstance::Options options;
  options.folder = folder.path();
  options.read_timeout = 300ms;
  options.hand_over_timeout = 500ms;
  return options;
}

// A listening first instance in `folder`, its launches recorded in `received`.
std::unique_ptr<SingleInstance> first_instance(const TempFolder& folder, Received& received) {
  brenvo::testing::test_application();
  auto claim = SingleInstance::claim(kIdentifier, {{"brenvo"}, "/"}, in_folder(folder));
  EXPECT_TRUE(claim.ok()) << claim.error();
  if (!claim || claim->handed_over()) return nullptr;
  auto instance = std::move(claim->instance);
  EXPECT_TRUE(instance->listen(received.handler()).ok());
  return instance;
}

// A connected raw client of the socket at `path`.
int connect_raw(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True once the server has closed the connection (end of file or reset).
bool closed_by_server(int fd) {
  pollfd ready{fd, POLLIN, 0};
  if (::poll(&ready, 1, 0) <= 0) return false;
  char byte;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

TEST(SingleInstance, FirstClaimsAndALaterLaunchHandsOverItsArgumentsAndFolder) {
  TempFolder folder;
  Received received;
  auto first = first_instance(folder, received);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->socket_path(), folder.file("ai.brenvo.mail-si"));

  // Arguments travel as the system's bytes: empty ones, line breaks and non-UTF-8 included.
  const LaunchMessage later{
      {"/usr/bin/brenvo", "brenvo://oauth-complete?code=1", "", "two\nlines", "\xff\xfe"},
      "/home/user/some folder"};
  auto claim = SingleInstance::claim(kIdentifier, later, in_folder(folder));
  ASSERT_TRUE(claim.ok()) << claim.error();
  EXPECT_TRUE(claim->handed_over());

  ASSERT_TRUE(pump_until([&] { return !received.launches.empty(); }));
  EXPECT_EQ(received.launches, std::vector<LaunchMessage>{later});

  // A third launch is handed over just the same.
  ASSERT_TRUE(
      SingleInstance::claim(kIdentifier, {{"brenvo", "mailto:a@b.c"}, "/tmp"}, in_folder(folder)).ok());
  ASSERT_TRUE(pump_until([&] { return received.launches.size() == 2; }));
  EXPECT_EQ(received.launches[1].args, (std::vector<std::string>{"brenvo", "mailto:a@b.c"}));
}

TEST(SingleInstance, BadFramesAreDroppedAndTheConnectionClosed) {
  TempFolder folder;
  Received received;
  auto first = first_instance(folder, received);
  ASSERT_TRUE(first);

  auto header = [](std::string_view magic, std::uint32_t size) {
    std::string frame(magic);
    for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>(size >> shift));
    return frame;
  };
  const std::string good = encode_launch_message({{"brenvo", "a"}, "/"});
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"oversized body", header("BRSI", kMaxLaunchMessageBytes + 1) + std::string(4096, 'x')},
      {"foreign magic", "HTTP" + good.substr(4)},
      // The body's own lengths run past its end.
      {"body lengths do not add up", header("BRSI", 8) + std::string("\0\0\0\x05\0\0\0\x01", 8)},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.name);
    const int fd = connect_raw(first->socket_path());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, bad.bytes.data(), bad.bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bad.bytes.size()));
    EXPECT_TRUE(pump_until([&] { return closed_by_server(fd); }, 2s));
    ::close(fd);
  }
  EXPECT_TRUE(received.launches.empty());

  // The instance still takes a good launch afterwards.
  ASSERT_TRUE(SingleInstance::claim(kIdentifier, {{"brenvo", "ok"}, "/"}, in_folder(folder)).ok());
  ASSERT_TRUE(pump_until([&] { return received.launches.size() == 1; }));
  EXPECT_EQ(received.launches[0].args.back(), "ok");
}

TEST(SingleInstance, APeerThatStallsIsCutOffAfterTheReadTimeout) {
  TempFolder folder;
  Received received;
  auto first = first_instance(folder, received);
  ASSERT_TRUE(first);
  // Half a header, then nothing. The peer is cut off, and not before the read timeout from its
  // connection: a lower bound holds however slowly this test's thread is scheduled.
  const auto connected = std::chrono::steady_clock::now();
  const int fd = connect_raw(first->socket_path());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::send(fd, "BRSI", 4, MSG_NOSIGNAL), 4);
  EXPECT_TRUE(pump_until([&] { return closed_by_server(fd); }, 10s));
  EXPECT_GE(std::chrono::steady_clock::now() - connected, in_folder(folder).read_timeout);
  ::close(fd);
  EXPECT_TRUE(received.launches.empty());
}

// The socket is the user's alone; should another user reach it anyway, the peer is refused.
TEST(SingleInstance, APeerOfAnotherUserIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  TempFolder folder;
  Received received;
  auto first = first_instance(folder, received);
  ASSERT_TRUE(first);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(first->socket_path().c_str(), 0666), 0);

  const std::string frame = encode_launch_message({{"brenvo", "from another user"}, "/"});
  const std::string path = first->socket_path();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const int fd = connect_raw(path);
    if (fd < 0) ::_exit(3);
    ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  pump_for(300ms);
  EXPECT_TRUE(received.launches.empty());
}

}  // namespace
}  // namespace brenvo::shell::qt
