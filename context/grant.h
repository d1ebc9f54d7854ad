#pragma once

// The program's one grant and its resolution, against the permission manifests, into the
// AccessTable. Only the table is kept at run time.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "context/access_table.h"
#include "context/permissions.h"

namespace brenvo::context {

struct AccessGrant {
  std::string identifier;
  std::string description;
  std::vector<std::string> window_labels;        // window label patterns
  std::vector<std::string> webview_labels;       // web-view label patterns
  bool local_pages = false;                      // the shell's own local pages are covered
  std::vector<std::string> remote_url_patterns;  // URL Pattern constructor strings
  // Own permissions by identifier alone; another component's as "component:identifier".
  std::vector<std::string> permissions;
};

// Windows "main" and "oauth", local pages and https pages of the maker's two domains and their
// subdomains; the own commands and the chosen part of the shell's commands.
AccessGrant app_grant(OwnCommandNames own_commands);

// The table key of a command: an own command's name, or "plugin:" + the component without a
// leading "core:" + "|" + the command.
std::string command_key(std::string_view component, std::string_view command);

// Compiles an origin pattern. A search or hash left out or empty, and a pathname left out,
// empty or "/", match anything.
Result<web::UrlPattern> compile_origin_pattern(std::string_view text);

// Resolves the grant: each permission reached (a set stands for its members, recursively) adds,
// for every command it allows, one rule per origin to the command's key: the local rule first,
// then one per remote pattern in order. Nothing is merged: a command reached twice holds its rules
// twice. Fails on a pattern that does not compile or a reference that names nothing.
Result<AccessTable> resolve_grant(const AccessGrant& grant, const ManifestMap& manifests);

}  // namespace brenvo::context
