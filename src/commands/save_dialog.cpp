/*
 * Builds a save dialog request from the file name alone.
 */
#include "commands/save_dialog.h"

#include "commands/file_names.h"
#include "platform/folders.h"

namespace brenvo::commands {

shell::DialogRequest save_dialog_request(const std::string& file_name) {
  shell::DialogRequest request;
  request.suggested_name = file_name;
  auto start = platform::known_folder_path(platform::KnownFolder::Downloads);
  // Falls back to the home folder; with neither, the request has no start folder.
  if (!start) start = platform::known_folder_path(platform::KnownFolder::Profile);
  if (start) shell::set_dialog_start_folder(request, std::move(*start));
  if (auto extension = path_extension(file_name)) {
    // Labelled with the extension in upper case, matching it as written.
    shell::add_dialog_filter(request, to_upper_case(*extension), {*extension});
  }
  return request;
}

}  // namespace brenvo::commands
