#pragma once

// The basic URL parser's state machine. parse_url() (url.h) is the usual way in; the
// state-override entry point is for code that canonicalises one component of a URL, as the URL
// API's setters and URL patterns do. Pure functions; safe from any thread.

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

// The basic URL parser given `url` and a state override, as the URL API's setters run it: the
// input is not trimmed, and the state machine returns as soon as its component is done. The URL's
// serialisation is brought up to date whatever the outcome.
// https://url.spec.whatwg.org/#concept-basic-url-parser
Status parse_with_state_override(std::string_view input, Url& url, UrlParserState state_override);

}  // namespace brenvo::web
