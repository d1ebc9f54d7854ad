#pragma once

// The sixteen permission manifests the program carries: its own (`__app-acl__`, two permissions
// per own command, from the names the program hands in) and the fifteen of the window shell's
// components.

#include <array>
#include <span>
#include <string_view>

#include "context/permissions.h"

namespace brenvo::context {

// One component of the shell: its commands in byte order and its default set's members in the
// set's own (unsorted) order.
struct ComponentPermissions {
  std::string_view name;
  std::span<const std::string_view> commands;
  std::span<const std::string_view> default_members;
};

// "allow-" or "deny-" followed by the command's name with every "_" turned into "-".
std::string allow_permission_identifier(std::string_view command);
std::string deny_permission_identifier(std::string_view command);

// The allow and deny permission of every command, and nothing else.
PermissionManifest manifest_from_commands(std::span<const std::string_view> commands);

// `__app-acl__` (the manifest of `own_commands`) first, then the shell's components.
ManifestMap build_manifest_map(OwnCommandNames own_commands);

}  // namespace brenvo::context
