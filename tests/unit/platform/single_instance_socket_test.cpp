// The single-instance lock and socket without any event loop: the first launch claims, a later
// one hands its frame over, stale sockets are claimed again, and an unreachable or ending holder
// is told apart.

#include "platform/single_instance_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace brenvo::platform {
namespace {

using brenvo::testing::TempFolder;
using namespace std::chrono_literals;

constexpr const char* kIdentifier = "ai.brenvo.mail";

SingleInstanceSocket::Options in_folder(const TempFolder& folder) {
  SingleInstanceSocket::Options options;
  options.folder = folder.path();
  options.hand_over_timeout = 500ms;
  return options;
}

Result<SingleInstanceSocket::Claim> claim_in(const TempFolder& folder, const LaunchMessage& launch = {{"brenvo"}, "/"}) {
  return SingleInstanceSocket::claim(kIdentifier, launch, in_folder(folder));
}

// The launch a later launch handed over, read from the first's listening socket as an event
// loop would; nothing when no whole frame arrives in time.
std::optional<LaunchMessage> receive_launch(const SingleInstanceSocket& first) {
  pollfd incoming{static_cast<int>(first.listening()), POLLIN, 0};
  if (::poll(&incoming, 1, 2000) != 1) return std::nullopt;
  const int peer = ::accept(static_cast<int>(first.listening()), nullptr, nullptr);
  if (peer < 0) return std::nullopt;
  std::string frame;
  char buffer[4096];
  for (ssize_t got; (got = ::recv(peer, buffer, sizeof buffer, 0)) > 0;) frame.append(buffer, got);
  ::close(peer);
  const auto body_size = decode_launch_frame_header(frame);
  if (!body_size || frame.size() != kLaunchFrameHeaderBytes + *body_size) return std::nullopt;
  return decode_launch_body(std::string_view(frame).substr(kLaunchFrameHeaderBytes));
}

TEST(SingleInstanceSocket, TheFirstListensOnAPrivateSocketAndALaterLaunchHandsItsFrameOver) {
  TempFolder folder;
  auto first = claim_in(folder);
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_FALSE(first->handed_over());
  EXPECT_EQ(first->held->path(), folder.file("ai.brenvo.mail-si"));
  struct stat info {};
  ASSERT_EQ(::stat(first->held->path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  const LaunchMessage later{{"/usr/bin/brenvo", "brenvo://oauth-complete?code=1"}, "/home/user"};
  auto claim = claim_in(folder, later);
  ASSERT_TRUE(claim.ok()) << claim.error();
  EXPECT_TRUE(claim->handed_over());
  EXPECT_EQ(receive_launch(*first->held), later);
}

TEST(SingleInstanceSocket, AStaleSocketIsRemovedAndClaimedAgain) {
  TempFolder folder;
  // A crashed instance leaves its socket file behind: nobody listens there any more.
  const std::string path = folder.file("ai.brenvo.mail-si");
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
  }

  auto first = claim_in(folder);
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_FALSE(first->handed_over());
  ASSERT_TRUE(claim_in(folder, {{"brenvo", "x"}, "/"}).ok());
  const auto received = receive_launch(*first->held);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->args.back(), "x");

  // Once the first instance ends, the next launch is the first again.
  first->held.reset();
  auto next = claim_in(folder);
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_FALSE(next->handed_over());
}

TEST(SingleInstanceSocket, ALaterLaunchGivesUpWhenTheLockHolderCannotBeReached) {
  TempFolder folder;
  auto holder = claim_in(folder);
  ASSERT_TRUE(holder.ok());
  // The holder keeps the lock but its socket is gone: a later launch waits its time, then fails.
  ::unlink(holder->held->path().c_str());
  auto later = claim_in(folder);
  ASSERT_FALSE(later.ok());
  EXPECT_NE(later.error().find("Couldn't reach the running instance"), std::string::npos) << later.error();
}

TEST(SingleInstanceSocket, ALaterLaunchIsTheFirstWhenTheHolderEndsWhileItWaits) {
  TempFolder folder;
  auto holder = claim_in(folder);
  ASSERT_TRUE(holder.ok());
  ::unlink(holder->held->path().c_str());  // ending: the socket went first
  std::thread ender([&] {
    std::this_thread::sleep_for(100ms);
    holder->held.reset();
  });
  auto later = claim_in(folder);
  ender.join();
  ASSERT_TRUE(later.ok()) << later.error();
  EXPECT_FALSE(later->handed_over());
}

TEST(SingleInstanceSocket, RefusesWhatCannotBeClaimedOrHandedOver) {
  TempFolder folder;
  EXPECT_FALSE(SingleInstanceSocket::claim("../x", {{"brenvo"}, "/"}, in_folder(folder)).ok());
  EXPECT_FALSE(SingleInstanceSocket::claim("", {{"brenvo"}, "/"}, in_folder(folder)).ok());

  // A launch the running instance would drop unread is not sent at all.
  auto holder = claim_in(folder);
  ASSERT_TRUE(holder.ok());
  auto later = claim_in(folder, {{"brenvo", std::string(kMaxLaunchMessageBytes, 'a')}, "/"});
  ASSERT_FALSE(later.ok());
  EXPECT_EQ(later.error(), "the launch's arguments are too long to hand to the running instance");
}

}  // namespace
}  // namespace brenvo::platform
