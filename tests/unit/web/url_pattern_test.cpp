// URL patterns: constructor strings, pattern strings, canonicalisation and matching, mostly on
// the URL Pattern Standard's own examples.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/url_pattern/url_pattern.h"

namespace brenvo::web {
namespace {

UrlPattern compiled(std::string_view pattern, std::optional<std::string_view> base = {}) {
  auto result = UrlPattern::compile(pattern, base);
  EXPECT_TRUE(result.ok()) << pattern << ": " << (result ? "" : result.error());
  return std::move(result).value();
}

bool matches(const UrlPattern& pattern, std::string_view url_text) {
  auto url = parse_url(url_text);
  EXPECT_TRUE(url.ok()) << url_text;
  return pattern.test(*url);
}

struct Components {
  std::string protocol, username, password, hostname, port, pathname, search, hash;
};

void expect_components(const UrlPattern& pattern, const Components& expected) {
  EXPECT_EQ(pattern.protocol(), expected.protocol);
  EXPECT_EQ(pattern.username(), expected.username);
  EXPECT_EQ(pattern.password(), expected.password);
  EXPECT_EQ(pattern.hostname(), expected.hostname);
  EXPECT_EQ(pattern.port(), expected.port);
  EXPECT_EQ(pattern.pathname(), expected.pathname);
  EXPECT_EQ(pattern.search(), expected.search);
  EXPECT_EQ(pattern.hash(), expected.hash);
}

TEST(UrlPatternStandardExamples, CategoryAndWildcard) {
  const UrlPattern pattern = compiled("https://example.com/:category/*");
  expect_components(pattern, {"https", "*", "*", "example.com", "", "/:category/*", "*", "*"});
  EXPECT_TRUE(matches(pattern, "https://example.com/products/"));
  EXPECT_TRUE(matches(pattern, "https://example.com/blog/our-greatest-product-ever"));
  EXPECT_FALSE(matches(pattern, "https://example.com/"));
  EXPECT_FALSE(matches(pattern, "http://example.com/products/"));
  EXPECT_FALSE(matches(pattern, "https://example.com:8443/blog/our-greatest-product-ever"));

  const auto result = pattern.exec(*parse_url("https://example.com/blog/2012/our-post"));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->pathname.input, "/blog/2012/our-post");
  EXPECT_EQ(result->pathname.groups.at("category"), "blog");
  EXPECT_EQ(result->pathname.groups.at("0"), "2012/our-post");
  EXPECT_EQ(result->hostname.input, "example.com");
}

TEST(UrlPatternStandardExamples, RelativeToBaseUrl) {
  const UrlPattern pattern = compiled("../admin/*", "https://discussion.example/forum/?page=2");
  expect_components(pattern, {"https", "*", "*", "discussion.example", "", "/admin/*", "*", "*"});
  EXPECT_TRUE(matches(pattern, "https://discussion.example/admin/"));
  EXPECT_TRUE(matches(pattern, "https://edd:librarian@discussion.example/admin/update?id=1"));
  EXPECT_FALSE(matches(pattern, "https://discussion.example/forum/admin/"));
  EXPECT_FALSE(matches(pattern, "http://discussion.example:8080/admin/update?id=1"));
}

TEST(UrlPatternStandardExamples, OptionalGroupsAndNamedSegments) {
  // The Standard's second example without its regular expression, which this matcher refuses.
  const UrlPattern pattern = compiled("http{s}?://{:subdomain.}?shop.example/products/:id#reviews");
  expect_components(pattern,
                    {"http{s}?", "*", "*", "{:subdomain.}?shop.example", "", "/products/:id", "", "reviews"});
  EXPECT_TRUE(matches(pattern, "https://shop.example/products/74205#reviews"));
  EXPECT_TRUE(matches(pattern, "https://kathryn@voyager.shop.example/products/74656#reviews"));
  EXPECT_TRUE(matches(pattern, "http://insecure.shop.example/products/1701#reviews"));
  EXPECT_FALSE(matches(pattern, "https://shop.example/products/2000"));
  EXPECT_FALSE(matches(pattern, "http://shop.example:8080/products/0#reviews"));
  EXPECT_FALSE(matches(pattern, "https://nx.shop.example/products/01?speed=5#reviews"));

  const auto with_subdomain = pattern.exec(*parse_url("https://voyager.shop.example/products/74656#reviews"));
  ASSERT_TRUE(with_subdomain.has_value());
  EXPECT_EQ(with_subdomain->hostname.groups.at("subdomain"), "voyager");
  EXPECT_EQ(with_subdomain->pathname.groups.at("id"), "74656");
  const auto without = pattern.exec(*parse_url("https://shop.example/products/1#reviews"));
  ASSERT_TRUE(without.has_value());
  EXPECT_EQ(without->hostname.groups.at("subdomain"), std::nullopt);
}

TEST(UrlPatternStandardExamples, PatternStringExamples) {
  // "/blog/:title" stops at "/"; "/products/:id?" takes the "/" with the optional group.
  const UrlPattern title = compiled("https://a.example/blog/:title");
  EXPECT_TRUE(matches(title, "https://a.example/blog/hello-world"));
  EXPECT_FALSE(matches(title, "https://a.example/blog/2012/02"));

  const UrlPattern product = compiled("https://a.example/products/:id?");
  EXPECT_TRUE(matches(product, "https://a.example/products"));
  EXPECT_TRUE(matches(product, "https://a.example/products/2"));
  EXPECT_FALSE(matches(product, "https://a.example/products/"));

  const UrlPattern braced = compiled("https://a.example/products/{:id}?");
  EXPECT_TRUE(matches(braced, "https://a.example/products/"));
  EXPECT_TRUE(matches(braced, "https://a.example/products/7"));
  EXPECT_FALSE(matches(braced, "https://a.example/products"));

  const UrlPattern rest = compiled("https://a.example/products/*");
  EXPECT_TRUE(matches(rest, "https://a.example/products/a/b/c"));
}

TEST(UrlPatternMatching, RepeatedGroupsCaptureEveryRound) {
  const UrlPattern pattern = compiled("https://a.example/files/:path+");
  const auto result = pattern.exec(*parse_url("https://a.example/files/x/y/z"));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->pathname.groups.at("path"), "x/y/z");
  EXPECT_FALSE(matches(pattern, "https://a.example/files"));
  EXPECT_FALSE(matches(pattern, "https://a.example/files/"));

  const UrlPattern any_depth = compiled("https://a.example/files/:path*");
  EXPECT_TRUE(matches(any_depth, "https://a.example/files"));
  EXPECT_TRUE(matches(any_depth, "https://a.example/files/x/y"));
  const auto none = any_depth.exec(*parse_url("https://a.example/files"));
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->pathname.groups.at("path"), std::nullopt);

  const UrlPattern fixed = compiled("https://a.example/{a}*b");
  EXPECT_TRUE(matches(fixed, "https://a.example/b"));
  EXPECT_TRUE(matches(fixed, "https://a.example/aaab"));
  EXPECT_FALSE(matches(fixed, "https://a.example/abab"));
}

TEST(UrlPatternMatching, SegmentWildcardsAreLazyAndFullWildcardsGreedy) {
  const UrlPattern pattern = compiled("https://a.example/:first-:second");
  const auto result = pattern.exec(*parse_url("https://a.example/x-y-z"));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->pathname.groups.at("first"), "x");
  EXPECT_EQ(result->pathname.groups.at("second"), "y-z");

  const UrlPattern greedy = compiled("https://a.example/*-*");
  const auto split = greedy.exec(*parse_url("https://a.example/x-y-z"));
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(split->pathname.groups.at("0"), "x-y");
  EXPECT_EQ(split->pathname.groups.at("1"), "z");
}

TEST(UrlPatternMatching, IgnoreCaseAppliesToPathSearchAndHash) {
  auto pattern = UrlPattern::compile("https://a.example/Docs/*", {}, UrlPatternOptions{true});
  ASSERT_TRUE(pattern.ok());
  EXPECT_TRUE(matches(*pattern, "https://a.example/DOCS/intro"));
  EXPECT_FALSE(matches(compiled("https://a.example/Docs/*"), "https://a.example/DOCS/intro"));
}

TEST(UrlPatternConstructorString, SplitsComponents) {
  struct Case {
    const char* pattern;
    Components expected;
  };
  const Case cases[] = {
      {"https://example.com", {"https", "*", "*", "example.com", "", "*", "*", "*"}},
      {"https://example.com/", {"https", "*", "*", "example.com", "", "/", "*", "*"}},
      {"https://*:*", {"https", "*", "*", "*", "*", "*", "*", "*"}},
      {"https://user\\:pw@example.com:8443/a?b#c",
       {"https", "user", "pw", "example.com", "8443", "/a", "b", "c"}},
      // Unescaped, ":pw" is a named group of the user name.
      {"https://user:pw@example.com/", {"https", "user:pw", "*", "example.com", "", "/", "*", "*"}},
      {"https://example.com?q", {"https", "*", "*", "example.com", "", "/", "q", "*"}},
      {"https://example.com#frag", {"https", "*", "*", "example.com", "", "/", "", "frag"}},
      {"https://EXAMPLE.com:443/%7Efoo", {"https", "*", "*", "example.com", "", "/%7Efoo", "*", "*"}},
      {"https://[\\:\\:1]:8080/", {"https", "*", "*", "[\\:\\:1]", "8080", "/", "*", "*"}},
      // ":" followed by a name character starts a group, so a scheme before one is escaped; a
      // pathname straight after the protocol leaves the host empty.
      {"data\\:foo*", {"data", "*", "*", "", "", "foo*", "*", "*"}},
      {"mailto\\:*", {"mailto", "*", "*", "", "", "*", "*", "*"}},
      {"https://a.c:hmm.example.com:8080", {"https", "*", "*", "a.c:hmm.example.com", "8080", "*", "*", "*"}},
      {"https://example.com/caf\xC3\xA9", {"https", "*", "*", "example.com", "", "/caf%C3%A9", "*", "*"}},
      {"https://m\xC3\xBCnchen.example/", {"https", "*", "*", "xn--mnchen-3ya.example", "", "/", "*", "*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto pattern = UrlPattern::compile(c.pattern);
    ASSERT_TRUE(pattern.ok()) << pattern.error();
    expect_components(*pattern, c.expected);
  }
}

TEST(UrlPatternConstructorString, ReportsHowComponentsWereWritten) {
  auto init = UrlPattern::parse_constructor_string("https://example.com/?#");
  ASSERT_TRUE(init.ok());
  EXPECT_EQ(init->protocol, "https");
  EXPECT_EQ(init->hostname, "example.com");
  EXPECT_EQ(init->port, "");
  EXPECT_EQ(init->pathname, "/");
  EXPECT_EQ(init->search, "");
  EXPECT_EQ(init->hash, "");
  EXPECT_EQ(init->username, std::nullopt);

  auto bare = UrlPattern::parse_constructor_string("https://example.com");
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare->pathname, std::nullopt);
  EXPECT_EQ(bare->search, std::nullopt);
}

TEST(UrlPatternCompile, ComponentDictionary) {
  UrlPatternInit init;
  init.pathname = "/books/:id";
  init.base_url = "https://library.example/shelf/?x=1#top";
  auto pattern = UrlPattern::compile(init);
  ASSERT_TRUE(pattern.ok()) << pattern.error();
  // Components before the pathname come from the base URL, the ones after it match anything.
  expect_components(*pattern, {"https", "*", "*", "library.example", "", "/books/:id", "*", "*"});

  UrlPatternInit empty;
  auto everything = UrlPattern::compile(empty);
  ASSERT_TRUE(everything.ok());
  EXPECT_TRUE(matches(*everything, "mailto:someone@example.com"));
  EXPECT_TRUE(matches(*everything, "https://user:pw@example.com:1/x?y#z"));
}

TEST(UrlPatternCompile, RefusesMalformedPatternsWithAReason) {
  const char* const bad[] = {
      "/no/protocol/*",                 // relative without a base URL
      "https://example.com/:id(\\d+)",  // a regular expression group
      "https://example.com/{unclosed",  // "{" without "}"
      "https://example.com/:a/:a",      // the same name twice
      "https://exa mple.com/",          // a space in the host
      "https://example.com:99999/",     // a port out of range
      "https://example.com/:",          // ":" without a name
      "https://example.com/(",          // "(" without ")"
      "htt^p://example.com/",           // not a scheme
  };
  for (const char* pattern : bad) {
    auto result = UrlPattern::compile(pattern);
    EXPECT_FALSE(result.ok()) << pattern;
    if (!result.ok()) {
      EXPECT_FALSE(result.error().empty());
      EXPECT_NE(result.error().back(), '.');
    }
  }
}

// Without a protocol, a port is canonicalised against the empty scheme, which has no default
// port: a "443" in a port pattern stays, whatever the scheme of the addresses tested.
TEST(UrlPatternCompile, PortPatternsKeepEveryLiteralPort) {
  const UrlPattern http_443 = compiled("http://example.com:443/*");
  EXPECT_EQ(http_443.port(), "443");
  EXPECT_FALSE(matches(http_443, "http://example.com/x"));
  EXPECT_TRUE(matches(http_443, "http://example.com:443/x"));

  const struct {
    const char* port;
    const char* pattern_string;
    std::vector<const char*> matching, other;
  } cases[] = {
      {"*443", "*443", {"http://example.com:443/", "http://example.com:8443/"}, {"http://example.com/"}},
      {"443*", "443*", {"http://example.com:443/", "http://example.com:4430/"}, {"http://example.com/"}},
      {"{443}?", "{443}?", {"http://example.com/", "http://example.com:443/"}, {"http://example.com:8443/"}},
      {"80", "80", {}, {"http://example.com/", "https://example.com:443/"}},
      {"443", "443", {}, {"https://example.com/", "https://example.com:8443/"}},
  };
  for (const auto& c : cases) {
    UrlPatternInit init;
    init.port = c.port;
    auto pattern = UrlPattern::compile(init);
    ASSERT_TRUE(pattern.ok()) << c.port << ": " << pattern.error();
    EXPECT_EQ(pattern->port(), c.pattern_string) << c.port;
    for (const char* url : c.matching) EXPECT_TRUE(matches(*pattern, url)) << c.port << " " << url;
    for (const char* url : c.other) EXPECT_FALSE(matches(*pattern, url)) << c.port << " " << url;
  }
  // A pattern that names a special scheme still drops that scheme's own default port.
  EXPECT_EQ(compiled("https://example.com:443/*").port(), "");
  EXPECT_TRUE(matches(compiled("https://example.com:443/*"), "https://example.com/x"));
}

TEST(UrlPatternCompile, WildcardRegexpsAreTheWildcards) {
  // "([^\/]+?)" is how the pattern string of an unnamed segment wildcard is written back.
  const UrlPattern pattern = compiled("https://example.com/([^\\/]+?)/(.*)");
  EXPECT_EQ(pattern.pathname(), "/([^\\/]+?)/*");
  EXPECT_TRUE(matches(pattern, "https://example.com/a/b/c"));
  EXPECT_FALSE(matches(pattern, "https://example.com//b"));
  // With its slash unescaped it is another expression than the wildcard's, a regexp group.
  EXPECT_FALSE(UrlPattern::compile("https://example.com/([^/]+?)").ok());
}

}  // namespace
}  // namespace brenvo::web
