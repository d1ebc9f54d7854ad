// Start-up on the fake builder: the application address, the services in their order, the
// dispatcher, the set-up step, the context thread and the event loop's outcome.

#include <pthread.h>

#include <gtest/gtest.h>

#include <thread>

#include "env_guard.h"
#include "fake_builder.h"
#include "main/page_script_texts.h"
#include "main/startup.h"

namespace brenvo {
namespace {

using shell::ServiceKind;
using testing::EnvGuard;

// What the injected context builder saw of the thread it ran on.
struct ContextThreadSeen {
  // Filled in by pthread_attr_getstacksize on the thread that ran the builder. It stays 0 if
  // build_context never ran, which would fail the stack-size check.
  std::size_t stack_size = 0;
  std::string name;
  // Compared with the test thread's id to show that the build ran on another thread. A
  // default-constructed id names no thread at all.
  std::thread::id id;
};

// Each test gets a fresh FakeApp, a FakeBuilder bound to it, and the records that the injected
// callbacks write into. start() passes the builder and a new set of options to run_main.
class StartupTest : public ::testing::Test {
 protected:
  // The options record the building thread into seen, then either fail with context_failure or
  // hand back an empty AppContext. Fatal texts are collected instead of stopping the process. Both
  // lambdas capture this, so the options must not outlive the fixture.
  StartupOptions options() {
    StartupOptions options;
    options.build_context = [this](context::AssetTable) -> Result<std::unique_ptr<context::AppContext>> {
      pthread_attr_t attributes;
      // pthread_getattr_np fills attributes for the running thread and must be paired with
      // pthread_attr_destroy. Reading them here is how the test sees the thread that run_main made
      // for the build.
      pthread_getattr_np(pthread_self(), &attributes);
      pthread_attr_getstacksize(&attributes, &seen.stack_size);
      pthread_attr_destroy(&attributes);
      // A Linux thread name holds at most 15 characters plus the terminator, so 16 bytes fits any
      // name. The zero fill keeps the buffer terminated even if the call writes nothing.
      char name[16] = {};
      pthread_getname_np(pthread_self(), name, sizeof name);
      seen.name = name;
      seen.id = std::this_thread::get_id();
      // Tests set context_failure before start() to make the build fail. fail() wraps the text
      // into the error Result that run_main reports.
      if (context_failure) return fail(*context_failure);
      return std::make_unique<context::AppContext>();
    };
    // Replaces the process-ending fatal stop so that the test survives and can read the text. The
    // real stop is checked by the death tests in StartupFatalStop.
    options.fatal = [this](std::string_view text) { fatal_texts.emplace_back(text); };
    return options;
  }
  int start() { return run_main(builder, options()); }

  testing::FakeApp app;
  testing::FakeBuilder builder{app};
  ContextThreadSeen seen;
  std::optional<std::string> context_failure;
  std::vector<std::string> fatal_texts;
};

TEST_F(StartupTest, InstallsEverythingInOrderAndRuns) {
  // Clears BRENVO_URL for this test and restores it afterwards, so the address loaded below is the
  // default one.
  EnvGuard env("BRENVO_URL", std::nullopt);
  builder.exit_code_to_return = 0;
  EXPECT_EQ(start(), 0);
  EXPECT_TRUE(fatal_texts.empty());

  std::vector<ServiceKind> kinds;
  for (const auto& service : builder.services) kinds.push_back(service.kind);
  EXPECT_EQ(kinds, (std::vector<ServiceKind>{ServiceKind::SingleInstance, ServiceKind::WindowState,
                                            ServiceKind::Notification, ServiceKind::ShellOpen,
                                            ServiceKind::Dialog, ServiceKind::DeepLink}));
  // The first service, the single-instance one, must carry a second-instance callback.
  // LaterLaunchesReachTheRunningInstance calls that callback directly.
  EXPECT_TRUE(builder.services[0].on_second_instance);
  EXPECT_TRUE(builder.invoke_handler);
  EXPECT_TRUE(builder.setup);
  EXPECT_EQ(builder.run_calls, 1);
  EXPECT_TRUE(builder.context);

  // The context was built on a thread of its own with an 8 MiB stack.
  EXPECT_GE(seen.stack_size, kContextThreadStackSize);
  // "context-build" is 13 characters, under the 15-character limit, so pthread_getname_np returns
  // the name uncut.
  EXPECT_EQ(seen.name, "context-build");
  EXPECT_NE(seen.id, std::this_thread::get_id());

  // The set-up step opened window "main" on the default address with the built-in bridge.
  const auto main = app.window("main");
  ASSERT_TRUE(main);
  EXPECT_EQ(main->spec.url, "https://brenvohq.com/app/");
  EXPECT_EQ(main->spec.initialization_script, std::optional<std::string>(bridge_script()));
}

TEST_F(StartupTest, TheApplicationAddress) {
  struct Case {
    const char* name;
    std::optional<std::string> value;
    std::optional<std::string> loaded;  // none: set-up stops with "Invalid BRENVO_URL"
  };
  // Setting the variable to bytes that are not valid UTF-8 falls back to the default, just as an
  // unset variable does. An empty value or a bare word stops set-up. A value with spaces around it
  // is accepted, and the window opens the address without the spaces.
  const std::vector<Case> cases = {
      {"unset", std::nullopt, "https://brenvohq.com/app/"},
      {"set", "http://localhost:5173/app", "http://localhost:5173/app"},
      {"not valid UTF-8", "https://brenvohq.com/\xC0\xAF", "https://brenvohq.com/app/"},
      {"empty", "", std::nullopt},
      {"a bare word", "brenvohq", std::nullopt},
      {"blanks are kept", " https://brenvo.app/ ", "https://brenvo.app/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EnvGuard env("BRENVO_URL", c.value);
    // A fresh app and builder are used for each case, because run_main installs its services and
    // windows into the builder it is given.
    testing::FakeApp case_app;
    testing::FakeBuilder case_builder{case_app};
    // Cleared for each case, since every options() call appends to the fixture's one fatal_texts.
    fatal_texts.clear();
    const int code = run_main(case_builder, options());
    const auto main = case_app.window("main");
    if (c.loaded) {
      EXPECT_EQ(code, 0);
      ASSERT_TRUE(main);
      EXPECT_EQ(main->spec.url, *c.loaded);
    } else {
      EXPECT_EQ(code, 101);
      EXPECT_FALSE(main);
      // Neither a main window nor a tray exists afterwards, so a bad address stops set-up before
      // either one is made.
      EXPECT_FALSE(case_app.tray());
      ASSERT_EQ(fatal_texts.size(), 1u);
      EXPECT_TRUE(fatal_texts[0].starts_with("Invalid BRENVO_URL: ")) << fatal_texts[0];
    }
  }
}

TEST_F(StartupTest, AFailedContextStopsBeforeAnyWindow) {
  context_failure = "the version text `1.2` does not compile";
  EXPECT_EQ(start(), 101);
  EXPECT_EQ(fatal_texts, std::vector<std::string>{"the generated context failed during creation: the version "
                                                  "text `1.2` does not compile"});
  // run_calls stays 0, so the event loop is never entered. No window label was created either.
  EXPECT_EQ(builder.run_calls, 0);
  EXPECT_TRUE(app.created_labels().empty());
}

TEST_F(StartupTest, TheEventLoopsOutcome) {
  // The builder's exit code from the loop passes straight through as run_main's result.
  builder.exit_code_to_return = 7;
  EXPECT_EQ(start(), 7);

  testing::FakeApp other_app;
  testing::FakeBuilder failing{other_app};
  // A failing run gives exit code 101, with the failure text behind a fixed prefix.
  failing.run_failure = "no display";
  fatal_texts.clear();
  EXPECT_EQ(run_main(failing, options()), 101);
  EXPECT_EQ(fatal_texts, std::vector<std::string>{"error while running Brenvo: no display"});
}

TEST_F(StartupTest, ASetUpFailureIsTheShellsFatalText) {
  // The tray fails inside the set-up step. This failure's text lands in the builder's fatal_text
  // rather than in options.fatal, and it carries the shell's two prefixes.
  app.fail_tray("no notification area");
  EXPECT_EQ(start(), 101);
  EXPECT_EQ(builder.fatal_text,
            "Failed to setup app: error encountered during setup hook: no notification area");
}

TEST_F(StartupTest, TheDispatcherIsTheProgramsOwn) {
  ASSERT_EQ(start(), 0);
  testing::CallProbe unknown_probe;
  // The name, with its trailing space, is not one that the handler takes, so invoke_handler
  // returns false for the call.
  auto unknown = testing::make_call(app, "print_pdf ", nlohmann::json::object(), std::nullopt, unknown_probe);
  EXPECT_FALSE(builder.invoke_handler(unknown));

  // window_close from a web view that is not a window's: the real command answers, once.
  testing::CallProbe probe;
  auto call = testing::make_call(app, "window_close", nlohmann::json::object(), std::nullopt, probe);
  // True means the handler accepted the call. The answer then arrives through the probe.
  EXPECT_TRUE(builder.invoke_handler(call));
  const auto answer = probe.wait();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->body, "current webview is not a WebviewWindow");
}

TEST_F(StartupTest, LaterLaunchesReachTheRunningInstance) {
  ASSERT_EQ(start(), 0);
  // The callback runs inside the app's loop. The argument list reaches the deep-link handler
  // unchanged, and the main window ends up focused.
  app.on_loop([&] { builder.services[0].on_second_instance(app, {"brenvo", "--x"}, "/"); });
  EXPECT_EQ(app.deep_links().handled_args, (std::vector<std::vector<std::string>>{{"brenvo", "--x"}}));
  EXPECT_TRUE(app.window("main")->focused);
}

// The program's own fatal stop: one line on standard error and exit code 101.
TEST(StartupFatalStop, WritesTheTextAndExitsWith101) {
  // The threadsafe style re-runs the test binary for the child process. This suits run_main, which
  // starts a thread for the context build.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // No fatal hook is set, so run_main uses its own stop. The regex demands exactly this text plus
  // one newline on standard error, and the child must exit with code 101.
  EXPECT_EXIT(
      {
        testing::FakeApp app;
        testing::FakeBuilder builder{app};
        StartupOptions options;
        options.build_context = [](context::AssetTable) -> Result<std::unique_ptr<context::AppContext>> {
          return fail("a constant does not compile");
        };
        run_main(builder, options);
      },
      ::testing::ExitedWithCode(101),
      "^the generated context failed during creation: a constant does not compile\n$");
  // Default options with a bare word in BRENVO_URL fail the same way. Only the prefix is fixed,
  // followed by at least one character before the single newline.
  EXPECT_EXIT(
      {
        EnvGuard env("BRENVO_URL", "brenvohq");
        testing::FakeApp app;
        testing::FakeBuilder builder{app};
        run_main(builder);
      },
      ::testing::ExitedWithCode(101), "^Invalid BRENVO_URL: [^\n]+\n$");
}

// build_context is left unset, so run_main builds the program's own context. The test checks that
// this succeeds with no fatal text.
TEST(StartupBuiltinContext, TheProgramsOwnContextBuilds) {
  testing::FakeApp app;
  testing::FakeBuilder builder{app};
  std::vector<std::string> fatal_texts;
  StartupOptions options;
  options.fatal = [&](std::string_view text) { fatal_texts.emplace_back(text); };
  EXPECT_EQ(run_main(builder, options), 0);
  // The streamed fatal_texts.front() is only evaluated when the expectation fails, and that only
  // happens when the vector is non-empty.
  EXPECT_TRUE(fatal_texts.empty()) << fatal_texts.front();
  EXPECT_TRUE(builder.context);
}

}  // namespace
}  // namespace brenvo
