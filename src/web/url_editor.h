#pragma once

// Changes to the components of a parsed URL, as the URL Standard's setters and the URL Pattern's
// canonicalisation make them. Each function rewrites the one component in the URL's serialisation
// and moves the components after it; views taken from the URL before are no longer valid. Running
// the parser on one component (the API setters' way) is parse_with_state_override() in
// url_parser.h. Works on one Url at a time; the caller keeps that Url to one thread.

#include <optional>
#include <string_view>

#include "web/url.h"

namespace brenvo::web {

class UrlEditor {
 public:
  // https://url.spec.whatwg.org/#set-the-username. The credentials live in the authority, so a
  // URL without a host keeps none: there both setters do nothing.
  static void set_username(Url& url, std::string_view username);
  // https://url.spec.whatwg.org/#set-the-password
  static void set_password(Url& url, std::string_view password);
  // Replaces the URL's scheme without any check (the URL Pattern's port canonicalisation).
  static void set_scheme(Url& url, std::string_view scheme);
  // Sets the URL's path to an empty opaque path, or to the empty list.
  static void clear_path(Url& url, bool opaque);
  // Set the query or the fragment to text that is already percent-encoded; std::nullopt removes it.
  static void set_query(Url& url, std::optional<std::string_view> query);
  static void set_fragment(Url& url, std::optional<std::string_view> fragment);
};

}  // namespace brenvo::web
