// Saving a file the page has fetched: check its content, ask where in the save dialog, write it
// while decoding, answer the name.

#include "base/utf8.h"
#include "commands/commands.h"
#include "commands/file_payload.h"
#include "commands/save_dialog.h"
#include "platform/fs.h"
#include "shell/command_frame.h"

namespace brenvo::commands {
namespace {

using shell::CommandCall;
using shell::CommandError;
using shell::CommandResult;

constexpr std::string_view kCommand = "save_to_downloads";

CommandResult save_to_downloads(CommandCall& call) {
  auto& app = shell::invoke_app_handle(call);
  // The check comes first: bad content never opens a dialog.
  BRENVO_TRY(FilePayload payload, take_file_payload(call, kCommand));

  const auto dialogs = app.lookup_managed_state<shell::DialogService>();
  // The shell installs the dialog service before any command can run; should it be missing
  // all the same, the page still gets an answer rather than a promise that never settles.
  if (!dialogs) return Failure{CommandError("the dialog service is not available")};

  const shell::DialogOutcome outcome = dialogs->save_file_dialog(save_dialog_request(payload.file_name));
  if (std::holds_alternative<shell::DialogCancelled>(outcome)) return Failure{CommandError("cancelled")};
  const auto* chosen = std::get_if<shell::DialogPath>(&outcome);
  if (!chosen) return Failure{CommandError("Invalid save path")};

  BRENVO_TRY_STATUS(write_file_payload(chosen->path, std::move(payload.content)));

  // The page shows "Saved to Downloads/" + the answer: the name alone, never the folder.
  const std::string name = platform::last_component(chosen->path).value_or("");
  return shell::json_string_body(to_utf8_lossy(name));
}

}  // namespace

void spawn_save_to_downloads(CommandCall call) {
  shell::spawn_command_task(std::move(call), save_to_downloads);
}

}  // namespace brenvo::commands
