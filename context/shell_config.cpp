/*
 * Fills the shell configuration and the package record from the built-in constants; only the
 * deep-link plugin receives settings, and the package version is the version text parsed.
 */
#include "context/shell_config.h"

#include "context/config.h"

namespace brenvo::context {

ShellConfig make_shell_config() {
  ShellConfig config;
  config.product_name = kProductName;
  config.version = kVersionText;
  config.identifier = kIdentifier;
  config.frontend_dir = kFrontendDir;
  config.bundle_active = true;
  config.bundle_icons.assign(kBundleIcons.begin(), kBundleIcons.end());
  config.global_api = true;
  // "deep-link": {"desktop": {"schemes": ["brenvo"]}}: one object for the desktop systems, not a list.
  nlohmann::json desktop = nlohmann::json::object();
  desktop["schemes"] = nlohmann::json::array({std::string(kUrlScheme)});
  nlohmann::json deep_link = nlohmann::json::object();
  deep_link["desktop"] = std::move(desktop);
  config.plugin_settings.emplace("deep-link", std::move(deep_link));
  return config;
}

Result<PackageDetails> make_package_details() {
  auto version = SemanticVersion::parse(kVersionText);
  // The parser's message follows the offending text, so the failure names both.
  if (!version) return fail("invalid version text \"" + std::string(kVersionText) + "\": " + version.error());
  PackageDetails details;
  details.name = kProductName;
  details.version = std::move(*version);
  details.package_name = kPackageName;
  return details;
}

}  // namespace brenvo::context
