#pragma once

// The native end of the command bridge for one page: the object the page's transport reaches
// over the web channel. Calls arrive on the GUI thread; answers leave from it, once per call,
// to this page only.
//
// Large texts cross in slices, so that the GUI thread never converts or serializes a whole
// file at once and input goes on being handled between slices: the page sends the arguments of
// a large call as invokePart slices and then invokeAssembled; a large answer leaves as
// answeredPart slices, one per turn of the event loop, and then answeredInParts.

#include <QObject>
#include <QString>

#include <map>
#include <string>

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

  // Answers of at least this many bytes leave in slices of this many characters.
  static constexpr std::size_t kAnswerSliceChars = 512 * 1024;
  // Calls whose slices are still arriving; a page that starts more loses its oldest unfinished one.
  static constexpr std::size_t kMaxPartialCalls = 16;

  // A page call: the command key, the JSON text of its arguments and the page's call id.
  Q_INVOKABLE void invoke(const QString& command, const QString& args_json, const QString& call_id);
  // The next slice of the arguments' JSON text of the call `call_id`.
  Q_INVOKABLE void invokePart(const QString& call_id, const QString& slice);
  // The call `call_id`, whose arguments are the slices sent so far, in order.
  Q_INVOKABLE void invokeAssembled(const QString& command, const QString& call_id);
  // A press on the page's drag region: the window follows the pointer until it is released.
  // Only a page admitted for the window commands moves the window; for others it does nothing.
  Q_INVOKABLE void beginWindowMove();

 signals:
  void answered(const QString& call_id, bool ok, const QString& body);
  // A slice of a large answer's body, and the answer itself: its body is the slices, in order.
  void answeredPart(const QString& call_id, const QString& slice);
  void answeredInParts(const QString& call_id, bool ok);

 private:
  // A responder that queues the answer to the GUI thread and drops it if this page is gone.
  Responder responder_for(const QString& call_id);

  QtApp& app_;
  WebViewWindow& window_;
  // Call id -> the UTF-8 text of the slices received so far; in the order the calls began.
  std::map<QString, std::string> partial_;
  std::map<QString, unsigned long> partial_order_;
  unsigned long next_partial_ = 0;
};

}  // namespace brenvo::shell::qt
