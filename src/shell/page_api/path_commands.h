#pragma once

// The plugin:path| commands of the page API on a call's JSON arguments:
//   basename {path, ext?}, dirname {path}, extname {path}, is_absolute {path}, normalize {path},
//   join {paths}, resolve {paths}, resolve_directory {directory, path?}.
// Each answers a JSON string (is_absolute: a boolean), or a failure that names the bad argument.
// Pure text work apart from resolve_directory, which asks the desktop where its folders are.

#include <functional>
#include <string_view>

#include "shell/command.h"
#include "shell/command_frame.h"
#include "shell/page_api/directories.h"

namespace brenvo::shell::page_api {

// The command names above (the part after "plugin:path|").
bool is_path_command(std::string_view command);

// `working_folder` is what `resolve` starts from; `folders` gives the desktop resolve_directory
// reads, asked only by that command (reading it touches the environment and the file system).
CommandResult run_path_command(std::string_view command, const CommandCall& call, std::string_view working_folder,
                               const std::function<DesktopFolders()>& folders);

}  // namespace brenvo::shell::page_api
