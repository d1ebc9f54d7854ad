/*
 * Resolves the page's named folders on a Linux desktop. desktop_folders_of_this_process gathers
 * into DesktopFolders the environment, the user-dirs lookup, the home, temp and executable
 * folders, and a real-path resolver. resolve_named_directory finds the name in a fixed table,
 * renames a folder that really lies inside the home so it is named below the home as set, then
 * joins an optional sub-path and refuses one that leaves the folder. The sources are functions, so
 * the same table runs against any set of them.
 */
#include "shell/page_api/directories.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/xdg_user_dirs.h"
#include "shell/page_api/paths.h"

namespace brenvo::shell::page_api {
namespace {

using Folder = std::optional<std::string>;

// A relative value is treated like an unset one; with XDG_DATA_HOME=data, data_home falls back to
// the home joined with .local/share.
Folder absolute_env(const DesktopFolders& folders, std::string_view name) {
  if (!folders.environment) return std::nullopt;
  Folder value = folders.environment(name);
  if (value && path_is_absolute(*value)) return value;
  return std::nullopt;
}

// $VARIABLE when absolute, else the home folder joined with `fallback`.
Folder base_folder(const DesktopFolders& folders, std::string_view variable, std::string_view fallback) {
  // Example: with XDG_CONFIG_HOME unset and home /home/a, config_home gives /home/a/.config; with
  // no home at all it gives nothing.
  if (Folder value = absolute_env(folders, variable)) return value;
  if (!folders.home) return std::nullopt;
  return join_paths({*folders.home, std::string(fallback)});
}

Folder user_folder(const DesktopFolders& folders, std::string_view variable) {
  if (!folders.user_dir) return std::nullopt;
  return folders.user_dir(variable);
}

// The base joined with the identifier and, for logs, one more part: data /home/a/.local/share,
// identifier x and "logs" give /home/a/.local/share/x/logs.
Folder own_folder(Folder base, const DesktopFolders& folders, std::string_view below = {}) {
  if (!base) return std::nullopt;
  std::vector<std::string> parts{*base, folders.identifier};
  if (!below.empty()) parts.emplace_back(below);
  return join_paths(parts);
}

struct NamedFolder {
  std::string_view name;
  std::string_view description;  // for the failure text
  // A plain function pointer; the table's captureless lambdas convert to it.
  Folder (*lookup)(const DesktopFolders&);
};

Folder data_home(const DesktopFolders& f) { return base_folder(f, "XDG_DATA_HOME", ".local/share"); }
Folder config_home(const DesktopFolders& f) { return base_folder(f, "XDG_CONFIG_HOME", ".config"); }
Folder cache_home(const DesktopFolders& f) { return base_folder(f, "XDG_CACHE_HOME", ".cache"); }

// Searched by name in table order. appData and appLocalData both resolve under the data home, as
// localData and data do.
const NamedFolder kFolders[] = {
    {"home", "home", [](const DesktopFolders& f) { return f.home; }},
    {"desktop", "desktop", [](const DesktopFolders& f) { return user_folder(f, "XDG_DESKTOP_DIR"); }},
    {"documents", "documents", [](const DesktopFolders& f) { return user_folder(f, "XDG_DOCUMENTS_DIR"); }},
    {"downloads", "downloads", [](const DesktopFolders& f) { return user_folder(f, "XDG_DOWNLOAD_DIR"); }},
    {"pictures", "pictures", [](const DesktopFolders& f) { return user_folder(f, "XDG_PICTURES_DIR"); }},
    {"music", "music", [](const DesktopFolders& f) { return user_folder(f, "XDG_MUSIC_DIR"); }},
    {"videos", "videos", [](const DesktopFolders& f) { return user_folder(f, "XDG_VIDEOS_DIR"); }},
    {"public", "public", [](const DesktopFolders& f) { return user_folder(f, "XDG_PUBLICSHARE_DIR"); }},
    {"templates", "templates", [](const DesktopFolders& f) { return user_folder(f, "XDG_TEMPLATES_DIR"); }},
    {"cache", "cache", cache_home},
    {"config", "configuration", config_home},
    {"data", "data", data_home},
    // Linux desktops keep no separate machine-local data folder: it is the data folder.
    {"localData", "local data", data_home},
    {"runtime", "runtime", [](const DesktopFolders& f) { return absolute_env(f, "XDG_RUNTIME_DIR"); }},
    {"temp", "temporary", [](const DesktopFolders& f) { return f.temp; }},
    {"fonts", "fonts",
     [](const DesktopFolders& f) -> Folder {
       Folder data = data_home(f);
       if (!data) return std::nullopt;
       return join_paths({*data, "fonts"});
     }},
    {"executable", "executable", [](const DesktopFolders& f) { return base_folder(f, "XDG_BIN_HOME", ".local/bin"); }},
    {"resources", "resources", [](const DesktopFolders& f) { return f.executable_dir; }},
    {"appConfig", "program's configuration", [](const DesktopFolders& f) { return own_folder(config_home(f), f); }},
    {"appData", "program's data", [](const DesktopFolders& f) { return own_folder(data_home(f), f); }},
    {"appLocalData", "program's local data", [](const DesktopFolders& f) { return own_folder(data_home(f), f); }},
    {"appCache", "program's cache", [](const DesktopFolders& f) { return own_folder(cache_home(f), f); }},
    {"appLog", "program's log", [](const DesktopFolders& f) { return own_folder(data_home(f), f, "logs"); }},
};

// Both normalized: `path` is `folder` or lies inside it.
bool is_same_or_below(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  // With folder "/" every absolute path lies inside it.
  if (folder == "/") return path_is_absolute(path);
  if (!path.starts_with(folder)) return false;
  // The next character must be a separator, so /home/ab is not below /home/a.
  return path.size() == folder.size() || path[folder.size()] == '/';
}

// The folder where it really lies, below the home as it is set, when that is inside the home;
// otherwise the folder as named.
std::string where_reads_reach(const DesktopFolders& folders, const std::string& folder) {
  if (!folders.real_path || !folders.home) return folder;
  const auto real = folders.real_path(folder);
  const auto real_home = folders.real_path(*folders.home);
  if (!real || !real_home || !is_same_or_below(*real, *real_home)) return folder;
  std::string_view below = *real;
  // Example: home /home/a really at /data/a, folder /home/a/Music really at /data/a/Music. The
  // prefix /data/a is cut and the answer is /home/a/Music. A folder whose real place lies outside
  // the home keeps the name it was given.
  below.remove_prefix(std::min(below.size(), normalize_path(*real_home).size()));
  return join_paths({*folders.home, std::string(below)});
}

std::optional<std::string> executable_folder() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  // The executable's own folder serves as the resources folder.
  return self.parent_path().string();
}

}  // namespace

DesktopFolders desktop_folders_of_this_process(std::string identifier) {
  DesktopFolders folders;
  folders.environment = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    // An empty variable counts as unset.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
  };
  folders.user_dir = [](std::string_view variable) { return platform::xdg_user_dir(variable); };
  folders.home = platform::known_folder_path(platform::KnownFolder::Profile);
  if (auto temp = platform::temp_folder_path()) folders.temp = *temp;
  folders.executable_dir = executable_folder();
  folders.identifier = std::move(identifier);
  // A path that does not resolve gives nothing, and where_reads_reach then keeps the folder as
  // named.
  folders.real_path = [](const std::string& folder) -> std::optional<std::string> {
    auto real = platform::resolve_real_path(folder);
    if (!real) return std::nullopt;
    return std::move(real).value();
  };
  return folders;
}

Result<std::string> resolve_named_directory(const DesktopFolders& folders, std::string_view name,
                                            std::optional<std::string_view> sub_path) {
  for (const NamedFolder& folder : kFolders) {
    if (folder.name != name) continue;
    Folder named = folder.lookup(folders);
    // An entry whose source is missing fails with its description, for example "This desktop has
    // no program's data folder".
    if (!named) return fail("This desktop has no " + std::string(folder.description) + " folder");
    const Folder path = where_reads_reach(folders, *named);
    // No sub-path, or an empty one, gives the folder itself.
    if (!sub_path || sub_path->empty()) return *path;
    std::string joined = join_paths({*path, std::string(*sub_path)});
    // ".." may walk within the folder, never out of it: the answer names the folder asked for.
    if (!is_same_or_below(joined, normalize_path(*path))) {
      return fail("The path \"" + std::string(*sub_path) + "\" leaves the " + std::string(folder.description) +
                  " folder");
    }
    return joined;
  }
  return fail("Unknown folder name \"" + std::string(name) + "\"");
}

const std::vector<std::string_view>& directory_names() {
  // Built once from the table, in table order; each name in the table appears once.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const NamedFolder& folder : kFolders) out.push_back(folder.name);
    return out;
  }();
  return names;
}

}  // namespace brenvo::shell::page_api
