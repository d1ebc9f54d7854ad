/*
 * Picks a command that opens the desktop's settings page for default applications. It walks the
 * desktop names from current_desktops in their order and tries each table entry for that desktop.
 * If none of those tools is found, it tries every entry in table order, whatever its desktop. The
 * first tool that find_program resolves wins, and its command is the found program followed by its
 * non-empty arguments.
 */
#include "platform/posix/xdg/default_apps_settings.h"

#include <array>
#include <string_view>

namespace brenvo::platform::xdg {
namespace {

struct SettingsTool {
  std::string_view desktop;  // a name of $XDG_CURRENT_DESKTOP, lower case
  std::string_view program;
  std::array<std::string_view, 1> arguments;  // empty texts are left out
};

// Each desktop's page of default applications, the preferred tool of a desktop first.
constexpr std::array<SettingsTool, 8> kTools = {{
    {"gnome", "gnome-control-center", {"default-apps"}},
    {"kde", "systemsettings", {"kcm_componentchooser"}},
    {"kde", "kcmshell6", {"kcm_componentchooser"}},
    {"kde", "kcmshell5", {"kcm_componentchooser"}},
    {"xfce", "xfce4-mime-settings", {""}},
    {"x-cinnamon", "cinnamon-settings", {"default"}},
    {"mate", "mate-default-applications-properties", {""}},
    {"unity", "gnome-control-center", {"default-apps"}},
}};

// Gives nothing when find_program does not find the tool; otherwise what find_program returned
// becomes the command's first element, so for "xfce4-mime-settings" the command has that one
// element and no arguments.
std::optional<std::vector<std::string>> command_of(const XdgEnvironment& env, const SettingsTool& tool) {
  auto program = find_program(env, tool.program);
  if (!program) return std::nullopt;
  std::vector<std::string> command{std::move(*program)};
  for (std::string_view argument : tool.arguments) {
    if (!argument.empty()) command.emplace_back(argument);
  }
  return command;
}

}  // namespace

std::optional<std::vector<std::string>> default_apps_settings_command(const XdgEnvironment& env) {
  for (const std::string& desktop : current_desktops(env)) {
    for (const SettingsTool& tool : kTools) {
      if (tool.desktop != desktop) continue;
      if (auto command = command_of(env, tool)) return command;
    }
  }
  // Fallback for a desktop list with no match, for example an empty one: the first tool found in
  // table order is used, so gnome-control-center is tried before every other tool.
  for (const SettingsTool& tool : kTools) {
    if (auto command = command_of(env, tool)) return command;
  }
  return std::nullopt;
}

}  // namespace brenvo::platform::xdg
