/*
 * Turns a launch message into a self-delimiting frame and back. Decoding runs in two steps: the
 * fixed 8-byte header gives the body length, then the body is read field by field, each read
 * taking bytes from the front of a view. For args {"a"} and an empty cwd, the body is 00000001
 * 00000001 'a' 00000000, which is 13 bytes, so the frame is "BRSI" 0000000D followed by those
 * bytes, 21 in all.
 */
#include "platform/launch_message.h"

#include <cstdint>

namespace brenvo::platform {
namespace {

constexpr std::string_view kFrameMagic = "BRSI";

void append_u32(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value >> 24));
  out.push_back(static_cast<char>(value >> 16));
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value));
}

// Consumes four bytes only on success; a shorter input is left as it was.
std::optional<std::uint32_t> read_u32(std::string_view& in) {
  if (in.size() < 4) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(in[i]);
  in.remove_prefix(4);
  return value;
}

std::optional<std::string> read_field(std::string_view& in) {
  const auto size = read_u32(in);
  // A length beyond the bytes left means a cut-off or foreign body.
  if (!size || *size > in.size()) return std::nullopt;
  std::string field(in.substr(0, *size));
  in.remove_prefix(*size);
  return field;
}

}  // namespace

std::string encode_launch_message(const LaunchMessage& message) {
  std::string body;
  append_u32(body, static_cast<std::uint32_t>(message.args.size()));
  for (const std::string& arg : message.args) {
    append_u32(body, static_cast<std::uint32_t>(arg.size()));
    body += arg;
  }
  append_u32(body, static_cast<std::uint32_t>(message.cwd.size()));
  body += message.cwd;

  std::string frame(kFrameMagic);
  append_u32(frame, static_cast<std::uint32_t>(body.size()));
  return frame + body;
}

std::optional<std::size_t> decode_launch_frame_header(std::string_view header) {
  if (header.size() < kLaunchFrameHeaderBytes || !header.starts_with(kFrameMagic)) return std::nullopt;
  header.remove_prefix(kFrameMagic.size());
  return read_u32(header);
}

std::optional<LaunchMessage> decode_launch_body(std::string_view body) {
  const auto count = read_u32(body);
  // Each argument takes at least its 4-byte length: a count beyond that is not ours.
  if (!count || *count > body.size() / 4) return std::nullopt;
  LaunchMessage message;
  message.args.reserve(*count);
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto arg = read_field(body);
    if (!arg) return std::nullopt;
    message.args.push_back(std::move(*arg));
  }
  auto cwd = read_field(body);
  // Bytes left over after the working folder also reject the body, since the lengths must add up
  // exactly.
  if (!cwd || !body.empty()) return std::nullopt;
  message.cwd = std::move(*cwd);
  return message;
}

}  // namespace brenvo::platform
