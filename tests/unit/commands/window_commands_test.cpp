/*
 * Runs the window commands, open_external and open_oauth_window through run_command against a
 * FakeApp, then checks both the answer text and what the fake windows or opener recorded. A
 * parameterized suite covers what minimize, maximize and close share: acting only on the calling
 * window, failing when no webview window calls, and passing on the shell's text when delivery
 * fails. Separate tests cover close hiding or minimizing depending on the system tray, maximize
 * toggling on the queried state, and URL checks for open_external. Each test builds its own
 * FakeApp, so recorded requests never carry over between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_runner.h"
#include "commands/commands.h"

namespace brenvo::commands {
namespace {

using testing::error;
using testing::FakeApp;
using testing::kNoArgs;
using testing::ok;
using testing::run_command;
using K = shell::WindowRequestKind;

// Flattens a window's recorded requests into their kinds, in order, so a test can compare the
// whole sequence at once, e.g. {Minimize, Minimize} after two minimize calls.
std::vector<K> kinds(const brenvo::testing::FakeWindow& window) {
  std::vector<K> out;
  for (const auto& request : window.requests) out.push_back(request.kind);
  return out;
}

// One row of the parameterized suite: the command name given to run_command, the spawn function
// that handles it, and the single request kind the calling window should record.
struct WindowCase {
  const char* command;
  void (*spawn)(shell::CommandCall);
  K expected;
};

class WindowCommand : public ::testing::TestWithParam<WindowCase> {};

// Each command acts on the window that holds the calling page, whichever it is.
TEST_P(WindowCommand, ActsOnTheCallingWindowOnly) {
  const auto& c = GetParam();
  // Each window takes a turn as caller, so a command that always targeted one fixed label would
  // fail one of the two passes.
  for (const std::string caller : {"main", "oauth"}) {
    FakeApp app;
    const auto main = app.add_window("main");
    const auto oauth = app.add_window("oauth");
    const auto calling = caller == "main" ? main : oauth;
    // The arguments name "main" as the window and add an unrelated key; the checks below, where
    // only the calling window gets a request, show these arguments do not pick the target.
    EXPECT_EQ(run_command(app, c.spawn, c.command, {{"window", "main"}, {"app", 1}}, calling), ok("null"));
    const std::string other = caller == "main" ? "oauth" : "main";
    EXPECT_EQ(kinds(*app.window(caller)), std::vector<K>{c.expected}) << caller;
    // The other window must record nothing, e.g. with "oauth" calling, "main" keeps an empty
    // request list despite being named in the arguments.
    EXPECT_TRUE(app.window(other)->requests.empty()) << caller;
  }
}

TEST_P(WindowCommand, FailsWithoutAWebViewWindow) {
  FakeApp app;
  app.add_window("main");
  // std::nullopt as the caller means no webview window holds the call, so the command must fail
  // with this text before sending any request.
  EXPECT_EQ(run_command(app, GetParam().spawn, GetParam().command, kNoArgs, std::nullopt),
            error("current webview is not a WebviewWindow"));
  EXPECT_TRUE(app.window("main")->requests.empty());
}

TEST_P(WindowCommand, AnswersTheShellTextWhenTheRequestCannotBeDelivered) {
  FakeApp app;
  const auto main = app.add_window("main");
  // With the loop stopped, sending fails and the answer carries the shell's text behind a "runtime
  // error: " prefix.
  app.stop_loop();
  EXPECT_EQ(run_command(app, GetParam().spawn, GetParam().command, kNoArgs, main),
            error("runtime error: failed to send message to the webview"));
}

// The name generator uses the command string, so each instance is labelled by its command, e.g.
// .../window_close.
INSTANTIATE_TEST_SUITE_P(Commands, WindowCommand,
                         ::testing::Values(WindowCase{"window_minimize", spawn_window_minimize, K::Minimize},
                                           WindowCase{"window_maximize", spawn_window_maximize, K::Maximize},
                                           WindowCase{"window_close", spawn_window_close, K::Hide}),
                         [](const auto& info) { return std::string(info.param.command); });

// window_close records Hide: the window still exists afterwards, only its visible flag drops to
// false.
TEST(WindowClose, HidesWithoutClosing) {
  FakeApp app;
  const auto oauth = app.add_window("oauth");
  EXPECT_EQ(run_command(app, spawn_window_close, "window_close", kNoArgs, oauth), ok("null"));
  const auto window = app.window("oauth");
  ASSERT_TRUE(window.has_value());
  EXPECT_FALSE(window->visible);
}

// Without a tray a hidden window could not be shown again, so close falls back to a Minimize
// request and the window stays visible.
TEST(WindowClose, MinimizesWhereNoSystemTrayCouldBringTheWindowBack) {
  FakeApp app;
  app.set_system_tray_available(false);
  const auto main = app.add_window("main");
  EXPECT_EQ(run_command(app, spawn_window_close, "window_close", kNoArgs, main), ok("null"));
  EXPECT_EQ(kinds(*app.window("main")), std::vector<K>{K::Minimize});
  EXPECT_TRUE(app.window("main")->visible);
}

// Minimize is not skipped for a window that is already minimized: two calls give two recorded
// requests.
TEST(WindowMinimize, SendsTheRequestAgainToAMinimizedWindow) {
  FakeApp app;
  const auto main = app.add_window("main");
  run_command(app, spawn_window_minimize, "window_minimize", kNoArgs, main);
  run_command(app, spawn_window_minimize, "window_minimize", kNoArgs, main);
  EXPECT_EQ(kinds(*app.window("main")), (std::vector<K>{K::Minimize, K::Minimize}));
}

// Maximize reads the current state first: not maximized gives Maximize, maximized gives
// Unmaximize. Trace: Maximize, Unmaximize, Maximize, then with the query failing the maximized
// window is treated as not maximized and gets Maximize again, four requests in all.
TEST(WindowMaximize, TogglesOnTheQueriedStateAndMaximizesWhenTheQueryFails) {
  FakeApp app;
  const auto main = app.add_window("main");
  run_command(app, spawn_window_maximize, "window_maximize", kNoArgs, main);
  EXPECT_TRUE(app.window("main")->maximized);
  run_command(app, spawn_window_maximize, "window_maximize", kNoArgs, main);
  EXPECT_FALSE(app.window("main")->maximized);
  run_command(app, spawn_window_maximize, "window_maximize", kNoArgs, main);

  // Maximized now, but the state cannot be read: it counts as not maximized.
  app.fail_maximized_query(true);
  EXPECT_EQ(run_command(app, spawn_window_maximize, "window_maximize", kNoArgs, main), ok("null"));
  EXPECT_EQ(kinds(*app.window("main")),
            (std::vector<K>{K::Maximize, K::Unmaximize, K::Maximize, K::Maximize}));
}

// Only lowercase http or https with a non-empty host and no blanks or control characters are
// accepted; every refusal, including a bad port or host, answers the same "Invalid URL scheme"
// text and opens nothing.
TEST(OpenExternal, AcceptsOnlyWebAddressesWithAHost) {
  struct Case {
    std::string url;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"https://example.com/a b/é?q=1#x", true},
      {"http://localhost:8080", true},
      {"http://[::1]/x", true},
      {"https://xn--nxasmq6b.example/", true},
      {"http://", false},  // no host
      {"https://", false},
      {"https://:443/", false},
      {"https://user@/", false},
      {"https://exa mple.com/", false},  // no URL
      {"https://example.com:99999/", false},
      {"https://exa\nmple.com/", false},  // the parser would drop the line break
      {"https://example.com/\t", false},
      {"https:/", false},
      {"HTTPS://example.com", false},
      {"Http://example.com", false},
      {" https://example.com", false},
      {"mailto:someone@example.com", false},
      {"", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"http:/", false},
  };
  for (const auto& c : cases) {
    FakeApp app;
    // A fresh FakeApp per case keeps opened() limited to this case's URL, which the opener
    // receives unchanged.
    const auto answer = run_command(app, spawn_open_external, "open_external", {{"url", c.url}});
    if (c.accepted) {
      EXPECT_EQ(answer, ok("null")) << c.url;
      EXPECT_EQ(app.opener().opened(), std::vector<std::string>{c.url}) << c.url;
    } else {
      EXPECT_EQ(answer, error("Invalid URL scheme")) << c.url;
      EXPECT_TRUE(app.opener().opened().empty()) << c.url;
    }
  }
}

// The opener's failure text is passed back as is. The key is matched case-sensitively, so "URL"
// counts as missing url, and null is a type error. The opener records the first call's URL even
// though it reports failure; the two argument failures never reach it, hence a size of 1.
TEST(OpenExternal, OpenerFailureAndArgumentFailure) {
  FakeApp app;
  app.opener().fail_with("Operation not supported");
  EXPECT_EQ(run_command(app, spawn_open_external, "open_external", {{"url", "https://x.test"}}),
            error("Operation not supported"));
  EXPECT_EQ(
      run_command(app, spawn_open_external, "open_external", {{"URL", "https://x.test"}}),
      error(
          "invalid args `url` for command `open_external`: command open_external missing required key url"));
  EXPECT_EQ(run_command(app, spawn_open_external, "open_external", {{"url", nullptr}}),
            error("invalid args `url` for command `open_external`: invalid type: null, expected a string"));
  EXPECT_EQ(app.opener().opened().size(), 1u);
}

TEST(OpenOAuthWindow, HandsTheUrlToTheShellAndAnswersItsText) {
  FakeApp app;
  std::vector<std::string> seen;
  // Builds a shell handler that records each URL into seen and returns the given Status; seen is
  // captured by reference so every handler appends to the same list.
  const auto shows = [&](Status result) {
    return [&seen, result](shell::AppHandle&, std::string_view url) {
      seen.emplace_back(url);
      return result;
    };
  };
  // A default Status counts as success, so the command answers "null".
  const auto spawn_ok = [&](shell::CommandCall call) { spawn_open_oauth_window(std::move(call), shows({})); };
  const auto spawn_failing = [&](shell::CommandCall call) {
    spawn_open_oauth_window(std::move(call), shows(fail("Invalid OAuth URL")));
  };

  EXPECT_EQ(run_command(app, spawn_ok, "open_oauth_window", {{"url", "/connect/google"}}), ok("null"));
  // An empty URL is not refused by the command itself; it goes to the handler, and only the
  // handler's Status decides the answer.
  EXPECT_EQ(run_command(app, spawn_ok, "open_oauth_window", {{"url", ""}}), ok("null"));
  EXPECT_EQ(run_command(app, spawn_failing, "open_oauth_window", {{"url", ""}}), error("Invalid OAuth URL"));
  // Three handler calls in order: the two successes and the failing one, which still saw its URL
  // before failing.
  EXPECT_EQ(seen, (std::vector<std::string>{"/connect/google", "", ""}));

  // An argument failure never reaches the shell.
  EXPECT_EQ(run_command(app, spawn_ok, "open_oauth_window", {{"url", 5}}),
            error("invalid args `url` for command `open_oauth_window`: invalid type: integer `5`, expected a "
                  "string"));
  // The integer argument fails to convert before the handler runs, so seen stays at three entries.
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace brenvo::commands
