#pragma once

// What a web-view window does when its page's process ends abnormally (a crash, a kill, the
// system out of memory): it loads the page again, so that the page, and the title bar and
// buttons the page draws, come back. When the page keeps ending (shell/page_restarts.h) it stops
// trying and covers the page with a notice of its own that says so, with Retry and Quit, so the
// window can always be left: the notice is made of Qt widgets, since a renderer that keeps
// crashing may draw nothing at all. GUI thread only; the window owns it.

#include <QObject>
#include <QPointer>
#include <QWebEnginePage>

#include "shell/page_restarts.h"

class QWidget;

namespace brenvo::shell::qt {

class WebViewWindow;

class PageRecovery final : public QObject {
  Q_OBJECT

 public:
  explicit PageRecovery(WebViewWindow& window);

  // The page's process ended abnormally; the window's document is gone already.
  void page_ended();

 signals:
  // The notice's Quit.
  void quit_requested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void give_up();
  void retry();

  WebViewWindow& window_;
  PageRestarts restarts_;
  QPointer<QWidget> notice_;
};

}  // namespace brenvo::shell::qt
