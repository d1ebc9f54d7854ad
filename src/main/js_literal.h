#pragma once

// Outside text (URLs from the command line, a later launch or a page) reaches a page only as a
// string literal inside one of the program's fixed scripts. These helpers write that literal so
// that nothing in the text can end it early or end the script around it.

#include <string>
#include <string_view>

namespace brenvo {

enum class JsQuote { Double, Single };

// Appends the content of a JavaScript string literal (without its quotes) that evaluates to
// `text`. Besides the backslash and the quote character it escapes every control character,
// U+2028 and U+2029 (line terminators inside older JavaScript string literals) and "<" (so the
// text cannot close a script element). Text that is not valid UTF-8 is written lossily.
void append_js_string_content(std::string& out, std::string_view text, JsQuote quote);

// The whole literal, quotes included. With double quotes the literal is also a valid JSON string.
std::string js_string_literal(std::string_view text, JsQuote quote = JsQuote::Double);

}  // namespace brenvo
