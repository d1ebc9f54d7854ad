// URL patterns: a constructor string (pattern NUL address) is compiled, as a page pattern too,
// and tested against the parsed address; exec() agrees with test(). The run gives each input a
// time limit, so a pattern and address that take long to match fail it.
//
// Matching costs that grow with the address's length (recursion per round of a repeated group,
// time quadratic in the length) show only on long addresses, which a fuzzer does not grow from
// short inputs. So an input that starts with the byte 0x01 is a long one:
//   0x01 SIZE pattern NUL head NUL piece NUL tail
// whose address is head, piece repeated to (SIZE mod 128 + 1) KiB, and tail: 100 KiB for SIZE
// 0x63. A match's work grows with the address's length times the pattern's groups and wildcards,
// so the pattern is cut to kLongPatternBytes, and one with more than four of them gets a shorter
// repeat (kLongWork): a match in linear time stays well within the time limit under the
// sanitizers, and one in quadratic time does not.

#include <algorithm>
#include <optional>
#include <string>

#include "context/page_pattern.h"
#include "fuzz_input.h"
#include "web/url.h"
#include "web/url_pattern/url_pattern.h"

namespace {

constexpr std::size_t kLongPatternBytes = 48;
// The repeated text's length times the pattern's groups and wildcards, at most.
constexpr std::size_t kLongWork = 4 * 128 * 1024;

// How many groups and wildcards a pattern holds, about: the characters that start one (the
// protocol's ":" counts too, and a "{...}" with its group counts twice, as a repeated one reads
// its body in two places).
std::size_t group_count(std::string_view pattern) {
  return static_cast<std::size_t>(std::count_if(pattern.begin(), pattern.end(),
                                                [](char c) { return c == ':' || c == '*' || c == '(' || c == '{'; }));
}

struct Case {
  std::string_view pattern;
  std::string address;
};

// The pattern and address of a long input, or nothing when it is not one.
std::optional<Case> long_case(std::string_view text) {
  if (text.size() < 2 || text[0] != '\x01') return std::nullopt;
  const std::size_t asked = (static_cast<unsigned char>(text[1]) % 128 + 1) * 1024;
  std::string_view fields[4];
  std::string_view rest = text.substr(2);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto split = brenvo::fuzz::split_at_nul(rest);
    fields[i] = split.first;
    rest = split.second;
  }
  fields[3] = rest;
  if (fields[0].size() > kLongPatternBytes) fields[0] = fields[0].substr(0, kLongPatternBytes);
  const std::size_t size = std::min(asked, kLongWork / std::max<std::size_t>(group_count(fields[0]), 1));
  const std::string_view piece = fields[2].empty() ? std::string_view("/a") : fields[2];
  Case result{fields[0], std::string(fields[1])};
  result.address.reserve(fields[1].size() + size + fields[3].size());
  while (result.address.size() < fields[1].size() + size) result.address += piece;
  result.address += fields[3];
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brenvo;
  const std::string_view text = fuzz::as_text(data, size);
  std::optional<Case> input = long_case(text);
  const bool is_long = input.has_value();
  if (!input) {
    const fuzz::Split split = fuzz::split_at_nul(text);
    input = Case{split.first, std::string(split.has_second ? split.second : "https://example.com/a/b?c#d")};
  }
  const auto url = web::parse_url(input->address);
  const auto check = [&](const brenvo::Result<web::UrlPattern>& pattern) {
    if (!pattern || !url) return;
    const bool matched = pattern->test(*url);
    if (pattern->exec(*url).has_value() != matched) fuzz::property_failed("exec agrees with test", input->pattern);
  };
  // A long input checks one pattern, to keep within the time limit: the page pattern, or when
  // that does not compile (no protocol), the pattern against a base URL.
  const auto page_pattern = context::compile_page_pattern(input->pattern);
  if (!is_long || !page_pattern) {
    check(web::UrlPattern::compile(input->pattern, std::string_view("https://example.com/")));
  }
  check(page_pattern);
  return 0;
}
