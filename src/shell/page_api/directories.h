#pragma once

// The named folders of the page API (plugin:path|resolve_directory): the usual folders of a
// desktop and the program's own, by name, with the XDG locations of Linux desktops.
//
//   home, desktop, documents, downloads, pictures, music, videos, public, templates,
//   cache, config, data, localData, runtime, temp, fonts, executable, resources,
//   appConfig, appData, appLocalData, appCache, appLog
//
// The lookup is a pure function of what the desktop tells (`DesktopFolders`), so it is tested with
// made-up environments; `desktop_folders_of_this_process` reads the real one.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace brenvo::shell::page_api {

struct DesktopFolders {
  // An environment variable's value when it is set and non-empty.
  std::function<std::optional<std::string>(std::string_view name)> environment;
  // A user directory of the desktop by its XDG variable (XDG_DESKTOP_DIR …), when it is set.
  std::function<std::optional<std::string>(std::string_view variable)> user_dir;
  std::optional<std::string> home;
  std::optional<std::string> temp;            // the user's private temporary folder
  std::optional<std::string> executable_dir;  // where the running program lies
  std::string identifier;                     // the program's identifier (its own folders' name)
  // Where an existing folder really lies, every link resolved; none when it cannot be resolved
  // (or when the lookup should resolve nothing).
  std::function<std::optional<std::string>(const std::string& folder)> real_path;
};

DesktopFolders desktop_folders_of_this_process(std::string identifier);

// The folder's path, with `sub_path` joined on and normalized when given. Unknown names, folders
// this desktop does not have and a `sub_path` whose ".." parts climb out of the folder fail with
// a text that says which. A folder reached through links (a Pictures folder that is a link to
// another folder of the home, say) is answered where it really lies, below the home folder as it
// is set, when that is inside the home: the program's own reads follow no link below the home,
// so a path through the link would be refused. Elsewhere, and where it cannot be resolved, the
// folder is answered as named. Links in `sub_path` are left as the page wrote them.
Result<std::string> resolve_named_directory(const DesktopFolders& folders, std::string_view name,
                                            std::optional<std::string_view> sub_path);

// Every name `resolve_named_directory` knows, in the order above.
const std::vector<std::string_view>& directory_names();

}  // namespace brenvo::shell::page_api
