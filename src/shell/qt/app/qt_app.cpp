/*
 * Runs the Qt shell's application side: a registry of web view windows keyed by id and guarded by
 * a mutex, the web profile they share, page events, app event listeners and trays. Requests from
 * any thread reach the GUI thread through GuiThread, with post for work nobody waits on and call
 * where the caller waits for a result; a failed post or call becomes the not-delivered failure.
 * Each window is built on the GUI thread, gets a CommandBridge that forwards page calls to the
 * shared routes, and reports events that become page events and handler calls. shut_down closes
 * the GUI queue before deleting windows, trays and profile.
 */
#include "shell/qt/app/qt_app.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QWebEngineProfile>

#include "formats/json.h"
#include "shell/admission/page_admission.h"
#include "shell/command_frame.h"
#include "shell/qt/app/command_bridge.h"
#include "shell/qt/app/tray_icon.h"
#include "shell/qt/desktop_services/window_state.h"
#include "shell/qt/window/engine_requests.h"
#include "shell/qt/window/icons.h"
#include "shell/qt/window/local_scheme.h"
#include "shell/qt/window/page_scripts.h"
#include "shell/qt/window/shell_page.h"
#include "shell/qt/window/web_view_window.h"
#include "web/url.h"

namespace brenvo::shell::qt {
namespace {

// The failure a request gets when the GUI thread's queue closed before its task could run.
Failure<std::string> not_delivered() { return fail(kRequestNotDelivered); }

Failure<std::string> window_not_found() { return fail("window not found"); }

// Gives <location>/<identifier>/web-profile for the chosen standard location.
QString profile_folder(QStandardPaths::StandardLocation location, const std::string& identifier) {
  return QStandardPaths::writableLocation(location) + QLatin1Char('/') + QString::fromStdString(identifier) +
         QStringLiteral("/web-profile");
}

}  // namespace

// The page-api route captures this app and calls page_api with it; to_event_loop is filled in the
// body, where gui_ exists, and ignores a post refused by a closed queue.
QtApp::QtApp(std::unique_ptr<context::AppContext> context, Admission admit, InvokeHandler invoke_handler,
             PageApiRoute page_api, std::vector<std::string> args)
    : context_(std::move(context)),
      routes_{std::move(admit), std::move(invoke_handler),
              [this, page_api](CommandCall& call) { return page_api(*this, call); }, {}},
      args_(std::move(args)),
      gui_(std::make_shared<GuiThread>()) {
  routes_.to_event_loop = [gui = gui_](std::function<void()> task) { gui->post(std::move(task)); };
}

QtApp::~QtApp() = default;

// ---- windows ----

std::optional<WindowRef> QtApp::find_window_by_label(std::string_view label) {
  std::lock_guard lock(mutex_);
  // A slot marked closed (its Destroyed event seen) no longer counts, although it stays in the map
  // until the widget's destroyed signal removes it.
  for (const auto& [id, slot] : windows_) {
    if (slot.ref.label == label && !slot.closed) return slot.ref;
  }
  return std::nullopt;
}

// Null for an unknown id or a closed slot, and also while the window is still being built, since
// the slot's widget is set only after setup.
WebViewWindow* QtApp::window_widget(const WindowRef& ref) {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(ref.id);
  return it == windows_.end() || it->second.closed ? nullptr : it->second.widget;
}

// The first open window with this label; create_window_here keeps labels unique among open
// windows.
WebViewWindow* QtApp::window_widget(std::string_view label) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, slot] : windows_) {
    if (slot.ref.label == label && !slot.closed) return slot.widget;
  }
  return nullptr;
}

std::vector<WebViewWindow*> QtApp::window_widgets() {
  std::vector<WebViewWindow*> widgets;
  std::lock_guard lock(mutex_);
  for (const auto& [id, slot] : windows_) {
    if (slot.widget && !slot.closed) widgets.push_back(slot.widget);
  }
  return widgets;
}

// Nothing waits here: the window is looked up again when the task runs, so a window gone meanwhile
// ignores the request, and only a closed queue is reported.
Status QtApp::post_window_request(const WindowRef& window, WindowRequest request) {
  const bool posted = gui_->post([this, window, request = std::move(request)] {
    if (WebViewWindow* widget = window_widget(window)) widget->carry_out(request);
  });
  if (!posted) return not_delivered();
  return {};
}

Result<bool> QtApp::query_window_maximized(const WindowRef& window) {
  // Runs on the GUI thread while the caller waits; capturing window by reference holds because
  // call blocks until the task has run or been dropped.
  auto answer = gui_->call([this, &window]() -> Result<bool> {
    WebViewWindow* widget = window_widget(window);
    if (!widget) return window_not_found();
    return widget->isMaximized();
  });
  if (!answer) return not_delivered();
  return std::move(*answer);
}

Result<WindowRef> QtApp::create_web_view_window(WebViewWindowSpec spec) {
  auto made = gui_->call([this, &spec] { return create_window_here(std::move(spec)); });
  if (!made) return not_delivered();
  return std::move(*made);
}

Result<WindowRef> QtApp::create_window_here(WebViewWindowSpec spec) {
  // A label must be unique among open windows; a closed slot's label may be used again.
  if (find_window_by_label(spec.label))
    return fail("a window with label `" + spec.label + "` already exists");
  WebViewWindow* owner = nullptr;
  if (spec.owner_label) {
    owner = window_widget(*spec.owner_label);
    if (!owner) return fail("owner window `" + *spec.owner_label + "` not found");
  }
  // Parsed in strict mode; a relative address such as "index.html" is refused, only an absolute
  // one is loaded.
  const QUrl address(QString::fromStdString(spec.url), QUrl::StrictMode);
  if (!address.isValid() || address.isRelative()) return fail("invalid window address `" + spec.url + "`");

  WindowRef ref;
  {
    std::lock_guard lock(mutex_);
    // The slot is reserved before the widget exists, with no widget, so the label already counts
    // as taken while the window is built.
    ref = WindowRef{spec.label, next_window_id_++};
    windows_[ref.id] = WindowSlot{ref, nullptr, {}};
  }
  const PageScriptSet scripts{context_->config.global_api, spec.initialization_script};
  // Qt owns the window (its owner, or itself once closed); the registry follows its signals.
  auto* widget = new WebViewWindow(ref, std::move(spec), profile(), scripts, program_window_icon(), owner);
  // The bridge's QObject parent is the widget, so it goes with the window.
  widget->install_bridge(new CommandBridge(*this, *widget), CommandBridge::channel_name());
  QObject::connect(widget, &WebViewWindow::event_reported,
                   [this, ref](WindowEvent& event) { deliver_window_event(ref, event); });
  // Destruction removes the slot together with the window's page listeners and page resources.
  QObject::connect(widget, &QObject::destroyed, [this, ref] { forget_window(ref); });
  // A new document in the web view: the listeners and native objects of the one before it are
  // gone with it.
  const auto document_began = [this, label = ref.label](std::uint64_t document) {
    page_events_.document_changed(label, std::to_string(document));
    page_resources_.document_changed(label, std::to_string(document));
  };
  // Called once by hand for the first document, which exists before the signal is connected.
  document_began(widget->document());
  QObject::connect(widget, &WebViewWindow::document_began, document_began);
  QObject::connect(widget, &WebViewWindow::quit_requested, [this] { request_exit(0); });
  QObject::connect(widget, &WebViewWindow::activation_changed, [this, label = ref.label](bool active) {
    deliver_page_event(active ? "window://focus" : "window://blur", nlohmann::json(nullptr), label);
  });
  {
    std::lock_guard lock(mutex_);
    // Only from here do lookups by ref or label find the widget.
    windows_[ref.id].widget = widget;
  }
  WindowStart start = WindowStart::Show;
  // With a window state keeper, the saved state decides whether the window starts shown and is
  // followed from then on; without one the window is always shown.
  if (auto window_states = lookup_managed_state<WindowStateKeeper>()) {
    start = window_states->restore(ref.label, *widget);
    window_states->track(ref.label, *widget);
  }
  widget->load_address();
  if (start == WindowStart::Show) {
    widget->show();
    widget->raise();
    widget->activateWindow();
  }
  return ref;
}

Status QtApp::set_window_event_handler(const WindowRef& window, WindowEventHandler handler) {
  std::lock_guard lock(mutex_);
  const auto it = windows_.find(window.id);
  if (it == windows_.end()) return window_not_found();
  it->second.handler = std::move(handler);
  return {};
}

// An unknown id fails at once under the lock; a window destroyed before the task runs is skipped
// without a report.
Status QtApp::run_page_script(const WindowRef& window, std::string script) {
  {
    std::lock_guard lock(mutex_);
    if (!windows_.contains(window.id)) return window_not_found();
  }
  const bool posted = gui_->post([this, window, script = std::move(script)] {
    if (WebViewWindow* widget = window_widget(window)) widget->run_script(QString::fromStdString(script));
  });
  if (!posted) return not_delivered();
  return {};
}

namespace {

// The page event a window event becomes for the pages of that window, with its payload.
std::optional<std::pair<std::string_view, nlohmann::json>> page_event_of(const WindowEvent& event,
                                                                         const WebViewWindow& window) {
  // Sizes and positions leave in device pixels: at ratio 1.5 a width of 801 gives 801 × 1.5 + 0.5
  // = 1202, rounded, while x = 801 gives 1201, truncated.
  const double ratio = window.devicePixelRatioF();
  switch (event.kind) {
    case WindowEventKind::Resized:
      return std::pair{std::string_view("window://resized"),
                       nlohmann::json{{"width", static_cast<int>(window.width() * ratio + 0.5)},
                                      {"height", static_cast<int>(window.height() * ratio + 0.5)}}};
    case WindowEventKind::Moved:
      return std::pair{std::string_view("window://moved"),
                       nlohmann::json{{"x", static_cast<int>(window.x() * ratio)}, {"y", static_cast<int>(window.y() * ratio)}}};
    case WindowEventKind::CloseRequested:
      return std::pair{std::string_view("window://close-requested"), nlohmann::json(nullptr)};
    case WindowEventKind::ThemeChanged:
      return std::pair{std::string_view("window://theme-changed"), nlohmann::json(nullptr)};
    // Every other kind, Destroyed among them, reaches only the native handler, not the pages.
    default:
      return std::nullopt;
  }
}

}  // namespace

// A payload that is not valid JSON is parsed without exceptions and becomes null.
void QtApp::deliver_page_event(std::string_view event, const std::string& payload,
                               std::optional<std::string_view> target, std::string_view skip) {
  // The payload goes into the script only as JSON this side has written itself.
  auto value = nlohmann::json::parse(payload, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) value = nullptr;
  deliver_page_event(event, value, target, skip);
}

void QtApp::deliver_page_event(std::string_view event, const nlohmann::json& payload,
                               std::optional<std::string_view> target, std::string_view skip) {
  // The web views listening for the event, narrowed to target when one is given; skip removes one
  // label from them.
  std::vector<std::string> labels = page_events_.listening_webviews(event, target);
  std::erase(labels, skip);
  if (labels.empty()) return;  // resizes and moves come often; most have no listener
  // The name is written as a JSON string and the payload dumped with bad UTF-8 replaced, so
  // neither can end the script early; the guard skips pages without the host global.
  const std::string script = "window.__hostShell&&window.__hostShell.event.deliver(" +
                             formats::to_json_string(event) + "," +
                             payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
  for (const std::string& label : labels) {
    if (WebViewWindow* widget = window_widget(label)) widget->run_script_in_document(QString::fromStdString(script));
  }
}

// Page listeners are served first, then the native handler, which is copied under the lock and
// called outside it so a handler that reaches the registry does not wait on the lock.
void QtApp::deliver_window_event(const WindowRef& ref, WindowEvent& event) {
  if (WebViewWindow* widget = window_widget(ref)) {
    if (auto page_event = page_event_of(event, *widget)) {
      deliver_page_event(page_event->first, page_event->second, ref.label);
    }
  }
  WindowEventHandler handler;
  {
    std::lock_guard lock(mutex_);
    const auto it = windows_.find(ref.id);
    if (it != windows_.end() && !it->second.closed) handler = it->second.handler;
  }
  if (handler) handler(event);
  // A Destroyed event only marks the slot closed; the slot itself goes when the widget's destroyed
  // signal calls forget_window.
  if (event.kind != WindowEventKind::Destroyed) return;
  std::lock_guard lock(mutex_);
  if (const auto it = windows_.find(ref.id); it != windows_.end()) it->second.closed = true;
}

void QtApp::forget_window(const WindowRef& ref) {
  page_events_.forget_webview(ref.label);
  page_resources_.forget_owner(ref.label);
  std::lock_guard lock(mutex_);
  windows_.erase(ref.id);
}

// Made once, lazily, by the first window built on the GUI thread; later calls return the same
// profile.
QWebEngineProfile* QtApp::profile() {
  if (profile_) return profile_.get();
  const std::string& identifier = context_->config.identifier;
  // A named profile keeps cookies and storage on disk, so the user stays signed in between runs.
  // What that costs a start beside an off-the-record window: the engine makes the profile's
  // folders and syncs its databases (cookies, history, favicons, local and session storage) as
  // it opens them. Qt 6.4 takes the storage path only after construction, so the named profile
  // first makes its default folders (<data>/QtWebEngine/brenvo) and writes one file there.
  profile_ = std::make_unique<QWebEngineProfile>(QStringLiteral("brenvo"));
  profile_->setPersistentStoragePath(profile_folder(QStandardPaths::GenericDataLocation, identifier));
  profile_->setCachePath(profile_folder(QStandardPaths::GenericCacheLocation, identifier));
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
  local_scheme_ = new LocalSchemeHandler(context_->assets.get(), profile_.get());
  profile_->installUrlSchemeHandler(QByteArray(kLocalScheme.data(), kLocalScheme.size()), local_scheme_);
  // The engine's own downloads wait beside its cache (on disk, unlike the temporary folder) until
  // the user says where they go.
  route_engine_downloads(*profile_, QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                        QLatin1Char('/') + QString::fromStdString(identifier) +
                                        QStringLiteral("/downloads"));
  return profile_.get();
}

// ---- the command bridge ----

bool QtApp::admits_window_move(WebViewWindow& window) {
  // Decided from the window's label and the origin its engine reports now.
  return shell::admits_window_move(context_->access_check, window.label(), window.page_origin());
}

Status QtApp::admit_page_call(WebViewWindow& window, std::string_view name) {
  // The access check alone, at a sliced call's first slice; no document is tagged yet, so the
  // caller's document field stays empty.
  return shell::admit_page_call(routes_, PageCaller{window.label(), window.ref(), {}}, window.page_origin(), name);
}

void QtApp::handle_page_call(WebViewWindow& window, std::uint64_t document, std::string name, std::string args_json,
                             Responder responder) {
  // The document number, as text, tags the call the same way document_began tags page_events_ and
  // page_resources_.
  const PageCaller caller{window.label(), window.ref(), std::to_string(document)};
  shell::handle_owned_page_call(routes_, *this, caller, window.page_origin(), std::move(name),
                                std::move(args_json), std::move(responder));
}

// ---- application ----

void QtApp::listen_app_event(std::string event, AppEventHandler handler) {
  std::lock_guard lock(mutex_);
  // Several handlers may listen for one event; each sits in its own shared_ptr so it can be copied
  // out and run after the lock is released.
  listeners_.emplace(std::move(event), std::make_shared<AppEventHandler>(std::move(handler)));
}

void QtApp::emit_app_event(const std::string& event, const std::string& payload) {
  // The shell's own events that pages may listen for; what pages emit never comes this way.
  if (event == kDeepLinkEvent) {
    gui_->post([this, event, payload] { deliver_page_event(event, payload); });
  }
  std::vector<std::shared_ptr<AppEventHandler>> handlers;
  {
    std::lock_guard lock(mutex_);
    const auto [first, last] = listeners_.equal_range(event);
    for (auto it = first; it != last; ++it) handlers.push_back(it->second);
  }
  for (auto& handler : handlers) {
    // Each handler runs on the GUI thread as a task of its own; none runs once the queue is
    // closed.
    gui_->post([handler, payload] { (*handler)(payload); });
  }
}

void QtApp::announce_app_lifecycle(std::string_view event, nlohmann::json payload) {
  gui_->post([this, name = "app://" + std::string(event), payload = std::move(payload)] {
    deliver_page_event(name, payload);
  });
}

Status QtApp::create_tray(TraySpec spec) {
  // Built on the GUI thread and kept in trays_ until shut_down clears them.
  auto made = gui_->call([this, &spec] {
    trays_.push_back(std::make_unique<TrayIcon>(*this, std::move(spec)));
    return true;
  });
  if (!made) return not_delivered();
  return {};
}

bool QtApp::system_tray_available() {
  // The toolkit asks the display, which belongs to the GUI thread.
  const auto available = gui_->call([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
  // A closed queue counts as no tray, so put_away_request then chooses minimize.
  return available.value_or(false);
}

std::vector<std::string> QtApp::process_args() { return args_; }

void QtApp::request_exit(int code) {
  // On the GUI thread the loop is told to exit at once; from elsewhere the exit is posted, and
  // lost once the queue is closed.
  if (GuiThread::is_current()) {
    QCoreApplication::exit(code);
    return;
  }
  (void)gui_->post([code] { QCoreApplication::exit(code); });
}

void QtApp::shut_down() {
  // Closing first drops pending tasks and releases waiting callers, so no queued task runs against
  // windows being deleted.
  gui_->close();
  std::vector<QPointer<WebViewWindow>> widgets;
  {
    std::lock_guard lock(mutex_);
    // Held as QPointers because deleting an owner window also deletes the windows it owns.
    for (const auto& [id, slot] : windows_) widgets.emplace_back(slot.widget);
  }
  // Owned windows go with their owner; the guard skips those already gone.
  for (auto& widget : widgets) delete widget.data();
  trays_.clear();
  // The profile goes last, after the windows that were built with it.
  profile_.reset();
}

}  // namespace brenvo::shell::qt
