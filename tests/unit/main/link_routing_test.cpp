// Links from outside routed to the page: the mailto queue, sign-in completions, deep links and
// later launches.

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "main/link_routing.h"
#include "main/link_scripts.h"
#include "main/mailto_queue.h"

namespace brenvo {
namespace {

using shell::PageLoadEvent;
using shell::WindowRequestKind;

// The title bar script handed to the load handler; tests look for this exact text in the window's
// script list.
constexpr std::string_view kTitleBar = "/* title bar */";

web::Url url(std::string_view text) {
  auto parsed = web::parse_url(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return std::move(parsed).value();
}

// Only the kinds of the window's requests, in the order they were made.
std::vector<WindowRequestKind> kinds(const testing::FakeWindow& window) {
  std::vector<WindowRequestKind> out;
  for (const auto& request : window.requests) out.push_back(request.kind);
  return out;
}

// The three requests that bring a window forward, in this order.
const std::vector<WindowRequestKind> kForward = {WindowRequestKind::Unminimize, WindowRequestKind::Show,
                                                 WindowRequestKind::Focus};

class LinkRoutingTest : public ::testing::Test {
 protected:
  // The queue is put in managed state, where the routing code finds it; the last test covers
  // routing without it.
  void SetUp() override {
    queue = app.managed_state().manage(std::make_shared<MailtoQueue>());
    main = app.add_window("main");
  }
  // Runs the handler on the app loop, where the shell delivers it.
  void page_load(PageLoadEvent event) {
    app.on_loop([&] { on_main_page_load(app, kTitleBar, main, event); });
  }
  void route(std::string_view text) {
    app.on_loop([&] { handle_app_url(app, url(text)); });
  }
  std::vector<std::string> scripts() { return app.window("main")->scripts; }

  testing::FakeApp app;
  std::shared_ptr<MailtoQueue> queue;
  shell::WindowRef main;
};

TEST(IsOAuthCompletion, HostOrFirstPathSegment) {
  const std::vector<std::pair<std::string_view, bool>> cases = {
      {"brenvo://oauth-complete", true},
      {"brenvo:oauth-complete", true},
      {"brenvo://oauth-complete?code=1#x", true},
      {"brenvo://other/oauth-complete", true},
      {"brenvo://other//oauth-complete/next", true},
      {"brenvo:///oauth-complete", true},
      {"brenvo:/oauth-complete", true},
      {"brenvo://OAUTH-COMPLETE", false},
      {"brenvo:OAuth-Complete", false},
      {"brenvo://other/oauth-completed", false},
      {"brenvo://other/first/oauth-complete", false},
      {"brenvo://oauth-complete.example", false},
      {"https://oauth-complete/", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_oauth_completion(url(text)), expected) << text;
}

TEST_F(LinkRoutingTest, MailtoBeforeTheFirstLoadWaitsForIt) {
  // Before any load the addresses wait in the queue in arrival order, scheme lowercased, and
  // nothing runs in the page; main is still brought forward each time, three requests per address.
  route("mailto:a@x.example");
  route("MAILTO:b@x.example");
  EXPECT_TRUE(scripts().empty());
  EXPECT_EQ(queue->pending(), (std::vector<std::string>{"mailto:a@x.example", "mailto:b@x.example"}));
  EXPECT_EQ(kinds(*app.window("main")).size(), 6u);  // brought forward each time

  // A load that has only started does not flush the queue; the finished load runs the title bar,
  // then one script with both queued addresses, and marks the queue ready.
  page_load(PageLoadEvent::Started);
  EXPECT_TRUE(scripts().empty());
  page_load(PageLoadEvent::Finished);
  EXPECT_EQ(scripts(), (std::vector<std::string>{
                           std::string(kTitleBar),
                           build_mailto_queue_script({"mailto:a@x.example", "mailto:b@x.example"})}));
  EXPECT_TRUE(queue->pending().empty());
  EXPECT_TRUE(queue->ready());
}

TEST_F(LinkRoutingTest, MailtoWhileLoadedGoesAtOnceOneScriptEach) {
  // Once a load has finished, each address is posted at once in a script of its own, and main is
  // brought forward for each.
  page_load(PageLoadEvent::Finished);
  route("mailto:a@x.example");
  route("mailto:b@x.example");
  EXPECT_EQ(scripts(), (std::vector<std::string>{std::string(kTitleBar),
                                                 build_mailto_queue_script({"mailto:a@x.example"}),
                                                 build_mailto_queue_script({"mailto:b@x.example"})}));
  EXPECT_EQ(kinds(*app.window("main")),
            (std::vector<WindowRequestKind>{WindowRequestKind::Unminimize, WindowRequestKind::Show,
                                            WindowRequestKind::Focus, WindowRequestKind::Unminimize,
                                            WindowRequestKind::Show, WindowRequestKind::Focus}));
}

TEST_F(LinkRoutingTest, EveryFinishedLoadRunsTheTitleBarScriptAndANewLoadQueuesAgain) {
  // A new start makes the queue wait again, so the address routed before the next finish goes
  // right after that finish's title bar; a second finish runs only the title bar, with no empty
  // queue script.
  page_load(PageLoadEvent::Finished);
  page_load(PageLoadEvent::Started);
  route("mailto:later@x.example");
  page_load(PageLoadEvent::Finished);
  page_load(PageLoadEvent::Finished);
  EXPECT_EQ(scripts(), (std::vector<std::string>{std::string(kTitleBar), std::string(kTitleBar),
                                                 build_mailto_queue_script({"mailto:later@x.example"}),
                                                 std::string(kTitleBar)}));
}

// A navigation that kept the document (a download, a 204, a stopped or refused load): the page
// hides the loading bars that leaving showed, keeps its one title bar, and hears what waited.
TEST_F(LinkRoutingTest, AKeptDocumentHidesItsLoadingBarsAndHearsWhatWaited) {
  // A kept document runs no second title bar; the kept-navigation script runs, then the address
  // that waited.
  page_load(PageLoadEvent::Finished);
  page_load(PageLoadEvent::Started);
  route("mailto:during@x.example");
  page_load(PageLoadEvent::Kept);
  EXPECT_EQ(scripts(), (std::vector<std::string>{std::string(kTitleBar), std::string(kNavigationKeptScript),
                                                 build_mailto_queue_script({"mailto:during@x.example"})}));
  EXPECT_TRUE(queue->ready());
}

TEST_F(LinkRoutingTest, WithoutMainQueuedUrlsStayAndNothingIsPosted) {
  // With no main window, routing neither posts nor drops: the address stays in the queue.
  app.remove_window("main");
  route("mailto:a@x.example");
  EXPECT_EQ(queue->pending(), std::vector<std::string>{"mailto:a@x.example"});
}

TEST_F(LinkRoutingTest, SignInCompletionBringsMainForwardThenTellsThePage) {
  // Only the sign-in completion acts: other brenvo links and web URLs run and queue nothing. The
  // completion brings main forward and runs its script even though no load has finished.
  route("brenvo://oauth-complete");
  route("brenvo://elsewhere");
  route("https://brenvohq.com/");
  const auto window = app.window("main");
  EXPECT_EQ(window->scripts, std::vector<std::string>{std::string(kOAuthCompleteScript)});
  EXPECT_EQ(kinds(*window), kForward);
  EXPECT_TRUE(queue->pending().empty());
}

TEST_F(LinkRoutingTest, DeepLinkPayloadsAreAllOrNothing) {
  page_load(PageLoadEvent::Finished);
  app.on_loop([&] {
    // A payload must be a JSON array whose items are all strings that parse as URLs. One bad item,
    // a non-string, an object or text that is not JSON drops the whole payload, so only the first
    // call acts.
    on_deep_link_urls(app, R"(["brenvo://oauth-complete","mailto:a@x.example"])");
    on_deep_link_urls(app, R"(["brenvo://oauth-complete","not a url"])");
    on_deep_link_urls(app, R"(["brenvo://oauth-complete",7])");
    on_deep_link_urls(app, R"({"url":"brenvo://oauth-complete"})");
    on_deep_link_urls(app, "not json");
  });
  EXPECT_EQ(scripts(), (std::vector<std::string>{std::string(kTitleBar), std::string(kOAuthCompleteScript),
                                                 build_mailto_queue_script({"mailto:a@x.example"})}));
}

TEST_F(LinkRoutingTest, LaterLaunchHandsArgumentsOverAndBringsMainForward) {
  // The deep-link event is wired to on_deep_link_urls, so the later launch's arguments come back
  // by the same path as links from the system.
  app.listen_app_event(shell::kDeepLinkEvent,
                       [&](const std::string& payload) { on_deep_link_urls(app, payload); });
  page_load(PageLoadEvent::Finished);
  app.on_loop([&] { on_second_instance(app, {"brenvo", "brenvo://oauth-complete"}, "/tmp"); });
  app.drain();  // the deep-link event is delivered on the loop
  EXPECT_EQ(app.deep_links().handled_args,
            (std::vector<std::vector<std::string>>{{"brenvo", "brenvo://oauth-complete"}}));
  auto window = app.window("main");
  EXPECT_EQ(window->scripts,
            (std::vector<std::string>{std::string(kTitleBar), std::string(kOAuthCompleteScript)}));
  // Once by the later launch, once by the completion.
  EXPECT_EQ(kinds(*window).size(), 6u);
}

TEST_F(LinkRoutingTest, LaterLaunchWithASplitMailtoAddress) {
  page_load(PageLoadEvent::Finished);
  app.on_loop([&] {
    // The split address is joined with |; the one followed by an option is refused, so only one
    // queue script follows.
    on_second_instance(app, {"brenvo", "mailto:a@x.example?subject=Hello", "World"}, "");
    on_second_instance(app, {"brenvo", "mailto:a@x.example", "-option"}, "");
  });
  EXPECT_EQ(scripts(), (std::vector<std::string>{
                           std::string(kTitleBar),
                           build_mailto_queue_script({"mailto:a@x.example?subject=Hello|World"})}));
}

TEST_F(LinkRoutingTest, MailtoFromTheSystemShowsAHiddenMain) {
  // Hidden on the loop first, so the mailto must show and focus the window itself.
  app.on_loop([&] { (void)app.post_window_request(main, {WindowRequestKind::Hide, std::nullopt}); });
  route("mailto:a@x.example");
  const auto window = app.window("main");
  EXPECT_TRUE(window->visible);
  EXPECT_TRUE(window->focused);
}

TEST(LinkRoutingWithoutQueue, MailtoIsDroppedWithoutState) {
  // Without a MailtoQueue in managed state the address is dropped: the load runs only the title
  // bar, and main is not brought forward.
  testing::FakeApp app;
  app.add_window("main");
  app.on_loop([&] {
    handle_app_url(app, url("mailto:a@x.example"));
    on_main_page_load(app, kTitleBar, *app.find_window_by_label("main"), PageLoadEvent::Finished);
  });
  const auto window = app.window("main");
  EXPECT_EQ(window->scripts, std::vector<std::string>{std::string(kTitleBar)});
  EXPECT_TRUE(window->requests.empty());
}

}  // namespace
}  // namespace brenvo
