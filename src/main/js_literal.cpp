/*
 * Escapes text into the content of a JavaScript string literal. Invalid UTF-8 is replaced lossily
 * first. Besides the chosen quote and the backslash, "<" and U+2028/U+2029 are always escaped.
 */
#include "main/js_literal.h"

#include "base/utf8.h"

namespace brenvo {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void append_unicode_escape(std::string& out, char32_t code_unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(code_unit >> shift) & 0xF];
}

void append_escaped(std::string& out, std::string_view text, char quote) {
  out.reserve(out.size() + text.size() + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    // Only the chosen quote gets a backslash; the other quote is copied as it stands.
    if (c == '\\' || c == quote) {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      switch (c) {
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        default:
          append_unicode_escape(out, byte);
          break;
      }
    } else if (c == '<') {
      append_unicode_escape(out, '<');
    } else if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      // U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR.
      append_unicode_escape(out, static_cast<unsigned char>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
      // Skips the two continuation bytes that the single escape already covered.
      i += 2;
    } else {
      out += c;
    }
  }
}

}  // namespace

void append_js_string_content(std::string& out, std::string_view text, JsQuote quote) {
  const char quote_char = quote == JsQuote::Double ? '"' : '\'';
  // Validating first means the byte-wise escaper only meets whole UTF-8 sequences.
  if (is_valid_utf8(text)) {
    append_escaped(out, text, quote_char);
  } else {
    append_escaped(out, to_utf8_lossy(text), quote_char);
  }
}

std::string js_string_literal(std::string_view text, JsQuote quote) {
  const char quote_char = quote == JsQuote::Double ? '"' : '\'';
  std::string out;
  out += quote_char;
  append_js_string_content(out, text, quote);
  out += quote_char;
  return out;
}

}  // namespace brenvo
