/*
 * Checks AccessCheck::admit and admits against the app's own grant: for each call, given by
 * command key, window label and page URL or local page, whether it is admitted, how many rules
 * pass and which origin each passing rule holds. The check is built once in a function-local
 * static and shared by all tests that use it, including the threaded one. Other tests cover a
 * remote call with no URL, an empty check, a deny beside an allow, webview label patterns,
 * concurrent reads and the refusal text. A last test checks that PagePrefilter never turns away a
 * URL the full page pattern would match.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "context/access_check.h"
#include "context/grant.h"
#include "context/manifests.h"
#include "context/page_pattern.h"
#include "main/own_command_names.h"

namespace brenvo::context {
namespace {

// The static is initialized once, on first use, even with several threads calling; a grant that
// fails to resolve throws, failing whichever test first asks for the check.
const AccessCheck& app_access_check() {
  static const AccessCheck check = [] {
    auto table = resolve_grant(app_grant(kOwnCommandNames), build_manifest_map(kOwnCommandNames));
    if (!table) throw std::runtime_error(table.error());
    return AccessCheck(build_manifest_map(kOwnCommandNames), std::move(*table));
  }();
  return check;
}

// A page equal to this is sent as CallOrigin::local_page() rather than parsed as a URL.
constexpr const char* kLocal = "";  // marks a call from the shell's own pages

struct Call {
  const char* name;
  const char* key;
  const char* window;
  const char* page;  // kLocal or the page's URL
  // -1: refused; otherwise the number of passing rules.
  int rules;
  // For admitted calls: the URL pattern index of each passing rule (-1 for the local rule).
  std::vector<int> origins = {};
};

// Admission needs all of: an exact, case-sensitive key that is granted and not denied; a window
// label "main" or "oauth" matched exactly; and either a local page or an https page on the default
// port under one of the four patterns. Host checks use the parsed host, so "user:pw@" before the
// right host passes pattern 0 while the right host in the credentials of another host is refused.
TEST(AdmissionTest, AdmitsExactlyWhatTheGrantCovers) {
  const Call calls[] = {
      {"own command, first domain with query and fragment",
       "window_close",
       "main",
       "https://brenvohq.com/app/?tab=mail#inbox",
       1,
       {0}},
      {"subdomain of the first domain", "window_close", "main", "https://mail.brenvohq.com/app/", 1, {1}},
      {"deeper subdomain", "read_watch_file", "main", "https://a.b.brenvohq.com/x", 1, {1}},
      {"second domain", "print_pdf", "main", "https://brenvo.app/", 1, {2}},
      {"subdomain of the second domain", "print_pdf", "main", "https://eu.brenvo.app/app", 1, {3}},
      {"explicit default port", "window_close", "main", "https://brenvohq.com:443/app/", 1, {0}},
      {"plain http", "window_close", "main", "http://brenvohq.com/app/", -1},
      {"other port", "window_close", "main", "https://brenvohq.com:8443/app/", -1},
      {"provider page in the sign-in window", "window_close", "oauth",
       "https://accounts.google.com/o/oauth2/auth?x=1", -1},
      {"provider page, shell command", "plugin:event|listen", "oauth", "https://login.microsoftonline.com/",
       -1},
      {"maker page in the sign-in window",
       "window_close",
       "oauth",
       "https://brenvohq.com/oauth/done",
       1,
       {0}},
      {"start_dragging is not granted", "plugin:window|start_dragging", "main", "https://brenvohq.com/app/",
       -1},
      {"internal_toggle_maximize is granted",
       "plugin:window|internal_toggle_maximize",
       "main",
       "https://brenvohq.com/app/",
       1,
       {0}},
      {"unknown name", "window_hide", "main", "https://brenvohq.com/app/", -1},
      {"dialog is not granted", "plugin:dialog|open", "main", "https://brenvohq.com/app/", -1},
      {"shell execute is not granted", "plugin:shell|execute", "main", "https://brenvohq.com/app/", -1},
      {"shell open is granted", "plugin:shell|open", "main", "https://brenvohq.com/app/", 1, {0}},
      {"is_maximized passes two rules",
       "plugin:window|is_maximized",
       "main",
       "https://brenvohq.com/app/",
       2,
       {0, 0}},
      {"notify on a subdomain passes two rules",
       "plugin:notification|notify",
       "main",
       "https://x.brenvo.app/",
       2,
       {3, 3}},
      {"another window label", "window_close", "settings", "https://brenvohq.com/app/", -1},
      {"label differing in case", "window_close", "Main", "https://brenvohq.com/app/", -1},
      {"label with a suffix", "window_close", "main2", kLocal, -1},
      {"local page, own command", "scan_watch_folder", "main", kLocal, 1, {-1}},
      {"local page, shell command", "plugin:path|join", "oauth", kLocal, 1, {-1}},
      {"local page, is_maximized", "plugin:window|is_maximized", "main", kLocal, 2, {-1, -1}},
      {"local page, ungranted command", "plugin:window|set_title", "main", kLocal, -1},
      {"page outside the patterns", "window_close", "main", "https://example.com/app/", -1},
      {"look-alike host", "window_close", "main", "https://xbrenvohq.com/app/", -1},
      {"maker host as a label of another", "window_close", "main", "https://brenvohq.com.evil.example/", -1},
      {"maker host as credentials", "window_close", "main", "https://brenvohq.com@evil.example/", -1},
      {"credentials before the maker host",
       "window_close",
       "main",
       "https://user:pw@brenvohq.com/app/",
       1,
       {0}},
      {"key with a capital letter", "Window_close", "main", "https://brenvohq.com/app/", -1},
      {"key with a trailing blank", "window_close ", "main", "https://brenvohq.com/app/", -1},
      {"empty key", "", "main", "https://brenvohq.com/app/", -1},
  };
  for (const Call& call : calls) {
    // Pages equal to kLocal skip URL parsing and go through as local calls.
    const bool local = std::string_view(call.page).empty();
    std::optional<web::Url> url;
    if (!local) {
      auto parsed = web::parse_url(call.page);
      ASSERT_TRUE(parsed) << call.name << ": " << parsed.error();
      url = std::move(*parsed);
    }
    const CallOrigin origin = local ? CallOrigin::local_page() : CallOrigin::remote(*url);
    // The same label goes in as both window and webview label, as for a webview that fills its
    // window.
    const auto rules = app_access_check().admit(call.key, call.window, call.window, origin);
    // admits must always agree with whether admit returned rules.
    EXPECT_EQ(app_access_check().admits(call.key, call.window, call.window, origin), rules.has_value())
        << call.name;
    if (call.rules < 0) {
      EXPECT_FALSE(rules.has_value()) << call.name;
      continue;
    }
    ASSERT_TRUE(rules.has_value()) << call.name;
    ASSERT_EQ(rules->size(), static_cast<std::size_t>(call.rules)) << call.name;
    // The key is known to be in allowed here, since the call was admitted.
    const auto& table_rules = app_access_check().table().allowed.find(call.key)->second;
    for (std::size_t i = 0; i < rules->size(); ++i) {
      const CommandRule& rule = *(*rules)[i];
      // Remote rules report the index of their URL pattern in the table; local rules map to -1,
      // matching the Call rows.
      const int origin_index = rule.origin.local() ? -1 : static_cast<int>(rule.origin.remote->index);
      EXPECT_EQ(origin_index, call.origins[i]) << call.name;
      // Rules point into the table, in table order.
      EXPECT_TRUE(&rule >= table_rules.data() && &rule < table_rules.data() + table_rules.size())
          << call.name;
      if (i > 0) {
        // Pointer order confirms the passing rules keep their table order, e.g. both is_maximized
        // rules for the first domain report origin 0 but point to distinct entries.
        EXPECT_LT((*rules)[i - 1], (*rules)[i]) << call.name;
      }
    }
  }
}

TEST(AdmissionTest, ARemoteCallWithoutItsPageUrlIsRefused) {
  // A remote origin with a null URL cannot be matched against any pattern and is refused.
  const CallOrigin no_url{false, nullptr};
  EXPECT_FALSE(app_access_check().admit("window_close", "main", "main", no_url));
}

TEST(AdmissionTest, AnEmptyCheckRefusesEverything) {
  // A default-built check has no rules at all, so even a local call to a granted name is refused.
  const AccessCheck empty;
  EXPECT_FALSE(empty.admit("window_close", "main", "main", CallOrigin::local_page()));
}

// Adding deny-close beside the allow permissions refuses close even from a local page, while hide,
// with no deny, is still admitted.
TEST(AdmissionTest, DeniedKeysAreRefusedWhateverTheirAllowRules) {
  AccessGrant grant = app_grant(kOwnCommandNames);
  grant.permissions.push_back("core:window:deny-close");
  auto table = resolve_grant(grant, build_manifest_map(kOwnCommandNames));
  ASSERT_TRUE(table) << table.error();
  const AccessCheck check(build_manifest_map(kOwnCommandNames), std::move(*table));
  EXPECT_FALSE(check.admit("plugin:window|close", "main", "main", CallOrigin::local_page()));
  EXPECT_TRUE(check.admit("plugin:window|hide", "main", "main", CallOrigin::local_page()));
}

// With window labels cleared and "panel-*" as the webview pattern, only the third argument is
// matched: "panel-1" passes in any window, "main" does not.
TEST(AdmissionTest, AWebviewLabelPatternAdmitsWhateverTheWindow) {
  AccessGrant grant = app_grant(kOwnCommandNames);
  grant.window_labels.clear();
  grant.webview_labels = {"panel-*"};
  auto table = resolve_grant(grant, build_manifest_map(kOwnCommandNames));
  ASSERT_TRUE(table) << table.error();
  const AccessCheck check(build_manifest_map(kOwnCommandNames), std::move(*table));
  EXPECT_TRUE(check.admit("window_close", "any", "panel-1", CallOrigin::local_page()));
  EXPECT_FALSE(check.admit("window_close", "main", "main", CallOrigin::local_page()));
}

// Four threads each make 2000 pairs of calls on the shared check and origin; any admitted result
// that is missing or not two rules long, or any admitted start_dragging, counts as wrong.
TEST(AdmissionTest, ConcurrentChecksAgree) {
  auto url = web::parse_url("https://mail.brenvohq.com/app/?q=1");
  ASSERT_TRUE(url);
  const CallOrigin origin = CallOrigin::remote(*url);
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        const auto admitted = app_access_check().admit("plugin:window|is_maximized", "main", "main", origin);
        const auto refused = app_access_check().admit("plugin:window|start_dragging", "main", "main", origin);
        if (!admitted || admitted->size() != 2 || refused) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// The refusal text repeats the key exactly as sent, whether unknown or simply not granted.
TEST(NotAllowedTextTest, NamesTheCommandAsSent) {
  EXPECT_EQ(not_allowed_text("window_hide"), "Command window_hide not allowed by ACL");
  EXPECT_EQ(not_allowed_text("plugin:dialog|open"), "Command plugin:dialog|open not allowed by ACL");
}

}  // namespace
}  // namespace brenvo::context

namespace brenvo::context {
namespace {

// The prefilter may only turn away what the pattern itself refuses.
TEST(PagePrefilterTest, NeverRefusesWhatThePatternMatches) {
  // Varied pattern forms are crossed with URLs close to and far from them, so each pair tests the
  // prefilter against the full match.
  const char* patterns[] = {"https://brenvohq.com/*",
                            "https://*.brenvohq.com/*",
                            "https://brenvo.app/*",
                            "https://*.brenvo.app/*",
                            "*://brenvohq.com/*",
                            "http{s}?://brenvohq.com/*",
                            "https://*/*",
                            "https://:sub.brenvohq.com/*",
                            "https://*brenvohq.com/*",
                            "https://[\\:\\:1]/*",
                            "https://BRENVOHQ.com/*"};
  const char* urls[] = {"https://brenvohq.com/",
                        "https://brenvohq.com./",
                        "http://brenvohq.com/",
                        "https://mail.brenvohq.com/a?b#c",
                        "https://xbrenvohq.com/",
                        "https://.brenvohq.com/",
                        "https://brenvohq.com.evil.example/",
                        "https://brenvohq.com@evil.example/",
                        "https://brenvo.app:444/",
                        "https://a.b.brenvo.app/",
                        "https://[::1]/x",
                        "https://BrenvoHQ.com/App",
                        "https://xn--brenv-hva.com/",
                        "wss://brenvohq.com/"};
  int prefiltered = 0;
  for (const char* text : patterns) {
    auto pattern = compile_page_pattern(text);
    ASSERT_TRUE(pattern) << text << ": " << pattern.error();
    const PagePrefilter prefilter = PagePrefilter::of(*pattern);
    for (const char* page : urls) {
      auto url = web::parse_url(page);
      ASSERT_TRUE(url) << page;
      const bool matches = pattern->test(*url);
      // A prefilter refusal must always mean the pattern refuses too; prefiltered > 0 shows the
      // prefilter did turn some URLs away, so the check is not empty.
      if (!prefilter.may_match(*url)) {
        ++prefiltered;
        EXPECT_FALSE(matches) << text << " on " << page;
      }
    }
  }
  EXPECT_GT(prefiltered, 0);
}

}  // namespace
}  // namespace brenvo::context
