/*
 * Canonicalises each URL pattern component by passing it through the URL parser on a copy of a
 * fixed dummy URL and reading back the component that results. Every function except the IPv6 one
 * returns the empty string for empty input without parsing. Other input is either written into the
 * dummy with a UrlEditor setter or parsed by parse_with_state_override from that component's
 * parser state. A failed parse becomes a pattern error that quotes the value. Protocol instead
 * parses a whole URL built around the value, and the IPv6 form only filters characters and
 * lower-cases them.
 */
#include "web/url_pattern/canonicalize.h"

#include "web/percent_encode.h"
#include "web/url.h"
#include "web/url_editor.h"
#include "web/url_parser.h"

namespace brenvo::web::url_pattern {
namespace {

// https://urlpattern.spec.whatwg.org/#url-pattern-create-a-dummy-url: "https://dummy.invalid/", the URL whose
// components the callbacks overwrite.
Url dummy_url() {
  // Parsed once, on the first call. Returning by value hands each caller its own copy to
  // overwrite, so the shared static never changes.
  static const Url dummy = *parse_url("https://dummy.invalid/");
  return dummy;
}

bool is_ascii_hex_digit_char(char c) { return is_ascii_hex_digit(static_cast<unsigned char>(c)); }

}  // namespace

// https://urlpattern.spec.whatwg.org/#canonicalize-a-protocol
Result<std::string> canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  // The value is parsed as the scheme of a complete URL, so the scheme state checks it and
  // lower-cases it: "HTTPS" gives "https". Any failure rejects the pattern.
  auto parsed = parse_url(std::string(value) + "://dummy.invalid/");
  if (!parsed) return fail("invalid protocol \"" + std::string(value) + "\" in pattern");
  return std::string(parsed->scheme());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-username
Result<std::string> canonicalize_username(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  // The setter's result is taken as the canonical form. This path has no failure case, so any
  // non-empty value yields a result.
  UrlEditor::set_username(url, value);
  return std::string(url.username());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-password
Result<std::string> canonicalize_password(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  UrlEditor::set_password(url, value);
  return std::string(url.password());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hostname
Result<std::string> canonicalize_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  // Starting at the hostname state parses only the host, for example "EXAMPLE.com" to
  // "example.com". The parser's own error text is appended to the message.
  if (auto status = parse_with_state_override(value, url, UrlParserState::kHostname); !status) {
    return fail("invalid hostname \"" + std::string(value) + "\" in pattern: " + status.error());
  }
  return std::string(url.hostname());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-ipv6-hostname
Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
  std::string result;
  for (char c : value) {
    // Only hex digits, brackets and colons pass, and letters are lower-cased: "[::ABCD]" becomes
    // "[::abcd]". Empty input falls through the loop to an empty result.
    if (!is_ascii_hex_digit_char(c) && c != '[' && c != ']' && c != ':') {
      return fail("invalid IPv6 hostname \"" + std::string(value) + "\" in pattern");
    }
    result.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c);
  }
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-port
Result<std::string> canonicalize_port(std::string_view value) {
  if (value.empty()) return std::string();
  // Without a protocol value the dummy URL has the empty scheme, which has no default port: a
  // literal "443" in a port pattern is kept, not dropped as https's default.
  Url url = dummy_url();
  UrlEditor::set_scheme(url, "");
  if (auto status = parse_with_state_override(value, url, UrlParserState::kPort); !status) {
    return fail("invalid port \"" + std::string(value) + "\" in pattern");
  }
  return std::string(url.port_text());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-pathname
Result<std::string> canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  // A piece that does not start with "/" gets a "/-" to parse under, removed again below, so the
  // parser neither adds a slash nor takes a leading "." for a dot segment.
  const bool leading_slash = value.front() == '/';
  // For example, "foo/bar" parses as "/-foo/bar" and comes back as "foo/bar" once the two added
  // characters are erased. ".x" keeps its dot the same way.
  std::string modified = leading_slash ? std::string() : std::string("/-");
  modified += value;
  Url url = dummy_url();
  // The path state appends segments to the URL's path, so the dummy's "/" is cleared first to keep
  // it out of the result.
  UrlEditor::clear_path(url, /*opaque=*/false);
  if (auto status = parse_with_state_override(modified, url, UrlParserState::kPathStart); !status) {
    return fail("invalid pathname \"" + std::string(value) + "\" in pattern");
  }
  std::string result(url.pathname());
  if (!leading_slash) result.erase(0, 2);
  return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-opaque-pathname
Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  // The opaque path state appends to an opaque path, so the dummy's path is replaced with an empty
  // opaque one.
  UrlEditor::clear_path(url, /*opaque=*/true);
  if (auto status = parse_with_state_override(value, url, UrlParserState::kOpaquePath); !status) {
    return fail("invalid pathname \"" + std::string(value) + "\" in pattern");
  }
  return std::string(url.pathname());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-search
Result<std::string> canonicalize_search(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  // The query is set to empty rather than unset, so the query state has something to append to and
  // the value_or below only covers absence.
  UrlEditor::set_query(url, std::string());
  if (auto status = parse_with_state_override(value, url, UrlParserState::kQuery); !status) {
    return fail("invalid search \"" + std::string(value) + "\" in pattern");
  }
  return std::string(url.query().value_or(std::string_view()));
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hash
Result<std::string> canonicalize_hash(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  // The fragment is emptied for the same reason as the query above.
  UrlEditor::set_fragment(url, std::string());
  if (auto status = parse_with_state_override(value, url, UrlParserState::kFragment); !status) {
    return fail("invalid hash \"" + std::string(value) + "\" in pattern");
  }
  return std::string(url.fragment().value_or(std::string_view()));
}

}  // namespace brenvo::web::url_pattern
