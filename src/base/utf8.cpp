/*
 * Checks, repairs, decodes and encodes UTF-8 text. Validation, lossy repair and code-point
 * decoding all rely on sequence_length, which checks one sequence at a given position. It narrows
 * the range allowed for the second byte according to the lead byte.
 */
#include "base/utf8.h"

#include <cstring>

namespace brenvo {
namespace {

// Length of the well-formed sequence that starts at `pos`, or 0 with `bad_len` set to the length
// of the maximal subpart to replace.
std::size_t sequence_length(std::string_view s, std::size_t pos, std::size_t& bad_len) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  // bad_len grows by one for each continuation byte accepted, so on failure it covers the longest
  // valid-looking prefix. For example, E0 A0 41 fails with bad_len 2.
  bad_len = 1;
  if (b0 < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    // E0 and F0 raise the floor to reject overlong forms, ED lowers the ceiling to reject
    // surrogates, and F4 stops at U+10FFFF.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (pos + i >= s.size()) return 0;
    const unsigned char b = byte(pos + i);
    if (b < lo || b > hi) return 0;
    // Only the second byte has a narrowed range; later bytes may be any continuation byte.
    lo = 0x80;
    hi = 0xBF;
    bad_len = i + 1;
  }
  return need;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0, bad = 0;
  while (pos < bytes.size()) {
    // Runs of ASCII, eight bytes at a time: most texts checked here are long and plain.
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    // A word with any high bit set stops the skip. sequence_length then resumes at that word's
    // first byte, which may still be ASCII.
    for (; pos + 8 <= bytes.size(); pos += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + pos, 8);
      if (word & kHighBits) break;
    }
    // This check keeps sequence_length from reading past the end once the ASCII skip consumes
    // everything.
    if (pos == bytes.size()) break;
    const std::size_t n = sequence_length(bytes, pos, bad);
    if (n == 0) return false;
    pos += n;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0, bad = 0;
  while (pos < bytes.size()) {
    const std::size_t n = sequence_length(bytes, pos, bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // bad is at least 1, so the loop always advances past a bad subpart.
      pos += bad;
    } else {
      out.append(bytes.substr(pos, n));
      pos += n;
    }
  }
  return out;
}

std::optional<char32_t> next_code_point(std::string_view bytes, std::size_t& pos) {
  std::size_t bad = 0;
  if (pos >= bytes.size()) return std::nullopt;
  const std::size_t n = sequence_length(bytes, pos, bad);
  if (n == 0) return std::nullopt;
  const auto b = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[pos + i]));
  };
  char32_t cp;
  switch (n) {
    case 1:
      cp = b(0);
      break;
    case 2:
      // For example, C3 A9 becomes (0x03 << 6) | 0x29, which is U+00E9.
      cp = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
      break;
    case 3:
      cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
      break;
    default:
      cp = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
      break;
  }
  pos += n;
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  // The encoded length is chosen by magnitude. For example, U+00E9 takes the two-byte branch and
  // gives C3 A9.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace brenvo
