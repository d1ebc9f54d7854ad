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
#include "web/url_pattern.h"

namespace brenvo::context {

// A remote origin: a compiled URL pattern with the text it was compiled from. `index` is its
// place in AccessTable::url_patterns, so one check tests each distinct pattern at most once.
struct RemoteOriginPattern {
  std::string text;
  web::UrlPattern pattern;
  std::size_t index = 0;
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
