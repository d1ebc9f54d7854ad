#pragma once

// Taking a text argument by moving it out of the call: the task owns its call, and a Base64
// argument can hold a whole file, so the text is not copied a second time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_frame.h"
#include "formats/base64.h"

namespace brenvo::commands {

// As shell::take_string_arg, with the same failures; on success the argument's text is moved
// out of the call, which keeps the key with an empty text.
inline Result<std::string, shell::CommandError> take_owned_string_arg(shell::CommandCall& call,
                                                                      std::string_view command,
                                                                      std::string_view key) {
  if (auto* args = std::get_if<nlohmann::json>(&call.args); args && args->is_object()) {
    if (const auto it = args->find(key); it != args->end() && it->is_string()) {
      return std::move(it->get_ref<std::string&>());
    }
  }
  // Every failure, worded by the frame.
  return shell::take_string_arg(call, command, key);
}

// A file a page hands over: its proposed name and its decoded bytes.
struct FilePayload {
  std::string file_name;
  std::vector<std::uint8_t> bytes;
};

// Takes `filename`, then `dataB64`, and decodes the bytes: the shared start of the commands that
// write a file the page fetched. Fails with the frame's argument text or "base64 decode error: "
// and the decoder's text; the Base64 text is released once decoded.
inline Result<FilePayload, shell::CommandError> take_file_payload(shell::CommandCall& call,
                                                                  std::string_view command) {
  BRENVO_TRY(std::string file_name, shell::take_string_arg(call, command, "filename"));
  BRENVO_TRY(std::string data_b64, take_owned_string_arg(call, command, "dataB64"));
  auto bytes = formats::base64_decode(data_b64);
  if (!bytes) return Failure{shell::CommandError("base64 decode error: " + std::move(bytes).error())};
  // The Base64 text can be as large as the file; it is not needed any more.
  std::string().swap(data_b64);
  return FilePayload{std::move(file_name), std::move(bytes).value()};
}

}  // namespace brenvo::commands
