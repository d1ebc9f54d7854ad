// The four remote page patterns of the access table, compiled with compile_page_pattern, against
// pages of the maker's domains and against hosts made to look like them.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "context/page_pattern.h"
#include "web/url.h"
#include "web/url_pattern/url_pattern.h"

namespace brenvo::context {
namespace {

using web::parse_url;
using web::UrlPattern;

constexpr std::array<const char*, 4> kPagePatterns = {
    "https://brenvohq.com/*",
    "https://*.brenvohq.com/*",
    "https://brenvo.app/*",
    "https://*.brenvo.app/*",
};

// Which of the four patterns admit a page, as four flags.
struct Case {
  const char* url;
  std::array<bool, 4> admitted;
};

constexpr std::array<bool, 4> kNone = {false, false, false, false};
constexpr std::array<bool, 4> kFirst = {true, false, false, false};
constexpr std::array<bool, 4> kSecond = {false, true, false, false};
constexpr std::array<bool, 4> kThird = {false, false, true, false};
constexpr std::array<bool, 4> kFourth = {false, false, false, true};

const Case kCases[] = {
    // The domains themselves, any path, query and fragment.
    {"https://brenvohq.com/", kFirst},
    {"https://brenvohq.com", kFirst},
    {"https://brenvohq.com/app/?tab=mail#inbox", kFirst},
    {"https://brenvohq.com:443/app/", kFirst},      // the default port is no port
    {"https://BrenvoHQ.COM/app/", kFirst},          // hosts are lower-cased by the parser
    {"https://brenvo%48Q.com/", kFirst},            // percent-encoded host bytes decode to the same host
    {"https://\xEF\xBD\x82renvohq.com/", kFirst},   // a full-width "b" maps to "b" under UTS #46
    {"https://user:secret@brenvohq.com/", kFirst},  // credentials do not change the host
    {"https://brenvohq.com\\app", kFirst},          // "\" is a path separator in special URLs
    {"https://brenvo.app/settings", kThird},
    // Sub-domains at any depth, but never the domain itself through the sub-domain pattern.
    {"https://app.brenvohq.com/", kSecond},
    {"https://a.b.c.brenvohq.com/x?y=1#z", kSecond},
    {"https://mail.brenvo.app/", kFourth},
    // Plain http, other ports, other schemes.
    {"http://brenvohq.com/app/", kNone},
    {"http://app.brenvohq.com/", kNone},
    {"https://brenvohq.com:8443/", kNone},
    {"https://app.brenvohq.com:444/", kNone},
    {"wss://brenvohq.com/", kNone},
    {"ftp://brenvohq.com/", kNone},
    // Look-alike hosts.
    {"https://xbrenvohq.com/", kNone},
    {"https://evil-brenvohq.com/", kNone},
    {"https://brenvohq.com.evil.example/", kNone},
    {"https://app.brenvohq.com.evil.example/", kNone},
    {"https://brenvohq.com@evil.example/", kNone},
    {"https://brenvohq.com:443@evil.example/", kNone},
    {"https://brenvohq.com%2F@evil.example/", kNone},
    {"https://evil.example/brenvohq.com", kNone},
    {"https://evil.example/?https://brenvohq.com/", kNone},
    {"https://evil.example#.brenvohq.com", kNone},
    {"https://brenvohq.com./", kNone},  // the trailing dot makes another host text
    {"https://app.brenvohq.com./", kNone},
    {"https://brenv\xD0\xBEhq.com/", kNone},  // Cyrillic "o"
    {"https://brenvohq.c\xC3\xB2m/", kNone},  // "o" with a grave accent
    {"https://brenvohq\xE3\x80\x82"
     "com.evil.example/",
     kNone},  // an ideographic full stop is a dot
    {"https://brenvo.app.brenvohq.example/", kNone},
    {"https://brenvoapp/", kNone},
    {"https://[::1]/", kNone},
    {"https://127.0.0.1/", kNone},
    {"file:///brenvohq.com/", kNone},
    {"about:blank", kNone},
    {"brenvo://brenvohq.com/", kNone},
};

TEST(PagePatterns, AdmitExactlyTheMakersPages) {
  std::vector<UrlPattern> patterns;
  for (const char* text : kPagePatterns) {
    auto pattern = compile_page_pattern(text);
    ASSERT_TRUE(pattern.ok()) << text << ": " << pattern.error();
    patterns.push_back(std::move(*pattern));
  }
  for (const Case& c : kCases) {
    auto url = parse_url(c.url);
    ASSERT_TRUE(url.ok()) << c.url << ": " << url.error();
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      EXPECT_EQ(patterns[i].test(*url), c.admitted[i])
          << kPagePatterns[i] << " against " << c.url << " (parsed as " << url->href() << ")";
    }
  }
}

TEST(PagePatterns, WidenOmittedOrEmptyTails) {
  struct Rule {
    const char* pattern;
    const char* pathname;
    const char* search;
    const char* hash;
  };
  const Rule rules[] = {
      {"https://brenvohq.com/*", "/*", "*", "*"},
      {"https://brenvohq.com", "*", "*", "*"},
      {"https://brenvohq.com/", "*", "*", "*"},
      {"https://brenvohq.com/?#", "*", "*", "*"},
      {"https://brenvohq.com/app", "/app", "*", "*"},
      {"https://brenvohq.com/app?x=1#top", "/app", "x=1", "top"},
  };
  for (const Rule& rule : rules) {
    SCOPED_TRACE(rule.pattern);
    auto pattern = compile_page_pattern(rule.pattern);
    ASSERT_TRUE(pattern.ok()) << pattern.error();
    EXPECT_EQ(pattern->pathname(), rule.pathname);
    EXPECT_EQ(pattern->search(), rule.search);
    EXPECT_EQ(pattern->hash(), rule.hash);
  }
  // Without the rule a bare "/" admits only the root page.
  auto strict = UrlPattern::compile("https://brenvohq.com/");
  ASSERT_TRUE(strict.ok());
  EXPECT_FALSE(strict->test(*parse_url("https://brenvohq.com/app/")));
  auto widened = compile_page_pattern("https://brenvohq.com/");
  ASSERT_TRUE(widened.ok());
  EXPECT_TRUE(widened->test(*parse_url("https://brenvohq.com/app/?a#b")));
}

TEST(PagePatterns, EmptyLabelBeforeTheDomainFollowsTheStandard) {
  // "*" may match nothing, so a host that is "." and the domain passes pattern 2, as the URL
  // Pattern Standard has it. Such a host cannot be reached over DNS.
  auto pattern = compile_page_pattern("https://*.brenvohq.com/*");
  ASSERT_TRUE(pattern.ok());
  EXPECT_TRUE(pattern->test(*parse_url("https://.brenvohq.com/")));
}

// A grant may name a pattern with a repeated group; a page whose path has 75,000 segments, a
// round of the group each, is matched.
TEST(PagePatterns, RepeatedSegmentGroupsMatchLongPaths) {
  std::string path;
  for (int i = 0; i < 75000; ++i) path += "/a";
  for (const char* text : {"https://example.com/p/:seg+", "https://example.com/p/:a+/:b+"}) {
    auto pattern = compile_page_pattern(text);
    ASSERT_TRUE(pattern.ok()) << text;
    EXPECT_TRUE(pattern->test(*parse_url("https://example.com/p" + path + "?q#h"))) << text;
    EXPECT_FALSE(pattern->test(*parse_url("https://example.com/p" + path + "/"))) << text;
  }
}

TEST(PagePatterns, RefuseAPatternWithoutAProtocol) {
  // A grant's page pattern has no base URL to take the protocol from.
  for (const char* text : {"/app/*", "//brenvohq.com/*", "*"}) {
    auto pattern = compile_page_pattern(text);
    ASSERT_FALSE(pattern.ok()) << text;
    EXPECT_EQ(pattern.error(), "URL pattern without a protocol needs a base URL") << text;
  }
}

}  // namespace
}  // namespace brenvo::context
