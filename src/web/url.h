#pragma once

// URLs as the WHATWG URL Standard defines them: the basic URL parser, the URL record, its
// serializer and origin, and the getters of the URL API. A Url is a plain value; parsing is a pure
// function, safe from any thread.
//
// The record is its serialisation (href) and the offsets of the components in it: the parser
// writes each component once, straight into that text, and every getter is a view into it. A
// view stays valid while its Url is alive and unchanged; a caller that keeps a component longer
// copies it.

#include <array>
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
  // "https", lower case
  std::string_view scheme() const { return text(0, offsets_[kSchemeEnd]); }
  // The credentials, percent-encoded.
  std::string_view username() const;
  std::string_view password() const;
  // The serialised host ("example.com", "127.0.0.1", "[::1]", an opaque host, or "" for the
  // empty host); nothing when the URL has no host.
  std::optional<std::string_view> host() const;
  std::optional<std::uint16_t> port() const { return port_; }  // none when default or absent
  bool has_opaque_path() const { return has_opaque_path_; }
  // The path: one opaque text ("" when the path is a list), or the segments.
  std::string_view opaque_path() const { return has_opaque_path_ ? pathname() : std::string_view(); }
  std::vector<std::string_view> path_segments() const;
  std::optional<std::string_view> query() const;
  std::optional<std::string_view> fragment() const;
  bool is_special() const;  // https://url.spec.whatwg.org/#is-special

  // ---- the URL API's getters (url.cpp links each to its algorithm) ----
  // The serialisation itself, the text every other getter is a view into.
  const std::string& href() const { return href_; }
  std::string_view protocol() const;       // scheme + ":"
  std::string_view host_and_port() const;  // the API's host getter
  std::string_view hostname() const;       // host text, "" when none
  std::string_view port_text() const;      // "" when none
  std::string_view pathname() const;
  std::string_view search() const;  // "?query", "" when the query is empty or absent
  std::string_view hash() const;    // "#fragment", "" when empty or absent
  // The serialised origin ("null" for an opaque origin): https://url.spec.whatwg.org/#concept-url-origin
  std::string origin() const;

  // The same views as pathname() and port_text(), under the names the URL pattern matcher uses.
  std::string_view pathname_view() const { return pathname(); }
  std::string_view port_view() const { return port_text(); }

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend class UrlStateMachine;
  friend class UrlEditor;

  // Where the components sit in href_, in the order they appear there; editing a component moves
  // the offsets after it. The layout is
  //   scheme ":" ["//" [username [":" password] "@"] host [":" port]] ["/."] path ["?" query] ["#" fragment]
  // The credentials, the host and the port are written only when the URL has a host; "/." keeps
  // a host-less path that starts with "//" from reading back as a host.
  enum Offset : std::uint8_t {
    kSchemeEnd,      // the ":" after the scheme
    kUsernameEnd,    // a ":" before the password, the "@", or the host when there are no credentials
    kHostBegin,      // just after the "@"; the same as kUsernameEnd without credentials
    kHostEnd,        // the ":" before the port, or the path
    kPathBegin,      // just after "/." when that is there
    kQueryBegin,     // the "?", or kAbsent
    kFragmentBegin,  // the "#", or kAbsent
    kOffsetCount,
  };
  static constexpr std::uint32_t kAbsent = UINT32_MAX;

  std::uint32_t at(Offset offset) const { return offsets_[offset]; }
  std::uint32_t size() const { return static_cast<std::uint32_t>(href_.size()); }
  std::uint32_t path_end() const;
  std::uint32_t query_end() const;  // the "#" or the end
  // After "://".
  std::uint32_t credentials_begin() const { return offsets_[kSchemeEnd] + 3; }
  std::string_view text(std::uint32_t begin, std::uint32_t end) const {
    return std::string_view(href_).substr(begin, end - begin);
  }

  // Replaces href_[begin, end) with `replacement` and moves every offset from `first_moved` on
  // by the change in length. The editing steps below are built on it.
  void splice(Offset first_moved, std::uint32_t begin, std::uint32_t end, std::string_view replacement);
  void replace_scheme(std::string_view scheme);
  // Writes the credentials anew; the URL has a host.
  void replace_credentials(std::string_view username, std::string_view password);
  // Sets the host text, giving the URL a host ("//") when it had none.
  void replace_host(std::string_view host);
  void replace_port(std::optional<std::uint16_t> port);
  void replace_path(std::string_view path, bool opaque);
  void replace_query(std::optional<std::string_view> query);
  void replace_fragment(std::optional<std::string_view> fragment);
  // Adds or drops the "/." before the path as https://url.spec.whatwg.org/#concept-url-serializer asks.
  void fix_path_prefix();

  std::string href_;
  std::array<std::uint32_t, kOffsetCount> offsets_{0, 0, 0, 0, 0, kAbsent, kAbsent};
  std::optional<std::uint16_t> port_;
  bool has_host_ = false;
  bool has_opaque_path_ = false;
};

// The basic URL parser (https://url.spec.whatwg.org/#concept-basic-url-parser): parses `input`
// against an optional base URL. A failure carries a short English text without a
// final full stop ("relative URL without a base", "invalid port number", ...).
Result<Url> parse_url(std::string_view input, const Url* base = nullptr);
// Parses `base` first, then `input` against it, as the URL constructor does
// (https://url.spec.whatwg.org/#api-url-parser).
Result<Url> parse_url(std::string_view input, std::string_view base);

}  // namespace brenvo::web
