#include "context/manifests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "context/grant.h"
#include "main/own_command_names.h"

namespace brenvo::context {
namespace {

std::vector<std::string> keys_of(const auto& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

TEST(ManifestMapTest, HoldsSixteenManifestsWithTheOwnOneFirst) {
  const ManifestMap manifests = build_manifest_map(kOwnCommandNames);
  EXPECT_EQ(
      keys_of(manifests),
      (std::vector<std::string>{"__app-acl__", "core", "core:app", "core:event", "core:image", "core:menu",
                                "core:path", "core:resources", "core:tray", "core:webview", "core:window",
                                "deep-link", "dialog", "notification", "shell", "window-state"}));
}

TEST(ManifestMapTest, EachComponentHasTwoPermissionsPerCommand) {
  const ManifestMap manifests = build_manifest_map(kOwnCommandNames);
  const std::pair<const char*, std::size_t> expected[] = {
      {"__app-acl__", 30}, {"core", 0},          {"core:app", 30},     {"core:event", 8},
      {"core:image", 10},  {"core:menu", 44},    {"core:path", 16},    {"core:resources", 2},
      {"core:tray", 24},   {"core:webview", 36}, {"core:window", 156}, {"deep-link", 8},
      {"dialog", 10},      {"notification", 32}, {"shell", 10},        {"window-state", 6}};
  std::size_t platform_permissions = 0;
  for (const auto& [name, count] : expected) {
    const PermissionManifest& manifest = manifests.at(name);
    EXPECT_EQ(manifest.entries.size(), count) << name;
    if (std::string_view(name) != kOwnManifestKey) platform_permissions += manifest.entries.size();
    EXPECT_TRUE(manifest.permission_sets.empty()) << name;
    EXPECT_FALSE(manifest.scope_schema.has_value()) << name;

    // All allow- identifiers first, then all deny- ones, each an exact twin of the other.
    const std::vector<std::string> ids = keys_of(manifest.entries);
    for (std::size_t i = 0; i < ids.size() / 2; ++i) {
      const PermissionEntry& allow = manifest.entries.at(ids[i]);
      const PermissionEntry& deny = manifest.entries.at(ids[i + ids.size() / 2]);
      ASSERT_EQ(allow.allow_commands.size(), 1u) << ids[i];
      EXPECT_TRUE(allow.deny_commands.empty()) << ids[i];
      ASSERT_EQ(deny.deny_commands.size(), 1u) << deny.identifier;
      EXPECT_TRUE(deny.allow_commands.empty()) << deny.identifier;
      EXPECT_EQ(allow.allow_commands[0], deny.deny_commands[0]);
      EXPECT_EQ(allow.identifier, allow_permission_identifier(allow.allow_commands[0]));
      EXPECT_EQ(deny.identifier, deny_permission_identifier(deny.deny_commands[0]));
      EXPECT_EQ(ids[i], allow.identifier);
      // Identifiers join words with "-", command names with "_".
      EXPECT_EQ(allow.identifier.find('_'), std::string::npos);
      EXPECT_EQ(allow.allow_commands[0].find('-'), std::string::npos);
      for (const PermissionEntry* entry : {&allow, &deny}) {
        EXPECT_FALSE(entry->description.has_value());
        EXPECT_FALSE(entry->allow_scope || entry->deny_scope || entry->platforms || entry->manifest_version);
      }
    }
  }
  EXPECT_EQ(platform_permissions, 392u);
}

TEST(ManifestMapTest, OwnManifestAllowsAndDeniesEachOwnCommandOnce) {
  const PermissionManifest own = build_manifest_map(kOwnCommandNames).at("__app-acl__");
  EXPECT_FALSE(own.default_set.has_value());
  EXPECT_EQ(own.find_set("default"), nullptr);
  const std::vector<std::string> ids = keys_of(own.entries);
  EXPECT_EQ(ids.front(), "allow-clear-watch-folder");
  EXPECT_EQ(ids[14], "allow-window-minimize");
  EXPECT_EQ(ids[15], "deny-clear-watch-folder");
  EXPECT_EQ(ids.back(), "deny-window-minimize");

  const PermissionEntry* allow = own.find_permission("allow-window-close");
  ASSERT_NE(allow, nullptr);
  EXPECT_EQ(allow->allow_commands, std::vector<std::string>{"window_close"});
  EXPECT_TRUE(allow->deny_commands.empty());
  const PermissionEntry* deny = own.find_permission("deny-window-close");
  ASSERT_NE(deny, nullptr);
  EXPECT_TRUE(deny->allow_commands.empty());
  EXPECT_EQ(deny->deny_commands, std::vector<std::string>{"window_close"});
  EXPECT_EQ(own.find_permission("allow-window-hide"), nullptr);
}

// The own manifest and the grant come from the names handed in, and from nothing else.
TEST(ManifestMapTest, OwnManifestAndGrantFollowTheHandedNames) {
  constexpr std::string_view kNames[] = {"zeta_task", "alpha"};
  const ManifestMap manifests = build_manifest_map(kNames);
  EXPECT_EQ(keys_of(manifests.at("__app-acl__").entries),
            (std::vector<std::string>{"allow-alpha", "allow-zeta-task", "deny-alpha", "deny-zeta-task"}));
  EXPECT_EQ(manifests.size(), 16u);

  const AccessGrant grant = app_grant(kNames);
  EXPECT_EQ(std::vector<std::string>(grant.permissions.begin(), grant.permissions.begin() + 3),
            (std::vector<std::string>{"allow-zeta-task", "allow-alpha", "core:default"}));
  auto table = resolve_grant(grant, manifests);
  ASSERT_TRUE(table) << table.error();
  EXPECT_TRUE(table->allowed.contains("zeta_task"));
  EXPECT_FALSE(table->allowed.contains("window_close"));

  EXPECT_TRUE(build_manifest_map({}).at("__app-acl__").entries.empty());
}

TEST(ManifestMapTest, DefaultSetsKeepTheirListedOrder) {
  const ManifestMap manifests = build_manifest_map(kOwnCommandNames);
  const PermissionSet& core = *manifests.at("core").default_set;
  EXPECT_EQ(core.identifier, "default");
  EXPECT_EQ(core.members,
            (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                      "core:webview:default", "core:app:default", "core:image:default",
                                      "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(
      manifests.at("dialog").default_set->members,
      (std::vector<std::string>{"allow-ask", "allow-confirm", "allow-message", "allow-save", "allow-open"}));
  EXPECT_EQ(manifests.at("core:event").default_set->members,
            (std::vector<std::string>{"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}));
  const std::vector<std::string>& window = manifests.at("core:window").default_set->members;
  EXPECT_EQ(window.front(), "allow-get-all-windows");
  EXPECT_EQ(window.back(), "allow-internal-toggle-maximize");

  // Sizes, and what share of each component's commands the default set allows.
  const struct {
    const char* component;
    std::size_t members;
  } sizes[] = {{"core:app", 8},     {"core:event", 4},     {"core:image", 5}, {"core:menu", 22},
               {"core:path", 8},    {"core:resources", 1}, {"core:tray", 12}, {"core:webview", 4},
               {"core:window", 28}, {"deep-link", 1},      {"dialog", 5},     {"notification", 16},
               {"shell", 1},        {"window-state", 3}};
  for (const auto& s : sizes) {
    const PermissionManifest& manifest = manifests.at(s.component);
    ASSERT_TRUE(manifest.default_set) << s.component;
    EXPECT_EQ(manifest.default_set->description, "") << s.component;
    EXPECT_EQ(manifest.default_set->members.size(), s.members) << s.component;
    std::set<std::string> distinct;
    for (const std::string& member : manifest.default_set->members) {
      EXPECT_TRUE(member.starts_with("allow-")) << member;
      EXPECT_NE(manifest.find_permission(member), nullptr) << s.component << " " << member;
      distinct.insert(member);
    }
    EXPECT_EQ(distinct.size(), s.members) << s.component;
  }
}

TEST(ManifestMapTest, SpecificCommandsAreWhereTheyBelong) {
  const ManifestMap manifests = build_manifest_map(kOwnCommandNames);
  const auto& window_default = manifests.at("core:window").default_set->members;
  auto in_default = [&](std::string_view id) {
    return std::find(window_default.begin(), window_default.end(), id) != window_default.end();
  };
  EXPECT_TRUE(in_default("allow-internal-toggle-maximize"));
  EXPECT_FALSE(in_default("allow-toggle-maximize"));
  EXPECT_FALSE(in_default("allow-start-dragging"));
  EXPECT_NE(manifests.at("core:window").find_permission("allow-set-size-constraints"), nullptr);
  EXPECT_NE(manifests.at("shell").find_permission("deny-stdin-write"), nullptr);
  EXPECT_EQ(manifests.at("shell").default_set->members, std::vector<std::string>{"allow-open"});
}

}  // namespace
}  // namespace brenvo::context
