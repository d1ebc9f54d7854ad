#pragma once

// The resolved grant: for every command key it reaches, the rules under which a call of it is
// admitted. Patterns are compiled once and shared by every rule that uses them.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "web/label_pattern.h"
#include "web/url_pattern/url_pattern.h"

namespace brenvo::context {

// A cheap first look at a page URL, taken from a pattern's scheme and host when they are plain
// text ("https", "brenvohq.com") or a wildcard before plain text ("*.brenvohq.com"). It only
// ever turns away URLs that the pattern cannot match; the pattern decides the rest.
class PagePrefilter {
 public:
  static PagePrefilter of(const web::UrlPattern& pattern);
  bool may_match(const web::Url& url) const;

 private:
  enum class Host : std::uint8_t { kAny, kExact, kSuffix };
  std::optional<std::string> scheme_;
  Host host_kind_ = Host::kAny;
  std::string host_;
};

// A remote origin: a compiled URL pattern with the text it was compiled from, and its place in
// AccessTable::url_patterns.
struct RemoteOriginPattern {
  std::string text;
  web::UrlPattern pattern;
  std::size_t index = 0;
  PagePrefilter prefilter;

  bool matches(const web::Url& url) const { return prefilter.may_match(url) && pattern.test(url); }
};

// The pages a rule covers: the shell's own local pages, or the remote pages of one pattern.
struct CommandOrigin {
  std::shared_ptr<const RemoteOriginPattern> remote;  // null for the local pages

  bool local() const { return remote == nullptr; }
};

struct CommandRule {
  CommandOrigin origin;
  std::vector<std::shared_ptr<const web::LabelPattern>> window_patterns;
  std::vector<std::shared_ptr<const web::LabelPattern>> webview_patterns;
  std::optional<std::uint64_t> scope_id;  // into AccessTable::command_scopes
};

struct ScopeRecord {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

using CommandRuleMap = std::map<std::string, std::vector<CommandRule>, std::less<>>;

struct AccessTable {
  CommandRuleMap allowed;  // command key to its rules, keys in byte order
  CommandRuleMap denied;   // keys refused whatever their rules say
  std::map<std::uint64_t, ScopeRecord> command_scopes;
  std::map<std::string, ScopeRecord, std::less<>> global_scopes;  // by component
  bool app_commands_checked = false;

  // Every distinct URL pattern the rules use, by RemoteOriginPattern::index.
  std::vector<std::shared_ptr<const RemoteOriginPattern>> url_patterns;
};

}  // namespace brenvo::context
