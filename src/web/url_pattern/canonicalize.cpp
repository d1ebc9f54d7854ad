#include "web/url_pattern/canonicalize.h"

#include "web/percent_encode.h"
#include "web/url_parser.h"

namespace brenvo::web::url_pattern {
namespace {

// "https://dummy.invalid/", the URL whose components the callbacks overwrite.
Url dummy_url() {
  static const Url dummy = *UrlParser::parse("https://dummy.invalid/", nullptr);
  return dummy;
}

bool is_ascii_hex_digit_char(char c) { return is_ascii_hex_digit(static_cast<unsigned char>(c)); }

}  // namespace

Result<std::string> canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  auto parsed = UrlParser::parse(std::string(value) + "://dummy.invalid/", nullptr);
  if (!parsed) return fail("invalid protocol \"" + std::string(value) + "\" in pattern");
  return parsed->scheme();
}

Result<std::string> canonicalize_username(std::string_view value) {
  std::string out;
  append_percent_encoded(out, value, EncodeSet::kUserinfo);
  return out;
}

Result<std::string> canonicalize_password(std::string_view value) { return canonicalize_username(value); }

Result<std::string> canonicalize_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  if (auto status = UrlParser::parse_component(value, url, UrlParserState::kHostname); !status) {
    return fail("invalid hostname \"" + std::string(value) + "\" in pattern: " + status.error());
  }
  return url.hostname();
}

Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
  std::string result;
  for (char c : value) {
    if (!is_ascii_hex_digit_char(c) && c != '[' && c != ']' && c != ':') {
      return fail("invalid IPv6 hostname \"" + std::string(value) + "\" in pattern");
    }
    result.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c);
  }
  return result;
}

Result<std::string> canonicalize_port(std::string_view value) {
  if (value.empty()) return std::string();
  // Without a protocol value the dummy URL has the empty scheme, which has no default port: a
  // literal "443" in a port pattern is kept, not dropped as https's default.
  Url url = dummy_url();
  UrlParser::set_scheme(url, "");
  if (auto status = UrlParser::parse_component(value, url, UrlParserState::kPort); !status) {
    return fail("invalid port \"" + std::string(value) + "\" in pattern");
  }
  return url.port_text();
}

Result<std::string> canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  // A piece that does not start with "/" gets a "/-" to parse under, removed again below, so the
  // parser neither adds a slash nor takes a leading "." for a dot segment.
  const bool leading_slash = value.front() == '/';
  std::string modified = leading_slash ? std::string() : std::string("/-");
  modified += value;
  Url url = dummy_url();
  UrlParser::clear_path(url, /*opaque=*/false);
  if (auto status = UrlParser::parse_component(modified, url, UrlParserState::kPathStart); !status) {
    return fail("invalid pathname \"" + std::string(value) + "\" in pattern");
  }
  std::string result = url.pathname();
  if (!leading_slash) result.erase(0, 2);
  return result;
}

Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  UrlParser::clear_path(url, /*opaque=*/true);
  if (auto status = UrlParser::parse_component(value, url, UrlParserState::kOpaquePath); !status) {
    return fail("invalid pathname \"" + std::string(value) + "\" in pattern");
  }
  return url.pathname();
}

Result<std::string> canonicalize_search(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  UrlParser::set_query(url, std::string());
  if (auto status = UrlParser::parse_component(value, url, UrlParserState::kQuery); !status) {
    return fail("invalid search \"" + std::string(value) + "\" in pattern");
  }
  return url.query().value_or(std::string());
}

Result<std::string> canonicalize_hash(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  UrlParser::set_fragment(url, std::string());
  if (auto status = UrlParser::parse_component(value, url, UrlParserState::kFragment); !status) {
    return fail("invalid hash \"" + std::string(value) + "\" in pattern");
  }
  return url.fragment().value_or(std::string());
}

}  // namespace brenvo::web::url_pattern
