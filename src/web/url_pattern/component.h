#pragma once

// One compiled component of a URL pattern: its normalised pattern string and the matcher that
// stands for its regular expression. Immutable once compiled; safe to share between threads.

#include <string>
#include <string_view>

#include "base/result.h"
#include "web/url_pattern/matcher.h"
#include "web/url_pattern/parser.h"

namespace brenvo::web::url_pattern {

// https://urlpattern.spec.whatwg.org/#component
struct Component {
  std::string pattern_string;
  ComponentMatcher matcher;
};

// https://urlpattern.spec.whatwg.org/#compile-a-component. Fails for a pattern string that does not parse and
// for one that holds a regular-expression group.
Result<Component> compile_component(std::string_view input, EncodingCallback encode,
                                    const PatternOptions& options);

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool matches_a_special_scheme(const ComponentMatcher& protocol);

}  // namespace brenvo::web::url_pattern
