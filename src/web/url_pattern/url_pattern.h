#pragma once

// URL patterns as the WHATWG URL Pattern Standard defines them: constructor strings, the
// pattern parser, per-component canonicalisation, compiling and matching.
//
// Matching runs on the compiled part lists, without a regular-expression engine, in time linear
// in the URL's length. Patterns that hold a regular-expression group ("/:id(\\d+)") are refused
// when they are compiled; groups that spell out a wildcard's own expression are the wildcard and
// compile: "(.*)", and in a pathname "([^\\/]+?)" with its slash escaped as the Standard writes it
// ("([^/]+?)" is another expression, and refused). URLs longer than 2 MiB, more than the web
// engine loads, match nothing. A compiled pattern is immutable; test() and exec() may run on any
// number of threads at once.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "web/url.h"

namespace brenvo::web {

// The components of a pattern, as a URLPatternInit dictionary holds them; an absent component
// matches anything ("*") once compiled.
struct UrlPatternInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
  std::optional<std::string> base_url;
};

struct UrlPatternOptions {
  bool ignore_case = false;  // for the pathname, search and hash
};

class UrlPattern {
 public:
  struct ComponentResult {
    std::string input;
    std::map<std::string, std::optional<std::string>> groups;
  };
  struct MatchResult {
    ComponentResult protocol, username, password, hostname, port, pathname, search, hash;
  };

  // Compiles a constructor string ("https://*.example.com/*"), optionally against a base URL.
  static Result<UrlPattern> compile(std::string_view pattern, std::optional<std::string_view> base_url = {},
                                    UrlPatternOptions options = {});
  // Compiles a component dictionary (the URLPattern constructor's other form).
  static Result<UrlPattern> compile(const UrlPatternInit& init, UrlPatternOptions options = {});

  // Splits a constructor string into its components without compiling them. A component the
  // string leaves out is absent; the port is "" when the string names a host but no port.
  // Together with compile(const UrlPatternInit&), this lets a caller change components first.
  static Result<UrlPatternInit> parse_constructor_string(std::string_view pattern);

  UrlPattern(UrlPattern&&) noexcept;
  UrlPattern& operator=(UrlPattern&&) noexcept;
  ~UrlPattern();

  // The eight components' pattern strings, as the URLPattern getters give them.
  const std::string& protocol() const;
  const std::string& username() const;
  const std::string& password() const;
  const std::string& hostname() const;
  const std::string& port() const;
  const std::string& pathname() const;
  const std::string& search() const;
  const std::string& hash() const;

  // Whether every component of the URL matches. Allocates nothing for patterns of ordinary
  // length (see ComponentMatcher::matches).
  bool test(const Url& url) const;
  // The components' inputs and groups when every component matches.
  std::optional<MatchResult> exec(const Url& url) const;

 private:
  struct Impl;
  explicit UrlPattern(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace brenvo::web
