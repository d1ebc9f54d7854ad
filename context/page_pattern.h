#pragma once

// The access check's form of a remote page pattern, compiled from a grant's "remote" URL
// patterns. Pure function; safe from any thread.

#include <string_view>

#include "base/result.h"
#include "web/url_pattern/url_pattern.h"

namespace brenvo::context {

// The constructor string with its search and hash made "*" when it leaves them out or empty, and
// its pathname made "*" when it leaves it out, empty or exactly "/". So "https://example.com" and
// "https://example.com/" match every page of that origin, with any query and fragment. A pattern
// without a protocol is refused: a page pattern has no base URL to take one from.
Result<web::UrlPattern> compile_page_pattern(std::string_view pattern);

}  // namespace brenvo::context
