// Printing a PDF the page has fetched: it is written to the user's temporary folder under a
// cleaned name and handed to the system's PDF application, where the user prints it.

#include <string>

#include "commands/commands.h"
#include "commands/file_names.h"
#include "commands/file_payload.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/opener.h"
#include "shell/command_frame.h"

namespace brenvo::commands {
namespace {

using shell::CommandCall;
using shell::CommandResult;

constexpr std::string_view kCommand = "print_pdf";

CommandResult print_pdf(CommandCall& call) {
  BRENVO_TRY(FilePayload payload, take_file_payload(call, kCommand));

  BRENVO_TRY(std::string path, platform::temp_folder_path());
  // The cleaned name has no separator left, so the file always lands inside the folder.
  platform::append_path_component(path, "brenvo-print-" + std::to_string(platform::current_process_id()) +
                                            "-" + print_file_name(payload.file_name));

  BRENVO_TRY_STATUS(write_file_payload(path, std::move(payload.content)));
  // The file stays after the hand-over: the PDF application reads it whenever it likes.
  BRENVO_TRY_STATUS(platform::system_open(path));
  return shell::null_body();
}

}  // namespace

void spawn_print_pdf(CommandCall call) { shell::spawn_command_task(std::move(call), print_pdf); }

}  // namespace brenvo::commands
