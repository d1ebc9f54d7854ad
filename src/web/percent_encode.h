#pragma once

// Percent-encoding and -decoding of URL text, with the URL parser's encode sets. Pure functions
// and constant tables; safe from any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brenvo::web {

// The encode sets (https://url.spec.whatwg.org/#percent-encode-set), each a superset of the C0 control set.
// Every byte at or above 0x80 is in every set, so encoding UTF-8 byte by byte gives the same text as encoding
// it code point by code point.
enum class EncodeSet : std::uint8_t {
  kC0Control,
  kFragment,
  kQuery,
  kSpecialQuery,
  kPath,
  kUserinfo,
  kComponent,
  kFormUrlencoded,
};

namespace detail {

constexpr bool is_one_of(std::string_view chars, unsigned char c) {
  return chars.find(static_cast<char>(c)) != std::string_view::npos;
}

constexpr std::uint8_t set_bit(EncodeSet set) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(set));
}

// One bit per EncodeSet for each byte value; each set adds its characters to the one it grows from.
constexpr std::array<std::uint8_t, 256> build_encode_set_table() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    const bool c0 = c < 0x20 || c > 0x7E;
    const bool fragment = c0 || is_one_of(" \"<>`", c);
    const bool query = c0 || is_one_of(" \"#<>", c);
    const bool special_query = query || c == '\'';
    const bool path = query || is_one_of("?^`{}", c);
    const bool userinfo = path || is_one_of("/:;=@[\\]|", c);
    const bool component = userinfo || is_one_of("$%&+,", c);
    const bool form = component || is_one_of("!'()~", c);
    std::uint8_t bits = 0;
    if (c0) bits |= set_bit(EncodeSet::kC0Control);
    if (fragment) bits |= set_bit(EncodeSet::kFragment);
    if (query) bits |= set_bit(EncodeSet::kQuery);
    if (special_query) bits |= set_bit(EncodeSet::kSpecialQuery);
    if (path) bits |= set_bit(EncodeSet::kPath);
    if (userinfo) bits |= set_bit(EncodeSet::kUserinfo);
    if (component) bits |= set_bit(EncodeSet::kComponent);
    if (form) bits |= set_bit(EncodeSet::kFormUrlencoded);
    table[b] = bits;
  }
  return table;
}

inline constexpr std::array<std::uint8_t, 256> kEncodeSetTable = build_encode_set_table();

}  // namespace detail

constexpr bool in_encode_set(unsigned char byte, EncodeSet set) {
  return (detail::kEncodeSetTable[byte] >> static_cast<unsigned>(set)) & 1u;
}

inline bool is_ascii_hex_digit(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

inline int hex_digit_value(unsigned char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Appends "%XX" with upper-case hex digits.
void append_percent_encoded_byte(std::string& out, unsigned char byte);

// Appends `bytes` (UTF-8) with every byte of `set` percent-encoded.
void append_percent_encoded(std::string& out, std::string_view bytes, EncodeSet set);

// The bytes with every "%XX" (two hex digits) replaced by its byte; any other "%" stays.
std::string percent_decode(std::string_view input);

}  // namespace brenvo::web
