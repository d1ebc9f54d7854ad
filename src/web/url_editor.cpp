#include "web/url_editor.h"

#include <utility>

#include "web/percent_encode.h"

namespace brenvo::web {

void UrlEditor::set_username(Url& url, std::string_view username) {
  url.username_.clear();
  append_percent_encoded(url.username_, username, EncodeSet::kUserinfo);
  url.reserialize();
}

void UrlEditor::set_password(Url& url, std::string_view password) {
  url.password_.clear();
  append_percent_encoded(url.password_, password, EncodeSet::kUserinfo);
  url.reserialize();
}

void UrlEditor::set_scheme(Url& url, std::string_view scheme) {
  url.scheme_.assign(scheme);
  url.reserialize();
}

void UrlEditor::clear_path(Url& url, bool opaque) {
  url.has_opaque_path_ = opaque;
  url.opaque_path_.clear();
  url.path_.clear();
  url.reserialize();
}

void UrlEditor::set_query(Url& url, std::optional<std::string> query) {
  url.query_ = std::move(query);
  url.reserialize();
}

void UrlEditor::set_fragment(Url& url, std::optional<std::string> fragment) {
  url.fragment_ = std::move(fragment);
  url.reserialize();
}

}  // namespace brenvo::web
