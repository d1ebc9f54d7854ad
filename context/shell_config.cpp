#include "context/shell_config.h"

#include "context/config.h"
#include "context/semver.h"

namespace brenvo::context {

ShellConfig make_shell_config() {
  ShellConfig config;
  config.product_name = kProductName;
  config.version = kVersionText;
  config.identifier = kIdentifier;
  config.global_api = true;
  // "deep-link": {"desktop": {"schemes": ["brenvo"]}}: one object for the desktop systems, not a list.
  nlohmann::json desktop = nlohmann::json::object();
  desktop["schemes"] = nlohmann::json::array({std::string(kUrlScheme)});
  nlohmann::json deep_link = nlohmann::json::object();
  deep_link["desktop"] = std::move(desktop);
  config.plugin_settings.emplace("deep-link", std::move(deep_link));
  return config;
}

Status check_version_text() {
  auto version = SemanticVersion::parse(kVersionText);
  if (!version) return fail("invalid version text \"" + std::string(kVersionText) + "\": " + version.error());
  return {};
}

}  // namespace brenvo::context
