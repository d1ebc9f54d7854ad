#pragma once

// URL patterns as the WHATWG URL Pattern Standard defines them: constructor strings, the
// pattern parser, per-component canonicalisation, compiling and matching.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "web/url.h"

namespace brenvo::web {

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
  static Result<UrlPattern> compile(std::string_view pattern, std::optional<std::string_view> base_url = {});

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

  bool test(const Url& url) const;
  std::optional<MatchResult> exec(const Url& url) const;

  struct Impl;

 private:
  explicit UrlPattern(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace brenvo::web
