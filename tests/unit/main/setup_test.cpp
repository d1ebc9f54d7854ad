// The set-up step: window "main" and its handlers, the tray, deep links and the launch's links.

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "main/link_scripts.h"
#include "main/mailto_queue.h"
#include "main/setup.h"

namespace brenvo {
namespace {

using shell::WindowEventKind;
using shell::WindowRequestKind;

// Distinct marker texts let the tests tell whether the bridge or the title-bar script ended up in
// a given place.
constexpr std::string_view kBridge = "/* bridge */";
constexpr std::string_view kTitleBar = "/* title bar */";

class SetupTest : public ::testing::Test {
 protected:
  // Runs setup_app on the app's loop with the address and both scripts, and collects every text
  // passed to the fatal callback. *outcome is read after on_loop returns, so the lambda must have
  // run by then.
  Status run_setup(std::string address = "https://brenvohq.com/app/") {
    const SetupCapture capture{std::move(address), std::string(kTitleBar), std::string(kBridge)};
    std::optional<Status> outcome;
    app.on_loop([&] {
      outcome = setup_app(app, capture, [this](std::string_view text) { fatal_texts.emplace_back(text); });
    });
    return std::move(*outcome);
  }

  testing::FakeApp app;
  std::vector<std::string> fatal_texts;
};

TEST_F(SetupTest, BuildsMainWithEverySetting) {
  ASSERT_TRUE(run_setup().ok());
  EXPECT_TRUE(fatal_texts.empty());
  EXPECT_EQ(app.created_labels(), std::vector<std::string>{"main"});
  const auto main = app.window("main");
  const auto& spec = main->spec;
  EXPECT_EQ(spec.url, "https://brenvohq.com/app/");
  EXPECT_EQ(spec.title, "Brenvo");
  EXPECT_EQ(spec.inner_size, (shell::LogicalSize{1280, 800}));
  EXPECT_EQ(spec.min_inner_size, (shell::LogicalSize{800, 600}));
  EXPECT_FALSE(spec.decorations);
  EXPECT_FALSE(spec.native_drag_drop);
  EXPECT_EQ(spec.background_color, std::optional<std::string>("#0e1013"));
  EXPECT_EQ(spec.initialization_script, std::optional<std::string>(kBridge));
  EXPECT_FALSE(spec.owner_label);
  ASSERT_TRUE(spec.on_navigation && spec.on_new_window && spec.on_page_load);
  EXPECT_TRUE(spec.on_download && spec.on_print);  // engine_requests_test.cpp
  // The navigation handler of "main" refuses a file: address.
  EXPECT_FALSE(spec.on_navigation(*web::parse_url("file:///x.pdf")));
  EXPECT_TRUE(main->event_handler);
  EXPECT_TRUE(app.tray());
  EXPECT_EQ(app.app_events_listened(), std::vector<std::string>{"deep-link://new-url"});
  ASSERT_TRUE(app.lookup_managed_state<MailtoQueue>());
  // The mailto queue exists as soon as setup ends but is not ready until a page has finished
  // loading.
  EXPECT_FALSE(app.lookup_managed_state<MailtoQueue>()->ready());
}

TEST_F(SetupTest, ThePageLoadHandlerRunsTheTitleBarScript) {
  ASSERT_TRUE(run_setup().ok());
  const auto main = app.window("main");
  app.on_loop(
      [&] { main->spec.on_page_load(main->ref, shell::PageLoadEvent::Finished, "https://brenvohq.com/"); });
  // A finished load runs only the title-bar script; the bridge reaches the page as the
  // initialization script instead.
  EXPECT_EQ(app.window("main")->scripts, std::vector<std::string>{std::string(kTitleBar)});
}

// The registration reads the desktop's lists and may start xdg-mime: not while the first page
// loads, and once per run.
TEST_F(SetupTest, TheLinkSchemesAreRegisteredOnceTheFirstPageHasLoaded) {
  ASSERT_TRUE(run_setup().ok());
  const auto main = app.window("main");
  const auto load = [&](shell::PageLoadEvent event) {
    app.on_loop([&] { main->spec.on_page_load(main->ref, event, "https://brenvohq.com/app/"); });
  };
  load(shell::PageLoadEvent::Started);
  // wait_for_registrations(n) reports how many registrations happened; a Started event alone
  // registers nothing.
  EXPECT_EQ(app.deep_links().wait_for_registrations(1), 0) << "registered before the first load";
  load(shell::PageLoadEvent::Finished);
  EXPECT_EQ(app.deep_links().wait_for_registrations(1), 1);
  load(shell::PageLoadEvent::Started);
  load(shell::PageLoadEvent::Finished);
  // A second Started/Finished pair does not register again, so the count stays at 1.
  EXPECT_EQ(app.deep_links().wait_for_registrations(2), 1) << "registered again on a later load";
}

TEST_F(SetupTest, AnInvalidAddressIsFatalBeforeAnyWindowOrTray) {
  // Each bad address makes setup fail and calls the fatal callback exactly once, with the "Invalid
  // BRENVO_URL: " prefix followed by a non-empty reason.
  for (const std::string address : {"", "brenvohq", "https://exa mple.com/", "http://[::1/"}) {
    SCOPED_TRACE(address);
    fatal_texts.clear();
    const Status outcome = run_setup(address);
    EXPECT_FALSE(outcome.ok());
    ASSERT_EQ(fatal_texts.size(), 1u);
    EXPECT_TRUE(fatal_texts[0].starts_with("Invalid BRENVO_URL: ")) << fatal_texts[0];
    EXPECT_GT(fatal_texts[0].size(), std::string_view("Invalid BRENVO_URL: ").size());
  }
  // Across all four failed runs no window was created and no tray was made, so the address is
  // checked before either.
  EXPECT_TRUE(app.created_labels().empty());
  EXPECT_FALSE(app.tray());
}

TEST_F(SetupTest, WindowAndTrayFailuresAreReturned) {
  // A window failure is returned with its text unchanged before any tray is made.
  app.fail_window_creation("no web view");
  Status outcome = run_setup();
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "no web view");
  EXPECT_FALSE(app.tray());

  app.fail_window_creation(std::nullopt);
  // A tray failure is returned too, and neither failure goes through the fatal callback, which is
  // kept for a bad address.
  app.fail_tray("no tray");
  outcome = run_setup();
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "no tray");
  EXPECT_TRUE(fatal_texts.empty());
}

TEST_F(SetupTest, CloseRequestHidesMainAndOtherEventsDoNothing) {
  ASSERT_TRUE(run_setup().ok());
  for (const auto kind : {WindowEventKind::Resized, WindowEventKind::Moved, WindowEventKind::Focused,
                          WindowEventKind::ScaleFactorChanged, WindowEventKind::DragDrop,
                          WindowEventKind::ThemeChanged, WindowEventKind::Destroyed}) {
    // None of these events prevents closing or sends a request to the window.
    EXPECT_FALSE(app.send_window_event("main", kind).close_prevented);
  }
  EXPECT_TRUE(app.window("main")->requests.empty());

  // Only CloseRequested is intercepted: main is hidden instead of closed, the tray stays, and no
  // exit code is set.
  EXPECT_TRUE(app.send_window_event("main", WindowEventKind::CloseRequested).close_prevented);
  const auto main = app.window("main");
  ASSERT_TRUE(main);
  EXPECT_FALSE(main->visible);
  ASSERT_EQ(main->requests.size(), 1u);
  EXPECT_EQ(main->requests[0].kind, WindowRequestKind::Hide);
  EXPECT_TRUE(app.tray());
  EXPECT_FALSE(app.exit_code());
}

TEST_F(SetupTest, CloseRequestWithoutASystemTrayMinimizesMain) {
  ASSERT_TRUE(run_setup().ok());
  // Without a system tray, the close request minimizes "main" instead of hiding it, and the window
  // stays visible.
  app.set_system_tray_available(false);
  EXPECT_TRUE(app.send_window_event("main", WindowEventKind::CloseRequested).close_prevented);
  const auto main = app.window("main");
  ASSERT_TRUE(main);
  EXPECT_TRUE(main->visible);
  ASSERT_EQ(main->requests.size(), 1u);
  EXPECT_EQ(main->requests[0].kind, WindowRequestKind::Minimize);
}

TEST_F(SetupTest, ASingleMailtoArgumentWaitsForTheFirstLoad) {
  // The scheme is matched case-insensitively and queued in lowercase, as "mailto:".
  app.set_process_args({"brenvo", "MAILTO:a@x.example"});
  ASSERT_TRUE(run_setup().ok());
  EXPECT_EQ(app.lookup_managed_state<MailtoQueue>()->pending(),
            std::vector<std::string>{"mailto:a@x.example"});
  const auto main = app.window("main");
  app.on_loop(
      [&] { main->spec.on_page_load(main->ref, shell::PageLoadEvent::Finished, "https://brenvohq.com/"); });
  // After the first finished load the title-bar script runs first, then a queue script delivers
  // the pending link.
  EXPECT_EQ(
      app.window("main")->scripts,
      (std::vector<std::string>{std::string(kTitleBar), build_mailto_queue_script({"mailto:a@x.example"})}));
}

TEST_F(SetupTest, LaunchLinksOtherThanMailtoAreNotRouted) {
  app.set_process_args({"brenvo", "brenvo://oauth-complete"});
  app.deep_links().urls = std::vector<std::string>{"brenvo://oauth-complete", "mailto:first@x.example",
                                                   "bad url", "mailto:second@x.example"};
  ASSERT_TRUE(run_setup().ok());
  EXPECT_EQ(app.lookup_managed_state<MailtoQueue>()->pending(),
            (std::vector<std::string>{"mailto:first@x.example", "mailto:second@x.example"}));
  EXPECT_TRUE(app.window("main")->scripts.empty());
}

TEST_F(SetupTest, DeepLinkAndRegistrationFailuresAreIgnored) {
  // A failure to read the current links or to register the schemes does not fail setup, and
  // registration is still attempted once after the first load.
  app.deep_links().current_urls_failure = "unreadable";
  app.deep_links().register_failure = "no write access";
  EXPECT_TRUE(run_setup().ok());
  const auto main = app.window("main");
  app.on_loop(
      [&] { main->spec.on_page_load(main->ref, shell::PageLoadEvent::Finished, "https://brenvohq.com/app/"); });
  EXPECT_EQ(app.deep_links().wait_for_registrations(1), 1);
}

TEST_F(SetupTest, AnExistingQueueIsKept) {
  // A queue that is already managed is reused, so links offered before setup are kept.
  auto earlier = app.managed_state().manage(std::make_shared<MailtoQueue>());
  (void)earlier->offer("mailto:early@x.example");
  ASSERT_TRUE(run_setup().ok());
  EXPECT_EQ(app.lookup_managed_state<MailtoQueue>(), earlier);
}

TEST_F(SetupTest, DeepLinkEventsReachTheRouter) {
  ASSERT_TRUE(run_setup().ok());
  app.emit_app_event("deep-link://new-url", R"(["brenvo://oauth-complete"])");
  app.drain();
  EXPECT_EQ(app.window("main")->scripts, std::vector<std::string>{std::string(kOAuthCompleteScript)});
}

}  // namespace
}  // namespace brenvo
