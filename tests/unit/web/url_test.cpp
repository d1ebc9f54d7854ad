// parse_url beyond the conformance data: failure texts, the program's own URLs (mailto, brenvo:,
// sign-in addresses), input that is not valid UTF-8, the getters and use from several threads;
// the setters that rewrite one component inside a URL's serialisation.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "web/url.h"
#include "web/url_editor.h"
#include "web/url_parser.h"

namespace brenvo::web {
namespace {

std::string join_segments(const std::vector<std::string_view>& segments) {
  std::string joined;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i != 0) joined += '/';
    joined += segments[i];
  }
  return joined;
}

struct FailureCase {
  const char* input;
  const char* base;  // null for none
  const char* message;
};

TEST(ParseUrl, FailuresCarryAShortText) {
  const FailureCase cases[] = {
      {"", nullptr, "relative URL without a base"},
      {"/app/", nullptr, "relative URL without a base"},
      {"brenvohq.com/app", nullptr, "relative URL without a base"},
      {"other", "mailto:a@example.com", "relative URL with a cannot-be-a-base base"},
      {"https://example.com:65536/", nullptr, "invalid port number"},
      {"https://example.com:80a/", nullptr, "invalid port number"},
      {"https://example.com:-1/", nullptr, "invalid port number"},
      {"https://1.2.3.256/", nullptr, "invalid IPv4 address"},
      {"https://0x100000000/", nullptr, "invalid IPv4 address"},
      {"https://1.2.3.4.5/", nullptr, "invalid IPv4 address"},
      {"https://09/", nullptr, "invalid IPv4 address"},
      {"https://[::1/", nullptr, "invalid IPv6 address"},
      {"https://[1:2:3:4:5:6:7:8:9]/", nullptr, "invalid IPv6 address"},
      {"https://[::1::]/", nullptr, "invalid IPv6 address"},
      {"https://[::1.2.3]/", nullptr, "invalid IPv6 address"},
      {"https://exa mple.com/", nullptr, "invalid domain character"},
      {"https://a<b.com/", nullptr, "invalid domain character"},
      {"https://a%25b.com/", nullptr, "invalid domain character"},
      {"sc://a b/", nullptr, "invalid domain character"},
      {"https://", nullptr, "empty host"},
      {"https://user@/app", nullptr, "empty host"},
      {"https://:443/", nullptr, "empty host"},
      {"https://a\xE2\x80\x8C"
       "b.com/",
       nullptr, "invalid international domain name"},  // a lone ZWNJ
      {"https://\xEF\xBF\xBD.com/", nullptr, "invalid international domain name"},
      {"https://%FF.com/", nullptr, "invalid international domain name"},
      {"https://%C2%AD/", nullptr, "empty host"},  // a soft hyphen maps to nothing
  };
  for (const FailureCase& c : cases) {
    const auto result = c.base ? parse_url(c.input, std::string_view(c.base)) : parse_url(c.input);
    ASSERT_FALSE(result.ok()) << c.input << " parsed as " << result->href();
    EXPECT_EQ(result.error(), c.message) << c.input;
  }
}

TEST(ParseUrl, BaseThatDoesNotParseFailsWithItsOwnText) {
  const auto result = parse_url("/oauth", std::string_view("https://:1/"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "empty host");
}

TEST(ParseUrl, MailtoKeepsAnOpaquePath) {
  const auto url = parse_url("MAILTO:Someone@Example.com?subject=Invoice%20due&body=a b");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->scheme(), "mailto");
  EXPECT_TRUE(url->has_opaque_path());
  EXPECT_EQ(url->opaque_path(), "Someone@Example.com");
  EXPECT_EQ(url->query(), "subject=Invoice%20due&body=a%20b");
  EXPECT_FALSE(url->host().has_value());
  EXPECT_EQ(url->href(), "mailto:Someone@Example.com?subject=Invoice%20due&body=a%20b");
  EXPECT_EQ(url->origin(), "null");

  // A later launch joins its arguments with "|", which stays as it is.
  const auto joined = parse_url("mailto:a@example.com|word");
  ASSERT_TRUE(joined.ok());
  EXPECT_EQ(joined->href(), "mailto:a@example.com|word");
}

TEST(ParseUrl, BrenvoSchemeHostsAndPaths) {
  struct Case {
    const char* input;
    std::optional<std::string> host;
    bool opaque;
    std::string path;  // the opaque path, or the segments joined by "/"
  };
  const Case cases[] = {
      {"brenvo://oauth-complete", "oauth-complete", false, ""},
      {"brenvo://oauth-complete/?code=1#x", "oauth-complete", false, ""},
      {"brenvo:oauth-complete", std::nullopt, true, "oauth-complete"},
      {"brenvo:///oauth-complete?code=1", "", false, "oauth-complete"},
      {"brenvo://other/oauth-complete/more", "other", false, "oauth-complete/more"},
      {"brenvo://OAUTH-COMPLETE", "OAUTH-COMPLETE", false, ""},  // opaque hosts keep their case
      {"BRENVO://oauth-complete", "oauth-complete", false, ""},
      {"brenvo:/oauth-complete", std::nullopt, false, "oauth-complete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = parse_url(c.input);
    ASSERT_TRUE(url.ok()) << url.error();
    EXPECT_EQ(url->scheme(), "brenvo");
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->has_opaque_path(), c.opaque);
    if (c.opaque) {
      EXPECT_EQ(url->opaque_path(), c.path);
    } else {
      EXPECT_EQ(join_segments(url->path_segments()), c.path);
    }
  }
}

TEST(ParseUrl, SignInAddressPieces) {
  // The sign-in window builds "scheme://host[:port]" + path from the application address.
  const auto app = parse_url("https://BrenvoHQ.com:8443/app/?tab=1#top");
  ASSERT_TRUE(app.ok());
  EXPECT_EQ(app->scheme(), "https");
  EXPECT_EQ(app->host(), "brenvohq.com");
  EXPECT_EQ(app->port(), 8443);
  EXPECT_EQ(app->port_text(), "8443");

  const auto default_port = parse_url("https://brenvohq.com:443/app/");
  ASSERT_TRUE(default_port.ok());
  EXPECT_EQ(default_port->port(), std::nullopt);
  EXPECT_EQ(default_port->href(), "https://brenvohq.com/app/");

  const auto resolved = parse_url("https://brenvohq.com:8443/oauth/start?provider=google");
  ASSERT_TRUE(resolved.ok());
  EXPECT_EQ(resolved->pathname(), "/oauth/start");
  EXPECT_EQ(resolved->search(), "?provider=google");
}

TEST(ParseUrl, GettersFollowTheUrlApi) {
  const auto url = parse_url("https://user:pa%20ss@\xE4\xBE\x8B\xE3\x81\x88.jp:8080/a/./b/../c?q=1#frag");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->href(), "https://user:pa%20ss@xn--r8jz45g.jp:8080/a/c?q=1#frag");
  EXPECT_EQ(url->protocol(), "https:");
  EXPECT_EQ(url->username(), "user");
  EXPECT_EQ(url->password(), "pa%20ss");
  EXPECT_EQ(url->host_and_port(), "xn--r8jz45g.jp:8080");
  EXPECT_EQ(url->hostname(), "xn--r8jz45g.jp");
  EXPECT_EQ(url->port_text(), "8080");
  EXPECT_EQ(url->port_view(), "8080");
  EXPECT_EQ(url->pathname(), "/a/c");
  EXPECT_EQ(url->pathname_view(), "/a/c");
  EXPECT_EQ(url->search(), "?q=1");
  EXPECT_EQ(url->hash(), "#frag");
  EXPECT_EQ(url->origin(), "https://xn--r8jz45g.jp:8080");
  EXPECT_TRUE(url->is_special());

  // An empty query or fragment is there, but its getter is empty.
  const auto empty = parse_url("https://example.com/?#");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->query(), "");
  EXPECT_EQ(empty->fragment(), "");
  EXPECT_EQ(empty->search(), "");
  EXPECT_EQ(empty->hash(), "");
  EXPECT_EQ(empty->href(), "https://example.com/?#");
  EXPECT_EQ(empty->port_view(), "");

  const auto file = parse_url("file:///C:/Users/a.pdf");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->host(), "");
  EXPECT_EQ(file->origin(), "null");
  EXPECT_EQ(parse_url("blob:https://brenvohq.com/1234")->origin(), "https://brenvohq.com");
  EXPECT_EQ(*parse_url("https://a.example/x#1"), *parse_url("HTTPS://A.EXAMPLE/x#1"));
}

TEST(ParseUrl, InvalidUtf8BecomesReplacementCharacters) {
  const auto path = parse_url(
      "https://example.com/a\xFF\xC3"
      "b");
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path->pathname(), "/a%EF%BF%BD%EF%BF%BDb");

  const auto host = parse_url(
      "https://ex\xFF"
      "ample.com/");
  ASSERT_FALSE(host.ok());
  EXPECT_EQ(host.error(), "invalid international domain name");

  const auto opaque = parse_url(
      "mailto:\xE0\x80"
      "a@example.com");
  ASSERT_TRUE(opaque.ok());
  EXPECT_EQ(opaque->opaque_path(), "%EF%BF%BD%EF%BF%BDa@example.com");
}

TEST(ParseUrl, StripsOuterControlsAndInnerTabsAndNewlines) {
  const auto url = parse_url(" \x01\thttps://exa\tmple.com/a\nb\r?q=\t1 \x1F");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->href(), "https://example.com/ab?q=1");
}

// The labels of an international domain are converted one by one, which must give what one pass
// over the whole domain gives: a right-to-left label anywhere puts every label under the Bidi rule.
TEST(ParseUrl, InternationalDomainsLabelByLabel) {
  const struct {
    const char* host;
    const char* expected;  // null for a failure
  } cases[] = {
      {"Shop1.M\xC3\xBCnchen.example", "shop1.xn--mnchen-3ya.example"},
      {"a_b.caf\xC3\xA9\xE3\x80\x82"
       "fr",
       "a_b.xn--caf-dma.fr"},  // U+3002 is a dot too
      {"a.\xD7\x90", "a.xn--4db"},
      {"\xD7\x90.a1", "xn--4db.a1"},
      // With a Hebrew label, "1a" (a digit first) and "a-" (a hyphen last) break the Bidi rule.
      {"1a.\xD7\x90", nullptr},
      {"a-.\xD7\x90", nullptr},
      // So does a right-to-left label in Punycode form beside a non-ASCII one.
      {"1a.xn--4db.\xC3\xBC", nullptr},
      {"xn--4db.\xC3\xBC", "xn--4db.xn--tda"},
  };
  for (const auto& c : cases) {
    const auto url = parse_url(std::string("https://") + c.host + "/");
    if (c.expected == nullptr) {
      EXPECT_FALSE(url.ok()) << c.host << " parsed as " << url->href();
    } else {
      ASSERT_TRUE(url.ok()) << c.host << ": " << url.error();
      EXPECT_EQ(url->hostname(), c.expected) << c.host;
    }
  }
}

TEST(ParseUrl, ManyThreadsShareTheIdnaProcessor) {
  // More distinct hosts than the per-thread memory of recent conversions holds, on four threads.
  const std::vector<std::pair<std::string, std::string>> hosts = {
      {"m\xC3\xBCnchen.example", "xn--mnchen-3ya.example"},
      {"b\xC3\xBC"
       "cher.de",
       "xn--bcher-kva.de"},
      {"\xE4\xBE\x8B\xE3\x81\x88.jp", "xn--r8jz45g.jp"},
      {"fa\xC3\x9F.de", "xn--fa-hia.de"},
      {"\xE2\x98\x95.example", "xn--53h.example"},
      {"caf\xC3\xA9.fr", "xn--caf-dma.fr"},
      {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84", "xn--e1afmkfd.xn--p1ai"},
      {"\xC3\xA9.example", "xn--9ca.example"},
      {"\xC3\xB1"
       "and\xC3\xBA.example",
       "xn--and-6ma2c.example"},
      {"\xCE\xB1\xCE\xB2\xCE\xB3.gr", "xn--mxacd.gr"},
  };
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        for (std::size_t i = 0; i < hosts.size(); ++i) {
          const auto& [unicode, ascii] =
              hosts[(i + static_cast<std::size_t>(t) + static_cast<std::size_t>(round)) % hosts.size()];
          const auto url = parse_url("https://" + unicode + "/");
          if (!url || url->host() != ascii) ++mismatches[static_cast<std::size_t>(t)];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// A thread's memory of recent conversions goes when the thread ends, while other threads go on
// parsing: the end of one thread must leave the others' memory alone. The steady thread's URLs
// take every length up to 1 KiB, so that its allocations come in every size.
TEST(ParseUrl, ThreadsEndWhileOthersParse) {
  const std::pair<std::string, std::string> hosts[] = {
      {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.\xD1\x80\xD1\x84", "xn--e1afmkfd.xn--p1ai"},
      {"\xC3\xB1"
       "and\xC3\xBA.example",
       "xn--and-6ma2c.example"},
      {"m\xC3\xBCnchen.example", "xn--mnchen-3ya.example"},
  };
  std::atomic<int> wrong{0};
  const auto parse_all = [&](std::size_t path_length) {
    const std::string path(path_length, 'p');
    for (const auto& [unicode, ascii] : hosts) {
      const auto url = parse_url("https://" + unicode + "/" + path);
      if (!url || url->href() != "https://" + ascii + "/" + path) ++wrong;
    }
  };
  std::atomic<bool> done{false};
  std::thread steady([&] {
    for (std::size_t length = 0; !done.load(); length = (length + 24) % 1024) parse_all(length);
  });
  // Two brief threads at a time, so that one may end while the other is still parsing.
  for (int round = 0; round < 100; ++round) {
    std::thread brief_a(parse_all, 8);
    std::thread brief_b(parse_all, 8);
    brief_a.join();
    brief_b.join();
  }
  done = true;
  steady.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace brenvo::web

namespace brenvo::web {
namespace {

// The host setters run the parser from the host states on an existing URL; a value that does
// not parse as a host must leave the URL as it was.
TEST(UrlSetters, AFailedHostParseChangesNothing) {
  const struct {
    const char* url;
    const char* value;
    UrlParserState state;
  } cases[] = {
      {"https://example.com/a", "exa mple.com", UrlParserState::kHostname},
      {"https://example.com/a", "exa mple.com", UrlParserState::kHost},
      {"https://example.com/a", "bad^host:8080", UrlParserState::kHost},
      {"https://example.com/a", "[::1", UrlParserState::kHostname},
      {"file://server/share/a", "bad host", UrlParserState::kHost},
      {"foo://opaque.example/a", "a<b", UrlParserState::kHostname},
  };
  for (const auto& c : cases) {
    Url url = *parse_url(c.url);
    EXPECT_FALSE(parse_with_state_override(c.value, url, c.state).ok()) << c.url << " " << c.value;
    EXPECT_EQ(url.href(), c.url) << c.value;
    EXPECT_EQ(url.hostname(), parse_url(c.url)->hostname()) << c.value;
  }
  // A host that parses is still set.
  Url url = *parse_url("https://example.com/a");
  ASSERT_TRUE(parse_with_state_override("other.example", url, UrlParserState::kHostname).ok());
  EXPECT_EQ(url.href(), "https://other.example/a");
}

}  // namespace
}  // namespace brenvo::web

namespace brenvo::web {
namespace {

// Every component of `edited` is where a fresh parse of its serialisation puts it.
void expect_same_record(const Url& edited, std::string_view expected_href) {
  ASSERT_EQ(edited.href(), expected_href);
  const auto reparsed = parse_url(expected_href);
  ASSERT_TRUE(reparsed.ok()) << reparsed.error();
  EXPECT_EQ(edited.scheme(), reparsed->scheme());
  EXPECT_EQ(edited.username(), reparsed->username());
  EXPECT_EQ(edited.password(), reparsed->password());
  EXPECT_EQ(edited.host(), reparsed->host());
  EXPECT_EQ(edited.port(), reparsed->port());
  EXPECT_EQ(edited.port_text(), reparsed->port_text());
  EXPECT_EQ(edited.has_opaque_path(), reparsed->has_opaque_path());
  EXPECT_EQ(edited.pathname(), reparsed->pathname());
  EXPECT_EQ(edited.query(), reparsed->query());
  EXPECT_EQ(edited.fragment(), reparsed->fragment());
}

// A change to one component rewrites it in the middle of the serialisation; the components after
// it must still be found.
TEST(UrlSetters, EditsInsideTheSerialisationKeepEveryComponent) {
  const struct {
    const char* url;
    void (*edit)(Url&);
    const char* expected;
  } cases[] = {
      {"https://a.example:8080/p?q#f", [](Url& u) { UrlEditor::set_username(u, "us er"); },
       "https://us%20er@a.example:8080/p?q#f"},
      {"https://u@a.example:8080/p?q#f", [](Url& u) { UrlEditor::set_password(u, "p@ss"); },
       "https://u:p%40ss@a.example:8080/p?q#f"},
      {"https://u:p@a.example/", [](Url& u) { UrlEditor::set_username(u, ""); }, "https://:p@a.example/"},
      {"https://u:p@a.example/", [](Url& u) { UrlEditor::set_password(u, ""); }, "https://u@a.example/"},
      {"https://:p@a.example/", [](Url& u) { UrlEditor::set_password(u, ""); }, "https://a.example/"},
      {"foo://h/x/y?q#f", [](Url& u) { UrlEditor::clear_path(u, false); }, "foo://h?q#f"},
      {"https://a/p#f", [](Url& u) { UrlEditor::set_query(u, "x=1"); }, "https://a/p?x=1#f"},
      {"https://a/p?q#f", [](Url& u) { UrlEditor::set_query(u, std::nullopt); }, "https://a/p#f"},
      {"https://a/p?q#f", [](Url& u) { UrlEditor::set_fragment(u, "g"); }, "https://a/p?q#g"},
      {"https://a/p?q",
       [](Url& u) { ASSERT_TRUE(parse_with_state_override("8080", u, UrlParserState::kPort).ok()); },
       "https://a:8080/p?q"},
      {"https://a:8080/p",
       [](Url& u) { ASSERT_TRUE(parse_with_state_override("443", u, UrlParserState::kPort).ok()); },
       "https://a/p"},
      {"http://u@a:8080/p#f",
       [](Url& u) { ASSERT_TRUE(parse_with_state_override("B.example:81", u, UrlParserState::kHost).ok()); },
       "http://u@b.example:81/p#f"},
      {"https://a:80/p",
       [](Url& u) { ASSERT_TRUE(parse_with_state_override("http:", u, UrlParserState::kSchemeStart).ok()); },
       "http://a/p"},
      // A URL without a host gains one; its "/." goes.
      {"web+demo:/.//p?q",
       [](Url& u) { ASSERT_TRUE(parse_with_state_override("h", u, UrlParserState::kHost).ok()); },
       "web+demo://h//p?q"},
      // A path set anew gets a "/." when it starts with an empty segment and there is no host.
      {"web+demo:/x?q#f",
       [](Url& u) {
         UrlEditor::clear_path(u, false);
         ASSERT_TRUE(parse_with_state_override("//p/./q", u, UrlParserState::kPathStart).ok());
       },
       "web+demo:/.//p/q?q#f"},
      // A query the opaque path state starts replaces the one that was there; the fragment stays.
      {"mailto:x?old#f",
       [](Url& u) {
         UrlEditor::clear_path(u, true);
         ASSERT_TRUE(parse_with_state_override("a b?c#d", u, UrlParserState::kOpaquePath).ok());
       },
       "mailto:a b?c%23d#f"},
      {"https://a/?x#f",
       [](Url& u) { ASSERT_TRUE(parse_with_state_override("a b", u, UrlParserState::kQuery).ok()); },
       "https://a/?xa%20b#f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Url url = *parse_url(c.url);
    c.edit(url);
    expect_same_record(url, c.expected);
  }
}

TEST(UrlSetters, StatesThatNeedABaseAreRefused) {
  Url url = *parse_url("https://a/p");
  EXPECT_FALSE(parse_with_state_override("x", url, UrlParserState::kRelative).ok());
  EXPECT_EQ(url.href(), "https://a/p");
}

}  // namespace
}  // namespace brenvo::web
