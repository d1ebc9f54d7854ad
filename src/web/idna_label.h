#pragma once

// The common case of UTS #46 ToASCII for one label, with the URL parser's flags (see idna.h),
// in a fraction of the time of ICU's whole pass: a label whose code points all stand for
// themselves (UTS #46 maps none of them, and the label is in NFC), none of them a joiner or a
// combining mark at the start, becomes "xn--" and its Punycode. Whatever else a
// label holds is left to ICU's pass (the caller's), which then gives the answer: the two agree
// on every label this converts. Safe from any thread.

#include <string>
#include <string_view>

namespace brenvo::web {

enum class QuickLabel {
  kConverted,  // the label's ASCII form was appended to the output
  kNotQuick,   // nothing was appended: the label needs ICU's pass
};

// What the Bidi rule (RFC 5893 section 2) asks of a domain, for one label: whether the label makes
// the domain a Bidi domain (it holds a code point of class R, AL or AN), and whether it meets
// the rule, which every label of a Bidi domain must.
struct LabelDirection {
  bool right_to_left = false;
  bool meets_bidi_rule = false;
};

// Converts `label` (valid UTF-8, no "."; at least one code point past ASCII), appending its
// ASCII form to `out` and telling its direction. A label of a Bidi domain is valid only when
// every label of the domain meets the rule: that is the caller's to check.
QuickLabel quick_label_to_ascii(std::string_view label, std::string& out, LabelDirection& direction);

// The direction of an ASCII label.
LabelDirection ascii_label_direction(std::string_view label);

}  // namespace brenvo::web
