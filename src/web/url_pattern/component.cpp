#include "web/url_pattern/component.h"

namespace brenvo::web::url_pattern {

// https://urlpattern.spec.whatwg.org/#compile-a-component. Steps 1 and 7 (the part list and the
// pattern string) as written. Steps 2 to 6 (the regular expression and its name list) are the
// matcher built from the part list, which the Standard allows ("implementations are free to
// perform matching directly"); it finds the same matches and groups. Steps 8 and 9 become a
// failure: a part list with a regular-expression group is refused.
Result<Component> compile_component(std::string_view input, EncodingCallback encode,
                                    const PatternOptions& options) {
  BRENVO_TRY(std::vector<Part> parts, parse_pattern_string(input, options, encode));
  std::string pattern_string = generate_pattern_string(parts, options);
  BRENVO_TRY(ComponentMatcher matcher, ComponentMatcher::create(std::move(parts), options));
  return Component{std::move(pattern_string), std::move(matcher)};
}

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool matches_a_special_scheme(const ComponentMatcher& protocol) {
  for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    if (protocol.matches(scheme)) return true;
  }
  return false;
}

}  // namespace brenvo::web::url_pattern
