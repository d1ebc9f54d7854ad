#pragma once

// The read of one document of the watched folder, under fixed rules on the relative path, on
// links, on the real location and on the size. Every refusal is one fixed text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/fs.h"
#include "shell/app.h"
#include "shell/command_frame.h"
#include "watch_folder/document_rules.h"

namespace brenvo::watch_folder {

inline constexpr std::uint64_t kMaxFileBytes = 26'214'400;  // 25 MiB

// The bytes of the file that `rel_path` names below `watched_folder` (the stored folder as
// saved, not yet canonical), or the refusal.
Result<std::vector<std::uint8_t>> read_watched_file(const std::string& watched_folder,
                                                    std::string_view rel_path);

std::string file_not_found_error(platform::FsError error);
std::string read_failed_error(platform::FsError error);

// The JSON string of the bytes in Base64.
std::string json_base64_body(std::span<const std::uint8_t> content);

// The body of `read_watch_file`.
shell::CommandResult read_watch_file(shell::AppHandle& app, std::string_view rel_path);

}  // namespace brenvo::watch_folder
