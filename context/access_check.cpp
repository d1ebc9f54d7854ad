#include "context/access_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace brenvo::context {

namespace {

// Many rules share a few patterns (the table compiles each distinct one once), so within one
// call each pattern is tested at most once and its verdict reused by the later rules.
template <class Pattern, std::size_t Capacity = 8>
class VerdictCache {
 public:
  template <class Test>
  bool verdict(const Pattern* pattern, Test&& test) {
    for (std::size_t i = 0; i < size_; ++i)
      if (entries_[i].pattern == pattern) return entries_[i].verdict;
    const bool verdict = test(*pattern);
    if (size_ < Capacity) entries_[size_++] = {pattern, verdict};
    return verdict;
  }

 private:
  struct Entry {
    const Pattern* pattern = nullptr;
    bool verdict = false;
  };
  std::array<Entry, Capacity> entries_{};
  std::size_t size_ = 0;
};

// Plain ASCII text without wildcards matches only itself, code point for code point; the
// general matcher decodes the label first.
bool label_matches(const web::LabelPattern& pattern, std::string_view label) {
  const std::string& text = pattern.text();
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80 || c == '*' || c == '?' || c == '[';
  });
  return plain ? text == label : pattern.matches(label);
}

class LabelVerdicts {
 public:
  explicit LabelVerdicts(std::string_view label) : label_(label) {}

  bool any_matches(const std::vector<std::shared_ptr<const web::LabelPattern>>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [this](const auto& pattern) {
      return cache_.verdict(pattern.get(),
                            [this](const web::LabelPattern& p) { return label_matches(p, label_); });
    });
  }

 private:
  std::string_view label_;
  VerdictCache<web::LabelPattern> cache_;
};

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

  LabelVerdicts webview(webview_label);
  LabelVerdicts window(window_label);
  VerdictCache<RemoteOriginPattern> remote_pages;
  bool any = false;
  for (const CommandRule& rule : found->second) {
    if (rule.origin.local() != origin.local) continue;
    // Labels before the URL: a window of another label can call nothing at all.
    if (!webview.any_matches(rule.webview_patterns) && !window.any_matches(rule.window_patterns)) continue;
    if (!origin.local &&
        !remote_pages.verdict(rule.origin.remote.get(),
                              [&](const RemoteOriginPattern& remote) { return remote.matches(*origin.url); }))
      continue;
    any = true;
    if (!on_rule(rule)) break;
  }
  return any;
}

std::optional<std::vector<const CommandRule*>> AccessCheck::admit(std::string_view key,
                                                                  std::string_view window_label,
                                                                  std::string_view webview_label,
                                                                  const CallOrigin& origin) const {
  // Gathered on the stack first, so an admitted call costs one allocation and a refused one none.
  std::array<const CommandRule*, 16> gathered;
  std::size_t count = 0;
  std::vector<const CommandRule*> overflow;
  const bool admitted =
      visit_passing_rules(key, window_label, webview_label, origin, [&](const CommandRule& rule) {
        if (count < gathered.size())
          gathered[count++] = &rule;
        else
          overflow.push_back(&rule);
        return true;
      });
  if (!admitted) return std::nullopt;
  std::vector<const CommandRule*> passing;
  passing.reserve(count + overflow.size());
  passing.assign(gathered.begin(), gathered.begin() + static_cast<std::ptrdiff_t>(count));
  passing.insert(passing.end(), overflow.begin(), overflow.end());
  return passing;
}

bool AccessCheck::admits(std::string_view key, std::string_view window_label, std::string_view webview_label,
                         const CallOrigin& origin) const {
  return visit_passing_rules(key, window_label, webview_label, origin,
                             [](const CommandRule&) { return false; });
}

}  // namespace brenvo::context
