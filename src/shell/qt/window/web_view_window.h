#pragma once

// One web-view window: a top-level web view with its page, its command bridge and the handlers
// the program gave it. Lives on the GUI thread. Qt owns it: it is deleted once it has closed
// (WA_DeleteOnClose) or with its owner window; whoever keeps track of it listens to
// `destroyed`, and to `event_reported` for its window events.

#include <optional>
#include <string>
#include <vector>

#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QWebEngineView>

#include "shell/page_call.h"
#include "shell/shown_document.h"
#include "shell/webview.h"
#include "shell/window.h"
#include "web/url.h"

class QWebChannel;
class QWebEngineProfile;

namespace brenvo::shell::qt {

class ShellPage;
class PageRecovery;
struct PageScriptSet;
enum class NavigationStep;

class WebViewWindow final : public QWebEngineView {
  Q_OBJECT

 public:
  WebViewWindow(WindowRef ref, WebViewWindowSpec spec, QWebEngineProfile* profile, const PageScriptSet& scripts,
                const QIcon& icon, QWidget* owner);
  ~WebViewWindow() override;

  const WindowRef& ref() const { return ref_; }
  const WebViewWindowSpec& spec() const { return spec_; }
  const std::string& label() const { return ref_.label; }
  bool decorated() const { return spec_.decorations; }
  ShellPage& shell_page() { return *page_; }

  // Where the page shown now comes from, read from the web engine for every call.
  const PageOrigin& page_origin();

  // The document a call arriving now comes from: the one shown, with the commit of a navigation
  // under way taken into account (shell/shown_document.h). Its life flag, for the call's answer.
  ShownDocument::Mark document_for_call();
  ShownDocument::Mark document() const { return shown_.current(); }
  ShownDocument::Life document_life() const { return shown_.life(); }
  // Sends `send` to document `mark` only: now, once a navigation under way has ended without a
  // new document, or never.
  void deliver_to_document(ShownDocument::Mark mark, ShownDocument::Send send);
  // Runs the script in the document shown now, on the same terms.
  void run_script_in_document(const QString& script);

  // Puts the command bridge on the page's channel under `name`, the name the page's transport
  // looks it up by; the window owns it from then on. Before the first load.
  void install_bridge(QObject* bridge, const QString& name);
  // Loads the window's address; called once the window is in the shell's registry.
  void load_address();
  // Loads the page shown last again (the window's address when there was none).
  void load_again();
  void carry_out(const WindowRequest& request);
  void toggle_maximize();
  void begin_move();
  void run_script(const QString& script);
  // Opens the web engine's developer tools for this page in a window of their own, or closes
  // them when they are open. The tools' window goes with this one.
  void toggle_devtools();

 signals:
  // A window event, on the GUI thread. A handler may prevent a CloseRequested one; a closed
  // window reports Destroyed last and nothing after it.
  void event_reported(WindowEvent& event);
  // A new document began in the main frame (its mark): the one before is gone with all it held.
  void document_began(quint64 mark);
  // The user asked to quit the program (the notice over a page that keeps ending).
  void quit_requested();
  // The window became the active one, or stopped being it.
  void activation_changed(bool active);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void report(WindowEventKind kind);
  void on_navigation_step(NavigationStep step, const QUrl& url);
  void set_overlay(const std::optional<Icon>& overlay);

  WindowRef ref_;
  WebViewWindowSpec spec_;
  QIcon icon_;
  QUrl origin_address_;  // the address `origin_` was taken from
  PageOrigin origin_;
  ShellPage* page_ = nullptr;
  ShownDocument shown_;
  PageRecovery* recovery_ = nullptr;
  std::vector<QMetaObject::Connection> page_watch_;  // the page's signals this window follows
  QWebChannel* channel_ = nullptr;
  bool closed_ = false;
  QPointer<QWebEngineView> devtools_;
};

}  // namespace brenvo::shell::qt
