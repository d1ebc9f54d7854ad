/*
 * Builds the permission manifests that resolve_grant walks: one for the program's own commands and
 * one per shell component. For each command, manifest_from_commands makes an "allow-" and a
 * "deny-" entry, naming each with the command's underscores turned into hyphens.
 * build_manifest_map then gives each component a default set, read from the tables below. Set
 * members are either bare identifiers, resolved against the component holding the set, or full
 * references such as "core:path:default". The lookups return pointers into the maps built here, or
 * nullptr when nothing matches.
 */
#include "context/manifests.h"

#include <algorithm>
#include <string>

namespace brenvo::context {

namespace {

using Names = std::string_view;

// ---- core: the umbrella of the nine core areas ----
constexpr Names kCoreDefault[] = {"core:path:default",      "core:event:default", "core:window:default",
                                  "core:webview:default",   "core:app:default",   "core:image:default",
                                  "core:resources:default", "core:menu:default",  "core:tray:default"};

// ---- core:app ----
constexpr Names kAppCommands[] = {"app_hide",
                                  "app_show",
                                  "bundle_type",
                                  "default_window_icon",
                                  "desktop_version",
                                  "fetch_data_store_identifiers",
                                  "identifier",
                                  "name",
                                  "register_listener",
                                  "remove_data_store",
                                  "remove_listener",
                                  "set_app_theme",
                                  "set_dock_visibility",
                                  "supports_multiple_windows",
                                  "version"};
// Eight of the fifteen app commands. The rest, such as app_hide or set_app_theme, still get allow-
// entries but are reached only when named directly.
constexpr Names kAppDefault[] = {"allow-version",         "allow-name",
                                 "allow-desktop-version", "allow-identifier",
                                 "allow-bundle-type",     "allow-register-listener",
                                 "allow-remove-listener", "allow-supports-multiple-windows"};

// ---- core:event ----
constexpr Names kEventCommands[] = {"emit", "emit_to", "listen", "unlisten"};
// Covers all four event commands.
constexpr Names kEventDefault[] = {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"};

// ---- core:image ----
constexpr Names kImageCommands[] = {"from_bytes", "from_path", "new", "rgba", "size"};
// Covers all five image commands: each member is the allow- form of a command above, so
// "from_bytes" becomes "allow-from-bytes".
constexpr Names kImageDefault[] = {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba",
                                   "allow-size"};

// ---- core:menu ----
constexpr Names kMenuCommands[] = {"append",
                                   "create_default",
                                   "get",
                                   "insert",
                                   "is_checked",
                                   "is_enabled",
                                   "items",
                                   "new",
                                   "popup",
                                   "prepend",
                                   "remove",
                                   "remove_at",
                                   "set_accelerator",
                                   "set_as_app_menu",
                                   "set_as_help_menu_for_nsapp",
                                   "set_as_window_menu",
                                   "set_as_windows_menu_for_nsapp",
                                   "set_checked",
                                   "set_enabled",
                                   "set_icon",
                                   "set_text",
                                   "text"};
// Every one of the twenty-two menu commands has its allow- form here, the nsapp ones included. For
// example, "set_as_help_menu_for_nsapp" maps to "allow-set-as-help-menu-for-nsapp".
constexpr Names kMenuDefault[] = {"allow-new",
                                  "allow-append",
                                  "allow-prepend",
                                  "allow-insert",
                                  "allow-remove",
                                  "allow-remove-at",
                                  "allow-items",
                                  "allow-get",
                                  "allow-popup",
                                  "allow-create-default",
                                  "allow-set-as-app-menu",
                                  "allow-set-as-window-menu",
                                  "allow-text",
                                  "allow-set-text",
                                  "allow-is-enabled",
                                  "allow-set-enabled",
                                  "allow-set-accelerator",
                                  "allow-set-as-windows-menu-for-nsapp",
                                  "allow-set-as-help-menu-for-nsapp",
                                  "allow-is-checked",
                                  "allow-set-checked",
                                  "allow-set-icon"};

// ---- core:path ----
constexpr Names kPathCommands[] = {"basename", "dirname",   "extname", "is_absolute",
                                   "join",     "normalize", "resolve", "resolve_directory"};
// All eight path commands, listed in their own order. Each member adds rules under a different
// key, so the order here does not change what the table holds.
constexpr Names kPathDefault[] = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
    "allow-dirname",           "allow-extname", "allow-basename",  "allow-is-absolute"};

// ---- core:resources ----
constexpr Names kResourcesCommands[] = {"close"};
// The only resources command, so the default set equals the whole component.
constexpr Names kResourcesDefault[] = {"allow-close"};

// ---- core:tray ----
constexpr Names kTrayCommands[] = {"get_by_id",
                                   "new",
                                   "remove_by_id",
                                   "set_icon",
                                   "set_icon_as_template",
                                   "set_icon_with_as_template",
                                   "set_menu",
                                   "set_show_menu_on_left_click",
                                   "set_temp_dir_path",
                                   "set_title",
                                   "set_tooltip",
                                   "set_visible"};
// All twelve tray commands; each member must match the hyphenated form of a command above, or
// reach fails with an unknown permission.
constexpr Names kTrayDefault[] = {"allow-new",
                                  "allow-get-by-id",
                                  "allow-remove-by-id",
                                  "allow-set-icon",
                                  "allow-set-menu",
                                  "allow-set-tooltip",
                                  "allow-set-title",
                                  "allow-set-visible",
                                  "allow-set-temp-dir-path",
                                  "allow-set-icon-as-template",
                                  "allow-set-icon-with-as-template",
                                  "allow-set-show-menu-on-left-click"};

// ---- core:webview ----
constexpr Names kWebviewCommands[] = {"clear_all_browsing_data",
                                      "create_webview",
                                      "create_webview_window",
                                      "get_all_webviews",
                                      "internal_toggle_devtools",
                                      "print",
                                      "reparent",
                                      "set_webview_auto_resize",
                                      "set_webview_background_color",
                                      "set_webview_focus",
                                      "set_webview_position",
                                      "set_webview_size",
                                      "set_webview_zoom",
                                      "webview_close",
                                      "webview_hide",
                                      "webview_position",
                                      "webview_show",
                                      "webview_size"};
// Four of the eighteen webview commands: the webview list, position and size queries, plus the
// devtools toggle. Creating, closing, moving or resizing a webview needs its own permission.
constexpr Names kWebviewDefault[] = {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                                     "allow-internal-toggle-devtools"};

// ---- core:window ----
constexpr Names kWindowCommands[] = {"activity_name",
                                     "available_monitors",
                                     "center",
                                     "close",
                                     "create",
                                     "current_monitor",
                                     "cursor_position",
                                     "destroy",
                                     "get_all_windows",
                                     "hide",
                                     "inner_position",
                                     "inner_size",
                                     "internal_toggle_maximize",
                                     "is_always_on_top",
                                     "is_closable",
                                     "is_decorated",
                                     "is_enabled",
                                     "is_focused",
                                     "is_fullscreen",
                                     "is_maximizable",
                                     "is_maximized",
                                     "is_minimizable",
                                     "is_minimized",
                                     "is_resizable",
                                     "is_visible",
                                     "maximize",
                                     "minimize",
                                     "monitor_from_point",
                                     "outer_position",
                                     "outer_size",
                                     "primary_monitor",
                                     "request_user_attention",
                                     "scale_factor",
                                     "scene_identifier",
                                     "set_always_on_bottom",
                                     "set_always_on_top",
                                     "set_background_color",
                                     "set_badge_count",
                                     "set_badge_label",
                                     "set_closable",
                                     "set_content_protected",
                                     "set_cursor_grab",
                                     "set_cursor_icon",
                                     "set_cursor_position",
                                     "set_cursor_visible",
                                     "set_decorations",
                                     "set_effects",
                                     "set_enabled",
                                     "set_focus",
                                     "set_focusable",
                                     "set_fullscreen",
                                     "set_icon",
                                     "set_ignore_cursor_events",
                                     "set_max_size",
                                     "set_maximizable",
                                     "set_min_size",
                                     "set_minimizable",
                                     "set_overlay_icon",
                                     "set_position",
                                     "set_progress_bar",
                                     "set_resizable",
                                     "set_shadow",
                                     "set_simple_fullscreen",
                                     "set_size",
                                     "set_size_constraints",
                                     "set_skip_taskbar",
                                     "set_theme",
                                     "set_title",
                                     "set_title_bar_style",
                                     "set_visible_on_all_workspaces",
                                     "show",
                                     "start_dragging",
                                     "start_resize_dragging",
                                     "theme",
                                     "title",
                                     "toggle_maximize",
                                     "unmaximize",
                                     "unminimize"};
// Twenty-eight members. Apart from internal-toggle-maximize, each one only reads window state:
// flags, position, size, monitors, cursor, title, theme. Calls that close, hide, show or maximize
// a window are outside this set.
constexpr Names kWindowDefault[] = {"allow-get-all-windows",    "allow-scale-factor",
                                    "allow-inner-position",     "allow-outer-position",
                                    "allow-inner-size",         "allow-outer-size",
                                    "allow-is-fullscreen",      "allow-is-minimized",
                                    "allow-is-maximized",       "allow-is-focused",
                                    "allow-is-decorated",       "allow-is-resizable",
                                    "allow-is-maximizable",     "allow-is-minimizable",
                                    "allow-is-closable",        "allow-is-visible",
                                    "allow-is-enabled",         "allow-title",
                                    "allow-current-monitor",    "allow-primary-monitor",
                                    "allow-monitor-from-point", "allow-available-monitors",
                                    "allow-cursor-position",    "allow-theme",
                                    "allow-is-always-on-top",   "allow-activity-name",
                                    "allow-scene-identifier",   "allow-internal-toggle-maximize"};

// ---- deep-link ----
constexpr Names kDeepLinkCommands[] = {"get_current", "is_registered", "register", "unregister"};
// Only get_current. register, unregister and is_registered belong to no set and must be named
// directly.
constexpr Names kDeepLinkDefault[] = {"allow-get-current"};

// ---- dialog ----
constexpr Names kDialogCommands[] = {"ask", "confirm", "message", "open", "save"};
// All five dialog commands.
constexpr Names kDialogDefault[] = {"allow-ask", "allow-confirm", "allow-message", "allow-save",
                                    "allow-open"};

// ---- notification ----
constexpr Names kNotificationCommands[] = {"batch",
                                           "cancel",
                                           "check_permissions",
                                           "create_channel",
                                           "delete_channel",
                                           "get_active",
                                           "get_pending",
                                           "is_permission_granted",
                                           "list_channels",
                                           "notify",
                                           "permission_state",
                                           "register_action_types",
                                           "register_listener",
                                           "remove_active",
                                           "request_permission",
                                           "show"};
// All sixteen notification commands, so "notification:default" alone already reaches every
// notification allow- entry.
constexpr Names kNotificationDefault[] = {"allow-is-permission-granted",
                                          "allow-request-permission",
                                          "allow-notify",
                                          "allow-register-action-types",
                                          "allow-register-listener",
                                          "allow-cancel",
                                          "allow-get-pending",
                                          "allow-remove-active",
                                          "allow-get-active",
                                          "allow-check-permissions",
                                          "allow-show",
                                          "allow-batch",
                                          "allow-list-channels",
                                          "allow-delete-channel",
                                          "allow-create-channel",
                                          "allow-permission-state"};

// ---- shell: only opening is in the default set; running programs belongs to no set ----
constexpr Names kShellCommands[] = {"execute", "kill", "open", "spawn", "stdin_write"};
// Only "allow-open". execute, kill, spawn and stdin_write still get allow- and deny- entries, but
// only a direct reference reaches them.
constexpr Names kShellDefault[] = {"allow-open"};

// ---- window-state ----
constexpr Names kWindowStateCommands[] = {"filename", "restore_state", "save_window_state"};
// All three window-state commands.
constexpr Names kWindowStateDefault[] = {"allow-filename", "allow-restore-state", "allow-save-window-state"};

// Each row is a component name, its command list and its default members. "core" has no commands,
// so its manifest holds only a default set and "core:allow-x" fails as unknown. Its default set
// points at the nine core areas, each with its own row.
constexpr ComponentPermissions kComponents[] = {
    {"core", {}, kCoreDefault},
    {"core:app", kAppCommands, kAppDefault},
    {"core:event", kEventCommands, kEventDefault},
    {"core:image", kImageCommands, kImageDefault},
    {"core:menu", kMenuCommands, kMenuDefault},
    {"core:path", kPathCommands, kPathDefault},
    {"core:resources", kResourcesCommands, kResourcesDefault},
    {"core:tray", kTrayCommands, kTrayDefault},
    {"core:webview", kWebviewCommands, kWebviewDefault},
    {"core:window", kWindowCommands, kWindowDefault},
    {"deep-link", kDeepLinkCommands, kDeepLinkDefault},
    {"dialog", kDialogCommands, kDialogDefault},
    {"notification", kNotificationCommands, kNotificationDefault},
    {"shell", kShellCommands, kShellDefault},
    {"window-state", kWindowStateCommands, kWindowStateDefault},
};

// "allow-" with "remove_at" gives "allow-remove-at". Underscores are replaced only after the
// prefix, and hyphens already in a command pass through unchanged.
std::string permission_identifier(std::string_view prefix, std::string_view command) {
  std::string identifier(prefix);
  identifier += command;
  std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(prefix.size()), identifier.end(), '_', '-');
  return identifier;
}

}  // namespace

// The pointer refers into entries, so it holds only while the manifest is unchanged. nullptr sends
// reach on to find_set.
const PermissionEntry* PermissionManifest::find_permission(std::string_view identifier) const {
  const auto it = entries.find(identifier);
  return it == entries.end() ? nullptr : &it->second;
}

// The default identifier is answered only from default_set, never from permission_sets. A manifest
// without a default set, like the own manifest, gives nullptr.
const PermissionSet* PermissionManifest::find_set(std::string_view identifier) const {
  if (identifier == kDefaultSetIdentifier) return default_set ? &*default_set : nullptr;
  const auto it = permission_sets.find(identifier);
  return it == permission_sets.end() ? nullptr : &it->second;
}

// Shared by app_grant and manifest_from_commands, so a grant's own permission names match the
// entries built here.
std::string allow_permission_identifier(std::string_view command) {
  return permission_identifier("allow-", command);
}
// No default set here lists a deny- member, so these entries are reached only when a grant names
// them directly.
std::string deny_permission_identifier(std::string_view command) {
  return permission_identifier("deny-", command);
}

// Each command yields two entries: "allow-x" with x in allow_commands, and "deny-x" with x in
// deny_commands. An empty span gives no entries. A repeated command keeps its first pair, since
// emplace does not replace.
PermissionManifest manifest_from_commands(std::span<const std::string_view> commands) {
  PermissionManifest manifest;
  // A map insert keeps byte order whatever order the commands come in.
  for (std::string_view command : commands) {
    PermissionEntry allow;
    allow.identifier = allow_permission_identifier(command);
    allow.allow_commands.emplace_back(command);
    PermissionEntry deny;
    deny.identifier = deny_permission_identifier(command);
    deny.deny_commands.emplace_back(command);
    // The keys are copied first because each entry is moved into the map with its identifier.
    // Taking the key by moving that identifier would leave the stored entry's identifier
    // moved-from.
    std::string allow_key = allow.identifier;
    std::string deny_key = deny.identifier;
    manifest.entries.emplace(std::move(allow_key), std::move(allow));
    manifest.entries.emplace(std::move(deny_key), std::move(deny));
  }
  return manifest;
}

// The own manifest gets entries but no default set, so a bare "default" in a grant fails. Each
// component gets its entries plus a default set with an empty description and its members copied
// into strings.
ManifestMap build_manifest_map(OwnCommandNames own_commands) {
  ManifestMap map;
  map.emplace(kOwnManifestKey, manifest_from_commands(own_commands));
  for (const ComponentPermissions& component : kComponents) {
    PermissionManifest manifest = manifest_from_commands(component.commands);
    manifest.default_set =
        PermissionSet{std::string(kDefaultSetIdentifier),
                      std::string(),
                      {component.default_members.begin(), component.default_members.end()}};
    // emplace keeps the first manifest for a repeated name. The names in kComponents are all
    // distinct, so every row lands.
    map.emplace(component.name, std::move(manifest));
  }
  return map;
}

}  // namespace brenvo::context
