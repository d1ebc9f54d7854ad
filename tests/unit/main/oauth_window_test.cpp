// The sign-in window "oauth": how its address is resolved, how it is built, and how a finished
// sign-in is handed back to window "main".

#include <gtest/gtest.h>

#include "env_guard.h"
#include "fake_shell.h"
#include "main/link_scripts.h"
#include "main/oauth_window.h"

namespace brenvo {
namespace {

using shell::PageLoadEvent;
using shell::WindowRequestKind;
using testing::EnvGuard;

// One resolve row: the BRENVO_URL value to set (or none to unset it), the requested address, and
// either the resolved address or the expected error.
struct ResolveCase {
  std::optional<std::string> app_url;  // BRENVO_URL; none: unset
  std::string requested;
  std::string expected;  // the address, or the failure text
  bool ok = true;
};

TEST(ShowOAuthWindow, ResolvesTheRequestedAddress) {
  const std::vector<ResolveCase> cases = {
      {std::nullopt, "/oauth/google/start?x=1", "https://brenvohq.com/oauth/google/start?x=1"},
      {"http://localhost:5173/app/?q=1#f", "/oauth/start", "http://localhost:5173/oauth/start"},
      {"https://brenvohq.com:443/app/", "/cb", "https://brenvohq.com/cb"},
      {"https://staging.brenvo.app:8443/app/", "/cb", "https://staging.brenvo.app:8443/cb"},
      {"brenvo:app", "/cb", "brenvo://brenvohq.com/cb"},
      {std::nullopt, "https://accounts.google.com/o/oauth2/auth",
       "https://accounts.google.com/o/oauth2/auth"},
      {std::nullopt, "http://provider.example/start", "http://provider.example/start"},
      {std::nullopt, "HTTPS://accounts.google.com/", "Invalid OAuth URL", false},
      {std::nullopt, "", "Invalid OAuth URL", false},
      {std::nullopt, "javascript:alert(1)", "Invalid OAuth URL", false},
      {std::nullopt, "//evil.example/", "https://brenvohq.com//evil.example/"},
      {"not a url", "/cb", "", false},
      {std::nullopt, "https://exa mple.com/", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested + " on " + c.app_url.value_or("(unset)"));
    // Sets BRENVO_URL for this row only, or unsets it when app_url holds none.
    EnvGuard env("BRENVO_URL", c.app_url);
    testing::FakeApp app;
    app.add_window("main");
    const Status shown = show_oauth_window(app, c.requested);
    // Streams the error text when the outcome differs from the row, so a failing row shows why it
    // failed.
    ASSERT_EQ(shown.ok(), c.ok) << (shown.ok() ? "" : shown.error());
    if (c.ok) {
      const auto window = app.window("oauth");
      ASSERT_TRUE(window);
      EXPECT_EQ(window->spec.url, c.expected);
    } else {
      // A failed resolve must not leave a half-made "oauth" window behind.
      EXPECT_FALSE(app.window("oauth"));
      if (!c.expected.empty()) {
        EXPECT_EQ(shown.error(), c.expected);
      } else {
        EXPECT_FALSE(shown.error().empty());  // the parser's own text
      }
    }
  }
}

TEST(ShowOAuthWindow, BuildsTheWindowWithItsSettings) {
  EnvGuard env("BRENVO_URL", std::nullopt);
  testing::FakeApp app;
  app.add_window("main");
  ASSERT_TRUE(show_oauth_window(app, "/oauth/start").ok());
  const auto window = app.window("oauth");
  ASSERT_TRUE(window);
  const auto& spec = window->spec;
  // The sign-in window is owned by "main" and gets no bridge script and no new-window handler.
  EXPECT_EQ(spec.label, "oauth");
  EXPECT_EQ(spec.title, "Connect Account");
  EXPECT_EQ(spec.inner_size, (shell::LogicalSize{520, 680}));
  EXPECT_FALSE(spec.min_inner_size);
  EXPECT_TRUE(spec.decorations);
  EXPECT_EQ(spec.owner_label, std::optional<std::string>("main"));
  EXPECT_FALSE(spec.initialization_script);
  EXPECT_FALSE(spec.on_new_window);
  // The sign-in window takes no download and prints nothing.
  EXPECT_FALSE(spec.on_download);
  EXPECT_FALSE(spec.on_print);
  ASSERT_TRUE(spec.on_navigation);
  // Unlike the navigation handler of "main", which refuses file: addresses, this one returns true
  // even for a file: address.
  EXPECT_TRUE(spec.on_navigation(*web::parse_url("file:///etc/passwd")));
  // The page-load handler is what drives the hand-back tested in OAuthFlowTest below.
  EXPECT_TRUE(spec.on_page_load);
}

// A second request while "oauth" exists only sends a Focus request. The new address is not even
// validated ("not even a url" succeeds), the window keeps its first address, and exactly one
// window is ever created.
TEST(ShowOAuthWindow, AnOpenWindowIsOnlyFocused) {
  testing::FakeApp app;
  app.add_window("main");
  ASSERT_TRUE(show_oauth_window(app, "https://accounts.google.com/first").ok());
  ASSERT_TRUE(show_oauth_window(app, "not even a url").ok());
  const auto window = app.window("oauth");
  EXPECT_EQ(window->spec.url, "https://accounts.google.com/first");
  ASSERT_EQ(window->requests.size(), 1u);
  EXPECT_EQ(window->requests[0].kind, WindowRequestKind::Focus);
  EXPECT_EQ(app.created_labels(), std::vector<std::string>{"oauth"});
}

// The checks run in this order: the address is validated first, so ftp fails even with no "main"
// window. Next "main" must exist. Last, a window-creation failure is returned with its text
// unchanged.
TEST(ShowOAuthWindow, FailuresInTheirOrder) {
  testing::FakeApp app;
  EXPECT_EQ(show_oauth_window(app, "ftp://x").error(), "Invalid OAuth URL");
  EXPECT_EQ(show_oauth_window(app, "https://accounts.google.com/").error(), "Main window not found");
  app.add_window("main");
  app.fail_window_creation("the web view could not be made");
  EXPECT_EQ(show_oauth_window(app, "https://accounts.google.com/").error(), "the web view could not be made");
}

// Drives a sign-in window through a sequence of page loads.
class OAuthFlowTest : public ::testing::Test {
 protected:
  // Opens the sign-in window on a provider address and keeps its reference and page-load handler,
  // so each test can feed page loads straight to the handler.
  void SetUp() override {
    app.add_window("main");
    ASSERT_TRUE(show_oauth_window(app, "https://accounts.google.com/start").ok());
    oauth = *app.find_window_by_label("oauth");
    on_load = app.window("oauth")->spec.on_page_load;
  }
  // Runs the handler on the app's loop; Finished is the default event because most steps only need
  // a completed load.
  void load(const std::string& url, PageLoadEvent event = PageLoadEvent::Finished) {
    app.on_loop([&] { on_load(oauth, event, url); });
  }
  bool oauth_open() { return app.window("oauth").has_value(); }

  testing::FakeApp app;
  shell::WindowRef oauth;
  shell::PageLoadHandler on_load;
};

// A maker page seen before any provider page does not end the flow. After the window has been on a
// provider host, the first maker page, even on a Started event, sends main the hand-back script
// for that exact callback and closes "oauth".
TEST_F(OAuthFlowTest, MakerThenProviderThenMakerHandsBack) {
  load("https://brenvohq.com/oauth/start", PageLoadEvent::Started);
  load("https://brenvohq.com/oauth/start");
  EXPECT_TRUE(oauth_open());
  load("https://accounts.google.com/signin", PageLoadEvent::Started);
  EXPECT_TRUE(oauth_open());
  load("https://app.brenvohq.com/oauth/callback?code=abc&state=1", PageLoadEvent::Started);
  EXPECT_EQ(app.window("main")->scripts, std::vector<std::string>{build_oauth_hand_back_script(
                                             "https://app.brenvohq.com/oauth/callback?code=abc&state=1")});
  EXPECT_FALSE(oauth_open());
}

// A first load on a provider page already counts as having left the maker hosts, so the very next
// maker page ends the flow.
TEST_F(OAuthFlowTest, ProviderFirstThenTheFirstMakerPageEndsIt) {
  load("https://accounts.google.com/o/oauth2/auth");
  load("https://brenvo.app/cb");
  EXPECT_EQ(app.window("main")->scripts,
            std::vector<std::string>{"window.location.href = 'https://brenvo.app/cb';"});
  EXPECT_FALSE(oauth_open());
}

// about:blank has no host, so it sets the left-the-maker-hosts state like a provider page would;
// the following maker page hands back exactly once.
TEST_F(OAuthFlowTest, APageWithoutAHostCountsAsOffTheMakersHosts) {
  load("https://brenvohq.com/start");
  load("about:blank");
  load("https://brenvohq.com/cb");
  EXPECT_EQ(app.window("main")->scripts.size(), 1u);
  EXPECT_FALSE(oauth_open());
}

// The window's starting address does not count, because only loads reported to the handler set the
// state. With the unparsable load skipped, the maker page is effectively the first load, so
// nothing is handed back and the window stays open.
TEST_F(OAuthFlowTest, UnparsableAddressesAreIgnored) {
  load("::not a url::");
  load("https://brenvohq.com/cb");
  EXPECT_TRUE(app.window("main")->scripts.empty());
  EXPECT_TRUE(oauth_open());
}

TEST_F(OAuthFlowTest, CallbackWithQuoteAndBackslashLandsUnchanged) {
  load("https://accounts.google.com/");
  const std::string callback = "https://brenvohq.com/cb?next='x'&p=a\\b";
  load(callback);
  // Inside the single-quoted literal the quotes become \' and the backslash is doubled, so the
  // callback arrives in main unchanged.
  EXPECT_EQ(
      app.window("main")->scripts,
      std::vector<std::string>{"window.location.href = 'https://brenvohq.com/cb?next=\\'x\\'&p=a\\\\b';"});
}

// With "main" gone the hand-back has nowhere to go, yet the sign-in window is still closed.
TEST_F(OAuthFlowTest, WithoutMainTheSignInWindowStillCloses) {
  load("https://accounts.google.com/");
  app.remove_window("main");
  load("https://brenvohq.com/cb");
  EXPECT_FALSE(oauth_open());
}

// The left-the-maker-hosts state lives in each window's own handler. After the first window hands
// back and closes, a new window's first maker page leaves it open.
TEST(OAuthFlowState, EachWindowHasItsOwn) {
  testing::FakeApp app;
  app.add_window("main");
  ASSERT_TRUE(show_oauth_window(app, "https://accounts.google.com/").ok());
  auto first = app.window("oauth")->spec.on_page_load;
  const auto first_ref = *app.find_window_by_label("oauth");
  app.on_loop([&] { first(first_ref, PageLoadEvent::Finished, "https://accounts.google.com/"); });
  app.on_loop([&] { first(first_ref, PageLoadEvent::Finished, "https://brenvohq.com/cb"); });
  ASSERT_FALSE(app.window("oauth"));

  // A new window starts again with `left_maker_host` false.
  ASSERT_TRUE(show_oauth_window(app, "https://brenvohq.com/start").ok());
  auto second = app.window("oauth")->spec.on_page_load;
  const auto second_ref = *app.find_window_by_label("oauth");
  app.on_loop([&] { second(second_ref, PageLoadEvent::Finished, "https://brenvohq.com/start"); });
  EXPECT_TRUE(app.window("oauth"));
}

}  // namespace
}  // namespace brenvo
