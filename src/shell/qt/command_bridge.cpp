#include "shell/qt/command_bridge.h"

#include <QPointer>

#include "shell/qt/gui_thread.h"
#include "shell/qt/qt_app.h"
#include "shell/qt/web_view_window.h"

namespace brenvo::shell::qt {

CommandBridge::CommandBridge(QtApp& app, WebViewWindow& window)
    : QObject(&window), app_(app), window_(window) {}

void CommandBridge::invoke(const QString& command, const QString& args_json, const QString& call_id) {
  app_.handle_page_call(window_, command.toStdString(), args_json.toStdString(), responder_for(call_id));
}

// Any page of the window reaches this object, so the move is admitted like the window commands.
void CommandBridge::beginWindowMove() {
  if (app_.admits_window_move(window_)) window_.begin_move();
}

Responder CommandBridge::responder_for(const QString& call_id) {
  return Responder([gui = app_.gui(), bridge = QPointer<CommandBridge>(this), call_id](Answer answer) {
    // Answers come from worker threads; the signal leaves from the GUI thread, where the
    // bridge lives, and only while the page that asked is still there.
    gui->post([bridge, call_id, answer = std::move(answer)] {
      if (bridge) emit bridge->answered(call_id, answer.ok, QString::fromStdString(answer.body));
    });
  });
}

}  // namespace brenvo::shell::qt
