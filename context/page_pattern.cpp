/*
 * Parses the constructor string into its parts, fills the left-out or empty search, hash and
 * pathname with "*", and then compiles the filled parts into a pattern.
 */
#include "context/page_pattern.h"

namespace brenvo::context {

Result<web::UrlPattern> compile_page_pattern(std::string_view pattern) {
  BRENVO_TRY(auto init, web::UrlPattern::parse_constructor_string(pattern));
  if (!init.protocol) return fail("URL pattern without a protocol needs a base URL");
  if (!init.search || init.search->empty()) init.search = "*";
  if (!init.hash || init.hash->empty()) init.hash = "*";
  if (!init.pathname || init.pathname->empty() || *init.pathname == "/") init.pathname = "*";
  return web::UrlPattern::compile(init);
}

}  // namespace brenvo::context
