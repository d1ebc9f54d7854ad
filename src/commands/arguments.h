#pragma once

// Taking a text argument by moving it out of the call: the task owns its call, and a Base64
// argument can hold a whole file, so the text is not copied a second time.

#include <string>
#include <string_view>

#include "shell/command_frame.h"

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

}  // namespace brenvo::commands
