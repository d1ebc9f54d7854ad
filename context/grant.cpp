/*
 * Turns an AccessGrant into the AccessTable kept at run time. resolve_grant first compiles the
 * grant's label and URL patterns into a list of origin rules: one for local pages, when granted,
 * then one per remote pattern. GrantResolver then walks each permission reference through the
 * ManifestMap, expanding sets recursively. Under the key of every command a reached permission
 * allows or denies, it appends a copy of that whole list. app_grant builds the program's one
 * grant, and command_key fixes the key format.
 */
#include "context/grant.h"

#include <utility>

#include "context/config.h"
#include "context/manifests.h"
#include "context/page_pattern.h"

namespace brenvo::context {

namespace {

constexpr std::string_view kCorePrefix = "core:";
// Sets name sets; a chain this long can only be a loop.
constexpr int kMaxSetDepth = 16;

// Both views point into the string they were split from, or into the home name, so that string
// must outlive the ref.
struct PermissionRef {
  std::string_view component;
  std::string_view identifier;
};

// "component:identifier" splits at its last colon ("core:window:allow-close"); a bare identifier
// belongs to `home`, the component that names it.
PermissionRef split_reference(std::string_view reference, std::string_view home) {
  // Splitting at the last colon lets a component contain colons: "core:path:default" gives
  // component "core:path" and identifier "default".
  const std::size_t colon = reference.rfind(':');
  if (colon == std::string_view::npos) return {home, reference};
  return {reference.substr(0, colon), reference.substr(colon + 1)};
}

std::string reference_text(const PermissionRef& ref) {
  return std::string(ref.component) + ":" + std::string(ref.identifier);
}

// Holds only references. origin_rules_ must be complete before the first reach, because add_rules
// copies it at each call.
class GrantResolver {
 public:
  GrantResolver(const ManifestMap& manifests, AccessTable& table,
                const std::vector<CommandRule>& origin_rules)
      : manifests_(manifests), table_(table), origin_rules_(origin_rules) {}

  // A plain permission is looked up before a set of the same identifier, so the permission wins.
  // "core:window:allow-close" finds entry "allow-close" in "core:window" and adds rules under
  // "plugin:window|close".
  Status reach(const PermissionRef& ref, int depth) {
    if (depth > kMaxSetDepth) return fail("permission sets nest too deeply at " + reference_text(ref));
    const auto manifest = manifests_.find(ref.component);
    if (manifest == manifests_.end()) return fail("unknown permission " + reference_text(ref));
    if (const PermissionEntry* entry = manifest->second.find_permission(ref.identifier)) {
      add_rules(table_.allowed, ref.component, entry->allow_commands);
      add_rules(table_.denied, ref.component, entry->deny_commands);
      return {};
    }
    // Members resolve with this set's component as home, so a bare "allow-version" in the core:app
    // default set means "core:app:allow-version".
    if (const PermissionSet* set = manifest->second.find_set(ref.identifier)) {
      for (const std::string& member : set->members)
        BRENVO_TRY_STATUS(reach(split_reference(member, ref.component), depth + 1));
      return {};
    }
    return fail("unknown permission " + reference_text(ref));
  }

 private:
  // operator[] creates a key's list on first use, and each call appends the whole origin list
  // again. With one local and four remote rules, a command reached twice holds ten rules.
  void add_rules(CommandRuleMap& rules, std::string_view component,
                 const std::vector<std::string>& commands) {
    for (const std::string& command : commands) {
      std::vector<CommandRule>& list = rules[command_key(component, command)];
      list.insert(list.end(), origin_rules_.begin(), origin_rules_.end());
    }
  }

  const ManifestMap& manifests_;
  AccessTable& table_;
  const std::vector<CommandRule>& origin_rules_;
};

// Stops at the first text that fails and names it in the error. Patterns are shared through const
// shared_ptrs, so copies of the base rule share them rather than recompiling.
Result<std::vector<std::shared_ptr<const web::LabelPattern>>> compile_labels(
    const std::vector<std::string>& texts, std::string_view what) {
  std::vector<std::shared_ptr<const web::LabelPattern>> patterns;
  for (const std::string& text : texts) {
    auto pattern = web::LabelPattern::compile(text);
    if (!pattern)
      return fail("invalid " + std::string(what) + " label pattern \"" + text + "\": " + pattern.error());
    patterns.push_back(std::make_shared<const web::LabelPattern>(std::move(*pattern)));
  }
  return patterns;
}

}  // namespace

AccessGrant app_grant(OwnCommandNames own_commands) {
  AccessGrant grant;
  grant.identifier = "default";
  grant.description = "The program's windows, on its own pages and the maker's sites";
  grant.window_labels = {std::string(kMainWindowLabel), std::string(kOAuthWindowLabel)};
  grant.local_pages = true;
  // Each domain gives two patterns, its bare host and any subdomain, so this grant has four remote
  // patterns.
  for (std::string_view domain : {kMakerFirstDomain, kMakerSecondDomain}) {
    grant.remote_url_patterns.push_back("https://" + std::string(domain) + "/*");
    grant.remote_url_patterns.push_back("https://*." + std::string(domain) + "/*");
  }
  // Own permissions are bare identifiers, which resolve_grant homes to the own manifest; a command
  // "get_user" becomes "allow-get-user".
  for (std::string_view command : own_commands)
    grant.permissions.push_back(allow_permission_identifier(command));
  // The core:window default set has no close, hide, show, maximize or focus, so those allows are
  // named here one by one. "allow-is-maximized" and the three notification allows are also
  // default-set members, so those commands collect their rules twice.
  grant.permissions.insert(grant.permissions.end(), {
                                                        "core:default",
                                                        "core:window:allow-close",
                                                        "core:window:allow-hide",
                                                        "core:window:allow-maximize",
                                                        "core:window:allow-minimize",
                                                        "core:window:allow-set-focus",
                                                        "core:window:allow-show",
                                                        "core:window:allow-unmaximize",
                                                        "core:window:allow-is-maximized",
                                                        "notification:default",
                                                        "notification:allow-is-permission-granted",
                                                        "notification:allow-request-permission",
                                                        "notification:allow-notify",
                                                        "deep-link:default",
                                                        "shell:default",
                                                        "window-state:default",
                                                    });
  return grant;
}

// "core:window" with "close" gives "plugin:window|close". "deep-link" with "get_current" gives
// "plugin:deep-link|get_current". An own command keeps its bare name.
std::string command_key(std::string_view component, std::string_view command) {
  if (component == kOwnManifestKey) return std::string(command);
  if (component.starts_with(kCorePrefix)) component.remove_prefix(kCorePrefix.size());
  std::string key = "plugin:";
  key += component;
  key += '|';
  key += command;
  return key;
}

Result<web::UrlPattern> compile_origin_pattern(std::string_view text) {
  auto pattern = compile_page_pattern(text);
  if (!pattern) return fail("invalid URL pattern \"" + std::string(text) + "\": " + pattern.error());
  return pattern;
}

Result<AccessTable> resolve_grant(const AccessGrant& grant, const ManifestMap& manifests) {
  AccessTable table;
  std::vector<CommandRule> origin_rules;  // the rules one reached command receives, in order
  CommandRule base_rule;
  BRENVO_TRY(base_rule.window_patterns, compile_labels(grant.window_labels, "window"));
  BRENVO_TRY(base_rule.webview_patterns, compile_labels(grant.webview_labels, "web-view"));
  // The local rule has no remote origin and goes first, so every command's list starts with it.
  if (grant.local_pages) origin_rules.push_back(base_rule);
  for (const std::string& text : grant.remote_url_patterns) {
    BRENVO_TRY(web::UrlPattern pattern, compile_origin_pattern(text));
    PagePrefilter prefilter = PagePrefilter::of(pattern);
    auto remote = std::make_shared<const RemoteOriginPattern>(
        RemoteOriginPattern{text, std::move(pattern), table.url_patterns.size(), std::move(prefilter)});
    table.url_patterns.push_back(remote);
    CommandRule rule = base_rule;
    rule.origin.remote = std::move(remote);
    origin_rules.push_back(std::move(rule));
  }

  // Built only now because the resolver keeps a reference to origin_rules and copies it on every
  // add.
  GrantResolver resolver(manifests, table, origin_rules);
  for (const std::string& permission : grant.permissions)
    BRENVO_TRY_STATUS(resolver.reach(split_reference(permission, kOwnManifestKey), 0));
  // The program has its own manifest, so calls of its own commands are checked as well.
  table.app_commands_checked = true;
  return table;
}

}  // namespace brenvo::context
