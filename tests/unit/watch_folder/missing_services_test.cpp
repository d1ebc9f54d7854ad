// A shell that installed no services: the commands that need one still answer the page.

#include <gtest/gtest.h>

#include "temp_tree.h"
#include "watch_folder/watch_commands.h"

namespace brenvo::watch_folder {
namespace {

// An app handle that refuses every window, script and tray request with "none", ignores events and
// exit requests, reports no system tray and gives only the program name as its arguments.
class NoServicesApp : public shell::AppHandle {
 public:
  std::optional<shell::WindowRef> find_window_by_label(std::string_view) override { return std::nullopt; }
  Status post_window_request(const shell::WindowRef&, shell::WindowRequest) override { return fail("none"); }
  Result<bool> query_window_maximized(const shell::WindowRef&) override { return fail("none"); }
  Result<shell::WindowRef> create_web_view_window(shell::WebViewWindowSpec) override { return fail("none"); }
  Status set_window_event_handler(const shell::WindowRef&, shell::WindowEventHandler) override {
    return fail("none");
  }
  Status run_page_script(const shell::WindowRef&, std::string) override { return fail("none"); }
  void listen_app_event(std::string, shell::AppEventHandler) override {}
  void emit_app_event(const std::string&, const std::string&) override {}
  Status create_tray(shell::TraySpec) override { return fail("none"); }
  bool system_tray_available() override { return false; }
  std::vector<std::string> process_args() override { return {"brenvo"}; }
  void request_exit(int) override {}
};

// Each command gets its own fresh call with no window, and must still be answered: not ok, and a
// message naming the service it lacks, which is the dialog service for pick_watch_folder and the
// path service for every other command.
TEST(MissingServices, EveryCommandIsAnsweredWithAFailure) {
  NoServicesApp app;
  // One row per command: its spawn function, the name it is called by, its arguments and the exact
  // failure text expected. Only read_watch_file takes an argument, a relPath, and it still expects
  // the missing path service.
  const struct {
    void (*spawn)(shell::CommandCall);
    const char* name;
    nlohmann::json args;
    const char* answer;
  } cases[] = {
      {spawn_pick_watch_folder, "pick_watch_folder", nlohmann::json::object(),
       "Internal error: the dialog service is missing"},
      {spawn_watch_folder_status, "watch_folder_status", nlohmann::json::object(),
       "Internal error: the path service is missing"},
      {spawn_clear_watch_folder, "clear_watch_folder", nlohmann::json::object(),
       "Internal error: the path service is missing"},
      {spawn_scan_watch_folder, "scan_watch_folder", nlohmann::json::object(),
       "Internal error: the path service is missing"},
      {spawn_read_watch_file,
       "read_watch_file",
       {{"relPath", "a.pdf"}},
       "Internal error: the path service is missing"},
  };
  for (const auto& c : cases) {
    // A new probe for each case, so that an answer left over from one command is never counted for
    // the next.
    testing::CallProbe probe;
    c.spawn(testing::make_call(app, c.name, c.args, std::nullopt, probe));
    const auto answer = probe.wait();
    // Stops the test if the probe gave no answer at all; the command's name in the message shows
    // which one went unanswered.
    ASSERT_TRUE(answer) << c.name;
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->body, c.answer) << c.name;
  }
}

}  // namespace
}  // namespace brenvo::watch_folder
