// plugin:path|… : path text by this system's rules, resolved against the program's working
// folder and the desktop's folders as they are at the moment of the call.

#include <filesystem>
#include <string>

#include "shell/page_api/directories.h"
#include "shell/page_api/path_commands.h"
#include "shell/qt/app/qt_app.h"
#include "shell/qt/page_api/page_commands.h"

namespace brenvo::shell::qt {
namespace {

// Adapts a command that needs only the call and no application state to the handler shape the
// table expects.
template <CommandResult (*Text)(const CommandCall& call)>
void path_text(QtApp&, CommandCall& call) {
  answer_invoke(call, Text(call));
}

void resolve(QtApp&, CommandCall& call) {
  std::error_code error;
  // If the working folder cannot be read, resolution falls back to "/".
  const std::string working_folder = std::filesystem::current_path(error).string();
  answer_invoke(call, page_api::resolve_command(call, error ? "/" : working_folder));
}

void resolve_directory(QtApp& app, CommandCall& call) {
  // The folders are looked up again on every call, from the program's identifier, so a change on
  // the desktop shows on the next call.
  const auto folders = page_api::desktop_folders_of_this_process(app.context().config.identifier);
  answer_invoke(call, page_api::resolve_directory_command(call, folders));
}

// Pairs each full command name with its handler.
constexpr PageCommand kCommands[] = {
    {"plugin:path|basename", "basename", path_text<page_api::basename_command>},
    {"plugin:path|dirname", "dirname", path_text<page_api::dirname_command>},
    {"plugin:path|extname", "extname", path_text<page_api::extname_command>},
    {"plugin:path|is_absolute", "isAbsolute", path_text<page_api::is_absolute_command>},
    {"plugin:path|normalize", "normalize", path_text<page_api::normalize_command>},
    {"plugin:path|join", "join", path_text<page_api::join_command>},
    {"plugin:path|resolve", "resolve", resolve},
    {"plugin:path|resolve_directory", "resolveDirectory", resolve_directory},
};

}  // namespace

const PageNamespace& path_page_api() {
  // Built at compile time, so every caller gets the same table.
  static constexpr PageNamespace kNamespace{"path", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
