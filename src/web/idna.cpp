#include "web/idna.h"

#include <unicode/uchar.h>
#include <unicode/uidna.h>

#include <array>
#include <type_traits>
#include <vector>

#include "web/idna_label.h"
#include "web/punycode.h"

namespace brenvo::web {
namespace {

// Errors that UTS #46 reports only when CheckHyphens or VerifyDnsLength is set.
constexpr std::uint32_t kIgnoredIdnaErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                             UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                             UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// The ICU processor is immutable once opened and may be shared between threads.
const UIDNA* uts46() {
  static const UIDNA* const processor = [] {
    UErrorCode status = U_ZERO_ERROR;
    const uint32_t options = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                             UIDNA_NONTRANSITIONAL_TO_UNICODE;
    UIDNA* opened = uidna_openUTS46(options, &status);
    return U_SUCCESS(status) ? opened : nullptr;
  }();
  return processor;
}

// The domain parser ToASCII (https://url.spec.whatwg.org/#domain-parser-toascii) with beStrict false: Unicode
// ToASCII, appended to `out`; false on any error that the URL parser's flags keep.
bool unicode_to_ascii(std::string_view domain, std::string& out) {
  const UIDNA* processor = uts46();
  if (processor == nullptr || domain.size() > static_cast<std::size_t>(INT32_MAX / 4)) return false;
  std::array<char, 256> small;
  std::vector<char> large;
  char* dest = small.data();
  int32_t capacity = static_cast<int32_t>(small.size());
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length = uidna_nameToASCII_UTF8(
        processor, domain.data(), static_cast<int32_t>(domain.size()), dest, capacity, &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      large.resize(static_cast<std::size_t>(length));
      dest = large.data();
      capacity = length;
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnoredIdnaErrors) != 0) return false;
    out.append(dest, static_cast<std::size_t>(length));
    return true;
  }
  return false;
}

// True when a label of `ascii` (a ToASCII result) is right-to-left once decoded: it holds a code
// point of bidi class R, AL or AN (RFC 5893 section 1.4). Only "xn--" labels can be; a label that
// does not decode counts as right-to-left, the safe answer.
bool has_right_to_left_label(std::string_view ascii) {
  while (!ascii.empty()) {
    const std::size_t dot = ascii.find('.');
    const std::string_view label = ascii.substr(0, dot);
    ascii.remove_prefix(dot == std::string_view::npos ? ascii.size() : dot + 1);
    if (!label.starts_with("xn--")) continue;
    const auto decoded = punycode_decode(label.substr(4));
    if (!decoded) return true;
    for (const char32_t c : *decoded) {
      const UCharDirection direction = u_charDirection(static_cast<UChar32>(c));
      if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC ||
          direction == U_ARABIC_NUMBER) {
        return true;
      }
    }
  }
  return false;
}

// What one UTS #46 conversion found.
enum class Conversion { kInvalid, kLeftToRight, kRightToLeft };

// The last few conversions on this thread. The program meets the same hosts and the same labels
// again and again, and one UTS #46 pass costs more than all the rest of parsing a URL. The
// conversion depends on nothing but its input, so a remembered answer is always the right one.
//
// It holds its texts in place, not on the heap, so that nothing of it runs when a thread ends.
// The Windows build emulates thread-local storage and frees it at a thread's end before the
// destructors of the objects in it run: a destructor that freed a string found there would free
// whatever another thread had been given in that place meanwhile.
class RecentConversions {
 public:
  static constexpr std::size_t kEntries = 8;
  static constexpr std::size_t kMaxDomainLength = 128;
  static constexpr std::size_t kMaxAsciiLength = 256;

  // Appends what is remembered for `domain` to `out`; false when nothing is.
  bool append_known(std::string_view domain, std::string& out, Conversion& conversion) const {
    for (const Entry& entry : entries_) {
      if (entry.used && entry.domain() == domain) {
        out += entry.ascii();
        conversion = entry.conversion;
        return true;
      }
    }
    return false;
  }
  void remember(std::string_view domain, std::string_view ascii, Conversion conversion) {
    if (domain.size() > kMaxDomainLength || ascii.size() > kMaxAsciiLength) return;
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    entry.domain_length = domain.copy(entry.domain_text.data(), domain.size());
    entry.ascii_length = ascii.copy(entry.ascii_text.data(), ascii.size());
    entry.conversion = conversion;
    entry.used = true;
  }

 private:
  struct Entry {
    std::array<char, kMaxDomainLength> domain_text{};
    std::array<char, kMaxAsciiLength> ascii_text{};
    std::size_t domain_length = 0;
    std::size_t ascii_length = 0;
    Conversion conversion = Conversion::kInvalid;
    bool used = false;

    std::string_view domain() const { return {domain_text.data(), domain_length}; }
    std::string_view ascii() const { return {ascii_text.data(), ascii_length}; }
  };
  std::array<Entry, kEntries> entries_{};
  std::size_t next_ = 0;
};
static_assert(std::is_trivially_destructible_v<RecentConversions>,
              "a thread's recent conversions must need nothing done when the thread ends");

// UTS #46 on `domain` (a whole domain or some of its labels), remembered per thread: appends the
// ASCII form to `out` unless it fails.
Conversion append_unicode_to_ascii(std::string_view domain, std::string& out) {
  constinit thread_local RecentConversions recent;
  Conversion conversion = Conversion::kInvalid;
  if (recent.append_known(domain, out, conversion)) return conversion;
  const std::size_t start = out.size();
  if (!unicode_to_ascii(domain, out)) return Conversion::kInvalid;
  const std::string_view ascii = std::string_view(out).substr(start);
  conversion = has_right_to_left_label(ascii) ? Conversion::kRightToLeft : Conversion::kLeftToRight;
  recent.remember(domain, ascii, conversion);
  return conversion;
}

constexpr bool is_ascii_letter_digit_hyphen_or_underscore(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

constexpr char to_ascii_lower(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
}

// Whether `label` is ASCII, and then whether it is one that UTS #46 only lowercases: letters,
// digits, "-" and "_", not in "xn--" form (UTS #46 decodes those, and the decoded label may be
// right-to-left).
enum class AsciiLabel { kNo, kPlain, kOther };

AsciiLabel classify_ascii_label(std::string_view label) {
  bool plain = true;
  for (unsigned char c : label) {
    if (c >= 0x80) return AsciiLabel::kNo;
    plain = plain && is_ascii_letter_digit_hyphen_or_underscore(c);
  }
  const bool punycode = label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' &&
                        label[2] == '-' && label[3] == '-';
  return plain && !punycode ? AsciiLabel::kPlain : AsciiLabel::kOther;
}

enum class LabelwiseOutcome { kConverted, kInvalid, kNeedsWholeDomain };

// UTS #46 one label at a time: the ASCII labels are lowercased here, each other label is converted
// on its own, the common ones by quick_label_to_ascii, the rest by ICU (and remembered on its own,
// so hosts that share a label share the work). That gives
// what a pass over the whole domain gives as long as no label is right-to-left: mapping and
// normalisation never reach across a ".", and of the validity checks only the Bidi rule looks
// beyond its label (once one label is right-to-left, every label must pass it). So a right-to-left
// label anywhere, or an ASCII label that UTS #46 does more than lowercase, sends the whole domain
// through one pass instead.
LabelwiseOutcome labelwise_to_ascii(std::string_view domain, std::string& out) {
  std::string_view rest = domain;
  // The Bidi rule: once a label is right-to-left, every label must meet it. A domain where one
  // does not goes through ICU's pass as a whole, which gives its answer.
  bool bidi_domain = false;
  bool all_meet_bidi_rule = true;
  while (true) {
    const std::size_t dot = rest.find('.');
    const std::string_view label = rest.substr(0, dot);
    switch (classify_ascii_label(label)) {
      case AsciiLabel::kPlain:
        for (unsigned char c : label) out.push_back(to_ascii_lower(c));
        all_meet_bidi_rule = all_meet_bidi_rule && ascii_label_direction(label).meets_bidi_rule;
        break;
      case AsciiLabel::kOther:
        return LabelwiseOutcome::kNeedsWholeDomain;
      case AsciiLabel::kNo: {
        LabelDirection direction;
        if (quick_label_to_ascii(label, out, direction) == QuickLabel::kConverted) {
          bidi_domain = bidi_domain || direction.right_to_left;
          all_meet_bidi_rule = all_meet_bidi_rule && direction.meets_bidi_rule;
          break;
        }
        switch (append_unicode_to_ascii(label, out)) {
          case Conversion::kInvalid:
            return LabelwiseOutcome::kInvalid;
          case Conversion::kRightToLeft:
            return LabelwiseOutcome::kNeedsWholeDomain;
          case Conversion::kLeftToRight:
            break;
        }
        // Converted by ICU, so not right-to-left; whether it meets the rule is ICU's to say.
        all_meet_bidi_rule = false;
        break;
      }
    }
    if (dot == std::string_view::npos) break;
    out.push_back('.');
    rest.remove_prefix(dot + 1);
  }
  return bidi_domain && !all_meet_bidi_rule ? LabelwiseOutcome::kNeedsWholeDomain : LabelwiseOutcome::kConverted;
}

}  // namespace

// The domain parser (https://url.spec.whatwg.org/#concept-domain-to-ascii) with beStrict false. Steps 1 and 2
// (the strict run) only report a validation error and are skipped, step 3 is for beStrict, and steps 4 to 9
// are as written, with the ToASCII pass taken label by label where that gives the same answer and
// remembered per thread.
namespace {

Result<std::string> checked_ascii_domain(std::string result) {
  if (result.empty()) return fail("empty host");
  for (unsigned char c : result) {
    if (is_forbidden_domain_code_point(c)) return fail("invalid domain character");
  }
  return result;
}

}  // namespace

Result<std::string> domain_to_ascii_whole_pass(std::string_view domain) {
  std::string result;
  bool ascii = true;
  for (unsigned char c : domain) ascii = ascii && c < 0x80;
  if (ascii) {
    for (unsigned char c : domain) result.push_back(to_ascii_lower(c));
  } else if (!unicode_to_ascii(domain, result)) {
    return fail("invalid international domain name");
  }
  return checked_ascii_domain(std::move(result));
}

Result<std::string> domain_to_ascii(std::string_view domain) {
  std::string result;
  bool ascii = true;
  for (unsigned char c : domain) ascii = ascii && c < 0x80;
  if (ascii) {
    result.reserve(domain.size());
    for (unsigned char c : domain) result.push_back(to_ascii_lower(c));
  } else {
    result.reserve(domain.size() + 16);
    switch (labelwise_to_ascii(domain, result)) {
      case LabelwiseOutcome::kConverted:
        break;
      case LabelwiseOutcome::kInvalid:
        return fail("invalid international domain name");
      case LabelwiseOutcome::kNeedsWholeDomain:
        result.clear();
        if (append_unicode_to_ascii(domain, result) == Conversion::kInvalid) {
          return fail("invalid international domain name");
        }
        break;
    }
  }
  return checked_ascii_domain(std::move(result));
}

}  // namespace brenvo::web
