#pragma once

// The XDG base folders and the installed desktop entries found in them: where the desktop
// looks for applications ($XDG_DATA_HOME/applications, then each $XDG_DATA_DIRS/applications),
// which entry a desktop file id names, and what the entry declares. Everything is read from the
// file system on each call, nothing is kept; any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenvo::platform::xdg {

// The program's own desktop entry, as its package installs it.
inline constexpr std::string_view kProgramDesktopId = "brenvo.desktop";

// The variables the lookups read, taken as a whole so that a test can give its own. An unset
// variable is an empty text.
struct XdgEnvironment {
  std::string home;
  std::string config_home;      // XDG_CONFIG_HOME
  std::string config_dirs;      // XDG_CONFIG_DIRS
  std::string data_home;        // XDG_DATA_HOME
  std::string data_dirs;        // XDG_DATA_DIRS
  std::string current_desktop;  // XDG_CURRENT_DESKTOP
  std::string path;             // PATH

  static XdgEnvironment from_process();
};

// The base folders with the defaults of the base-directory rules; relative entries are invalid
// and left out. An empty result means the folder cannot be known (no home).
std::string config_home(const XdgEnvironment& env);
std::vector<std::string> config_dirs(const XdgEnvironment& env);
std::string data_home(const XdgEnvironment& env);
std::vector<std::string> data_dirs(const XdgEnvironment& env);
// $XDG_DATA_HOME/applications, then each $XDG_DATA_DIRS/applications, most important first.
std::vector<std::string> application_folders(const XdgEnvironment& env);
// The names of $XDG_CURRENT_DESKTOP in order, in lower case.
std::vector<std::string> current_desktops(const XdgEnvironment& env);

struct DesktopEntry {
  std::string path;
  std::vector<std::string> mime_types;
  bool declares(std::string_view mime_type) const;
};

// The entry that `desktop_id` names: the first application folder that holds it (an id's "-"
// may stand for a subfolder), unless that entry is hidden (Hidden=true), unreadable or has no
// [Desktop Entry] group, in which case the id is not installed at all.
std::optional<DesktopEntry> installed_entry(const XdgEnvironment& env, std::string_view desktop_id);

struct InstalledId {
  std::string id;
  DesktopEntry entry;
};
// Every installed entry once, in the folders' order and within one folder by id.
std::vector<InstalledId> installed_entries(const XdgEnvironment& env);

// A regular file of at most `limit` bytes, links followed; none for anything else or a failure.
std::optional<std::string> read_small_file(const std::string& path, std::size_t limit);

// The first executable file called `name` in the absolute folders of `env.path`.
std::optional<std::string> find_program(const XdgEnvironment& env, std::string_view name);

}  // namespace brenvo::platform::xdg
