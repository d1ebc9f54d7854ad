// The window buttons of the page's own title bar, and the two link commands.

#include <string_view>

#include "commands/commands.h"
#include "platform/opener.h"
#include "shell/command_frame.h"
#include "shell/put_away.h"
#include "web/url.h"

namespace brenvo::commands {
namespace {

using shell::CommandCall;
using shell::CommandError;
using shell::CommandResult;
using shell::WindowRequest;
using shell::WindowRequestKind;

// Posts one request to the calling window; only a request that cannot be delivered fails.
CommandResult post_to_calling_window(CommandCall& call, std::string_view command, WindowRequestKind kind) {
  BRENVO_TRY(const auto window, shell::invoke_calling_window(call, command));
  BRENVO_TRY_STATUS(
      shell::invoke_app_handle(call).post_window_request(window, WindowRequest{kind, std::nullopt}));
  return shell::null_body();
}

CommandResult window_maximize(CommandCall& call) {
  constexpr std::string_view kCommand = "window_maximize";
  BRENVO_TRY(const auto window, shell::invoke_calling_window(call, kCommand));
  auto& app = shell::invoke_app_handle(call);
  // A window whose state cannot be read counts as not maximized.
  const auto maximized = app.query_window_maximized(window);
  const bool restore = maximized.ok() && *maximized;
  BRENVO_TRY_STATUS(app.post_window_request(
      window,
      WindowRequest{restore ? WindowRequestKind::Unmaximize : WindowRequestKind::Maximize, std::nullopt}));
  return shell::null_body();
}

// Only web addresses leave the program this way: the scheme is tested byte for byte, the text
// must parse as an http or https URL with a host ("https://" alone names nothing), and it goes to
// the opener unchanged, as one target. Control characters, which the parser would drop
// silently, are refused, so that the text checked is the text opened.
bool is_web_address(std::string_view url) {
  if (!url.starts_with("https://") && !url.starts_with("http://")) return false;
  for (char c : url) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  const auto parsed = web::parse_url(url);
  return parsed && (parsed->scheme() == "https" || parsed->scheme() == "http") && parsed->host() &&
         !parsed->host()->empty();
}

CommandResult open_external(CommandCall& call) {
  // Bound to the text inside the taken result, which lives to the end of the body: a moved-out copy
  // here sets off a false maybe-uninitialized warning in GCC 12.
  BRENVO_TRY(const std::string& url, shell::take_string_arg(call, "open_external", "url"));
  if (!is_web_address(url)) return Failure{CommandError("Invalid URL scheme")};
  BRENVO_TRY_STATUS(platform::system_open(url));
  return shell::null_body();
}

}  // namespace

void spawn_window_minimize(CommandCall call) {
  shell::spawn_command_task(std::move(call), [](CommandCall& c) {
    return post_to_calling_window(c, "window_minimize", WindowRequestKind::Minimize);
  });
}

void spawn_window_maximize(CommandCall call) { shell::spawn_command_task(std::move(call), window_maximize); }

// Closing from the page puts the window away: it stays open and can be shown again.
void spawn_window_close(CommandCall call) {
  shell::spawn_command_task(std::move(call), [](CommandCall& c) {
    return post_to_calling_window(c, "window_close", shell::put_away_request(shell::invoke_app_handle(c)));
  });
}

void spawn_open_external(CommandCall call) { shell::spawn_command_task(std::move(call), open_external); }

void spawn_open_oauth_window(CommandCall call, ShowOAuthWindow show_oauth_window) {
  shell::spawn_command_task(std::move(call),
                            [show = std::move(show_oauth_window)](CommandCall& c) -> CommandResult {
                              auto& app = shell::invoke_app_handle(c);
                              BRENVO_TRY(const std::string url,
                                         shell::take_string_arg(c, "open_oauth_window", "url"));
                              BRENVO_TRY_STATUS(show(app, url));
                              return shell::null_body();
                            });
}

}  // namespace brenvo::commands
