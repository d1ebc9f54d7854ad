#pragma once

// The page of a web-view window: applies the window's navigation filter and tells real document
// loads of the main frame from the loading signals of navigations that were cancelled.

#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <deque>
#include <functional>
#include <string>

#include "shell/webview.h"

namespace brenvo::shell::qt {

// Called for a document of the main frame that started or finished loading.
using DocumentLoadHandler = std::function<void(PageLoadEvent event, const QUrl& url)>;

class ShellPage final : public QWebEnginePage {
 public:
  ShellPage(QWebEngineProfile* profile, QObject* parent, NavigationHandler on_navigation,
            DocumentLoadHandler on_document_load);

  // The next typed navigation of the main frame is the shell's own load of the window's address:
  // it is not put to the navigation filter (the program chose that address itself).
  void expect_shell_load() { shell_load_pending_ = true; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;

 private:
  void on_loading_changed(const QWebEngineLoadingInfo& info);

  NavigationHandler on_navigation_;
  DocumentLoadHandler on_document_load_;
  bool shell_load_pending_ = false;
  // Qt still reports a refused navigation, and one to a scheme the engine hands to the desktop,
  // as a load that starts and fails; these are the URLs whose loading signals belong to such a
  // navigation and are kept from the handlers.
  std::deque<QUrl> refused_;
  std::deque<QUrl> refused_in_flight_;
};

}  // namespace brenvo::shell::qt
