#include "platform/posix/xdg/default_apps_settings.h"

#include <glib.h>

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
  for (const SettingsTool& tool : kTools) {
    if (auto command = command_of(env, tool)) return command;
  }
  return std::nullopt;
}

Status start_detached(const std::vector<std::string>& command) {
  if (command.empty() || command.front().empty()) return fail("no program to start");
  std::vector<gchar*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<gchar*>(part.c_str()));
  argv.push_back(nullptr);
  GError* error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD the program runs as the child of a short-lived
  // intermediate process, so nothing is left for us to reap; a failed exec is reported here.
  const gboolean started = g_spawn_async(nullptr, argv.data(), nullptr, static_cast<GSpawnFlags>(0), nullptr,
                                         nullptr, nullptr, &error);
  if (!started) {
    std::string message = error && error->message ? error->message : "the program could not be started";
    if (error) g_error_free(error);
    return fail(std::move(message));
  }
  return {};
}

Status open_default_apps_settings_page(const XdgEnvironment& env) {
  auto command = default_apps_settings_command(env);
  if (!command) return fail("no settings tool for default applications is installed");
  return start_detached(*command);
}

}  // namespace brenvo::platform::xdg
