#include "main/link_scripts.h"

#include "base/utf8.h"
#include "main/js_literal.h"

namespace brenvo {

std::string build_mailto_event_script(std::string_view url_text) {
  // Text that cannot be written as JSON becomes the empty string rather than a lossy copy.
  const std::string detail = is_valid_utf8(url_text) ? js_string_literal(url_text) : std::string("\"\"");
  std::string script = "window.dispatchEvent(new CustomEvent('brenvo:mailto', { detail: ";
  script += detail;
  script += " }));";
  return script;
}

std::string build_mailto_queue_script(const std::vector<std::string>& url_texts) {
  // A list that cannot be written as JSON is delivered as the empty list.
  bool writable = true;
  for (const auto& text : url_texts) writable = writable && is_valid_utf8(text);
  std::string list = "[";
  if (writable) {
    for (const auto& text : url_texts) {
      if (list.size() > 1) list += ',';
      list += js_string_literal(text);
    }
  }
  list += ']';

  std::string script =
      "(function(us){var q=window.__brenvoMailtoQueue=window.__brenvoMailtoQueue||[];"
      "for(var i=0;i<us.length;i++){q.push(us[i]);}"
      "window.dispatchEvent(new Event('brenvo:mailto-queued'));})(";
  script += list;
  script += ");";
  return script;
}

std::string build_oauth_hand_back_script(std::string_view address) {
  std::string script = "window.location.href = '";
  append_js_string_content(script, address, JsQuote::Single);
  script += "';";
  return script;
}

}  // namespace brenvo
