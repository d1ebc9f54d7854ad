#include "web/idna_label.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <array>
#include <cstdint>

#include "web/punycode.h"

namespace brenvo::web {
namespace {

// Longer labels are rare and go the whole way; this keeps the work on the stack.
constexpr std::size_t kMaxQuickCodePoints = 63;

// ICU's UTS #46 mapping with NFC after it, as one normaliser: a text it calls normalised is one
// that the mapping leaves as it is (disallowed and unassigned code points map to U+FFFD, ignored
// ones to nothing). Immutable once opened, shared between threads; none where ICU lacks the data.
const UNormalizer2* uts46_mapping() {
  static const UNormalizer2* const mapping = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* opened = unorm2_getInstance(nullptr, "uts46", UNORM2_COMPOSE, &status);
    return U_SUCCESS(status) ? opened : nullptr;
  }();
  return mapping;
}

// The code point that starts at `text[i]` (valid UTF-8), `i` moved past it.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  if (lead < 0xE0) {
    const char32_t c = (static_cast<char32_t>(lead & 0x1F) << 6) | (byte(i + 1) & 0x3F);
    i += 2;
    return c;
  }
  if (lead < 0xF0) {
    const char32_t c = (static_cast<char32_t>(lead & 0x0F) << 12) | (static_cast<char32_t>(byte(i + 1) & 0x3F) << 6) |
                       (byte(i + 2) & 0x3F);
    i += 3;
    return c;
  }
  const char32_t c = (static_cast<char32_t>(lead & 0x07) << 18) | (static_cast<char32_t>(byte(i + 1) & 0x3F) << 12) |
                     (static_cast<char32_t>(byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F);
  i += 4;
  return c;
}

// Whether a code point past ASCII needs no more than the mapping's say about its validity: not a
// joiner (CheckJoiners looks at its neighbours), not U+FFFD (the mapping's mark of a disallowed
// code point), and not a combining mark at the label's start.
bool is_quick_code_point(char32_t c, bool first) {
  if (c == 0x200C || c == 0x200D || c == 0xFFFD) return false;
  return !(first && (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_M_MASK) != 0);
}

// The Bidi rule over a label's bidi classes, gathered as they come: the first class, the last
// one that is not NSM, and the set of all.
class DirectionTally {
 public:
  void add(UCharDirection direction) {
    if (count_++ == 0) first_ = direction;
    seen_ |= U_MASK(direction);
    if (direction != U_DIR_NON_SPACING_MARK) last_ = direction;
  }

  LabelDirection result() const {
    constexpr std::uint32_t kRightToLeft =
        U_MASK(U_RIGHT_TO_LEFT) | U_MASK(U_RIGHT_TO_LEFT_ARABIC) | U_MASK(U_ARABIC_NUMBER);
    constexpr std::uint32_t kShared = U_MASK(U_EUROPEAN_NUMBER) | U_MASK(U_EUROPEAN_NUMBER_SEPARATOR) |
                                      U_MASK(U_COMMON_NUMBER_SEPARATOR) |
                                      U_MASK(U_EUROPEAN_NUMBER_TERMINATOR) | U_MASK(U_OTHER_NEUTRAL) |
                                      U_MASK(U_BOUNDARY_NEUTRAL) | U_MASK(U_DIR_NON_SPACING_MARK);
    LabelDirection direction;
    direction.right_to_left = (seen_ & kRightToLeft) != 0;
    if (count_ == 0 || last_ == U_CHAR_DIRECTION_COUNT) return direction;
    const std::uint32_t last = U_MASK(last_);
    if (first_ == U_RIGHT_TO_LEFT || first_ == U_RIGHT_TO_LEFT_ARABIC) {
      // Rules 2 to 4: right-to-left classes, numbers and neutrals; the end strong or a number;
      // not both kinds of number.
      const std::uint32_t allowed = kShared | kRightToLeft;
      const bool both_numbers =
          (seen_ & U_MASK(U_EUROPEAN_NUMBER)) != 0 && (seen_ & U_MASK(U_ARABIC_NUMBER)) != 0;
      direction.meets_bidi_rule = (seen_ & ~allowed) == 0 && !both_numbers &&
                                  (last & (kRightToLeft | U_MASK(U_EUROPEAN_NUMBER))) != 0;
    } else if (first_ == U_LEFT_TO_RIGHT) {
      // Rules 5 and 6: left-to-right classes, numbers and neutrals; the end L or EN.
      const std::uint32_t allowed = kShared | U_MASK(U_LEFT_TO_RIGHT);
      direction.meets_bidi_rule =
          (seen_ & ~allowed) == 0 && (last & (U_MASK(U_LEFT_TO_RIGHT) | U_MASK(U_EUROPEAN_NUMBER))) != 0;
    }
    return direction;
  }

 private:
  std::size_t count_ = 0;
  UCharDirection first_ = U_CHAR_DIRECTION_COUNT;
  UCharDirection last_ = U_CHAR_DIRECTION_COUNT;
  std::uint32_t seen_ = 0;
};

UCharDirection ascii_direction(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return U_LEFT_TO_RIGHT;
  if (c >= '0' && c <= '9') return U_EUROPEAN_NUMBER;
  return u_charDirection(c);
}

}  // namespace

LabelDirection ascii_label_direction(std::string_view label) {
  DirectionTally tally;
  for (const unsigned char c : label) tally.add(ascii_direction(c));
  return tally.result();
}

QuickLabel quick_label_to_ascii(std::string_view label, std::string& out, LabelDirection& direction) {
  const UNormalizer2* mapping = uts46_mapping();
  if (mapping == nullptr) return QuickLabel::kNotQuick;
  std::array<char32_t, kMaxQuickCodePoints> points;
  std::array<UChar, 2 * kMaxQuickCodePoints> utf16;
  std::size_t count = 0;
  int32_t units = 0;
  bool beyond_ascii = false;
  DirectionTally tally;
  for (std::size_t i = 0; i < label.size();) {
    if (count == points.size()) return QuickLabel::kNotQuick;
    const auto byte = static_cast<unsigned char>(label[i]);
    char32_t c = byte;
    if (byte >= 0x80) {
      c = next_code_point(label, i);
      if (!is_quick_code_point(c, count == 0)) return QuickLabel::kNotQuick;
      tally.add(u_charDirection(static_cast<UChar32>(c)));
      beyond_ascii = true;
    } else {
      // UTS #46 lowercases ASCII letters; other ASCII than letters, digits and "-" is rare in a
      // label and left to the whole pass.
      if (byte >= 'A' && byte <= 'Z') {
        c = byte | 0x20;
      } else if (!((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-')) {
        return QuickLabel::kNotQuick;
      }
      tally.add(ascii_direction(byte));
      ++i;
    }
    points[count++] = c;
    U16_APPEND_UNSAFE(utf16.data(), units, static_cast<UChar32>(c));
  }
  // An "xn--" label is decoded and checked by the whole pass.
  const bool ace_prefix = count >= 4 && points[0] == 'x' && points[1] == 'n' && points[2] == '-' && points[3] == '-';
  if (!beyond_ascii || ace_prefix) return QuickLabel::kNotQuick;
  UErrorCode status = U_ZERO_ERROR;
  const UBool unchanged = unorm2_isNormalized(mapping, utf16.data(), units, &status);
  if (U_FAILURE(status) || !unchanged) return QuickLabel::kNotQuick;

  const std::size_t start = out.size();
  out += "xn--";
  if (!punycode_encode(std::u32string_view(points.data(), count), out)) {
    out.resize(start);
    return QuickLabel::kNotQuick;
  }
  direction = tally.result();
  return QuickLabel::kConverted;
}

}  // namespace brenvo::web
