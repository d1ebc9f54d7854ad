#pragma once

// The shell's access check: the resolved AccessTable and the admission of each page call.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/access_table.h"
#include "context/permissions.h"
#include "web/url.h"

namespace brenvo::context {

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
//
// The check only reads after it is made, so any number of threads may ask it at once.
class AccessCheck {
 public:
  AccessCheck() = default;  // holds nothing and refuses every call
  AccessCheck(ManifestMap manifests, AccessTable table);

  // The rules that admit a call of `key` (the name exactly as the page sent it), in table order;
  // nothing when the call is refused.
  std::optional<std::vector<const CommandRule*>> admit(std::string_view key, std::string_view window_label,
                                                       std::string_view webview_label,
                                                       const CallOrigin& origin) const;

  // Whether a call would be admitted, without collecting its rules.
  bool admits(std::string_view key, std::string_view window_label, std::string_view webview_label,
              const CallOrigin& origin) const;

  const ManifestMap& manifests() const { return manifests_; }
  const AccessTable& table() const { return table_; }

 private:
  // Calls `on_rule` with every rule that passes, in table order, until it returns false; false
  // when the key is denied or unknown.
  template <class OnRule>
  bool visit_passing_rules(std::string_view key, std::string_view window_label,
                           std::string_view webview_label, const CallOrigin& origin, OnRule&& on_rule) const;

  ManifestMap manifests_;
  AccessTable table_;
};

}  // namespace brenvo::context
