/*
 * Implements the fake shell. An EventLoopThread runs posted tasks one at a time on its own thread,
 * and FakeApp sends window requests, window creation, queries, window events, app events,
 * downloads and prints through it, so handlers run on a loop thread as in the real shell.
 * FakeApp's state sits behind one mutex that loop tasks and test calls both take, and the opener,
 * dialog and path fakes guard their records with mutexes of their own. FakeApp installs its
 * FakeOpener as the system opener when built, and puts the previous one back when destroyed, after
 * stopping the loop. make_call builds a command call whose responder records each answer in a
 * CallProbe's shared state.
 */
#include "fake_shell.h"

#include <chrono>
#include <exception>
#include <thread>

#include <gtest/gtest.h>

#include "shell/runtime.h"

namespace brenvo::testing {

// ---- EventLoopThread ----

EventLoopThread::EventLoopThread() : thread_([this] { run(); }) {}

// stop joins the thread, so destruction waits for the loop to end; tasks still queued then still
// run, because run returns only once the queue is empty.
EventLoopThread::~EventLoopThread() { stop(); }

bool EventLoopThread::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    // After stop no task is queued, so nothing waits on a thread that is about to exit.
    if (stopping_) return false;
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
  return true;
}

void EventLoopThread::run_sync(const std::function<void()>& task) {
  // Posting from the loop thread and then waiting would deadlock, because the loop could never
  // reach the queued task while this one holds it.
  if (on_loop_thread()) {
    task();
    return;
  }
  // The posted task refers to these locals by reference, so this call must not return before the
  // task has set done.
  std::mutex done_mutex;
  std::condition_variable done_cv;
  bool done = false;
  std::exception_ptr fault;
  const bool posted = post([&] {
    try {
      task();
    } catch (...) {
      fault = std::current_exception();  // handed back to the waiting thread
    }
    // done is set under done_mutex, so the waiter cannot test it and then miss the notify.
    std::lock_guard lock(done_mutex);
    done = true;
    done_cv.notify_one();
  });
  // A stopped loop refuses the task, so the call returns without running it and without an error;
  // callers see this as a result that was never filled in.
  if (!posted) return;
  std::unique_lock lock(done_mutex);
  done_cv.wait(lock, [&] { return done; });
  // Rethrowing here carries the task's exception from the loop thread to the caller, while the
  // loop itself keeps running.
  if (fault) std::rethrow_exception(fault);
}

void EventLoopThread::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  // A task that stops its own loop cannot wait for it; the next stop from outside joins.
  if (on_loop_thread()) return;
  // Serialises joins from several outside threads; whichever comes second finds the thread no
  // longer joinable and returns.
  std::lock_guard lock(join_mutex_);
  if (thread_.joinable()) thread_.join();
}

bool EventLoopThread::stopped() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

// Tasks run outside mutex_, so a task can post more tasks or call stopped without deadlock.
void EventLoopThread::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // The queue can be empty here only when stopping_ is set, so the loop ends only after every
      // task posted before stop has run.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

// ---- FakeOpener ----

Status FakeOpener::open(std::string_view target) {
  std::lock_guard lock(mutex_);
  // The target is recorded even when a failure is set, so tests can check what was attempted.
  opened_.emplace_back(target);
  if (failure_) return fail(*failure_);
  return {};
}

std::vector<std::string> FakeOpener::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

void FakeOpener::fail_with(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  // nullopt clears the failure, and later opens succeed again.
  failure_ = std::move(text);
}

// ---- FakeDialogService ----

shell::DialogOutcome FakeDialogService::save_file_dialog(const shell::DialogRequest& request) {
  return next(Kind::Save, request);
}

shell::DialogOutcome FakeDialogService::pick_folder_dialog(const shell::DialogRequest& request) {
  return next(Kind::PickFolder, request);
}

void FakeDialogService::play(shell::DialogOutcome outcome) {
  std::lock_guard lock(mutex_);
  outcomes_.push_back(std::move(outcome));
}

std::vector<FakeDialogService::Shown> FakeDialogService::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

// Every dialog is recorded before its outcome is chosen. Both kinds draw from one FIFO queue:
// after play(A) and play(B), a save dialog gets A and the next folder dialog gets B.
shell::DialogOutcome FakeDialogService::next(Kind kind, const shell::DialogRequest& request) {
  std::lock_guard lock(mutex_);
  shown_.push_back({kind, request});
  if (outcomes_.empty()) return shell::DialogCancelled{};
  auto outcome = std::move(outcomes_.front());
  outcomes_.pop_front();
  return outcome;
}

// ---- FakePathService ----

Result<std::string> FakePathService::app_data_folder() {
  std::lock_guard lock(mutex_);
  // The folder starts unset, so the lookup fails until a test calls set_folder.
  if (!folder_) return fail("the application-data folder is unknown");
  return *folder_;
}

void FakePathService::set_folder(std::optional<std::string> folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
}

// ---- FakeDeepLinkService ----

Result<std::optional<std::vector<std::string>>> FakeDeepLinkService::current_urls() {
  // A configured failure takes precedence over any urls that are set.
  if (current_urls_failure) return fail(*current_urls_failure);
  return urls;
}

// Polls every millisecond for up to one second and returns the count it saw, so a caller compares
// that with count to detect a timeout: asking for 2 when only one call came waits the full second
// and returns 1.
int FakeDeepLinkService::wait_for_registrations(int count) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (register_calls.load() < count && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return register_calls.load();
}

Status FakeDeepLinkService::register_schemes() {
  // Counted before the failure check, so a failing registration still counts as asked.
  ++register_calls;
  if (register_failure) return fail(*register_failure);
  return {};
}

void FakeDeepLinkService::handle_cli_arguments(const std::vector<std::string>& args) {
  handled_args.push_back(args);
  nlohmann::json list = nlohmann::json::array();
  for (const auto& arg : args) {
    if (arg.rfind("brenvo:", 0) == 0) list.push_back(arg);
  }
  if (!list.empty()) app_.emit_app_event(shell::kDeepLinkEvent, list.dump());
}

// ---- FakeApp ----

FakeApp::FakeApp()
    : dialogs_(std::make_shared<FakeDialogService>()),
      paths_(std::make_shared<FakePathService>()),
      deep_links_(std::make_shared<FakeDeepLinkService>(*this)) {
  // Swaps in the recording opener for the whole process; the destructor puts the returned one
  // back.
  previous_opener_ = platform::install_system_opener(&opener_);
  // The same fake objects that dialogs(), paths() and deep_links() return are handed to managed
  // state under their shell interfaces.
  managed_state().manage<shell::DialogService>(dialogs_);
  managed_state().manage<shell::PathService>(paths_);
  managed_state().manage<shell::DeepLinkService>(deep_links_);
}

FakeApp::~FakeApp() {
  // Stopping first lets queued tasks finish before the opener is swapped back.
  loop_.stop();
  platform::install_system_opener(previous_opener_);
}

// Caller must hold mutex_. A ref matches only while its id is present and its label is unchanged;
// nullptr otherwise.
FakeWindow* FakeApp::find_locked(const shell::WindowRef& ref) {
  auto it = windows_.find(ref.id);
  if (it == windows_.end() || it->second.ref.label != ref.label) return nullptr;
  return &it->second;
}

std::optional<shell::WindowRef> FakeApp::find_window_by_label(std::string_view label) {
  std::lock_guard lock(mutex_);
  for (const auto& [id, window] : windows_) {
    if (window.ref.label == label) return window.ref;
  }
  return std::nullopt;
}

Status FakeApp::post_window_request(const shell::WindowRef& ref, shell::WindowRequest request) {
  // The request takes effect later on the loop thread, so this returns before it is carried out;
  // window() drains the loop before it reads. A request for an unknown or closed window is dropped
  // without error.
  const bool posted = loop_.post([this, ref, request = std::move(request)]() mutable {
    std::lock_guard lock(mutex_);
    FakeWindow* window = find_locked(ref);
    if (!window) return;
    using K = shell::WindowRequestKind;
    switch (request.kind) {
      case K::Show: window->visible = true; break;
      case K::Hide: window->visible = false; break;
      case K::Focus: window->focused = true; break;
      case K::Unminimize: window->minimized = false; break;
      case K::Maximize: window->maximized = true; break;
      case K::Unmaximize: window->maximized = false; break;
      case K::Minimize: window->minimized = true; break;
      case K::Close: break;
      case K::OverlayIcon: window->overlay = request.overlay; break;
    }
    window->requests.push_back(std::move(request));
    // The request was moved into the list, so its kind is read back from there; erasing drops the
    // window's recorded requests with it.
    if (window->requests.back().kind == K::Close) windows_.erase(ref.id);
  });
  // The loop refuses tasks once it has stopped.
  if (!posted) return fail(shell::kRequestNotDelivered);
  return {};
}

Result<bool> FakeApp::query_window_maximized(const shell::WindowRef& ref) {
  // Checked first because run_sync skips its task on a stopped loop, which would otherwise come
  // out as "did not answer".
  if (loop_.stopped()) return fail(shell::kRequestNotDelivered);
  std::optional<bool> answer;
  loop_.run_sync([&] {
    std::lock_guard lock(mutex_);
    // answer stays empty for an unknown window and when the test forced the failure, and both
    // report "did not answer".
    if (FakeWindow* window = find_locked(ref); window && !fail_maximized_query_) answer = window->maximized;
  });
  if (!answer) return fail("the window did not answer");
  return *answer;
}

Result<shell::WindowRef> FakeApp::create_web_view_window(shell::WebViewWindowSpec spec) {
  // A result left empty after run_sync means the task never ran on a stopped loop.
  std::optional<Result<shell::WindowRef>> result;
  loop_.run_sync([&] {
    std::lock_guard lock(mutex_);
    // The checks run in order: forced failure, then a duplicate label, then a missing owner; the
    // first that applies decides the error.
    if (window_failure_) {
      result = fail(*window_failure_);
      return;
    }
    for (const auto& [id, window] : windows_) {
      if (window.ref.label == spec.label) {
        result = fail("a window with the label `" + spec.label + "` already exists");
        return;
      }
    }
    if (spec.owner_label) {
      bool owner_found = false;
      for (const auto& [id, window] : windows_) owner_found |= window.ref.label == *spec.owner_label;
      if (!owner_found) {
        result = fail("the owner window `" + *spec.owner_label + "` does not exist");
        return;
      }
    }
    FakeWindow window;
    // Ids come from a counter shared with add_window, so ids are never reused within one FakeApp.
    window.ref = {spec.label, next_id_++};
    window.spec = std::move(spec);
    created_labels_.push_back(window.ref.label);
    result = window.ref;
    windows_.emplace(window.ref.id, std::move(window));
  });
  if (!result) return fail(shell::kRequestNotDelivered);
  return std::move(*result);
}

// Runs on the calling thread under mutex_, unlike window requests, and replaces any earlier
// handler.
Status FakeApp::set_window_event_handler(const shell::WindowRef& ref, shell::WindowEventHandler handler) {
  std::lock_guard lock(mutex_);
  FakeWindow* window = find_locked(ref);
  if (!window) return fail("the window is gone");
  window->event_handler = std::move(handler);
  return {};
}

Status FakeApp::run_page_script(const shell::WindowRef& ref, std::string script) {
  std::lock_guard lock(mutex_);
  FakeWindow* window = find_locked(ref);
  if (!window) return fail("the window is gone");
  window->scripts.push_back(std::move(script));
  // Wakes wait_for_scripts, which then checks the windows again.
  scripts_changed_.notify_all();
  return {};
}

void FakeApp::listen_app_event(std::string event, shell::AppEventHandler handler) {
  std::lock_guard lock(mutex_);
  // The multimap keeps every handler for a name, so listening twice means both run.
  listeners_.emplace(std::move(event), std::move(handler));
}

// Handlers are copied out under the lock, and each one is posted to the loop on its own. They run
// after this returns, in the order they were added, and never under mutex_, so a handler may call
// back into FakeApp.
void FakeApp::emit_app_event(const std::string& event, const std::string& payload) {
  std::vector<shell::AppEventHandler> handlers;
  {
    std::lock_guard lock(mutex_);
    auto [first, last] = listeners_.equal_range(event);
    for (auto it = first; it != last; ++it) handlers.push_back(it->second);
  }
  for (auto& handler : handlers) {
    loop_.post([handler, payload] { handler(payload); });
  }
}

Status FakeApp::create_tray(shell::TraySpec spec) {
  std::lock_guard lock(mutex_);
  if (tray_failure_) return fail(*tray_failure_);
  tray_ = std::move(spec);
  return {};
}

bool FakeApp::system_tray_available() {
  std::lock_guard lock(mutex_);
  return system_tray_available_;
}

void FakeApp::set_system_tray_available(bool available) {
  std::lock_guard lock(mutex_);
  system_tray_available_ = available;
}

std::vector<std::string> FakeApp::process_args() {
  std::lock_guard lock(mutex_);
  return args_;
}

void FakeApp::request_exit(int code) {
  std::lock_guard lock(mutex_);
  // Only records the code; nothing is stopped.
  exit_code_ = code;
}

// Unlike create_web_view_window, this runs on the caller's thread, does no duplicate-label or
// owner check and does not add to created_labels; label overrides spec.label.
shell::WindowRef FakeApp::add_window(const std::string& label, shell::WebViewWindowSpec spec) {
  std::lock_guard lock(mutex_);
  FakeWindow window;
  window.ref = {label, next_id_++};
  spec.label = label;
  window.spec = std::move(spec);
  const auto ref = window.ref;
  windows_.emplace(ref.id, std::move(window));
  return ref;
}

void FakeApp::remove_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  // Removes every window with the label at once, and no Close request is recorded.
  std::erase_if(windows_, [&](const auto& entry) { return entry.second.ref.label == label; });
}

std::optional<FakeWindow> FakeApp::window(const std::string& label) {
  // Draining first applies every request already posted. The result is a copy, so later changes do
  // not show in it.
  loop_.drain();
  std::lock_guard lock(mutex_);
  for (const auto& [id, window] : windows_) {
    if (window.ref.label == label) return window;
  }
  return std::nullopt;
}

shell::WindowEvent FakeApp::send_window_event(const std::string& label, shell::WindowEventKind kind) {
  shell::WindowEvent event{kind};
  loop_.run_sync([&] {
    shell::WindowEventHandler handler;
    {
      std::lock_guard lock(mutex_);
      for (auto& [id, window] : windows_) {
        // When several windows share the label, the one with the highest id supplies the handler.
        if (window.ref.label == label) handler = window.event_handler;
      }
    }
    // The handler is called outside mutex_, so it may call FakeApp methods that take the lock.
    if (handler) handler(event);
  });
  return event;
}

std::vector<std::string> FakeApp::wait_for_scripts(const std::string& label, std::size_t count) {
  std::unique_lock lock(mutex_);
  std::vector<std::string> scripts;
  // The predicate is checked under mutex_ before the first wait and on each wake. The scripts seen
  // so far are returned even on timeout, so the caller compares their size with count.
  scripts_changed_.wait_for(lock, std::chrono::seconds(10), [&] {
    for (const auto& [id, window] : windows_) {
      if (window.ref.label == label) scripts = window.scripts;
    }
    return scripts.size() >= count;
  });
  return scripts;
}

shell::DownloadEndHandler FakeApp::start_engine_download(const std::string& label,
                                                         const shell::EngineDownload& download) {
  shell::DownloadEndHandler end;
  // On the loop thread, window()'s drain runs at once, so the download handler is asked on the
  // loop without deadlock.
  on_loop([&] {
    const auto found = window(label);
    if (found && found->spec.on_download) end = found->spec.on_download(found->ref, download);
  });
  return end;
}

shell::PrintEndHandler FakeApp::request_print(const std::string& label) {
  shell::PrintEndHandler end;
  // Works as start_engine_download does, asking the window's print handler on the loop.
  on_loop([&] {
    const auto found = window(label);
    if (found && found->spec.on_print) end = found->spec.on_print(found->ref);
  });
  return end;
}

std::vector<std::string> FakeApp::created_labels() {
  std::lock_guard lock(mutex_);
  // Holds only labels from create_web_view_window, not from add_window.
  return created_labels_;
}

void FakeApp::set_process_args(std::vector<std::string> args) {
  std::lock_guard lock(mutex_);
  args_ = std::move(args);
}

void FakeApp::fail_window_creation(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  window_failure_ = std::move(text);
}

void FakeApp::fail_maximized_query(bool fail) {
  std::lock_guard lock(mutex_);
  fail_maximized_query_ = fail;
}

void FakeApp::fail_tray(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  tray_failure_ = std::move(text);
}

std::optional<shell::TraySpec> FakeApp::tray() {
  std::lock_guard lock(mutex_);
  return tray_;
}

std::optional<int> FakeApp::exit_code() {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

std::vector<std::string> FakeApp::app_events_listened() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  // Names come in key order, once per handler, so a name listened to twice appears twice.
  for (const auto& [name, handler] : listeners_) names.push_back(name);
  return names;
}

// ---- CallProbe ----

std::optional<shell::Answer> CallProbe::wait(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state->mutex);
  // ADD_FAILURE records a failure but lets the test go on, which then gets nullopt.
  if (!state->answered.wait_for(lock, timeout, [&] { return !state->answers.empty(); })) {
    ADD_FAILURE() << "the call was not answered in time";
    return std::nullopt;
  }
  // Only the first answer is returned, even when several arrived; answer_count shows how many
  // there were.
  return state->answers.front();
}

std::size_t CallProbe::answer_count() const {
  std::lock_guard lock(state->mutex);
  return state->answers.size();
}

bool CallProbe::answered_on_worker() const {
  std::lock_guard lock(state->mutex);
  return state->answered_on_worker;
}

shell::CommandCall make_call(shell::AppHandle& app, std::string name, nlohmann::json args,
                             std::optional<shell::WindowRef> window, CallProbe& probe) {
  shell::CommandCall call;
  call.name = std::move(name);
  call.args = std::move(args);
  call.app = &app;
  // A call without a window gets an empty label.
  call.webview_label = window ? window->label : "";
  call.window = std::move(window);
  // The responder holds the shared state rather than the probe itself. Each answer records whether
  // shell::on_worker_thread held when it arrived, and the last answer's value is the one kept.
  call.responder = shell::Responder([state = probe.state](shell::Answer answer) {
    std::lock_guard lock(state->mutex);
    state->answered_on_worker = shell::on_worker_thread();
    state->answers.push_back(std::move(answer));
    state->answered.notify_all();
  });
  return call;
}

}  // namespace brenvo::testing
