#include "web/idna.h"

#include <unicode/uidna.h>

#include <array>
#include <vector>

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
// ToASCII; false on any error that the URL parser's flags keep.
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
    out.assign(dest, static_cast<std::size_t>(length));
    return true;
  }
  return false;
}

// The last few conversions on this thread. The program meets the same hosts again and again,
// and one UTS #46 pass costs more than all the rest of parsing a URL. The conversion depends on
// nothing but its input, so a remembered answer is always the right one.
class RecentConversions {
 public:
  static constexpr std::size_t kEntries = 8;
  static constexpr std::size_t kMaxDomainLength = 128;

  const std::string* find(std::string_view domain) const {
    for (const Entry& entry : entries_) {
      if (entry.used && entry.domain == domain) return &entry.ascii;
    }
    return nullptr;
  }
  void remember(std::string_view domain, const std::string& ascii) {
    if (domain.size() > kMaxDomainLength) return;
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    entry.domain.assign(domain);
    entry.ascii = ascii;
    entry.used = true;
  }

 private:
  struct Entry {
    std::string domain;
    std::string ascii;
    bool used = false;
  };
  std::array<Entry, kEntries> entries_;
  std::size_t next_ = 0;
};

bool cached_unicode_to_ascii(std::string_view domain, std::string& out) {
  thread_local RecentConversions recent;
  if (const std::string* known = recent.find(domain)) {
    out = *known;
    return true;
  }
  if (!unicode_to_ascii(domain, out)) return false;
  recent.remember(domain, out);
  return true;
}

}  // namespace

// The domain parser (https://url.spec.whatwg.org/#concept-domain-to-ascii) with beStrict false. Steps 1 and 2
// (the strict run) only report a validation error and are skipped, step 3 is for beStrict, and steps 4 to 9
// are as written, with the ToASCII pass remembered per thread.
Result<std::string> domain_to_ascii(std::string_view domain) {
  std::string result;
  bool ascii = true;
  for (unsigned char c : domain) ascii = ascii && c < 0x80;
  if (ascii) {
    result.reserve(domain.size());
    for (unsigned char c : domain) result.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c));
  } else if (!cached_unicode_to_ascii(domain, result)) {
    return fail("invalid international domain name");
  }
  if (result.empty()) return fail("empty host");
  for (unsigned char c : result) {
    if (is_forbidden_domain_code_point(c)) return fail("invalid domain character");
  }
  return result;
}

}  // namespace brenvo::web
