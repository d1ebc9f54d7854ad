#pragma once

// The deep-link service: URLs of the program's own schemes, from this launch's arguments and
// from later launches, and the registration of those schemes with the desktop (a desktop entry
// that handles x-scheme-handler/<scheme>, made the default with xdg-mime).

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/posix/xdg/desktop_entries.h"
#include "shell/app.h"
#include "shell/command_frame.h"
#include "shell/platform_services.h"

namespace brenvo::shell::qt {

inline constexpr std::string_view kUrlHandlerDesktopFile = "brenvo-url-handler.desktop";

// The schemes of the "deep-link" plugin settings ({"desktop": {"schemes": [...]}}), in lower
// case; texts that are not URL schemes are left out. None when the entry is missing.
std::vector<std::string> deep_link_schemes(const std::map<std::string, nlohmann::json>& plugin_settings);

// One Exec argument quoted as the Desktop Entry format wants it, string escapes included; an
// argument that is not UTF-8 or holds other control characters than tab and line breaks
// cannot be written.
Result<std::string> desktop_exec_argument(std::string_view argument);
// The desktop entry that opens the URLs of `schemes` with the program at `program_path`.
Result<std::string> url_handler_desktop_entry(std::string_view program_path,
                                              const std::vector<std::string>& schemes);

class DeepLinks final : public DeepLinkService {
 public:
  // `launch_args`: this launch's arguments, program name first. `program_path`: the absolute
  // path a desktop entry starts; empty: the running program's own.
  DeepLinks(AppHandle& app, std::vector<std::string> schemes, const std::vector<std::string>& launch_args,
            std::string program_path = {});

  Result<std::optional<std::vector<std::string>>> current_urls() override;
  // Writes the desktop entry to $XDG_DATA_HOME/applications (else ~/.local/share/applications)
  // unless it already holds that text, and starts xdg-mime, when it is installed, without
  // waiting for it, unless the desktop's default for every scheme already is that entry. Where
  // the program's package entry is installed and declares the schemes, that entry is made the
  // handler instead and no entry is written (one written by an earlier run is removed). Any
  // thread: start-up runs it on a worker once the first page has loaded.
  Status register_schemes() override;
  void handle_cli_arguments(const std::vector<std::string>& args) override;

 private:
  std::vector<std::string> scheme_urls(const std::vector<std::string>& args) const;
  // The package's brenvo.desktop is installed and declares every scheme.
  bool installed_entry_handles_schemes(const platform::xdg::XdgEnvironment& env) const;

  AppHandle& app_;
  std::vector<std::string> schemes_;
  std::string program_path_;
  std::mutex mutex_;  // guards current_
  std::vector<std::string> current_;
};

// The answer of the page's deepLink.getCurrent(): the current URLs as a JSON list, or null.
CommandResult current_links_answer(DeepLinkService& service);

}  // namespace brenvo::shell::qt
