#pragma once

// The shell's configuration record with the program's own values, and the check of the built-in
// version text.

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace brenvo::context {

// What the window shell reads of the program's configuration; it holds nothing else.
struct ShellConfig {
  std::string product_name;
  std::string version;      // the version text
  std::string identifier;   // reverse-domain application identifier
  bool global_api = false;  // add GLOBAL_API_SCRIPTS to every page
  // Settings the shell hands to its plugins, by plugin name.
  std::map<std::string, nlohmann::json> plugin_settings;
};

ShellConfig make_shell_config();
// Fails when the built-in version text is not a Semantic Versioning version, as the version the
// program and its pages report has to be one.
Status check_version_text();

}  // namespace brenvo::context
