// plugin:window-state|… : the windows' saved size, position and state, carried out by the
// window-state keeper (desktop_services/window_state.h) on the GUI thread.

#include "shell/page_call.h"
#include "shell/qt/app/qt_app.h"
#include "shell/qt/desktop_services/window_state.h"
#include "shell/qt/page_api/page_commands.h"

namespace brenvo::shell::qt {
namespace {

template <WindowStateKeeper::Command Command>
void on_window_states(QtApp& app, CommandCall& call) {
  auto keeper = app.lookup_managed_state<WindowStateKeeper>();
  if (!keeper) return answer_invoke(call, fail_command(not_available_text(call.name)));
  answer_invoke(call, ((*keeper).*Command)(call_args(call)));
}

using K = WindowStateKeeper;

constexpr PageCommand kCommands[] = {
    {"plugin:window-state|filename", "filename", on_window_states<&K::filename>},
    {"plugin:window-state|save_window_state", "saveWindowState", on_window_states<&K::save_window_state>},
    {"plugin:window-state|restore_state", "restoreState", on_window_states<&K::restore_state>},
};

}  // namespace

const PageNamespace& window_state_page_api() {
  static constexpr PageNamespace kNamespace{"windowState", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
