#pragma once

// The ten native commands of this module, each started as its own task. Each takes the whole
// call and returns at once; the task answers the call exactly once.

#include <functional>
#include <string_view>

#include "base/result.h"
#include "shell/app.h"
#include "shell/command.h"

namespace brenvo::commands {

void spawn_window_minimize(shell::CommandCall call);
void spawn_window_maximize(shell::CommandCall call);
void spawn_window_close(shell::CommandCall call);
void spawn_open_external(shell::CommandCall call);
// The sign-in window belongs to the application shell, which hands in its opener.
using ShowOAuthWindow = std::function<Status(shell::AppHandle& app, std::string_view url)>;
void spawn_open_oauth_window(shell::CommandCall call, ShowOAuthWindow show_oauth_window);
void spawn_save_to_downloads(shell::CommandCall call);
void spawn_print_pdf(shell::CommandCall call);
void spawn_set_badge_count(shell::CommandCall call);
void spawn_default_mail_app_status(shell::CommandCall call);
void spawn_set_default_mail_app(shell::CommandCall call);

}  // namespace brenvo::commands
