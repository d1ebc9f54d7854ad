#include <algorithm>

#include "context/access_table.h"

namespace brenvo::context {

namespace {

// Characters with a meaning in a pattern string; a component without any of them is plain text,
// which the pattern compares exactly.
bool is_plain(std::string_view component) {
  return !component.empty() && std::none_of(component.begin(), component.end(), [](char c) {
    return std::string_view("*?+:{}()[]\\").find(c) != std::string_view::npos;
  });
}

}  // namespace

PagePrefilter PagePrefilter::of(const web::UrlPattern& pattern) {
  PagePrefilter prefilter;
  if (is_plain(pattern.protocol())) prefilter.scheme_ = pattern.protocol();
  const std::string_view host = pattern.hostname();
  if (is_plain(host)) {
    prefilter.host_kind_ = Host::kExact;
    prefilter.host_ = host;
  } else if (host.size() > 1 && host.front() == '*' && is_plain(host.substr(1))) {
    // A full wildcard takes any run of characters, so the host must end with the rest.
    prefilter.host_kind_ = Host::kSuffix;
    prefilter.host_ = host.substr(1);
  }
  return prefilter;
}

bool PagePrefilter::may_match(const web::Url& url) const {
  if (scheme_ && url.scheme() != *scheme_) return false;
  if (host_kind_ == Host::kAny) return true;
  const std::string_view host = url.host() ? std::string_view(*url.host()) : std::string_view();
  return host_kind_ == Host::kExact ? host == host_ : host.ends_with(host_);
}

}  // namespace brenvo::context
