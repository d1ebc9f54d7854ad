#pragma once

// The one string escaper of the program: JSON strings and the JavaScript string literals that
// carry outside text into the program's fixed page scripts differ only in the options below.
// Pure functions; safe from any thread.

#include <string>
#include <string_view>

namespace brenvo::formats {

enum class Quote { Double, Single };

struct EscapeOptions {
  // The quote character around the text; only that one is escaped.
  Quote quote = Quote::Double;
  // Also escapes "<" (so the text cannot close a script element) and U+2028 and U+2029 (line
  // terminators inside older JavaScript string literals), as \u003c, \u2028 and \u2029.
  bool for_script = false;
};

// Appends the content of a string literal (without its quotes) that reads back as `text`: the
// backslash and the quote character get a backslash, the control characters below U+0020 are
// written \b \f \n \r \t or \u00xx, everything else is copied as it stands. Text that is not
// valid UTF-8 is written lossily. With double quotes and without for_script the output is the
// standard JSON escaping.
void append_escaped(std::string& out, std::string_view text, EscapeOptions options = {});

// The whole literal, quotes included.
std::string quoted(std::string_view text, EscapeOptions options = {});

}  // namespace brenvo::formats
