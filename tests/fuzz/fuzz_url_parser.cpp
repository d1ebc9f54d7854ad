// The URL parser on any bytes, alone or against a base (input NUL base). Properties: a URL's
// serialisation parses again, to the same serialisation; and the input taken as a domain (valid
// UTF-8) gets the same answer from domain to ASCII as from ICU's whole pass.

#include "fuzz_input.h"
#include "base/utf8.h"
#include "web/idna.h"
#include "web/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brenvo;
  const auto [input, base_text, has_base] = fuzz::split_at_nul(fuzz::as_text(data, size));
  std::optional<web::Url> base;
  if (has_base) {
    auto parsed_base = web::parse_url(base_text);
    if (parsed_base) base = std::move(*parsed_base);
  }
  if (!has_base && is_valid_utf8(input)) {
    const auto ours = web::domain_to_ascii(input);
    const auto icu = web::domain_to_ascii_whole_pass(input);
    if (ours.ok() != icu.ok() || (ours.ok() && *ours != *icu)) {
      fuzz::property_failed("domain to ASCII agrees with ICU", std::string(input));
    }
  }
  const auto url = web::parse_url(input, base ? &*base : nullptr);
  if (!url) return 0;
  const auto again = web::parse_url(url->href());
  if (!again) fuzz::property_failed("a serialisation parses", url->href());
  if (again->href() != url->href()) fuzz::property_failed("re-serialisation is stable", url->href());
  // The getters stay inside the serialisation.
  (void)url->host_and_port();
  (void)url->pathname();
  (void)url->port_text();
  return 0;
}
