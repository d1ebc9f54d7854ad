// The fake shell is the ground every handler and command test stands on: these tests hold it to
// what its header promises.

#include "fake_shell.h"

#include <atomic>
#include <stdexcept>

#include <gtest/gtest.h>

#include "shell/command_frame.h"

namespace brenvo::testing {
namespace {

using shell::WindowRequestKind;

// Fifty tasks are posted from the test thread, each appending its own index, so after the drain
// `order` must read 0 to 49 if the loop runs them first in, first out. `on_loop` starts true and
// is only ever ANDed, so one task run off the loop thread turns it false for good.
TEST(EventLoopThreadTest, RunsPostedTasksInOrderOnItsOwnThread) {
  EventLoopThread loop;
  std::vector<int> order;
  std::atomic<bool> on_loop{true};
  for (int i = 0; i < 50; ++i) {
    // `i` is captured by value so each task records its own index rather than whatever the loop
    // variable holds when the task runs; `post` answers true when the task was accepted.
    ASSERT_TRUE(loop.post([&, i] {
      order.push_back(i);
      on_loop = on_loop && loop.on_loop_thread();
    }));
  }
  // The checks below read `order` without a lock, which is sound only because `drain` has returned
  // after every queued task ran.
  loop.drain();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(on_loop);
  // The test thread is not the loop thread, so the same query answers false here.
  EXPECT_FALSE(loop.on_loop_thread());
}

// A `run_sync` issued from a task already on the loop runs its function at once instead of
// queueing it, and an exception thrown inside `run_sync` reaches its caller.
TEST(EventLoopThreadTest, RunSyncOnTheLoopRunsAtOnceAndPassesFaultsBack) {
  EventLoopThread loop;
  bool inner_ran = false;
  loop.run_sync([&] {
    loop.run_sync([&] { inner_ran = true; });  // would deadlock if it queued behind itself
    // Checked inside the outer task: the nested call has finished before `run_sync` returned to
    // it.
    EXPECT_TRUE(inner_ran);
  });
  EXPECT_TRUE(inner_ran);
  // The exception crosses from the loop thread back to the caller of `run_sync`.
  EXPECT_THROW(loop.run_sync([] { throw std::runtime_error("handler failed"); }), std::runtime_error);
  loop.drain();  // the loop survives the fault
}

// Stopping runs what was already queued, then turns further work away: `post` answers false and
// `run_sync` returns without running its function.
TEST(EventLoopThreadTest, AStoppedLoopRefusesWork) {
  EventLoopThread loop;
  bool ran_before_stop = false;
  loop.post([&] { ran_before_stop = true; });
  // By the time `stop` returns, the task posted just before it has run, as the next check relies
  // on.
  loop.stop();
  EXPECT_TRUE(ran_before_stop) << "tasks posted before the stop still run";
  EXPECT_TRUE(loop.stopped());
  EXPECT_FALSE(loop.post([] {}));
  bool ran = false;
  // No exception is expected here either; the function is simply never called.
  loop.run_sync([&] { ran = true; });
  EXPECT_FALSE(ran);
}

// A task on the loop stops its own loop; `stop` must return without waiting on the thread it is
// running on.
TEST(EventLoopThreadTest, ALoopMayBeStoppedFromOneOfItsTasks) {
  // Held on the heap so that `reset` can destroy the loop at a chosen point after the stop.
  auto loop = std::make_unique<EventLoopThread>();
  loop->run_sync([&] { loop->stop(); });
  EXPECT_TRUE(loop->stopped());
  loop.reset();  // joins the finished thread
}

// The fake records every window request in order and updates the window's flags from it, so the
// last request of each kind decides the final state.
TEST(FakeAppTest, CarriesOutWindowRequestsInOrderOnTheLoop) {
  FakeApp app;
  const auto main = app.add_window("main");
  EXPECT_EQ(app.find_window_by_label("main"), main);
  EXPECT_FALSE(app.find_window_by_label("oauth"));

  // Five requests posted in this order: Minimize then Unminimize, Maximize, Hide, Focus.
  for (auto kind : {WindowRequestKind::Minimize, WindowRequestKind::Unminimize, WindowRequestKind::Maximize,
                    WindowRequestKind::Hide, WindowRequestKind::Focus}) {
    EXPECT_TRUE(app.post_window_request(main, {kind, std::nullopt}));
  }
  // An overlay icon whose `rgba` is four 0xFF bytes, compared below against what the fake stored.
  shell::Icon badge{std::vector<std::uint8_t>(4, 0xFF), 1, 1};
  EXPECT_TRUE(app.post_window_request(main, {WindowRequestKind::OverlayIcon, badge}));

  // The requests have been carried out by the time `window` answers, so the recorded list and
  // flags can be read at once.
  const auto window = app.window("main");
  ASSERT_TRUE(window);
  ASSERT_EQ(window->requests.size(), 6u);
  EXPECT_EQ(window->requests[0].kind, WindowRequestKind::Minimize);
  EXPECT_EQ(window->requests[3].kind, WindowRequestKind::Hide);
  // Unminimize came after Minimize, so minimized is false; Hide after Maximize leaves the window
  // maximized but not visible.
  EXPECT_FALSE(window->minimized);
  EXPECT_TRUE(window->maximized);
  EXPECT_FALSE(window->visible);
  EXPECT_TRUE(window->focused);
  ASSERT_TRUE(window->overlay);
  EXPECT_EQ(window->overlay->rgba, badge.rgba);

  // The maximized query goes through the same fake; it answers true after the Maximize above.
  auto maximized = app.query_window_maximized(main);
  ASSERT_TRUE(maximized);
  EXPECT_TRUE(*maximized);
  // From here on every maximized query fails, whatever the window's state.
  app.fail_maximized_query(true);
  EXPECT_FALSE(app.query_window_maximized(main));

  // Close removes the window, so lookup by label finds nothing and its reference no longer
  // resolves.
  EXPECT_TRUE(app.post_window_request(main, {WindowRequestKind::Close, std::nullopt}));
  EXPECT_FALSE(app.window("main")) << "a closed window is gone";
  EXPECT_FALSE(app.query_window_maximized(main));
}

// With its loop stopped the fake cannot deliver anything: posting fails with the shell's
// `kRequestNotDelivered` text and queries fail as well.
TEST(FakeAppTest, AStoppedLoopDeliversNoRequest) {
  FakeApp app;
  const auto main = app.add_window("main");
  app.stop_loop();
  const auto posted = app.post_window_request(main, {WindowRequestKind::Show, std::nullopt});
  ASSERT_FALSE(posted);
  EXPECT_EQ(posted.error(), shell::kRequestNotDelivered);
  EXPECT_FALSE(app.query_window_maximized(main));
}

// Labels must be unique among live windows; once a window is removed its label can be used again,
// but the new window gets a new id.
TEST(FakeAppTest, CreatesWebViewWindowsWithUniqueLabels) {
  FakeApp app;
  shell::WebViewWindowSpec spec;
  spec.label = "oauth";
  auto first = app.create_web_view_window(spec);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->label, "oauth");
  // Refused because a window labelled "oauth" already exists.
  EXPECT_FALSE(app.create_web_view_window(spec)) << "a second window with the same label";

  app.remove_window("oauth");
  auto again = app.create_web_view_window(spec);
  ASSERT_TRUE(again);
  EXPECT_NE(again->id, first->id) << "a window made again is a new window";
  // Posting to the removed window's reference still reports success, yet the request does not land
  // on the new window of the same label.
  EXPECT_TRUE(app.post_window_request(*first, {WindowRequestKind::Focus, std::nullopt}));
  EXPECT_FALSE(app.window("oauth")->focused) << "requests for the old window do not reach the new one";
  // `created_labels` lists every successful creation, so the reused label appears twice.
  EXPECT_EQ(app.created_labels(), (std::vector<std::string>{"oauth", "oauth"}));

  // Every creation after this fails with the given text.
  app.fail_window_creation("the window shell refused");
  spec.label = "other";
  auto refused = app.create_web_view_window(spec);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the window shell refused");
}

// Window events and app events are both handed to their handlers on the loop thread.
TEST(FakeAppTest, DeliversWindowAndAppEventsOnTheLoop) {
  FakeApp app;
  const auto main = app.add_window("main");
  std::atomic<bool> handled_on_loop{false};
  ASSERT_TRUE(app.set_window_event_handler(main, [&](shell::WindowEvent& event) {
    handled_on_loop = app.loop().on_loop_thread();
    // Only a close request is vetoed; `close_prevented` in the send result reports whether the
    // handler did so.
    if (event.kind == shell::WindowEventKind::CloseRequested) event.prevent_close();
  }));
  EXPECT_TRUE(app.send_window_event("main", shell::WindowEventKind::CloseRequested).close_prevented);
  EXPECT_FALSE(app.send_window_event("main", shell::WindowEventKind::Focused).close_prevented);
  EXPECT_TRUE(handled_on_loop);

  std::vector<std::string> payloads;
  app.listen_app_event(shell::kDeepLinkEvent, [&](const std::string& payload) {
    EXPECT_TRUE(app.loop().on_loop_thread());
    payloads.push_back(payload);
  });
  app.deep_links().handle_cli_arguments({"brenvo", "brenvo://oauth-complete", "mailto:a@b.test"});
  // Delivery happens on the loop, so without this drain `payloads` could still be empty when
  // checked.
  app.drain();
  EXPECT_EQ(payloads, std::vector<std::string>{R"(["brenvo://oauth-complete"])"});
  EXPECT_EQ(app.app_events_listened(), std::vector<std::string>{shell::kDeepLinkEvent});

  // A page script is not run but recorded on the window, in order.
  ASSERT_TRUE(app.run_page_script(main, "1+1"));
  EXPECT_EQ(app.window("main")->scripts, std::vector<std::string>{"1+1"});
}

// Outcomes queued with `play` are handed out one per dialog in queue order; a dialog shown with
// the queue empty is cancelled.
TEST(FakeAppTest, PlaysDialogOutcomesInOrderThenCancels) {
  FakeApp app;
  // The same services are reachable as managed state, the way handlers look them up.
  auto dialogs = app.lookup_managed_state<shell::DialogService>();
  ASSERT_TRUE(dialogs);
  ASSERT_TRUE(app.lookup_managed_state<shell::PathService>());
  ASSERT_TRUE(app.lookup_managed_state<shell::DeepLinkService>());

  app.dialogs().play(shell::DialogPath{"/home/u/Downloads/a.pdf"});
  app.dialogs().play(shell::DialogOtherResult{"content://x"});
  shell::DialogRequest request;
  request.suggested_name = "a.pdf";
  EXPECT_TRUE(std::holds_alternative<shell::DialogPath>(dialogs->save_file_dialog(request)));
  EXPECT_TRUE(std::holds_alternative<shell::DialogOtherResult>(dialogs->pick_folder_dialog({})));
  // The queue is empty by now, so this third dialog is cancelled.
  EXPECT_TRUE(std::holds_alternative<shell::DialogCancelled>(dialogs->save_file_dialog({})));
  // The cancelled dialog is recorded too, so three were shown.
  const auto shown = app.dialogs().shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].kind, FakeDialogService::Kind::Save);
  EXPECT_EQ(shown[0].request.suggested_name, "a.pdf");
  EXPECT_EQ(shown[1].kind, FakeDialogService::Kind::PickFolder);
}

// While a FakeApp lives, `platform::system_open` goes to its opener, which records every target,
// including those it is told to refuse.
TEST(FakeAppTest, StandsInForTheSystemOpenerWhileItLives) {
  {
    FakeApp app;
    EXPECT_TRUE(platform::system_open("https://example.test/"));
    // Every later open fails with this text yet is still recorded.
    app.opener().fail_with("no handler");
    const auto refused = platform::system_open("ms-settings:x");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "no handler");
    EXPECT_EQ(app.opener().opened(), (std::vector<std::string>{"https://example.test/", "ms-settings:x"}));
  }
  // A new FakeApp starts with an empty record, so the one open below is all it holds.
  FakeApp next;
  EXPECT_TRUE(platform::system_open("x"));
  EXPECT_EQ(next.opener().opened().size(), 1u);
}

// `make_call` builds a command call bound to the app, the window and a probe that receives
// whatever answer the call gets.
TEST(FakeAppTest, MakeCallBuildsACallWhoseProbeSeesEachAnswer) {
  FakeApp app;
  const auto main = app.add_window("main");
  CallProbe probe;
  shell::CommandCall call = make_call(app, "window_close", {{"url", "x"}}, main, probe);
  EXPECT_EQ(call.name, "window_close");
  EXPECT_EQ(call.app, &app);
  // The webview label comes from the window passed in; with no window it is empty.
  EXPECT_EQ(call.webview_label, "main");
  EXPECT_EQ(call.window, main);
  EXPECT_EQ(std::get<nlohmann::json>(call.args), (nlohmann::json{{"url", "x"}}));

  EXPECT_FALSE(call.responder.answered());
  // A null body is sent as the text "null", and the responder counts as answered from then on.
  shell::answer_invoke(call, shell::null_body());
  EXPECT_TRUE(call.responder.answered());
  const auto answer = probe.wait();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "null");
  EXPECT_FALSE(probe.answered_on_worker()) << "answered from the test's own thread";

  CallProbe windowless;
  EXPECT_EQ(make_call(app, "window_close", {}, std::nullopt, windowless).webview_label, "");
}

}  // namespace
}  // namespace brenvo::testing
