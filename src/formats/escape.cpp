#include "formats/escape.h"

#include <cstdint>
#include <cstring>

#include "base/utf8.h"

namespace brenvo::formats {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

std::uint64_t load_word(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

constexpr std::uint64_t has_byte(std::uint64_t word, unsigned char byte) {
  const std::uint64_t v = word ^ (kOnes * byte);
  return (v - kOnes) & ~v & kHighBits;
}

// True when one of the eight bytes of `word` may need an escape: below 0x20, the quote, the
// reverse solidus and, for scripts, "<" and the lead byte of U+2028 and U+2029 (a false hit can
// follow a true one within the word, which the caller's byte-wise look settles).
template <char kQuote, bool kForScript>
bool may_need_escape(std::uint64_t word) {
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighBits;
  std::uint64_t hits = below_space | has_byte(word, kQuote) | has_byte(word, '\\');
  if constexpr (kForScript) hits |= has_byte(word, '<') | has_byte(word, 0xE2);
  return hits != 0;
}

void append_unicode_escape(std::string& out, char32_t code_unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(code_unit >> shift) & 0xF];
}

// How many bytes from `text[i]` on one escape covers: 0 when the byte is copied as it stands, 3 for
// U+2028 and U+2029, else 1.
template <char kQuote, bool kForScript>
std::size_t escaped_length(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x20 || c == kQuote || c == '\\') return 1;
  if constexpr (kForScript) {
    if (c == '<') return 1;
    // U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR: E2 80 A8 and E2 80 A9.
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      return 3;
    }
  }
  return 0;
}

// Appends the escape of the character at `text[i]`, one that escaped_length counts.
void append_escape(std::string& out, std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  switch (c) {
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '<':
      append_unicode_escape(out, '<');
      return;
    case 0xE2:
      append_unicode_escape(out, static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
      return;
    default:
      if (c < 0x20) {
        append_unicode_escape(out, c);
      } else {
        out += '\\';  // the quote or the reverse solidus
        out += static_cast<char>(c);
      }
  }
}

// `text` is valid UTF-8. Runs between escapes are copied in bulk: a text can be a whole file in
// Base64, and that is many times faster than copying byte by byte.
template <char kQuote, bool kForScript>
void append_valid_utf8(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Skip eight plain bytes at a time.
    while (i + 8 <= text.size() && !may_need_escape<kQuote, kForScript>(load_word(text.data() + i))) i += 8;
    if (i == text.size()) break;
    const std::size_t length = escaped_length<kQuote, kForScript>(text, i);
    if (length == 0) [[likely]] {
      continue;
    }
    out.append(text, run_start, i - run_start);
    append_escape(out, text, i);
    i += length - 1;
    run_start = i + 1;
  }
  out.append(text, run_start);
}

template <char kQuote>
void append_valid_utf8(std::string& out, std::string_view text, bool for_script) {
  if (for_script) {
    append_valid_utf8<kQuote, true>(out, text);
  } else {
    append_valid_utf8<kQuote, false>(out, text);
  }
}

char quote_char(Quote quote) { return quote == Quote::Double ? '"' : '\''; }

}  // namespace

void append_escaped(std::string& out, std::string_view text, EscapeOptions options) {
  if (!is_valid_utf8(text)) {
    append_escaped(out, to_utf8_lossy(text), options);
    return;
  }
  if (options.quote == Quote::Double) {
    append_valid_utf8<'"'>(out, text, options.for_script);
  } else {
    append_valid_utf8<'\''>(out, text, options.for_script);
  }
}

std::string quoted(std::string_view text, EscapeOptions options) {
  std::string out;
  out += quote_char(options.quote);
  append_escaped(out, text, options);
  out += quote_char(options.quote);
  return out;
}

}  // namespace brenvo::formats
