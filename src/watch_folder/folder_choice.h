#pragma once

// Choosing the watched folder in a native dialog, and reporting the stored choice. The pages
// see a folder's label only, never its path.

#include <optional>
#include <string>
#include <string_view>

#include "shell/app.h"
#include "shell/command_frame.h"

namespace brenvo::watch_folder {

inline constexpr const char* kPickDialogTitle = "Choose a folder for Brenvo to watch";
inline constexpr const char* kInvalidFolder = "Invalid folder";
inline constexpr const char* kWholeDisk = "Choose a folder of documents, not the whole disk";
inline constexpr const char* kWholeHome = "Choose a folder of documents, not your whole home folder";

struct PickResult {
  std::string path_label;
};

struct WatchStatus {
  bool configured = false;
  std::optional<std::string> path_label;  // none exactly when not configured
  bool available = false;
};

// Nothing when the folder `picked` may be watched; otherwise the refusal. `picked_real` is its
// canonical path, none when it does not resolve. A root, as given or resolved, is refused first;
// the profile folder is compared in canonical form when both resolve, else as given. The dialog's
// choice is checked by its resolved path, the stored one by the path of the folder opened.
const char* check_folder_allowed(const std::string& picked, const std::optional<std::string>& picked_real,
                                 const std::optional<std::string>& profile);
// check_folder_allowed with the picked path resolved by name.
const char* check_pick_allowed(const std::string& picked, const std::optional<std::string>& profile);

// The path's last name, or "folder" when it has none or it is no valid text.
std::string folder_label(std::string_view path);

std::string serialize_pick_result(const PickResult& result);
std::string serialize_watch_status(const WatchStatus& status);

// The bodies of `pick_watch_folder` and `watch_folder_status`.
shell::CommandResult pick_watch_folder(shell::AppHandle& app);
shell::CommandResult watch_folder_status(shell::AppHandle& app);

}  // namespace brenvo::watch_folder
