#include "web/url_pattern/url_pattern.h"

#include <vector>

#include "web/url_pattern/canonicalize.h"
#include "web/url_pattern/component.h"
#include "web/url_pattern/constructor_string_parser.h"
#include "web/url_pattern/parser.h"
#include "web/url_scheme.h"

namespace brenvo::web {

using url_pattern::compile_component;
using url_pattern::Component;
using url_pattern::escape_pattern_string;

struct UrlPattern::Impl {
  Component protocol, username, password, hostname, port, pathname, search, hash;
};

namespace {

std::string strip_prefix(std::string_view value, char c) {
  if (!value.empty() && value.front() == c) value.remove_prefix(1);
  return std::string(value);
}

std::string strip_suffix(std::string_view value, char c) {
  if (!value.empty() && value.back() == c) value.remove_suffix(1);
  return std::string(value);
}

// https://urlpattern.spec.whatwg.org/#is-an-absolute-pathname
bool is_absolute_pathname_pattern(std::string_view input) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (input.size() < 2) return false;
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

// https://urlpattern.spec.whatwg.org/#hostname-pattern-is-an-ipv6-address
bool hostname_pattern_is_ipv6(std::string_view input) {
  if (input.size() < 2) return false;
  return input[0] == '[' || ((input[0] == '{' || input[0] == '\\') && input[1] == '[');
}

// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit with type "pattern" and every component null,
// so steps 2 to 9 set nothing. Step 11 fills in from the base URL what the dictionary leaves out before its
// first given component, escaped as pattern text; in steps 12 to 20 the "process ... for init"
// steps of a pattern only strip the protocol's ":", the search's "?" and the hash's "#", and a
// relative pathname continues the base URL's directory. Texts stay pattern syntax.
Result<UrlPatternInit> process_init(const UrlPatternInit& init) {
  UrlPatternInit result;
  std::optional<Url> base;
  if (init.base_url) {
    auto parsed = parse_url(*init.base_url);
    if (!parsed) return fail("invalid base URL for pattern: " + parsed.error());
    base = std::move(*parsed);
    const bool has_protocol = init.protocol.has_value();
    const bool up_to_hostname = has_protocol || init.hostname.has_value();
    const bool up_to_port = up_to_hostname || init.port.has_value();
    const bool up_to_pathname = up_to_port || init.pathname.has_value();
    const bool up_to_search = up_to_pathname || init.search.has_value();
    const bool up_to_hash = up_to_search || init.hash.has_value();
    if (!has_protocol) result.protocol = escape_pattern_string(base->scheme());
    if (!up_to_hostname) result.hostname = escape_pattern_string(base->hostname());
    if (!up_to_port) result.port = base->port_text();
    if (!up_to_pathname) result.pathname = escape_pattern_string(base->pathname_view());
    if (!up_to_search) result.search = escape_pattern_string(base->query().value_or(std::string_view()));
    if (!up_to_hash) result.hash = escape_pattern_string(base->fragment().value_or(std::string_view()));
  }
  if (init.protocol) result.protocol = strip_suffix(*init.protocol, ':');
  if (init.username) result.username = *init.username;
  if (init.password) result.password = *init.password;
  if (init.hostname) result.hostname = *init.hostname;
  if (init.port) result.port = *init.port;
  if (init.pathname) {
    result.pathname = *init.pathname;
    // A relative pathname continues the base URL's directory.
    if (base && !base->has_opaque_path() && !is_absolute_pathname_pattern(*result.pathname)) {
      const std::string base_path = escape_pattern_string(base->pathname_view());
      const std::size_t slash = base_path.rfind('/');
      if (slash != std::string::npos) result.pathname = base_path.substr(0, slash + 1) + *result.pathname;
    }
  }
  if (init.search) result.search = strip_prefix(*init.search, '?');
  if (init.hash) result.hash = strip_prefix(*init.hash, '#');
  return result;
}

// https://urlpattern.spec.whatwg.org/#compile-a-component into one of the pattern's components; a failure
// names the component.
Status compile_into(Component& out, const std::string& input, url_pattern::EncodingCallback encode,
                    const url_pattern::PatternOptions& options, const char* component_name) {
  auto component = compile_component(input, encode, options);
  if (!component) return fail(std::string(component_name) + " pattern: " + std::move(component).error());
  out = std::move(*component);
  return {};
}

std::string_view text_or_empty(std::optional<std::string_view> text) {
  return text.value_or(std::string_view());
}

// https://urlpattern.spec.whatwg.org/#create-a-component-match-result
UrlPattern::ComponentResult component_result(const Component& component, std::string_view input) {
  UrlPattern::ComponentResult result;
  result.input = std::string(input);
  std::vector<std::optional<std::string_view>> groups;
  component.matcher.match(input, groups);
  const auto& names = component.matcher.group_names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    result.groups[names[i]] = groups[i] ? std::optional<std::string>(std::string(*groups[i])) : std::nullopt;
  }
  return result;
}

}  // namespace

UrlPattern::UrlPattern(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
UrlPattern::UrlPattern(UrlPattern&&) noexcept = default;
UrlPattern& UrlPattern::operator=(UrlPattern&&) noexcept = default;
UrlPattern::~UrlPattern() = default;

// https://urlpattern.spec.whatwg.org/#parse-a-constructor-string
Result<UrlPatternInit> UrlPattern::parse_constructor_string(std::string_view pattern) {
  return url_pattern::parse_constructor_string(pattern);
}

// Steps 1 and 2 of https://urlpattern.spec.whatwg.org/#url-pattern-create for a constructor string, then
// compile(init).
Result<UrlPattern> UrlPattern::compile(std::string_view pattern, std::optional<std::string_view> base_url,
                                       UrlPatternOptions options) {
  BRENVO_TRY(UrlPatternInit init, url_pattern::parse_constructor_string(pattern));
  if (!base_url && !init.protocol) return fail("URL pattern without a protocol needs a base URL");
  if (base_url) init.base_url = std::string(*base_url);
  return compile(init, options);
}

// Steps 3 to 19 of https://urlpattern.spec.whatwg.org/#url-pattern-create for a dictionary (step 3.2's
// separate base URL cannot arise here: the base URL is in the dictionary).
Result<UrlPattern> UrlPattern::compile(const UrlPatternInit& init, UrlPatternOptions options) {
  BRENVO_TRY(UrlPatternInit components, process_init(init));
  for (auto* component :
       {&components.protocol, &components.username, &components.password, &components.hostname,
        &components.port, &components.pathname, &components.search, &components.hash}) {
    if (!*component) *component = "*";
  }
  if (is_special_scheme(*components.protocol)) {
    const auto port = default_port(*components.protocol);
    if (port && *components.port == std::to_string(*port)) components.port->clear();
  }

  using namespace url_pattern;
  auto impl = std::make_unique<Impl>();
  PatternOptions compile_options = kDefaultOptions;
  compile_options.ignore_case = options.ignore_case;
  PatternOptions path_options = kPathnameOptions;
  path_options.ignore_case = options.ignore_case;

  BRENVO_TRY_STATUS(
      compile_into(impl->protocol, *components.protocol, canonicalize_protocol, kDefaultOptions, "protocol"));
  BRENVO_TRY_STATUS(
      compile_into(impl->username, *components.username, canonicalize_username, kDefaultOptions, "username"));
  BRENVO_TRY_STATUS(
      compile_into(impl->password, *components.password, canonicalize_password, kDefaultOptions, "password"));
  const auto hostname_callback =
      hostname_pattern_is_ipv6(*components.hostname) ? canonicalize_ipv6_hostname : canonicalize_hostname;
  BRENVO_TRY_STATUS(
      compile_into(impl->hostname, *components.hostname, hostname_callback, kHostnameOptions, "hostname"));
  BRENVO_TRY_STATUS(compile_into(impl->port, *components.port, canonicalize_port, kDefaultOptions, "port"));
  // Special schemes have hierarchical paths with "/" segments; others keep their path opaque.
  if (matches_a_special_scheme(impl->protocol.matcher)) {
    BRENVO_TRY_STATUS(
        compile_into(impl->pathname, *components.pathname, canonicalize_pathname, path_options, "pathname"));
  } else {
    BRENVO_TRY_STATUS(compile_into(impl->pathname, *components.pathname, canonicalize_opaque_pathname,
                                   compile_options, "pathname"));
  }
  BRENVO_TRY_STATUS(
      compile_into(impl->search, *components.search, canonicalize_search, compile_options, "search"));
  BRENVO_TRY_STATUS(compile_into(impl->hash, *components.hash, canonicalize_hash, compile_options, "hash"));
  return UrlPattern(std::move(impl));
}

const std::string& UrlPattern::protocol() const { return impl_->protocol.pattern_string; }
const std::string& UrlPattern::username() const { return impl_->username.pattern_string; }
const std::string& UrlPattern::password() const { return impl_->password.pattern_string; }
const std::string& UrlPattern::hostname() const { return impl_->hostname.pattern_string; }
const std::string& UrlPattern::port() const { return impl_->port.pattern_string; }
const std::string& UrlPattern::pathname() const { return impl_->pathname.pattern_string; }
const std::string& UrlPattern::search() const { return impl_->search.pattern_string; }
const std::string& UrlPattern::hash() const { return impl_->hash.pattern_string; }

// https://urlpattern.spec.whatwg.org/#url-pattern-match for a URL (what
// https://urlpattern.spec.whatwg.org/#dom-urlpattern-test returns for one), steps 13.4 to 13.11 and 14 to 22
// folded: each component is read straight from the URL (the host, port and path as views into its
// serialisation, with no copy) and matched as soon as it is read. The components are independent, so their
// order does not change the answer; the host and the scheme turn most URLs away, so they go first. A URL
// longer than the web engine loads (2 MiB) matches nothing.
bool UrlPattern::test(const Url& url) const {
  if (url.href().size() > url_pattern::kMaxMatchedTextBytes) return false;
  return impl_->hostname.matcher.matches(text_or_empty(url.host())) &&
         impl_->protocol.matcher.matches(url.scheme()) && impl_->port.matcher.matches(url.port_view()) &&
         impl_->pathname.matcher.matches(url.pathname_view()) &&
         impl_->username.matcher.matches(url.username()) && impl_->password.matcher.matches(url.password()) &&
         impl_->search.matcher.matches(text_or_empty(url.query())) &&
         impl_->hash.matcher.matches(text_or_empty(url.fragment()));
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match for a URL, with its result: steps 23 and 25 to 33
// once test() has passed (the result carries no inputs list).
std::optional<UrlPattern::MatchResult> UrlPattern::exec(const Url& url) const {
  if (!test(url)) return std::nullopt;
  MatchResult result;
  result.protocol = component_result(impl_->protocol, url.scheme());
  result.username = component_result(impl_->username, url.username());
  result.password = component_result(impl_->password, url.password());
  result.hostname = component_result(impl_->hostname, text_or_empty(url.host()));
  result.port = component_result(impl_->port, url.port_view());
  result.pathname = component_result(impl_->pathname, url.pathname_view());
  result.search = component_result(impl_->search, text_or_empty(url.query()));
  result.hash = component_result(impl_->hash, text_or_empty(url.fragment()));
  return result;
}

}  // namespace brenvo::web
