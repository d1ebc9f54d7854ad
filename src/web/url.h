#pragma once

// URLs as the WHATWG URL Standard defines them: the basic URL parser, the URL record, its
// serializer and origin, and the getters of the URL API. A Url is a plain value; parsing is a pure
// function, safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace brenvo::web {

class Url {
 public:
  // ---- the URL record ----
  const std::string& scheme() const { return scheme_; }      // "https", lower case
  const std::string& username() const { return username_; }  // percent-encoded
  const std::string& password() const { return password_; }
  // The serialised host ("example.com", "127.0.0.1", "[::1]", an opaque host, or "" for the
  // empty host); nothing when the URL has no host.
  const std::optional<std::string>& host() const { return host_; }
  std::optional<std::uint16_t> port() const { return port_; }  // none when default or absent
  bool has_opaque_path() const { return has_opaque_path_; }
  // The path: one opaque text, or the segments.
  const std::string& opaque_path() const { return opaque_path_; }
  const std::vector<std::string>& path_segments() const { return path_; }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }
  bool is_special() const;  // https://url.spec.whatwg.org/#is-special

  // ---- the URL API's getters (url.cpp links each to its algorithm) ----
  const std::string& href() const { return href_; }  // the serialisation
  std::string protocol() const;                      // scheme + ":"
  std::string host_and_port() const;                 // the API's host getter
  std::string hostname() const;                      // host text, "" when none
  std::string port_text() const;                     // "" when none
  std::string pathname() const;
  std::string search() const;  // "?query", "" when the query is empty or absent
  std::string hash() const;    // "#fragment", "" when empty or absent
  // The serialised origin ("null" for an opaque origin): https://url.spec.whatwg.org/#concept-url-origin
  std::string origin() const;

  // The pathname and the port text as views into href(), for callers that compare components
  // without copying them (URL pattern matching). Valid while this Url is alive and unchanged.
  std::string_view pathname_view() const;
  std::string_view port_view() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend class UrlStateMachine;
  friend class UrlEditor;
  // The URL serializer (https://url.spec.whatwg.org/#concept-url-serializer) into href_.
  void reserialize();

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;
  std::optional<std::uint16_t> port_;
  bool has_opaque_path_ = false;
  std::string opaque_path_;
  std::vector<std::string> path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
  std::string href_;
  // Where the port text and the path sit in href_.
  std::uint32_t port_begin_ = 0;
  std::uint32_t path_begin_ = 0;
  std::uint32_t path_end_ = 0;
};

// The basic URL parser (https://url.spec.whatwg.org/#concept-basic-url-parser): parses `input`
// against an optional base URL. A failure carries a short English text without a
// final full stop ("relative URL without a base", "invalid port number", ...).
Result<Url> parse_url(std::string_view input, const Url* base = nullptr);
// Parses `base` first, then `input` against it, as the URL constructor does
// (https://url.spec.whatwg.org/#api-url-parser).
Result<Url> parse_url(std::string_view input, std::string_view base);

}  // namespace brenvo::web
