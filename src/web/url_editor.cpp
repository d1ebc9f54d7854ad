/*
 * Applies component edits to a parsed Url by forwarding to its private editing steps; the
 * credential setters percent-encode only the part they change and rewrite both credentials
 * together.
 */
#include "web/url_editor.h"

#include "web/percent_encode.h"

namespace brenvo::web {

// https://url.spec.whatwg.org/#set-the-username
void UrlEditor::set_username(Url& url, std::string_view username) {
  if (!url.has_host_) return;
  std::string encoded;
  append_percent_encoded(encoded, username, EncodeSet::kUserinfo);
  // The password is copied first because it is a view into the text that replace_credentials
  // rewrites.
  url.replace_credentials(encoded, std::string(url.password()));
}

// https://url.spec.whatwg.org/#set-the-password
void UrlEditor::set_password(Url& url, std::string_view password) {
  if (!url.has_host_) return;
  std::string encoded;
  append_percent_encoded(encoded, password, EncodeSet::kUserinfo);
  // Copied for the same reason: username() is a view into the text being replaced.
  url.replace_credentials(std::string(url.username()), encoded);
}

void UrlEditor::set_scheme(Url& url, std::string_view scheme) { url.replace_scheme(scheme); }

void UrlEditor::clear_path(Url& url, bool opaque) { url.replace_path("", opaque); }

void UrlEditor::set_query(Url& url, std::optional<std::string_view> query) { url.replace_query(query); }

void UrlEditor::set_fragment(Url& url, std::optional<std::string_view> fragment) {
  url.replace_fragment(fragment);
}

}  // namespace brenvo::web
