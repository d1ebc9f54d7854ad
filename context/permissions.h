#pragma once

// The permission model: each component defines its permissions in a PermissionManifest, and the
// context keeps every manifest in one map keyed by component name. Optional fields keep absent
// and empty apart: an absent description is not an empty one.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brenvo::context {

enum class TargetPlatform { kWindows, kMacOS, kLinux, kAndroid, kIOS };

struct PermissionEntry {
  std::string identifier;
  std::optional<std::string> description;
  std::vector<std::string> allow_commands;
  std::vector<std::string> deny_commands;
  std::optional<std::vector<nlohmann::json>> allow_scope;
  std::optional<std::vector<nlohmann::json>> deny_scope;
  std::optional<std::vector<TargetPlatform>> platforms;  // absent: everywhere
  std::optional<std::uint32_t> manifest_version;         // positive when present
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  // Permission identifiers of the same component, or "component:identifier" references.
  std::vector<std::string> members;
};

struct PermissionManifest {
  std::optional<PermissionSet> default_set;  // reached as "default"
  std::map<std::string, PermissionEntry, std::less<>> entries;
  std::map<std::string, PermissionSet, std::less<>> permission_sets;
  std::optional<nlohmann::json> scope_schema;

  const PermissionEntry* find_permission(std::string_view identifier) const;
  // "default" names the default set; other identifiers are looked up in `permission_sets`.
  const PermissionSet* find_set(std::string_view identifier) const;
};

// Component name to manifest, in byte order of the names.
using ManifestMap = std::map<std::string, PermissionManifest, std::less<>>;

// The key of the program's own manifest; "_" sorts it before every component of the shell.
inline constexpr std::string_view kOwnManifestKey = "__app-acl__";
inline constexpr std::string_view kDefaultSetIdentifier = "default";

// The names of the program's own commands, in byte order. The table belongs to the program, which
// hands the names to whatever builds the context from them.
using OwnCommandNames = std::span<const std::string_view>;

}  // namespace brenvo::context
