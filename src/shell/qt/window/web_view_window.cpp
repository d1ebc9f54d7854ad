#include "shell/qt/window/web_view_window.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWindow>

#include "shell/qt/window/engine_requests.h"
#include "shell/qt/window/first_paint.h"
#include "shell/qt/window/icons.h"
#include "shell/qt/window/keep_place.h"
#include "shell/qt/window/local_scheme.h"
#include "shell/qt/window/page_recovery.h"
#include "shell/qt/window/page_scripts.h"
#include "shell/qt/window/pointer_move.h"
#include "shell/qt/window/resize_edges.h"
#include "shell/qt/window/restored_state.h"
#include "shell/qt/window/screen_fit.h"
#include "shell/qt/window/shell_page.h"
#include "shell/qt/window/x11_map_state.h"
#include "web/url.h"

namespace brenvo::shell::qt {
namespace {

Qt::WindowFlags window_flags(const WebViewWindowSpec& spec, bool owned) {
  Qt::WindowFlags flags = Qt::Window;
  // An owned window is a tool window of its owner: it stays above it and has no taskbar entry.
  if (owned) flags = Qt::Tool;
  if (!spec.decorations) flags |= Qt::FramelessWindowHint;
  return flags;
}

bool carries_local_files(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return false;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) return false;
  }
  return true;
}

}  // namespace

WebViewWindow::WebViewWindow(WindowRef ref, WebViewWindowSpec spec, QWebEngineProfile* profile,
                             const PageScriptSet& scripts, const QIcon& icon, QWidget* owner)
    : QWebEngineView(owner), ref_(std::move(ref)), spec_(std::move(spec)), icon_(icon) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(window_flags(spec_, owner != nullptr));
  setWindowTitle(QString::fromStdString(spec_.title));
  setWindowIcon(icon_);
  apply_fitted_sizes(*this, spec_.inner_size, spec_.min_inner_size);
  add_resize_edges(*this);
  keep_place_while_hidden(*this);
  forget_minimize_once_restored(*this);

  page_ = new ShellPage(profile, this, spec_.on_navigation,
                        [this](NavigationStep step, const QUrl& url) { on_navigation_step(step, url); });
  shown_.on_began([this](ShownDocument::Mark mark) { emit document_began(mark); });
  // A commit shows in the committed entry first; the navigation's end can come much later.
  page_watch_.push_back(
      connect(page_, &QWebEnginePage::urlChanged, this, [this] { shown_.entry_seen(page_->committed_entry()); }));
  recovery_ = new PageRecovery(*this);
  page_watch_.push_back(connect(page_, &QWebEnginePage::renderProcessTerminated, this,
                                [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                                  if (status == QWebEnginePage::NormalTerminationStatus || closed_) return;
                                  shown_.process_ended(page_->committed_entry());
                                  recovery_->page_ended();
                                }));
  connect(recovery_, &PageRecovery::quit_requested, this, &WebViewWindow::quit_requested);
  install_page_scripts(page_->scripts(), scripts);
  answer_engine_requests(*this);
  if (spec_.background_color) paint_background_from_start(*this, *page_, *spec_.background_color);

  // One channel per page; the web engine gives its transport to the main frame only.
  channel_ = new QWebChannel(this);
  page_->setWebChannel(channel_, QWebEngineScript::MainWorld);

  connect(page_, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
    // Not opening the request in a view refuses it: no window is ever made for a page.
    if (!spec_.on_new_window) return;
    auto url = web::parse_url(request.requestedUrl().toString(QUrl::FullyEncoded).toStdString());
    if (url) spec_.on_new_window(*url);
  });
  connect(page_, &QWebEnginePage::windowCloseRequested, this, [this] { close(); });
  setPage(page_);
}

WebViewWindow::~WebViewWindow() {
  // The page goes before the view, while the profile it was made on is still alive; what it
  // reports while it goes is no business of this half-gone window.
  for (const QMetaObject::Connection& connection : page_watch_) disconnect(connection);
  delete page_;
  page_ = nullptr;
}

void WebViewWindow::install_bridge(QObject* bridge, const QString& name) {
  bridge->setParent(this);
  channel_->registerObject(name, bridge);
}

void WebViewWindow::load_address() {
  page_->expect_shell_load();
  page_->load(QUrl(QString::fromStdString(spec_.url), QUrl::StrictMode));
}

void WebViewWindow::load_again() {
  // Before its first commit the page has nothing to reload.
  if (page_->history()->count() == 0) {
    load_address();
    return;
  }
  page_->triggerAction(QWebEnginePage::Reload);
}

void WebViewWindow::on_navigation_step(NavigationStep step, const QUrl& url) {
  PageLoadEvent event = PageLoadEvent::Kept;
  switch (step) {
    case NavigationStep::Started:
      shown_.navigation_started(page_->committed_entry());
      event = PageLoadEvent::Started;
      break;
    case NavigationStep::Loaded:
    case NavigationStep::Ended:
      if (shown_.navigation_ended(step == NavigationStep::Loaded, page_->committed_entry())) {
        event = PageLoadEvent::Finished;
      }
      break;
    case NavigationStep::Refused:
      break;
  }
  if (spec_.on_page_load) spec_.on_page_load(ref_, event, url.toString(QUrl::FullyEncoded).toStdString());
}

ShownDocument::Mark WebViewWindow::document_for_call() {
  // Outside a navigation nothing commits; within one, the call may be the next document's first.
  if (shown_.navigating()) shown_.entry_seen(page_->committed_entry());
  return shown_.current();
}

void WebViewWindow::deliver_to_document(ShownDocument::Mark mark, ShownDocument::Send send) {
  shown_.deliver(mark, std::move(send));
}

void WebViewWindow::run_script_in_document(const QString& script) {
  shown_.deliver(shown_.current(), [this, script] { run_script(script); });
}

const PageOrigin& WebViewWindow::page_origin() {
  // Read afresh for every call; only the parse is kept, for as long as the address stays.
  const QUrl address = page_->url();
  if (address == origin_address_ && (origin_.local || origin_.url)) return origin_;
  origin_address_ = address;
  origin_ = {};
  if (is_local_page_url(address)) {
    origin_.local = true;
  } else if (auto parsed = web::parse_url(address.toString(QUrl::FullyEncoded).toStdString())) {
    origin_.url = std::move(*parsed);
  }
  return origin_;
}

void WebViewWindow::run_script(const QString& script) {
  page_->runJavaScript(script, QWebEngineScript::MainWorld);
}

void WebViewWindow::toggle_devtools() {
  if (devtools_) {
    page()->setDevToolsPage(nullptr);
    devtools_->close();
    return;
  }
  // A window of its own that this one owns, so the tools never outlive the page they inspect.
  auto* tools = new QWebEngineView(this);
  tools->setWindowFlag(Qt::Window);
  tools->setPage(new QWebEnginePage(page()->profile(), tools));
  tools->setAttribute(Qt::WA_DeleteOnClose);
  tools->setWindowTitle(QStringLiteral("Developer tools: %1").arg(windowTitle()));
  tools->resize(900, 640);
  page()->setDevToolsPage(tools->page());
  devtools_ = tools;
  tools->show();
}

void WebViewWindow::carry_out(const WindowRequest& request) {
  switch (request.kind) {
    case WindowRequestKind::Show:
      // A hidden window comes back in view, not minimized as it may once have been.
      if (QWindow* handle = windowHandle(); handle && !isVisible() && !isMinimized()) {
        map_next_time_as_normal(*handle);
      }
      show();
      break;
    case WindowRequestKind::Hide:
      // A window the window manager placed or moved has no position of Qt's own, and shown
      // again without one it is placed anew; asking for its present place brings it back there.
      if (QWindow* handle = windowHandle(); handle && isVisible() && windowState() == Qt::WindowNoState) {
        handle->setFramePosition(handle->framePosition());
      }
      hide();
      break;
    case WindowRequestKind::Focus:
      raise();
      activateWindow();
      break;
    case WindowRequestKind::Unminimize:
      setWindowState(windowState() & ~Qt::WindowMinimized);
      break;
    case WindowRequestKind::Maximize:
      if (isVisible()) {
        showMaximized();
      } else {
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
      }
      break;
    case WindowRequestKind::Unmaximize:
      setWindowState(windowState() & ~Qt::WindowMaximized);
      break;
    case WindowRequestKind::Minimize:
      setWindowState(windowState() | Qt::WindowMinimized);
      break;
    case WindowRequestKind::Close:
      close();
      break;
    case WindowRequestKind::OverlayIcon:
      set_overlay(request.overlay);
      break;
  }
}

void WebViewWindow::toggle_maximize() {
  carry_out({isMaximized() ? WindowRequestKind::Unmaximize : WindowRequestKind::Maximize, std::nullopt});
}

void WebViewWindow::begin_move() {
  // Only while the press that asked for the move is still held.
  if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) || isMaximized()) return;
  QWindow* handle = windowHandle();
  if (handle && handle->startSystemMove()) return;
  // Without a window manager that moves windows, the shell follows the pointer itself.
  follow_pointer(*this);
}

void WebViewWindow::set_overlay(const std::optional<Icon>& overlay) {
  QImage badge = overlay ? image_from_rgba(overlay->rgba, overlay->width, overlay->height) : QImage();
  setWindowIcon(badge.isNull() ? icon_ : overlay_badge(icon_, badge));
}

void WebViewWindow::report(WindowEventKind kind) {
  if (closed_) return;
  WindowEvent event{kind};
  emit event_reported(event);
}

void WebViewWindow::closeEvent(QCloseEvent* event) {
  WindowEvent request{WindowEventKind::CloseRequested};
  if (!closed_) emit event_reported(request);
  if (request.close_prevented) {
    event->ignore();
    return;
  }
  event->accept();
  report(WindowEventKind::Destroyed);
  closed_ = true;
  // Qt hides the window and deletes it (WA_DeleteOnClose).
}

void WebViewWindow::changeEvent(QEvent* event) {
  QWebEngineView::changeEvent(event);
  if (event->type() == QEvent::ThemeChange) report(WindowEventKind::ThemeChanged);
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) report(WindowEventKind::Focused);
    emit activation_changed(isActiveWindow());
  }
}

void WebViewWindow::resizeEvent(QResizeEvent* event) {
  QWebEngineView::resizeEvent(event);
  report(WindowEventKind::Resized);
}

void WebViewWindow::moveEvent(QMoveEvent* event) {
  QWebEngineView::moveEvent(event);
  report(WindowEventKind::Moved);
}

// With native drag-and-drop on, the shell takes dropped files itself; otherwise drops go to the
// page, whose own drag-and-drop events receive the files.
void WebViewWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (spec_.native_drag_drop && carries_local_files(event->mimeData())) {
    event->acceptProposedAction();
    return;
  }
  QWebEngineView::dragEnterEvent(event);
}

void WebViewWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (spec_.native_drag_drop && carries_local_files(event->mimeData())) {
    event->acceptProposedAction();
    return;
  }
  QWebEngineView::dragMoveEvent(event);
}

void WebViewWindow::dropEvent(QDropEvent* event) {
  if (spec_.native_drag_drop && carries_local_files(event->mimeData())) {
    event->acceptProposedAction();
    report(WindowEventKind::DragDrop);
    return;
  }
  QWebEngineView::dropEvent(event);
}

}  // namespace brenvo::shell::qt
