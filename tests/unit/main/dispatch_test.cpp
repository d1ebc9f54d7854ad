// The command dispatcher: byte-exact names, matched by length first.

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "main/dispatch.h"

namespace brenvo {
namespace {

using namespace std::string_literals;

// Each fake spawner records which command it was handed, and the call it now owns.
std::vector<std::string>& spawned() {
  static std::vector<std::string> names;
  return names;
}

template <const char* kName>
void record(shell::CommandCall call) {
  EXPECT_EQ(call.name, kName);
  spawned().emplace_back(kName);
}

#define BRENVO_COMMAND_NAMES(X)                                                                              \
  X(print_pdf)                                                                                               \
  X(window_close) X(open_external) X(set_badge_count) X(window_minimize) X(window_maximize)                  \
      X(read_watch_file) X(open_oauth_window) X(save_to_downloads) X(pick_watch_folder) X(scan_watch_folder) \
          X(clear_watch_folder) X(watch_folder_status) X(set_default_mail_app) X(default_mail_app_status)

#define BRENVO_DECLARE_NAME(name) constexpr char k_##name[] = #name;
BRENVO_COMMAND_NAMES(BRENVO_DECLARE_NAME)
#undef BRENVO_DECLARE_NAME

#define BRENVO_SPAWNER(name) .name = record<k_##name>,
constexpr CommandSpawners kRecorders{BRENVO_COMMAND_NAMES(BRENVO_SPAWNER)};
#undef BRENVO_SPAWNER

#define BRENVO_NAME_TEXT(name) #name,
const std::vector<std::string> kCommandNames = {BRENVO_COMMAND_NAMES(BRENVO_NAME_TEXT)};
#undef BRENVO_NAME_TEXT

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { spawned().clear(); }
  bool dispatch(const std::string& name) {
    testing::CallProbe probe;
    auto call = testing::make_call(app, name, nlohmann::json::object(), std::nullopt, probe);
    return dispatch_command(call, kRecorders);
  }
  testing::FakeApp app;
};

TEST_F(DispatchTest, EachOfTheFifteenGoesToItsOwnCommand) {
  ASSERT_EQ(kCommandNames.size(), 15u);
  for (const auto& name : kCommandNames) {
    SCOPED_TRACE(name);
    spawned().clear();
    EXPECT_TRUE(dispatch(name));
    EXPECT_EQ(spawned(), std::vector<std::string>{name});
  }
}

TEST_F(DispatchTest, AnythingElseIsNotHandled) {
  const std::vector<std::string> names = {
      "Print_pdf",
      "print_pdf ",
      "print",
      "",
      "PRINT_PDF",
      "print_pdf\0"s,
      std::string(16, 'x'),
      std::string(21, 'x'),
      std::string(22, 'x'),
      "window_maximise",
      "read_watch_files",
      "open_oauth_windo",
      "default_mail_app_statuses",
      "plugin:window|close",
      "set_default_mail_ap"s,
  };
  for (const auto& name : names) EXPECT_FALSE(dispatch(name)) << name;
  EXPECT_TRUE(spawned().empty());
}

TEST_F(DispatchTest, AnUnhandledCallStaysWithTheCaller) {
  testing::CallProbe probe;
  auto call = testing::make_call(app, "nope", nlohmann::json::object(), std::nullopt, probe);
  EXPECT_FALSE(dispatch_command(call, kRecorders));
  EXPECT_FALSE(call.responder.answered());
  EXPECT_EQ(call.name, "nope");
}

}  // namespace
}  // namespace brenvo
