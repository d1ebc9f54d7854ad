// The shell opener is tried only on targets that cannot reach a handler (a missing file); every
// other target goes to a stand-in, so nothing leaves the test.

#include "platform/opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs.h"
#include "windows/scratch_folder.h"

namespace brenvo::platform {
namespace {

class RecordingOpener : public SystemOpener {
 public:
  Status open(std::string_view target) override {
    targets.emplace_back(target);
    return {};
  }
  std::vector<std::string> targets;
};

TEST(ShellOpener, AMissingFileFailsWithTheSystemsText) {
  test::ScratchFolder scratch;
  const auto opened = system_open(scratch.path("missing document.pdf"));
  ASSERT_FALSE(opened.ok());
  EXPECT_TRUE(opened.error().ends_with(" (os error 2)")) << opened.error();
  EXPECT_EQ(opened.error(), os_error_text(2));
}

TEST(ShellOpener, RefusesTargetsThatAreNoText) {
  EXPECT_FALSE(system_open("").ok());
  EXPECT_FALSE(system_open(std::string("C:\\a.pdf\0calc.exe", 17)).ok());
  EXPECT_FALSE(system_open("C:\\\xFF.pdf").ok());
}

TEST(ShellOpener, AnInstalledOpenerTakesEveryTarget) {
  RecordingOpener stand_in;
  SystemOpener* previous = install_system_opener(&stand_in);
  EXPECT_TRUE(system_open("ms-settings:defaultapps?registeredAppUser=Brenvo%20HQ").ok());
  EXPECT_TRUE(system_open("mailto:someone@example.com").ok());
  install_system_opener(previous);
  EXPECT_EQ(stand_in.targets,
            (std::vector<std::string>{"ms-settings:defaultapps?registeredAppUser=Brenvo%20HQ",
                                      "mailto:someone@example.com"}));
  EXPECT_NE(&system_opener(), &stand_in);
}

}  // namespace
}  // namespace brenvo::platform
