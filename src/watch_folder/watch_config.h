#pragma once

// The stored folder choice: the settings folder, the record `WatchConfig` and its file
// `watch_folder.json`, written whole through a temporary sibling and read back strictly.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/app.h"

namespace brenvo::watch_folder {

inline constexpr std::string_view kConfigFileName = "watch_folder.json";
inline constexpr std::string_view kConfigTempSuffix = ".tmp";

inline constexpr const char* kNoSettingsFolder = "Couldn't find the app's settings folder";
inline constexpr const char* kSaveFailed = "Couldn't save the folder choice";
inline constexpr const char* kClearFailed = "Couldn't stop watching the folder";
inline constexpr const char* kNothingWatched = "No folder is being watched";

struct WatchConfig {
  std::string path;  // absolute, exactly as the caller handed it over
};

// The application-data folder joined with the application identifier, from the shell's path
// service. The folder is neither created nor tested.
Result<std::string> settings_folder(shell::AppHandle& app);

// The exact bytes of `watch_folder.json`: {"path":"…"} in UTF-8, with only '"', '\' and the
// bytes below 0x20 escaped. Fails for a path that is not valid UTF-8.
Result<std::string> serialize_watch_config(const WatchConfig& config);

// The strict reader: one JSON value, either an object with exactly one "path" string member
// among any others, or an array holding exactly one string; only white space around it; no
// byte-order mark. The error text is the reader's own and goes no further than the loader.
Result<WatchConfig> parse_watch_config(std::string_view bytes);

// What a settings file's bytes hold: the stored choice, or nothing for a refused file or a
// relative path.
std::optional<WatchConfig> stored_choice_from(std::string_view bytes);
// The stored choice, or nothing for a missing, unreadable or refused file or a relative path. The
// file is read again only when it changed (settings_cache.h). Whether the folder passes the
// dialog's refusals is checked on the folder opened (open_watch_root), not here.
std::optional<WatchConfig> load_watch_config(const std::string& folder);
// Replaces the stored choice: watch_folder.json.tmp is written, then renamed over the file.
Status save_watch_config(const std::string& folder, const WatchConfig& config);
// Forgets the stored choice; a file that is not there counts as done.
Status clear_watch_config(const std::string& folder);

// The stored folder's path as it was saved, or the text of `settings_folder`, or
// "No folder is being watched". The path is looked up only by open_watch_root.
Result<std::string> current_watch_folder(shell::AppHandle& app);

}  // namespace brenvo::watch_folder
