/*
 * Joins the temporary folder and a print file name into one path.
 */
#include "commands/print_file.h"

#include "commands/file_names.h"
#include "platform/folders.h"
#include "platform/fs.h"

namespace brenvo::commands {

Result<std::string> print_file_path(std::string_view name) {
  BRENVO_TRY(std::string path, platform::temp_folder_path());
  platform::append_path_component(
      path, "brenvo-print-" + std::to_string(platform::current_process_id()) + "-" + print_file_name(name));
  return path;
}

}  // namespace brenvo::commands
