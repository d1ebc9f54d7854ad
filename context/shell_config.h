#pragma once

// The shell's configuration record with the program's own values, and the package details.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "context/semver.h"

namespace brenvo::context {

// The program's configuration record. The Qt shell reads the name, version, identifier,
// global_api and plugin_settings. The other settings of a window shell keep their defaults, as
// the program relies on, and this shell has none of them: it creates no window by itself (windows
// "main" and "oauth" are made in code), has no tray icon file, adds no content-security policy or
// prototype freezing, serves no file of the disk to pages and has no updater of its own.
struct ShellConfig {
  std::string product_name;
  std::string version;     // the version text
  std::string identifier;  // reverse-domain application identifier
  // Kept as the record of what the program was built with; not read at run time. The folder whose
  // files were embedded as the AssetTable (the shell's local frontend is that embedded table).
  std::string frontend_dir;
  // Kept likewise: packaging is on, with these icon files, in order (the Debian package's icons
  // come from packaging/).
  bool bundle_active = false;
  std::vector<std::string> bundle_icons;

  bool global_api = false;  // add the shell's global page API (src/shell/scripts) to every page
  // Settings the shell hands to its plugins, by plugin name.
  std::map<std::string, nlohmann::json> plugin_settings;
};

// Kept as the program's package record; not read at run time. Building it checks that the
// built-in version text is a Semantic Versioning version.
struct PackageDetails {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

ShellConfig make_shell_config();
// Fails only when the built-in version text is not a Semantic Versioning version.
Result<PackageDetails> make_package_details();

}  // namespace brenvo::context
