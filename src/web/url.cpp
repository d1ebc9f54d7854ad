#include "web/url.h"

#include <charconv>

#include "web/url_scheme.h"

namespace brenvo::web {

bool Url::is_special() const { return is_special_scheme(scheme()); }

// ---- the record's components ----

std::uint32_t Url::path_end() const {
  if (offsets_[kQueryBegin] != kAbsent) return offsets_[kQueryBegin];
  return query_end();
}

std::uint32_t Url::query_end() const {
  return offsets_[kFragmentBegin] != kAbsent ? offsets_[kFragmentBegin] : size();
}

std::string_view Url::username() const {
  return has_host_ ? text(credentials_begin(), at(kUsernameEnd)) : std::string_view();
}

// The password sits between the ":" at kUsernameEnd and the "@" just before the host.
std::string_view Url::password() const {
  if (!has_host_ || at(kHostBegin) <= at(kUsernameEnd) + 1) return {};
  return text(at(kUsernameEnd) + 1, at(kHostBegin) - 1);
}

std::optional<std::string_view> Url::host() const {
  if (!has_host_) return std::nullopt;
  return text(at(kHostBegin), at(kHostEnd));
}

std::vector<std::string_view> Url::path_segments() const {
  std::vector<std::string_view> segments;
  if (has_opaque_path_) return segments;
  std::string_view path = pathname();
  while (!path.empty()) {
    path.remove_prefix(1);  // the "/" before each segment
    const std::size_t next = path.find('/');
    segments.push_back(path.substr(0, next));
    if (next == std::string_view::npos) break;
    path.remove_prefix(next);
  }
  return segments;
}

std::optional<std::string_view> Url::query() const {
  if (at(kQueryBegin) == kAbsent) return std::nullopt;
  return text(at(kQueryBegin) + 1, query_end());
}

std::optional<std::string_view> Url::fragment() const {
  if (at(kFragmentBegin) == kAbsent) return std::nullopt;
  return text(at(kFragmentBegin) + 1, size());
}

// ---- the URL API's getters ----

// https://url.spec.whatwg.org/#dom-url-protocol
std::string_view Url::protocol() const { return text(0, at(kSchemeEnd) + 1); }

// https://url.spec.whatwg.org/#dom-url-host: the host and the port text with its ":" are one run.
std::string_view Url::host_and_port() const {
  return has_host_ ? text(at(kHostBegin), at(kPathBegin)) : std::string_view();
}

// https://url.spec.whatwg.org/#dom-url-hostname
std::string_view Url::hostname() const { return host().value_or(std::string_view()); }

// https://url.spec.whatwg.org/#dom-url-port: from just after its ":" to the path.
std::string_view Url::port_text() const {
  if (!port_ || !has_host_) return {};
  return text(at(kHostEnd) + 1, at(kPathBegin));
}

// https://url.spec.whatwg.org/#dom-url-pathname
std::string_view Url::pathname() const { return text(at(kPathBegin), path_end()); }

// https://url.spec.whatwg.org/#dom-url-search
std::string_view Url::search() const {
  if (at(kQueryBegin) == kAbsent || query_end() == at(kQueryBegin) + 1) return {};
  return text(at(kQueryBegin), query_end());
}

// https://url.spec.whatwg.org/#dom-url-hash
std::string_view Url::hash() const {
  if (at(kFragmentBegin) == kAbsent || size() == at(kFragmentBegin) + 1) return {};
  return text(at(kFragmentBegin), size());
}

// https://url.spec.whatwg.org/#concept-url-origin, serialised as the origin getter gives it
// (https://url.spec.whatwg.org/#dom-url-origin).
std::string Url::origin() const {
  const std::string_view own_scheme = scheme();
  if (own_scheme == "blob") {
    // The origin of the URL the blob URL wraps, for the web schemes.
    const auto inner = parse_url(pathname());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https" || inner->scheme() == "file")) {
      return inner->origin();
    }
    return "null";
  }
  if (own_scheme == "file" || !is_special() || !has_host_) return "null";
  // "scheme://" is the start of href; the host and port follow it once the credentials are left out.
  std::string out(text(0, credentials_begin()));
  out += host_and_port();
  return out;
}

// ---- editing ----

void Url::splice(Offset first_moved, std::uint32_t begin, std::uint32_t end, std::string_view replacement) {
  href_.replace(begin, end - begin, replacement);
  const auto delta = static_cast<std::uint32_t>(replacement.size() - (end - begin));  // wraps when shorter
  for (std::size_t i = first_moved; i < kOffsetCount; ++i) {
    if (offsets_[i] != kAbsent) offsets_[i] += delta;
  }
}

void Url::replace_scheme(std::string_view scheme) {
  if (href_.empty()) {
    // A new record: the scheme and its ":" are all there is.
    href_.reserve(scheme.size() + 1);
    href_.assign(scheme);
    href_.push_back(':');
    const auto end = static_cast<std::uint32_t>(scheme.size());
    offsets_ = {end, end + 1, end + 1, end + 1, end + 1, kAbsent, kAbsent};
    return;
  }
  splice(kSchemeEnd, 0, at(kSchemeEnd), scheme);
}

void Url::replace_credentials(std::string_view username, std::string_view password) {
  std::string credentials(username);
  if (!password.empty()) {
    credentials += ':';
    credentials += password;
  }
  if (!credentials.empty()) credentials += '@';
  splice(kUsernameEnd, credentials_begin(), at(kHostBegin), credentials);
  offsets_[kUsernameEnd] = credentials_begin() + static_cast<std::uint32_t>(username.size());
}

void Url::replace_host(std::string_view host) {
  if (!has_host_) {
    // "//" goes where the path started; a "/." before the path is not needed with a host.
    const std::uint32_t after_scheme = at(kSchemeEnd) + 1;
    splice(kPathBegin, after_scheme, at(kPathBegin), "");
    splice(kUsernameEnd, after_scheme, after_scheme, "//");
    has_host_ = true;
    splice(kHostEnd, at(kHostBegin), at(kHostEnd), host);
    if (port_) replace_port(port_);
    return;
  }
  splice(kHostEnd, at(kHostBegin), at(kHostEnd), host);
}

void Url::replace_port(std::optional<std::uint16_t> port) {
  port_ = port;
  if (!has_host_) return;  // written once the URL has a host
  char digits[8] = {':'};
  std::size_t length = 0;
  if (port)
    length = static_cast<std::size_t>(std::to_chars(digits + 1, digits + sizeof digits, *port).ptr - digits);
  splice(kPathBegin, at(kHostEnd), at(kPathBegin), std::string_view(digits, length));
}

void Url::replace_path(std::string_view path, bool opaque) {
  has_opaque_path_ = opaque;
  splice(kQueryBegin, at(kPathBegin), path_end(), path);
  fix_path_prefix();
}

void Url::replace_query(std::optional<std::string_view> query) {
  const std::uint32_t begin = path_end();
  std::string replacement;
  if (query) {
    replacement.reserve(query->size() + 1);
    replacement += '?';
    replacement += *query;
  }
  splice(kFragmentBegin, begin, query_end(), replacement);
  offsets_[kQueryBegin] = query ? begin : kAbsent;
}

void Url::replace_fragment(std::optional<std::string_view> fragment) {
  const std::uint32_t begin = query_end();
  href_.resize(begin);
  offsets_[kFragmentBegin] = fragment ? begin : kAbsent;
  if (fragment) {
    href_ += '#';
    href_ += *fragment;
  }
}

// https://url.spec.whatwg.org/#concept-url-serializer step 2.2: "/." before a path that starts
// with an empty segment when there is no host.
void Url::fix_path_prefix() {
  if (has_host_) return;
  const std::uint32_t after_scheme = at(kSchemeEnd) + 1;
  const bool present = at(kPathBegin) != after_scheme;
  const std::string_view path = pathname();
  const bool needed = !has_opaque_path_ && path.size() > 1 && path[0] == '/' && path[1] == '/';
  if (needed && !present) splice(kPathBegin, after_scheme, after_scheme, "/.");
  if (present && !needed) splice(kPathBegin, after_scheme, at(kPathBegin), "");
}

// https://url.spec.whatwg.org/#api-url-parser: the base is parsed first, and a base that fails is the
// failure.
Result<Url> parse_url(std::string_view input, std::string_view base) {
  BRENVO_TRY(const Url parsed_base, parse_url(base, nullptr));
  return parse_url(input, &parsed_base);
}

}  // namespace brenvo::web
