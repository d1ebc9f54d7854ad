#include "web/host_parser.h"

#include <array>
#include <charconv>
#include <limits>

#include "base/utf8.h"
#include "web/idna.h"
#include "web/percent_encode.h"

namespace brenvo::web {
namespace {

constexpr bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Above every valid IPv4 number, so parsing can stop growing a value once it is out of range.
constexpr std::uint64_t kIpv4NumberCap = std::uint64_t{1} << 33;

struct Ipv4Number {
  std::uint64_t value = 0;
};

// The IPv4 number parser (https://url.spec.whatwg.org/#ipv4-number-parser): decimal, "0x" hexadecimal or "0"
// octal; nothing on failure. Its validation-error flag is not kept. A value past every valid one stops
// growing, as only "too large" matters after that.
std::optional<Ipv4Number> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  Ipv4Number number;
  for (unsigned char c : input) {
    unsigned digit;
    if (radix == 16 && is_ascii_hex_digit(c)) {
      digit = static_cast<unsigned>(hex_digit_value(c));
    } else if (is_ascii_digit(c) && static_cast<unsigned>(c - '0') < radix) {
      digit = static_cast<unsigned>(c - '0');
    } else {
      return std::nullopt;
    }
    if (number.value < kIpv4NumberCap) number.value = number.value * radix + digit;
  }
  return number;
}

// Splits on "." into at most `max_parts` + 1 views; returns how many there were (capped).
std::size_t split_labels(std::string_view input, std::string_view* parts, std::size_t max_parts) {
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = input.find('.', start);
    const std::string_view part =
        input.substr(start, dot == std::string_view::npos ? input.npos : dot - start);
    if (count < max_parts) parts[count] = part;
    ++count;
    if (dot == std::string_view::npos || count > max_parts) break;
    start = dot + 1;
  }
  return count;
}

// The opaque-host parser (https://url.spec.whatwg.org/#concept-opaque-host-parser), appending to `out`.
Status parse_opaque_host(std::string_view input, std::string& out) {
  for (unsigned char c : input) {
    if (is_forbidden_host_code_point(c)) return fail("invalid domain character");
  }
  append_percent_encoded(out, input, EncodeSet::kC0Control);
  return {};
}

// What the domain fast path needs to know of a byte.
enum DomainByte : std::uint8_t {
  kForbidden = 1 << 0,      // a forbidden domain code point
  kNeedsDecoding = 1 << 1,  // "%" or a byte above 0x7F: percent-decoding or UTS #46 has to run
};

constexpr std::array<std::uint8_t, 256> build_domain_bytes() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    if (b >= 0x80 || b == '%') {
      table[b] = kNeedsDecoding;
    } else if (is_forbidden_domain_code_point(static_cast<unsigned char>(b))) {
      table[b] = kForbidden;
    }
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kDomainBytes = build_domain_bytes();

constexpr char to_ascii_lower(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
}

// Steps 4 to 7 of the host parser for a domain that is already ASCII without a "%": there is
// nothing to decode, and the domain parser lowercases an ASCII domain without UTS #46, so what is
// left is that lowercasing and the check for forbidden domain code points. Copies and checks in
// one pass; false (with nothing appended) when the domain needs the full path.
bool append_ascii_domain(std::string_view input, std::string& out, Status& status) {
  const std::size_t begin = out.size();
  out.resize(begin + input.size());
  char* written = out.data() + begin;
  std::uint8_t seen = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    seen |= kDomainBytes[c];
    written[i] = to_ascii_lower(c);
  }
  if (seen & kNeedsDecoding) {
    out.resize(begin);
    return false;
  }
  status = (seen & kForbidden) ? Status(fail("invalid domain character")) : Status();
  return true;
}

}  // namespace

// https://url.spec.whatwg.org/#ends-in-a-number-checker. An all-digit last part is a number without the IPv4
// number parser; other parts go through it, which gives the Standard's "0x" rule.
bool ends_in_a_number(std::string_view input) {
  if (!input.empty() && input.back() == '.') input.remove_suffix(1);
  const std::size_t dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  // Numbers start with a digit; that rules out nearly every domain at once.
  if (last.empty() || !is_ascii_digit(static_cast<unsigned char>(last[0]))) return false;
  bool all_digits = true;
  for (unsigned char c : last) all_digits = all_digits && is_ascii_digit(c);
  if (all_digits) return true;
  return parse_ipv4_number(last).has_value();
}

// https://url.spec.whatwg.org/#concept-ipv4-parser
std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  std::string_view parts[4];
  if (!input.empty() && input.back() == '.' && input.size() > 1) input.remove_suffix(1);
  const std::size_t count = split_labels(input, parts, 4);
  if (count > 4) return std::nullopt;
  std::uint64_t numbers[4];
  for (std::size_t i = 0; i < count; ++i) {
    const auto number = parse_ipv4_number(parts[i]);
    if (!number) return std::nullopt;
    numbers[i] = number->value;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t last = numbers[count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t ipv4 = last;
  for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

// https://url.spec.whatwg.org/#concept-ipv6-parser
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto c = [&]() -> int {
    return pointer < input.size() ? static_cast<unsigned char>(input[pointer]) : -1;
  };
  const auto at = [&](std::size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
  };

  if (c() == ':') {
    if (at(pointer + 1) != ':') return std::nullopt;
    pointer += 2;
    compress = ++piece_index;
  }
  while (c() != -1) {
    if (piece_index == 8) return std::nullopt;
    if (c() == ':') {
      if (compress) return std::nullopt;
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && c() != -1 && is_ascii_hex_digit(static_cast<unsigned char>(c()))) {
      value = value * 0x10 + static_cast<unsigned>(hex_digit_value(static_cast<unsigned char>(c())));
      ++pointer;
      ++length;
    }
    if (c() == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return std::nullopt;
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (c() != -1) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (c() == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (c() == -1 || !is_ascii_digit(static_cast<unsigned char>(c()))) return std::nullopt;
        while (c() != -1 && is_ascii_digit(static_cast<unsigned char>(c()))) {
          const unsigned number = static_cast<unsigned>(c() - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (c() == ':') {
      ++pointer;
      if (c() == -1) return std::nullopt;
    } else if (c() != -1) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

// https://url.spec.whatwg.org/#concept-ipv4-serializer
void append_ipv4(std::string& out, std::uint32_t address) {
  char text[16];  // "255.255.255.255"
  char* end = text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    end = std::to_chars(end, text + sizeof text, (address >> shift) & 0xFF).ptr;
    if (shift != 0) *end++ = '.';
  }
  out.append(text, static_cast<std::size_t>(end - text));
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer
void append_ipv6(std::string& out, const Ipv6Address& address) {
  // The first longest run of two or more zero pieces is written as "::"
  // (https://url.spec.whatwg.org/#find-the-ipv6-address-compressed-piece-index).
  std::optional<std::size_t> compress;
  std::size_t longest = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > longest) {
      longest = end - i;
      compress = i;
    }
    i = end;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  bool ignore0 = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const unsigned piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
}

// The host parser (https://url.spec.whatwg.org/#concept-host-parser) and the host serializer
// (https://url.spec.whatwg.org/#concept-host-serializer) in one: the host is appended serialised. Steps 1
// and 2 as written; steps 4 to 7 take the ASCII fast path above when they can, and otherwise
// percent-decode (only when there is a "%") and run the domain parser. Step 8 as written.
Status parse_host(std::string_view input, bool is_opaque, std::string& out) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return fail("invalid IPv6 address");
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return fail("invalid IPv6 address");
    out.push_back('[');
    append_ipv6(out, *address);
    out.push_back(']');
    return {};
  }
  if (is_opaque) return parse_opaque_host(input, out);
  if (input.empty()) return fail("empty host");

  const std::size_t begin = out.size();
  Status ascii_status;
  if (append_ascii_domain(input, out, ascii_status)) {
    BRENVO_TRY_STATUS(ascii_status);
  } else {
    // The input is valid UTF-8; only percent-decoding can make it invalid again.
    Result<std::string> converted = std::string();
    if (input.find('%') == std::string_view::npos) {
      converted = domain_to_ascii(input);
    } else {
      std::string domain = percent_decode(input);
      if (!is_valid_utf8(domain)) domain = to_utf8_lossy(domain);
      converted = domain_to_ascii(domain);
    }
    BRENVO_TRY(const std::string ascii, std::move(converted));
    out += ascii;
  }
  const std::string_view domain = std::string_view(out).substr(begin);
  if (ends_in_a_number(domain)) {
    const auto ipv4 = parse_ipv4(domain);
    if (!ipv4) return fail("invalid IPv4 address");
    out.resize(begin);
    append_ipv4(out, *ipv4);
  }
  return {};
}

}  // namespace brenvo::web
