#pragma once

// A file a page hands over to be written: its proposed name and its content as Base64 text, up to
// hundreds of MiB. The text is checked when it is taken, so bad content fails before anything
// else happens (before a dialog, say); the file is then written whole while the text is decoded
// one cache-sized slice at a time, and no buffer of the whole decoded file is ever made. Runs on
// the command's task thread. Failures are command errors worded for the page.

#include <string>
#include <string_view>

#include "formats/base64.h"
#include "shell/command_frame.h"

namespace brenvo::commands {

struct FilePayload {
  std::string file_name;
  formats::CheckedBase64 content;
};

// Takes `filename`, then `dataB64` (moved out of the call, not copied), and checks the Base64
// text: the shared start of the commands that write a file the page fetched. Fails with the
// frame's argument text or "base64 decode error: " and the decoder's text.
Result<FilePayload, shell::CommandError> take_file_payload(shell::CommandCall& call,
                                                           std::string_view command);

// Writes the decoded content as the whole file at `path` (platform::WholeFileWriter): the file
// appears there only whole, and on a failure the path keeps what it held. The content is used up:
// once decoded, its text is released on a worker of the run time while the file is flushed.
// Fails with the file system's text.
Status write_file_payload(const std::string& path, formats::CheckedBase64 content);

}  // namespace brenvo::commands
