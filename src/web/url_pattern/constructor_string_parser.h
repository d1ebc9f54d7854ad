#pragma once

// The URL Pattern's constructor-string parser: splits "https://*.example.com/*" into components.

#include <string_view>

#include "base/result.h"
#include "web/url_pattern/url_pattern.h"

namespace brenvo::web::url_pattern {

Result<UrlPatternInit> parse_constructor_string(std::string_view input);

}  // namespace brenvo::web::url_pattern
