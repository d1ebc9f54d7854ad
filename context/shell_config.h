#pragma once

// The shell's configuration record with the program's own values, and the package details.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "context/semver.h"

namespace brenvo::context {

// A window the shell would create by itself at start. The program configures none: windows
// "main" and "oauth" are made in code.
struct WindowConfig {
  std::string label;
  std::string url;
};

struct ShellConfig {
  std::string product_name;
  std::string version;     // the version text
  std::string identifier;  // reverse-domain application identifier
  // The folder whose files were embedded as the AssetTable; the shell's local frontend is that
  // embedded table (there is no development server).
  std::string frontend_dir;
  std::optional<std::string> dev_url;

  bool bundle_active = false;
  std::vector<std::string> bundle_icons;  // packaging icon files, in order

  std::vector<WindowConfig> windows;          // none
  std::optional<std::string> tray_icon_path;  // absent: the tray icon is made in code
  std::optional<std::string> csp;             // absent: the shell adds no Content-Security-Policy
  bool freeze_prototype = false;
  bool local_file_protocol = false;  // pages cannot load files of the disk through the shell
  bool updater_active = false;       // the update check belongs to the page scripts

  bool global_api = false;  // add GLOBAL_API_SCRIPTS to every page
  // Settings the shell hands to its plugins, by plugin name.
  std::map<std::string, nlohmann::json> plugin_settings;
};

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
