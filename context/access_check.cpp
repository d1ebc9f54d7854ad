#include "context/access_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace brenvo::context {

namespace {

// Many rules share a few URL patterns; within one call each pattern is tested at most once.
class PatternVerdicts {
 public:
  explicit PatternVerdicts(const web::Url& url) : url_(url) {}

  bool matches(const RemoteOriginPattern& remote) {
    if (remote.index >= cached_.size()) return remote.pattern.test(url_);
    std::int8_t& verdict = cached_[remote.index];
    if (verdict == kUnknown) verdict = remote.pattern.test(url_) ? kYes : kNo;
    return verdict == kYes;
  }

 private:
  static constexpr std::int8_t kUnknown = 0, kYes = 1, kNo = -1;
  const web::Url& url_;
  std::array<std::int8_t, 8> cached_{};
};

bool any_label_matches(const std::vector<std::shared_ptr<const web::LabelPattern>>& patterns,
                       std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [label](const auto& pattern) { return pattern->matches(label); });
}

}  // namespace

std::string not_allowed_text(std::string_view key) {
  std::string text = "Command ";
  text += key;
  text += " not allowed by ACL";
  return text;
}

AccessCheck::AccessCheck(ManifestMap manifests, AccessTable table)
    : manifests_(std::move(manifests)), table_(std::move(table)) {}

template <class OnRule>
bool AccessCheck::visit_passing_rules(std::string_view key, std::string_view window_label,
                                      std::string_view webview_label, const CallOrigin& origin,
                                      OnRule&& on_rule) const {
  // Every key is checked, own commands included (the table is built with its own manifest).
  if (table_.denied.find(key) != table_.denied.end()) return false;
  const auto found = table_.allowed.find(key);
  if (found == table_.allowed.end()) return false;
  // A remote call without its page's URL has no origin that any rule could cover.
  if (!origin.local && origin.url == nullptr) return false;

  std::optional<PatternVerdicts> verdicts;
  if (!origin.local) verdicts.emplace(*origin.url);
  bool any = false;
  for (const CommandRule& rule : found->second) {
    // Labels first: they are cheap, and a window of another label can call nothing at all.
    if (!any_label_matches(rule.webview_patterns, webview_label) &&
        !any_label_matches(rule.window_patterns, window_label))
      continue;
    if (rule.origin.local() != origin.local) continue;
    if (!origin.local && !verdicts->matches(*rule.origin.remote)) continue;
    any = true;
    if (!on_rule(rule)) break;
  }
  return any;
}

std::optional<std::vector<const CommandRule*>> AccessCheck::admit(std::string_view key,
                                                                  std::string_view window_label,
                                                                  std::string_view webview_label,
                                                                  const CallOrigin& origin) const {
  std::vector<const CommandRule*> passing;
  const bool admitted = visit_passing_rules(key, window_label, webview_label, origin, [&](const CommandRule& rule) {
    passing.push_back(&rule);
    return true;
  });
  if (!admitted) return std::nullopt;
  return passing;
}

bool AccessCheck::admits(std::string_view key, std::string_view window_label, std::string_view webview_label,
                         const CallOrigin& origin) const {
  return visit_passing_rules(key, window_label, webview_label, origin, [](const CommandRule&) { return false; });
}

}  // namespace brenvo::context
