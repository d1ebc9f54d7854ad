#pragma once

// The native end of the command bridge for one page: the object the page's transport reaches
// over the web channel. Calls arrive on the GUI thread; answers leave from it, once per call,
// to this page only, and only to the document that sent the call: each call records the web
// view's document as it arrives, and its answer, and each slice of it, goes out through that
// document's door (WebViewWindow::deliver_to_document): held while a navigation is under way,
// dropped once another document has begun.
//
// Large texts cross in slices, so that the GUI thread never converts or serializes a whole
// file at once and input goes on being handled between slices: the page sends the arguments of
// a large call as an invokeFirstPart slice, which names the command, invokePart slices and then
// invokeAssembled; a large answer leaves as answeredPart slices, one per turn of the event loop,
// and then answeredInParts.
//
// A sliced call passes the access check at its first slice, before anything of it is kept: a
// refused one is answered with the refusal then, once, and its later slices and its end are
// dropped. The calls still arriving are kept within the bounds of SlicedCallBook
// (shell/sliced_calls.h); they are dropped unanswered when the page's document goes (a new
// document commits, the window ends; not a navigation that keeps the document), and answered
// with an error when their slices stop for the quiet time.

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

#include "shell/command.h"
#include "shell/sliced_calls.h"

namespace brenvo::shell::qt {

class QtApp;
class WebViewWindow;
struct SlicedAnswer;

class CommandBridge final : public QObject {
  Q_OBJECT

 public:
  CommandBridge(QtApp& app, WebViewWindow& window);

  // The name under which the page's transport finds this object on the channel.
  static QString channel_name() { return QStringLiteral("hostBridge"); }

  // Answers of at least this many bytes leave in slices of this many characters.
  static constexpr std::size_t kAnswerSliceChars = 512 * 1024;

  // A page call: the command key, the JSON text of its arguments and the page's call id.
  Q_INVOKABLE void invoke(const QString& command, const QString& args_json, const QString& call_id);
  // The first slice of the arguments' JSON text of the call `call_id` of `command`.
  Q_INVOKABLE void invokeFirstPart(const QString& command, const QString& call_id, const QString& slice);
  // The next slice of the call `call_id`.
  Q_INVOKABLE void invokePart(const QString& call_id, const QString& slice);
  // The call `call_id`, whose arguments are its slices, in order.
  Q_INVOKABLE void invokeAssembled(const QString& call_id);
  // A press on the page's drag region: the window follows the pointer until it is released.
  // Only a page admitted for the window commands moves the window; for others it does nothing.
  Q_INVOKABLE void beginWindowMove();

 signals:
  void answered(const QString& call_id, bool ok, const QString& body);
  // A slice of a large answer's body, and the answer itself: its body is the slices, in order.
  void answeredPart(const QString& call_id, const QString& slice);
  void answeredInParts(const QString& call_id, bool ok);

 private:
  // A responder for the document shown now (WebViewWindow::document_for_call has been asked):
  // it queues the answer to the GUI thread and sends it to that document only.
  Responder responder_for(const QString& call_id);
  void send_answer(std::uint64_t document, const QString& call_id, bool ok, std::string body);
  void send_next_slice(const std::shared_ptr<SlicedAnswer>& answer);
  void answer_failure(const QString& call_id, std::string text);
  // Answers a call the slice dropped, and keeps the quiet timer to the calls still pending.
  void follow(const QString& call_id, SliceOutcome outcome);
  // The quiet timer runs while a call is pending and stops once none is.
  void follow_quiet_time();
  void drop_quiet_calls();
  void arm_quiet_timer();

  QtApp& app_;
  WebViewWindow& window_;
  SlicedCallBook sliced_;
  // Runs only while a call is pending: at the time the first of them falls quiet.
  QTimer quiet_timer_;
  // Whether the page's document has sent slices since it started.
  bool slices_since_document_ = false;
};

}  // namespace brenvo::shell::qt
