#pragma once

// The native end of the command bridge for one page: the object the page's transport reaches
// over the web channel. Calls arrive on the GUI thread; answers leave from it, once per call,
// to this page only.

#include <QObject>
#include <QString>

#include "shell/command.h"

namespace brenvo::shell::qt {

class QtApp;
class WebViewWindow;

class CommandBridge final : public QObject {
  Q_OBJECT

 public:
  CommandBridge(QtApp& app, WebViewWindow& window);

  // The name under which the page's transport finds this object on the channel.
  static QString channel_name() { return QStringLiteral("hostBridge"); }

  // A page call: the command key, the JSON text of its arguments and the page's call id.
  Q_INVOKABLE void invoke(const QString& command, const QString& args_json, const QString& call_id);
  // A press on the page's drag region: the window follows the pointer until it is released.
  // Only a page admitted for the window commands moves the window; for others it does nothing.
  Q_INVOKABLE void beginWindowMove();

 signals:
  void answered(const QString& call_id, bool ok, const QString& body);

 private:
  // A responder that queues the answer to the GUI thread and drops it if this page is gone.
  Responder responder_for(const QString& call_id);

  QtApp& app_;
  WebViewWindow& window_;
};

}  // namespace brenvo::shell::qt
