#pragma once

// The common case of UTS #46 ToASCII for one label, with the URL parser's flags (see idna.h),
// in a fraction of the time of ICU's whole pass: a label whose code points all stand for
// themselves (UTS #46 maps none of them, and the label is in NFC), none of them right-to-left,
// a joiner or a combining mark at the start, becomes "xn--" and its Punycode. Whatever else a
// label holds is left to ICU's pass (the caller's), which then gives the answer: the two agree
// on every label this converts. Safe from any thread.

#include <string>
#include <string_view>

namespace brenvo::web {

enum class QuickLabel {
  kConverted,    // the label's ASCII form was appended to the output
  kNotQuick,     // nothing was appended: the label needs ICU's pass
  kRightToLeft,  // nothing was appended: the label holds a right-to-left code point, so the
                 // Bidi rule applies to the whole domain, which needs ICU's pass as a whole
};

// Converts `label` (valid UTF-8, no "."; at least one code point past ASCII), appending its
// ASCII form to `out`.
QuickLabel quick_label_to_ascii(std::string_view label, std::string& out);

}  // namespace brenvo::web
