#pragma once

// The plugin:path| commands of the page API, one function each, on a call's JSON arguments:
//   basename {path, ext?}, dirname {path}, extname {path}, is_absolute {path}, normalize {path},
//   join {paths}, resolve {paths}, resolve_directory {directory, path?}.
// Each answers a JSON string (is_absolute: a boolean), or a failure that names the bad argument.
// Pure text work: resolve is given the folder it starts from, resolve_directory the desktop's
// folders.

#include <string_view>

#include "shell/command.h"
#include "shell/command_frame.h"
#include "shell/page_api/directories.h"

namespace brenvo::shell::page_api {

CommandResult basename_command(const CommandCall& call);
CommandResult dirname_command(const CommandCall& call);
CommandResult extname_command(const CommandCall& call);
CommandResult is_absolute_command(const CommandCall& call);
CommandResult normalize_command(const CommandCall& call);
CommandResult join_command(const CommandCall& call);
CommandResult resolve_command(const CommandCall& call, std::string_view working_folder);
CommandResult resolve_directory_command(const CommandCall& call, const DesktopFolders& folders);

}  // namespace brenvo::shell::page_api
