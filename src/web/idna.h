#pragma once

// Domain to ASCII for the URL host parser: UTS #46 processing through ICU, with the flags the
// URL parser sets (non-transitional, CheckBidi and CheckJoiners on, CheckHyphens,
// UseSTD3ASCIIRules and VerifyDnsLength off). ICU sees only the labels that are not plain ASCII
// and that the quick path (idna_label.h) cannot take, one at a time, unless the domain has a
// right-to-left label (then the whole domain). Safe from
// any thread: each thread keeps its own few recent conversions.

#include <string>
#include <string_view>

#include "base/result.h"

namespace brenvo::web {

// Turns a domain (valid UTF-8) into its ASCII form, or fails with "invalid international domain
// name", "empty host" or "invalid domain character". An ASCII domain is only lowercased, whatever
// UTS #46 would say about it; that is how browsers treat ASCII hosts.
Result<std::string> domain_to_ascii(std::string_view domain);

// The same conversion as one ICU pass over the whole domain, without the label-by-label work,
// the quick labels and the remembered answers: what domain_to_ascii must always agree with (the
// tests hold it to that).
Result<std::string> domain_to_ascii_whole_pass(std::string_view domain);

// The code points an opaque host may not hold: https://url.spec.whatwg.org/#forbidden-host-code-point
constexpr bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// U+0000 to U+001F, U+0025 (%), U+007F and the forbidden host code points:
// https://url.spec.whatwg.org/#forbidden-domain-code-point
constexpr bool is_forbidden_domain_code_point(unsigned char c) {
  return c <= 0x1F || c == '%' || c == 0x7F || is_forbidden_host_code_point(c);
}

}  // namespace brenvo::web
