#pragma once

// The page of a web-view window: applies the window's navigation filter and tells the navigations
// of the main frame from the loading signals of navigations that the filter refused.

#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <deque>
#include <functional>
#include <string>

#include "shell/webview.h"

namespace brenvo::shell::qt {

// What a navigation of the main frame did, as the web engine reports it.
enum class NavigationStep {
  Started,  // it began (the filter let it)
  Loaded,   // it ended with a page of its own: loaded, or the engine's error page
  Ended,    // it ended otherwise: stopped, aborted, a download, a 204, failed without a page
  Refused,  // the filter refused it, and the engine has let it go
};

using NavigationStepHandler = std::function<void(NavigationStep step, const QUrl& url)>;

class ShellPage final : public QWebEnginePage {
 public:
  ShellPage(QWebEngineProfile* profile, QObject* parent, NavigationHandler on_navigation,
            NavigationStepHandler on_step);

  // The next typed navigation of the main frame is the shell's own load of the window's address:
  // it is not put to the navigation filter (the program chose that address itself).
  void expect_shell_load() { shell_load_pending_ = true; }

  // The engine's last committed history entry as a text that changes with every commit, also one
  // that replaces or reloads the entry (its time of visit): the mark of a commit, which Qt does
  // not report as such.
  std::string committed_entry();

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;

 private:
  void on_loading_changed(const QWebEngineLoadingInfo& info);

  NavigationHandler on_navigation_;
  NavigationStepHandler on_step_;
  bool shell_load_pending_ = false;
  // Qt still reports a refused navigation, and one to a scheme the engine hands to the desktop,
  // as a load that starts and fails; these are the URLs whose loading signals belong to such a
  // navigation and are kept from the handlers.
  std::deque<QUrl> refused_;
  std::deque<QUrl> refused_in_flight_;
};

}  // namespace brenvo::shell::qt
