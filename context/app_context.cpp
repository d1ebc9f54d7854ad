/*
 * Assembles the built-in context: configuration, boxed assets, package details, the access check
 * built from the manifests and the resolved grant, and the default window icon.
 */
#include "context/app_context.h"

#include <utility>

#include "context/grant.h"
#include "context/manifests.h"
#include "context/window_icon.h"

namespace brenvo::context {

namespace {

// Copies the embedded icon bytes into a square image kWindowIconSize pixels on each side.
Image make_default_window_icon() {
  return Image{{DEFAULT_WINDOW_ICON.begin(), DEFAULT_WINDOW_ICON.end()},
               static_cast<std::uint32_t>(kWindowIconSize),
               static_cast<std::uint32_t>(kWindowIconSize)};
}

}  // namespace

Result<AppContext> build_app_context(AssetTable assets, OwnCommandNames own_commands) {
  AppContext context;
  context.config = make_shell_config();
  context.assets = std::make_unique<AssetTable>(std::move(assets));
  BRENVO_TRY(context.package, make_package_details());

  ManifestMap manifests = build_manifest_map(own_commands);
  // resolve_grant reads `manifests` before they are moved into the AccessCheck on the next line,
  // so the order must stay.
  BRENVO_TRY(AccessTable table, resolve_grant(app_grant(own_commands), manifests));
  context.access_check = AccessCheck(std::move(manifests), std::move(table));

  context.default_window_icon = make_default_window_icon();
  return context;
}

}  // namespace brenvo::context
