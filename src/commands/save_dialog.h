#pragma once

// The save dialog of both download flows: a file the page fetched (save_to_downloads) and a file
// the web engine downloaded by itself (engine_files.h).

#include <string>

#include "shell/platform_services.h"

namespace brenvo::commands {

// Proposes `file_name` as it is, starts in the Downloads folder (without one at home, never in the
// process's working folder) and offers one filter for the name's own kind, or none (all files)
// when the name has no extension.
shell::DialogRequest save_dialog_request(const std::string& file_name);

}  // namespace brenvo::commands
