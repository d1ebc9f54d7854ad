#pragma once

// The shell's access check: the resolved AccessTable and the admission of each page call.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/url.h"

namespace brenvo::context {

struct CommandRule;

// Where a call comes from: one of the shell's own local pages, or a remote page with its
// current URL (read by the native side, never from the call's message).
struct CallOrigin {
  bool local = false;
  const web::Url* url = nullptr;  // set for a remote origin
  static CallOrigin local_page() { return {true, nullptr}; }
  static CallOrigin remote(const web::Url& page_url) { return {false, &page_url}; }
};

// "Command " + key + " not allowed by ACL".
std::string not_allowed_text(std::string_view key);

// Holds the permission manifests and the resolved AccessTable (both defined by the context's
// own headers) and answers the command bridge.
class AccessCheck {
 public:
  // The rules that admit a call of `key` (the name exactly as the page sent it), in table order;
  // nothing when the call is refused.
  std::optional<std::vector<const CommandRule*>> admit(std::string_view key, std::string_view window_label,
                                                       std::string_view webview_label,
                                                       const CallOrigin& origin) const;
  // The context's build fills in the members it needs (manifests, table) below this line.
};
