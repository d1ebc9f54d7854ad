#pragma once

// Known folders, the temporary folder and the process id.

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"

namespace brenvo::platform {

enum class KnownFolder {
  RoamingAppData,  // Linux: $XDG_CONFIG_HOME, else ~/.config
  Documents,       // Linux: XDG_DOCUMENTS_DIR of the user directories
  Downloads,       // Linux: XDG_DOWNLOAD_DIR of the user directories, else ~/Downloads
  Profile,         // Linux: $HOME, else the password database entry
};

// The folder's path, or nothing when the system cannot give it.
std::optional<std::string> known_folder_path(KnownFolder folder);

// The current user's private temporary folder.
Result<std::string> temp_folder_path();

std::uint32_t current_process_id();

}  // namespace brenvo::platform
