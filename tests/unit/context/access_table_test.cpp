/*
 * Checks the AccessTable that resolve_grant builds from the app's grant and manifest map: which
 * command keys are allowed, how many rules each key holds, and which origins and window patterns
 * those rules carry. The fixture resolves the table once in SetUpTestSuite and deletes it in
 * TearDownTestSuite, so every TEST_F reads one shared table that no test changes. Further tests
 * cover command_key naming, the error text for grants that cannot be resolved,
 * compile_origin_pattern's open defaults and a grant of a deny permission.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "context/grant.h"
#include "context/manifests.h"
#include "main/own_command_names.h"

namespace brenvo::context {
namespace {

class AccessTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // If resolving fails, the ASSERT returns before table_ is set, leaving it null.
    auto resolved = resolve_grant(app_grant(kOwnCommandNames), build_manifest_map(kOwnCommandNames));
    ASSERT_TRUE(resolved) << resolved.error();
    table_ = new AccessTable(std::move(*resolved));
  }
  static void TearDownTestSuite() {
    delete table_;
    table_ = nullptr;
  }
  static const AccessTable& table() { return *table_; }

 private:
  // Owned by the suite; set only between SetUpTestSuite and TearDownTestSuite.
  static inline AccessTable* table_ = nullptr;
};

// allowed is walked in key order, so is_sorted confirms plain byte ordering. The rule count
// follows from four keys with 10 rules and the other 131 with 5: 131 × 5 + 4 × 10 = 695.
TEST_F(AccessTableTest, HoldsTheGrantedKeysInByteOrder) {
  std::vector<std::string> keys;
  std::size_t rules = 0;
  for (const auto& [key, list] : table().allowed) {
    keys.push_back(key);
    rules += list.size();
  }
  EXPECT_EQ(keys.size(), 135u);
  EXPECT_EQ(rules, 695u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));

  // Own names up to "pick..." sort before "plugin:", the rest after; "-" before "|".
  EXPECT_EQ(keys[0], "clear_watch_folder");
  EXPECT_EQ(keys[4], "pick_watch_folder");
  EXPECT_EQ(keys[5], "plugin:app|bundle_type");
  EXPECT_EQ(keys[124], "plugin:window|unmaximize");
  EXPECT_EQ(keys[125], "print_pdf");
  EXPECT_EQ(keys[134], "window_minimize");
  // "plugin:window-state|" sorts before "plugin:window|" because '-' is below '|', so the three
  // window-state keys sit directly before the first window key.
  const auto window_state = std::find(keys.begin(), keys.end(), "plugin:window-state|filename");
  const auto window = std::find(keys.begin(), keys.end(), "plugin:window|activity_name");
  ASSERT_NE(window_state, keys.end());
  EXPECT_EQ(window_state + 3, window);

  auto count_prefix = [&](std::string_view prefix) {
    return std::count_if(keys.begin(), keys.end(),
                         [&](const std::string& k) { return k.starts_with(prefix); });
  };
  // These counts sum to 120, exactly the keys at indices 5 through 124; with the five own keys
  // before and ten after, that gives the 135 total. Dialog has none since it is not granted.
  const std::pair<const char*, long> per_area[] = {
      {"plugin:app|", 8},     {"plugin:deep-link|", 1}, {"plugin:event|", 4},
      {"plugin:image|", 5},   {"plugin:menu|", 22},     {"plugin:notification|", 16},
      {"plugin:path|", 8},    {"plugin:resources|", 1}, {"plugin:shell|", 1},
      {"plugin:tray|", 12},   {"plugin:webview|", 4},   {"plugin:window-state|", 3},
      {"plugin:window|", 35}, {"plugin:dialog|", 0}};
  for (const auto& [prefix, count] : per_area) EXPECT_EQ(count_prefix(prefix), count) << prefix;

  // The app grant produces no deny entries and no scopes.
  EXPECT_TRUE(table().denied.empty());
  EXPECT_TRUE(table().command_scopes.empty());
  EXPECT_TRUE(table().global_scopes.empty());
  EXPECT_TRUE(table().app_commands_checked);
}

// A key reached through one permission gets five rules, one local and one per URL pattern; a key
// reached through two permissions gets that set appended again rather than merged, giving 10.
TEST_F(AccessTableTest, KeysReachedTwiceHoldTheirRulesTwice) {
  const std::set<std::string> twice = {"plugin:notification|is_permission_granted",
                                       "plugin:notification|notify", "plugin:notification|request_permission",
                                       "plugin:window|is_maximized"};
  for (const auto& [key, rules] : table().allowed)
    EXPECT_EQ(rules.size(), twice.contains(key) ? 10u : 5u) << key;
}

TEST_F(AccessTableTest, RulesCarryOriginsInGrantOrderAndSharePatterns) {
  // Patterns keep the order they have in the grant.
  ASSERT_EQ(table().url_patterns.size(), 4u);
  EXPECT_EQ(table().url_patterns[0]->text, "https://brenvohq.com/*");
  EXPECT_EQ(table().url_patterns[1]->text, "https://*.brenvohq.com/*");
  EXPECT_EQ(table().url_patterns[2]->text, "https://brenvo.app/*");
  EXPECT_EQ(table().url_patterns[3]->text, "https://*.brenvo.app/*");
  // The "before compiling" defaults: every pattern is open in path, search and hash.
  for (const auto& remote : table().url_patterns) {
    EXPECT_EQ(remote->pattern.search(), "*") << remote->text;
    EXPECT_EQ(remote->pattern.hash(), "*") << remote->text;
  }

  // The first key's rules serve as a reference to check that window pattern objects are shared
  // across keys.
  const auto& first_rules = table().allowed.begin()->second;
  for (const auto& [key, rules] : table().allowed) {
    for (std::size_t i = 0; i < rules.size(); ++i) {
      const CommandRule& rule = rules[i];
      // Each block of five is one local rule then the four URL patterns in order, e.g. rule 7
      // gives 7 % 5 = 2 and so url_patterns[1]; ten-rule keys repeat the block.
      if (i % 5 == 0) {
        EXPECT_TRUE(rule.origin.local()) << key;
      } else {
        ASSERT_FALSE(rule.origin.local()) << key;
        // Compared as pointers: every rule refers to the table's pattern object, not its own copy.
        EXPECT_EQ(rule.origin.remote, table().url_patterns[i % 5 - 1]) << key;  // the same object
      }
      ASSERT_EQ(rule.window_patterns.size(), 2u);
      EXPECT_EQ(rule.window_patterns[0]->text(), "main");
      EXPECT_EQ(rule.window_patterns[1]->text(), "oauth");
      // Pointer equality with the first key's pattern shows one compiled label pattern is reused
      // by all rules.
      EXPECT_EQ(rule.window_patterns[0], first_rules[0].window_patterns[0]);
      EXPECT_TRUE(rule.webview_patterns.empty());
      EXPECT_FALSE(rule.scope_id.has_value());
    }
  }
}

// Names from "__app-acl__" stay bare; other components become "plugin:" + name + "|" + command,
// with a "core:" prefix dropped, as "core:window" shows.
TEST(CommandKeyTest, PrefixesShellComponents) {
  EXPECT_EQ(command_key("__app-acl__", "print_pdf"), "print_pdf");
  EXPECT_EQ(command_key("core:window", "close"), "plugin:window|close");
  EXPECT_EQ(command_key("deep-link", "get_current"), "plugin:deep-link|get_current");
  EXPECT_EQ(command_key("shell", "open"), "plugin:shell|open");
}

// Each case adds one bad entry to an otherwise valid grant; only the start of the error is
// compared, so the text may go on with details.
TEST(ResolveGrantTest, FailsOnConstantsThatDoNotResolve) {
  const ManifestMap manifests = build_manifest_map(kOwnCommandNames);
  auto with = [](auto change) {
    AccessGrant grant = app_grant(kOwnCommandNames);
    change(grant);
    return grant;
  };
  const struct {
    const char* name;
    AccessGrant grant;
    const char* error_start;
  } cases[] = {
      {"unknown own permission", with([](AccessGrant& g) { g.permissions.push_back("allow-window-hide"); }),
       "unknown permission __app-acl__:allow-window-hide"},
      {"unknown component", with([](AccessGrant& g) { g.permissions.push_back("fs:default"); }),
       "unknown permission fs:default"},
      {"own manifest has no default set", with([](AccessGrant& g) { g.permissions.push_back("default"); }),
       "unknown permission __app-acl__:default"},
      {"bad URL pattern", with([](AccessGrant& g) { g.remote_url_patterns.push_back("https://(["); }),
       "invalid URL pattern \"https://([\""},
      {"bad window label", with([](AccessGrant& g) { g.window_labels.push_back("[main"); }),
       "invalid window label pattern \"[main\""},
  };
  for (const auto& c : cases) {
    auto table = resolve_grant(c.grant, manifests);
    ASSERT_FALSE(table) << c.name;
    EXPECT_TRUE(table.error().starts_with(c.error_start)) << c.name << ": " << table.error();
  }
}

// All four texts, even the one ending in a bare "?#", leave search and hash as "*" and match a URL
// with a deep path, a query and a fragment.
TEST(OriginPatternTest, LeavesPathSearchAndHashOpenWhenTheTextDoesNot) {
  const web::Url deep = *web::parse_url("https://brenvohq.com/app/inbox?x=1#top");
  for (std::string_view text : {"https://brenvohq.com", "https://brenvohq.com/", "https://brenvohq.com/*",
                                "https://brenvohq.com/?#"}) {
    auto pattern = compile_origin_pattern(text);
    ASSERT_TRUE(pattern) << text << ": " << pattern.error();
    EXPECT_EQ(pattern->search(), "*") << text;
    EXPECT_EQ(pattern->hash(), "*") << text;
    EXPECT_TRUE(pattern->test(deep)) << text;
  }
  // A path, query or fragment that the text spells out still narrows the pattern.
  auto app_only = compile_origin_pattern("https://brenvohq.com/app/y?mode=x");
  ASSERT_TRUE(app_only) << app_only.error();
  EXPECT_FALSE(app_only->test(deep));
  EXPECT_TRUE(app_only->test(*web::parse_url("https://brenvohq.com/app/y?mode=x#z")));
}

// Replacing all permissions with a single deny leaves allowed empty; denied gets the usual five
// rules, one local and four remote.
TEST(ResolveGrantTest, AGrantOfADenyPermissionFillsDenied) {
  AccessGrant grant = app_grant(kOwnCommandNames);
  grant.permissions = {"core:window:deny-close"};
  auto table = resolve_grant(grant, build_manifest_map(kOwnCommandNames));
  ASSERT_TRUE(table) << table.error();
  EXPECT_TRUE(table->allowed.empty());
  ASSERT_EQ(table->denied.size(), 1u);
  EXPECT_EQ(table->denied.begin()->first, "plugin:window|close");
  EXPECT_EQ(table->denied.begin()->second.size(), 5u);
}

}  // namespace
}  // namespace brenvo::context
