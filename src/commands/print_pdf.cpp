// Printing a PDF the page has fetched: it is written to the user's temporary folder under a
// cleaned name and handed to the system's PDF application, where the user prints it.

#include <string>

#include "commands/commands.h"
#include "commands/file_payload.h"
#include "commands/print_file.h"
#include "platform/opener.h"
#include "shell/command_frame.h"

namespace brenvo::commands {
namespace {

using shell::CommandCall;
using shell::CommandResult;

constexpr std::string_view kCommand = "print_pdf";

CommandResult print_pdf(CommandCall& call) {
  BRENVO_TRY(FilePayload payload, take_file_payload(call, kCommand));

  BRENVO_TRY(const std::string path, print_file_path(payload.file_name));
  BRENVO_TRY_STATUS(write_file_payload(path, std::move(payload.content)));
  // The file stays after the hand-over: the PDF application reads it whenever it likes.
  BRENVO_TRY_STATUS(platform::system_open(path));
  return shell::null_body();
}

}  // namespace

void spawn_print_pdf(CommandCall call) { shell::spawn_command_task(std::move(call), print_pdf); }

}  // namespace brenvo::commands
