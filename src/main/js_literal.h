#pragma once

// Outside text (URLs from the command line, a later launch or a page) reaches a page only as a
// string literal inside one of the program's fixed scripts. These helpers write that literal so
// that nothing in the text can end it early or end the script around it: the program's string
// escaper (formats/escape.h) with its script option. Pure functions; safe from any thread.

#include <string>
#include <string_view>

#include "formats/escape.h"

namespace brenvo {

using JsQuote = formats::Quote;

// Appends the content of a JavaScript string literal (without its quotes) that evaluates to
// `text`. Besides the backslash and the quote character it escapes every control character,
// U+2028 and U+2029 (line terminators inside older JavaScript string literals) and "<" (so the
// text cannot close a script element). Text that is not valid UTF-8 is written lossily.
inline void append_js_string_content(std::string& out, std::string_view text, JsQuote quote) {
  formats::append_escaped(out, text, {.quote = quote, .for_script = true});
}

// The whole literal, quotes included. With double quotes the literal is also a valid JSON string.
inline std::string js_string_literal(std::string_view text, JsQuote quote = JsQuote::Double) {
  return formats::quoted(text, {.quote = quote, .for_script = true});
}

}  // namespace brenvo
