#pragma once

// The basic URL parser's state machine. parse_url() is the usual way in; the state-override entry
// point is for code that canonicalises one component of a URL, as URL patterns do.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "web/url.h"

namespace brenvo::web {

enum class UrlParserState : std::uint8_t {
  kSchemeStart,
  kScheme,
  kNoScheme,
  kSpecialRelativeOrAuthority,
  kPathOrAuthority,
  kRelative,
  kRelativeSlash,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kAuthority,
  kHost,
  kHostname,
  kPort,
  kFile,
  kFileSlash,
  kFileHost,
  kPathStart,
  kPath,
  kOpaquePath,
  kQuery,
  kFragment,
};

class UrlParser {
 public:
  // The basic URL parser without a URL or state override.
  static Result<Url> parse(std::string_view input, const Url* base);

  // Runs the parser on an existing URL from `state_override`, as the URL API's setters do: the
  // input is not trimmed, and the state machine returns as soon as its component is done. The
  // URL's serialisation is brought up to date on success.
  static Status parse_component(std::string_view input, Url& url, UrlParserState state_override);

  // "Set the username" and "set the password": the value percent-encoded with the userinfo set.
  static void set_username(Url& url, std::string_view username);
  static void set_password(Url& url, std::string_view password);
  // Replaces the URL's scheme without any check (the URL Pattern's port canonicalisation).
  static void set_scheme(Url& url, std::string_view scheme);
  // Sets the URL's path to an empty opaque path, or to the empty list.
  static void clear_path(Url& url, bool opaque);
  static void set_query(Url& url, std::optional<std::string> query);
  static void set_fragment(Url& url, std::optional<std::string> fragment);
};

}  // namespace brenvo::web
