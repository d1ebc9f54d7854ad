// What loads inside window "main", and what goes to the system's handlers instead.

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "main/navigation_policy.h"

namespace brenvo {
namespace {

// Parses one table address and records a non-fatal failure, naming the text, when it does not
// parse, so every address in the tables below is expected to be a valid address.
web::Url url(std::string_view text) {
  auto parsed = web::parse_url(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return std::move(parsed).value();
}

TEST(IsMakerHost, DomainsAndTheirSubDomains) {
  // Per this table, a host matches only when it equals one of the two domains or ends with a dot
  // followed by one of them. Lookalike prefixes, a domain used as a prefix of another, a near-miss
  // ending, a bare leading dot, the empty host and an uppercase spelling all fail, so the
  // comparison is case-sensitive.
  const std::vector<std::pair<std::string_view, bool>> cases = {
      {"brenvohq.com", true},
      {"brenvo.app", true},
      {"app.brenvohq.com", true},
      {"a.b.brenvo.app", true},
      {"x.brenvohq.com", true},
      {".brenvohq.com", false},
      {"evilbrenvohq.com", false},
      {"brenvohq.com.evil.example", false},
      {"brenvohq.co", false},
      {"BRENVOHQ.COM", false},
      {"", false},
      {"accounts.google.com", false},
  };
  for (const auto& [host, expected] : cases) EXPECT_EQ(is_maker_host(host), expected) << host;
}

TEST(IsAllowedInApp, TheAllowListTable) {
  // Maker hosts are allowed on any scheme and port. Provider hosts are matched per entry: a
  // subdomain of login.microsoftonline.com passes, while a subdomain of challenges.cloudflare.com
  // does not. Only about:blank and about:srcdoc pass, even with a query. data: and mailto: are
  // refused, even when the mail address is on a maker domain.
  const std::vector<std::pair<std::string_view, bool>> cases = {
      {"https://brenvohq.com/app/", true},
      {"https://mail.brenvohq.com/inbox", true},
      {"http://brenvo.app:8443/x", true},
      {"https://evilbrenvohq.com/", false},
      {"https://accounts.google.com/o/oauth2", true},
      {"https://eu.login.microsoftonline.com/", true},
      {"https://xaccounts.google.com/", false},
      {"https://challenges.cloudflare.com/turnstile", true},
      {"https://sub.challenges.cloudflare.com/", false},
      {"about:blank", true},
      {"about:srcdoc", true},
      {"about:blank?x=1", true},
      {"about:config", false},
      {"data:text/html,hi", false},
      {"mailto:a@brenvohq.com", false},
      {"https://example.com/", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(is_allowed_in_app(url(text)), expected) << text;
}

// One row of the table: the address, whether on_main_navigation lets it load, and the exact list
// of addresses the fake opener was handed.
struct NavigationCase {
  std::string_view url;
  bool loads;
  std::vector<std::string> opened;
};

TEST(OnMainNavigation, RefusedUrlsGoToTheSystemUnlessTheyAreFiles) {
  const std::vector<NavigationCase> cases = {
      {"https://app.brenvohq.com/x", true, {}},
      {"about:blank", true, {}},
      {"file:///home/u/doc.pdf", false, {}},
      {"https://brenvohq.com.evil.example/", false, {"https://brenvohq.com.evil.example/"}},
      {"about:config", false, {"about:config"}},
      {"mailto:a@b.example", false, {"mailto:a@b.example"}},
      {"https://sub.challenges.cloudflare.com/", false, {"https://sub.challenges.cloudflare.com/"}},
  };
  // A fresh FakeApp for each row means each row's opener list starts empty, so the comparison
  // below sees only that row's call.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    testing::FakeApp app;  // installs its own opener
    // Allowed addresses load and open nothing. Refused addresses are handed to the system once,
    // except file: addresses, which are refused and handed nowhere.
    EXPECT_EQ(on_main_navigation(url(c.url)), c.loads);
    EXPECT_EQ(app.opener().opened(), c.opened);
  }
}

// The navigation result does not depend on the opener succeeding: a refused address is cancelled
// even when handing it on fails.
TEST(OnMainNavigation, AnOpenerFailureStillCancels) {
  testing::FakeApp app;
  app.opener().fail_with("no handler");
  EXPECT_FALSE(on_main_navigation(url("https://example.com/")));
}

TEST(OnMainNewWindow, WebToTheBrowserMailtoToThePageOthersNowhere) {
  testing::FakeApp app;
  app.add_window("main");
  // The three requests run inside app.on_loop. They cover a web address, a mailto link and an ftp
  // address, which each take a different route.
  app.on_loop([&] {
    on_main_new_window(app, url("https://example.com/a b"));
    on_main_new_window(app, url("mailto:a@b.example?subject=x"));
    on_main_new_window(app, url("ftp://files.example/"));
  });
  // A web address reaches the opener in its serialized form, with the space written as "%20". The
  // ftp address reaches no one, and no window is created for any of the three.
  EXPECT_EQ(app.opener().opened(), std::vector<std::string>{"https://example.com/a%20b"});
  // The mailto link is not opened by the system; "main" receives a script that dispatches a
  // 'brenvo:mailto' CustomEvent carrying the address as a double-quoted literal.
  EXPECT_EQ(app.window("main")->scripts,
            std::vector<std::string>{"window.dispatchEvent(new CustomEvent('brenvo:mailto', { detail: "
                                     "\"mailto:a@b.example?subject=x\" }));"});
  EXPECT_TRUE(app.created_labels().empty());
}

// With no "main" window the mailto link has no page to go to, and it is not passed to the opener
// instead.
TEST(OnMainNewWindow, MailtoWithoutMainDoesNothing) {
  testing::FakeApp app;
  app.on_loop([&] { on_main_new_window(app, url("mailto:a@b.example")); });
  EXPECT_TRUE(app.opener().opened().empty());
}

}  // namespace
}  // namespace brenvo
