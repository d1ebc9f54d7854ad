#pragma once

// The built-in context handed to the window shell at start: configuration, package details,
// icons, the embedded local pages and the access check.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "context/access_check.h"
#include "context/assets.h"
#include "context/permissions.h"
#include "context/shell_config.h"

namespace brenvo::context {

// Straight-alpha RGBA pixels, rows top to bottom.
struct Image {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct AppContext {
  ShellConfig config;
  PackageDetails package;
  // Kept as the record of the program's icons; not read at run time: the Qt shell draws the window
  // icon at every size from the same design (draw_window_icon), and the tray icon is made in code.
  std::optional<Image> app_icon;   // absent
  Image default_window_icon;       // DEFAULT_WINDOW_ICON
  std::optional<Image> tray_icon;  // absent
  AccessCheck access_check;
  std::unique_ptr<AssetSource> assets;  // the embedded AssetTable, boxed
};

// The line start-up writes when the context thread fails.
inline constexpr std::string_view kContextBuildFailedText = "the generated context failed during creation";

// Builds the context once. Fails when a built-in constant (the version text, a window label
// pattern, a URL pattern, a permission reference of the grant) does not compile; the failure
// names the constant and the reason. That is the fatal stop of the context thread: start-up writes
// kContextBuildFailedText and the failure to standard error and ends the process with exit code
// 101. Runs on the context thread: it is pure, reads nothing from outside and only allocates.
// `own_commands` are the names of the program's own commands, for their manifest and the grant.
Result<AppContext> build_app_context(AssetTable assets, OwnCommandNames own_commands);

}  // namespace brenvo::context
