#pragma once

// A fake window shell for unit tests. It implements the shell interface without a display:
// it records window requests, page scripts, opened URLs and answers, plays scripted dialog
// outcomes, and runs an event-loop thread of its own so that the thread rules are real.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/opener.h"
#include "shell/app.h"
#include "shell/command.h"

namespace brenvo::testing {

// A thread that runs posted tasks in order, like a GUI event loop.
class EventLoopThread {
 public:
  EventLoopThread();
  ~EventLoopThread();
  // Queues `task`; false once the loop has stopped.
  bool post(std::function<void()> task);
  // Runs `task` on the loop and waits for it (runs it at once when already on the loop); an
  // exception from `task` reaches the caller. Does nothing once the loop has stopped.
  void run_sync(const std::function<void()>& task);
  // Waits until every task posted so far has run.
  void drain() { run_sync([] {}); }
  bool on_loop_thread() const { return std::this_thread::get_id() == thread_.get_id(); }
  void stop();
  bool stopped() const;

 private:
  void run();
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::mutex join_mutex_;
  std::thread thread_;
};

struct FakeWindow {
  shell::WindowRef ref;
  shell::WebViewWindowSpec spec;
  bool visible = true;
  bool maximized = false;
  bool minimized = false;
  bool focused = false;
  std::optional<shell::Icon> overlay;
  std::vector<shell::WindowRequest> requests;  // in the order carried out
  std::vector<std::string> scripts;            // page scripts run, in order
  shell::WindowEventHandler event_handler;
};

class FakeOpener : public platform::SystemOpener {
 public:
  Status open(std::string_view target) override;
  std::vector<std::string> opened() const;
  void fail_with(std::optional<std::string> text);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  std::optional<std::string> failure_;
};

class FakeDialogService : public shell::DialogService {
 public:
  enum class Kind { Save, PickFolder };
  struct Shown {
    Kind kind;
    shell::DialogRequest request;
  };
  shell::DialogOutcome save_file_dialog(const shell::DialogRequest& request) override;
  shell::DialogOutcome pick_folder_dialog(const shell::DialogRequest& request) override;
  // Outcomes are played in order; with none left a dialog is cancelled.
  void play(shell::DialogOutcome outcome);
  std::vector<Shown> shown() const;

 private:
  shell::DialogOutcome next(Kind kind, const shell::DialogRequest& request);
  mutable std::mutex mutex_;
  std::deque<shell::DialogOutcome> outcomes_;
  std::vector<Shown> shown_;
};

class FakePathService : public shell::PathService {
 public:
  Result<std::string> app_data_folder() override;
  void set_folder(std::optional<std::string> folder);

 private:
  std::mutex mutex_;
  std::optional<std::string> folder_;
};

class FakeDeepLinkService : public shell::DeepLinkService {
 public:
  explicit FakeDeepLinkService(shell::AppHandle& app) : app_(app) {}
  Result<std::optional<std::vector<std::string>>> current_urls() override;
  Status register_schemes() override;
  void handle_cli_arguments(const std::vector<std::string>& args) override;

  std::optional<std::vector<std::string>> urls;
  std::optional<std::string> current_urls_failure;
  std::optional<std::string> register_failure;
  // Registration runs on a worker: wait_for_registrations waits until it has been asked `count`
  // times (or for a second), and answers how often it was.
  std::atomic<int> register_calls{0};
  int wait_for_registrations(int count) const;
  std::vector<std::vector<std::string>> handled_args;

 private:
  shell::AppHandle& app_;
};

class FakeApp : public shell::AppHandle {
 public:
  FakeApp();
  ~FakeApp() override;

  // ---- AppHandle ----
  std::optional<shell::WindowRef> find_window_by_label(std::string_view label) override;
  Status post_window_request(const shell::WindowRef& window, shell::WindowRequest request) override;
  Result<bool> query_window_maximized(const shell::WindowRef& window) override;
  Result<shell::WindowRef> create_web_view_window(shell::WebViewWindowSpec spec) override;
  Status set_window_event_handler(const shell::WindowRef& window, shell::WindowEventHandler handler) override;
  Status run_page_script(const shell::WindowRef& window, std::string script) override;
  void listen_app_event(std::string event, shell::AppEventHandler handler) override;
  void emit_app_event(const std::string& event, const std::string& payload) override;
  Status create_tray(shell::TraySpec spec) override;
  bool system_tray_available() override;
  std::vector<std::string> process_args() override;
  void request_exit(int code) override;

  // ---- test controls ----
  EventLoopThread& loop() { return loop_; }
  // Runs on the loop thread, waiting for it: how tests call handlers the shell would call.
  void on_loop(const std::function<void()>& task) { loop_.run_sync(task); }
  void drain() { loop_.drain(); }

  // A window made directly by the test (as if the program had built it).
  shell::WindowRef add_window(const std::string& label, shell::WebViewWindowSpec spec = {});
  void remove_window(const std::string& label);
  // A copy of the window's state after every posted request has been carried out.
  std::optional<FakeWindow> window(const std::string& label);
  // Sends a window event to the window's handler on the loop thread; returns the event.
  shell::WindowEvent send_window_event(const std::string& label, shell::WindowEventKind kind);
  // Every label created through create_web_view_window, in order.
  std::vector<std::string> created_labels();
  // Waits (up to ten seconds) until the window has run at least `count` page scripts, as a flow on
  // a worker makes them; the scripts so far.
  std::vector<std::string> wait_for_scripts(const std::string& label, std::size_t count);

  // The web engine starting a download in the window: its download handler is asked on the loop,
  // as the shell asks it. The end handler it gave, or none when it refused (a window without a
  // handler refuses every download). `end_on_loop` then ends it as the shell would.
  shell::DownloadEndHandler start_engine_download(const std::string& label, const shell::EngineDownload& download);
  // The page of the window asking to print: the end handler its print handler gave, or none.
  shell::PrintEndHandler request_print(const std::string& label);
  template <class Handler, class Outcome>
  void end_on_loop(const Handler& end, Outcome outcome) {
    on_loop([&] { end(std::move(outcome)); });
  }

  void set_process_args(std::vector<std::string> args);
  void fail_window_creation(std::optional<std::string> text);
  void fail_maximized_query(bool fail);
  void fail_tray(std::optional<std::string> text);
  // Whether the desktop has a system tray (it has one unless a test says otherwise).
  void set_system_tray_available(bool available);
  // Stops the event loop: later window requests can no longer be delivered.
  void stop_loop() { loop_.stop(); }

  std::optional<shell::TraySpec> tray();
  std::optional<int> exit_code();
  std::vector<std::string> app_events_listened();

  FakeOpener& opener() { return opener_; }
  FakeDialogService& dialogs() { return *dialogs_; }
  FakePathService& paths() { return *paths_; }
  FakeDeepLinkService& deep_links() { return *deep_links_; }

 private:
  FakeWindow* find_locked(const shell::WindowRef& ref);

  std::mutex mutex_;
  std::condition_variable scripts_changed_;
  std::map<std::uint64_t, FakeWindow> windows_;
  std::uint64_t next_id_ = 1;
  std::vector<std::string> created_labels_;
  std::multimap<std::string, shell::AppEventHandler> listeners_;
  std::optional<shell::TraySpec> tray_;
  std::optional<int> exit_code_;
  std::vector<std::string> args_{"brenvo"};
  std::optional<std::string> window_failure_;
  std::optional<std::string> tray_failure_;
  bool system_tray_available_ = true;
  bool fail_maximized_query_ = false;

  FakeOpener opener_;
  platform::SystemOpener* previous_opener_ = nullptr;
  std::shared_ptr<FakeDialogService> dialogs_;
  std::shared_ptr<FakePathService> paths_;
  std::shared_ptr<FakeDeepLinkService> deep_links_;
  EventLoopThread loop_;  // last: stopped first when the app goes away
};

// A page call built by a test, with a probe that sees its answers.
struct CallProbe {
  struct State {
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<shell::Answer> answers;
    bool answered_on_worker = false;
  };
  std::shared_ptr<State> state = std::make_shared<State>();

  // Waits for the first answer (fails the test after `timeout`).
  std::optional<shell::Answer> wait(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  std::size_t answer_count() const;
  bool answered_on_worker() const;
};

// A call of `name` with `args` from the window `window_label` (none: not a web-view window).
shell::CommandCall make_call(shell::AppHandle& app, std::string name, nlohmann::json args,
                             std::optional<shell::WindowRef> window, CallProbe& probe);

}  // namespace brenvo::testing
