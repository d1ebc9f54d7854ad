/*
 * Converts between UTF-8 and 16-bit wide text. from_wide never fails: it joins surrogate pairs
 * into one code point and writes each lone surrogate as its own three-byte sequence. to_wide
 * rejects malformed, truncated and overlong input and code points above 0x10FFFF. It does accept
 * encoded surrogates and emits each one as a single unit, so a lone surrogate survives the round
 * trip through both functions.
 */
#include "platform/windows/wide_text.h"

namespace brenvo::platform::windows {
namespace {

void append_generalised_utf8(std::string& out, char32_t value) {
  // Chooses 1 to 4 bytes from the value's size. For example, 0x10000 becomes F0 90 80 80.
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

bool is_high_surrogate(char32_t value) { return value >= 0xD800 && value <= 0xDBFF; }
bool is_low_surrogate(char32_t value) { return value >= 0xDC00 && value <= 0xDFFF; }

}  // namespace

std::string from_wide(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Going through char16_t keeps each unit within 16 bits before it is compared with the
    // surrogate ranges.
    const char32_t unit = static_cast<char16_t>(text[i]);
    if (is_high_surrogate(unit) && i + 1 < text.size() &&
        is_low_surrogate(static_cast<char16_t>(text[i + 1]))) {
      const char32_t low = static_cast<char16_t>(text[++i]);
      // Worked example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      append_generalised_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else {
      append_generalised_utf8(out, unit);  // a lone surrogate keeps its own three bytes
    }
  }
  return out;
}

std::optional<std::wstring> to_wide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  std::size_t i = 0;
  // Gives the low six bits of a 10xxxxxx byte, or -1 when the byte is past the end or not a
  // continuation byte.
  const auto continuation = [&](std::size_t at) -> int {
    if (at >= text.size()) return -1;
    const auto byte = static_cast<unsigned char>(text[at]);
    return (byte & 0xC0) == 0x80 ? (byte & 0x3F) : -1;
  };
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    char32_t value;
    std::size_t length;
    char32_t smallest;
    if (lead < 0x80) {
      value = lead, length = 1, smallest = 0;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      value = lead & 0x1F, length = 2, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      value = lead & 0x0F, length = 3, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      value = lead & 0x07, length = 4, smallest = 0x10000;
    } else {
      return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const int bits = continuation(i + k);
      if (bits < 0) return std::nullopt;
      value = (value << 6) | static_cast<char32_t>(bits);
    }
    // smallest rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800. The upper
    // bound catches leads F4 90 and above.
    if (value < smallest || value > 0x10FFFF) return std::nullopt;
    if (value >= 0x10000) {
      // Worked example: 0x1F600 − 0x10000 = 0xF600, which splits into 0xD800 + 0x3D = D83D and
      // 0xDC00 + 0x200 = DE00.
      out += static_cast<wchar_t>(0xD800 + ((value - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(value);
    }
    i += length;
  }
  return out;
}

}  // namespace brenvo::platform::windows
