// The frame a later launch hands to the running instance: what is encoded decodes again, and
// a frame that is not ours, or whose lengths do not add up, decodes to nothing.

#include "platform/launch_message.h"

#include <gtest/gtest.h>

namespace brenvo::platform {
namespace {

TEST(LaunchMessage, DecodesWhatItEncodesAndRejectsBrokenBodies) {
  const LaunchMessage message{{"brenvo", "", "\xff"}, "/home/u"};
  const std::string frame = encode_launch_message(message);
  ASSERT_EQ(decode_launch_frame_header(frame), frame.size() - kLaunchFrameHeaderBytes);
  EXPECT_EQ(decode_launch_body(std::string_view(frame).substr(kLaunchFrameHeaderBytes)), message);

  const std::string body = frame.substr(kLaunchFrameHeaderBytes);
  EXPECT_FALSE(decode_launch_body(body + "x")) << "trailing bytes";
  EXPECT_FALSE(decode_launch_body(body.substr(0, body.size() - 1))) << "cut short";
  EXPECT_FALSE(decode_launch_body(std::string("\xff\xff\xff\xff", 4))) << "a count beyond the body";
  EXPECT_FALSE(decode_launch_body("")) << "empty";
  EXPECT_FALSE(decode_launch_frame_header("BRS")) << "short header";
  EXPECT_FALSE(decode_launch_frame_header(std::string("HTTP\0\0\0\x08", 8))) << "foreign magic";
}

}  // namespace
}  // namespace brenvo::platform
