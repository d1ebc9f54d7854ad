#pragma once

// The URL Pattern's encoding callbacks: each canonicalises a piece of fixed pattern text for one
// component the way the URL parser would write that component. Each links its algorithm in
// canonicalize.cpp. Pure functions; safe from any thread.

#include <string>
#include <string_view>

#include "base/result.h"

namespace brenvo::web::url_pattern {

Result<std::string> canonicalize_protocol(std::string_view value);
Result<std::string> canonicalize_username(std::string_view value);
Result<std::string> canonicalize_password(std::string_view value);
Result<std::string> canonicalize_hostname(std::string_view value);
Result<std::string> canonicalize_ipv6_hostname(std::string_view value);
Result<std::string> canonicalize_port(std::string_view value);
Result<std::string> canonicalize_pathname(std::string_view value);
Result<std::string> canonicalize_opaque_pathname(std::string_view value);
Result<std::string> canonicalize_search(std::string_view value);
Result<std::string> canonicalize_hash(std::string_view value);

}  // namespace brenvo::web::url_pattern
