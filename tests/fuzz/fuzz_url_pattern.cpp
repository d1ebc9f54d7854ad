// URL patterns: a constructor string (pattern NUL address) is compiled, as a page pattern too,
// and tested against the parsed address; exec() agrees with test(). The run gives each input a
// time limit, so a pattern and address that take long to match fail it.

#include "context/page_pattern.h"
#include "fuzz_input.h"
#include "web/url.h"
#include "web/url_pattern/url_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brenvo;
  const fuzz::Split input = fuzz::split_at_nul(fuzz::as_text(data, size));
  const std::string_view pattern_text = input.first;
  const auto url = web::parse_url(input.has_second ? input.second : std::string_view("https://example.com/a/b?c#d"));
  const auto check = [&](const brenvo::Result<web::UrlPattern>& pattern) {
    if (!pattern || !url) return;
    const bool matched = pattern->test(*url);
    if (pattern->exec(*url).has_value() != matched) fuzz::property_failed("exec agrees with test", pattern_text);
  };
  check(web::UrlPattern::compile(pattern_text, std::string_view("https://example.com/")));
  check(context::compile_page_pattern(pattern_text));
  return 0;
}
