#pragma once

// The message a later launch hands to the running instance, and its frame on the wire: plain
// bytes, the same on every system. Pure functions; any thread. A frame that is not ours, or
// whose lengths do not add up, decodes to nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenvo::platform {

// What a later launch hands over: its arguments (program name first) and its working folder.
struct LaunchMessage {
  std::vector<std::string> args;
  std::string cwd;
  friend bool operator==(const LaunchMessage&, const LaunchMessage&) = default;
};

// The largest message body the running instance takes; a longer one is dropped unread.
inline constexpr std::size_t kMaxLaunchMessageBytes = std::size_t{1} << 20;

// The frame: "BRSI", the body's length (4 bytes, big-endian), then the body: the argument
// count, each argument and then the working folder as length-prefixed bytes. Arguments travel
// as the bytes the system gave, valid UTF-8 or not.
std::string encode_launch_message(const LaunchMessage& message);
// The frame header's length: magic and body length.
inline constexpr std::size_t kLaunchFrameHeaderBytes = 8;
// The body length the header announces; nothing when the header is not ours.
std::optional<std::size_t> decode_launch_frame_header(std::string_view header);
// A whole body; nothing when its lengths do not add up exactly.
std::optional<LaunchMessage> decode_launch_body(std::string_view body);

}  // namespace brenvo::platform
