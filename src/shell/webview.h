#pragma once

// Web-view windows: what a window is made from, and the handlers the shell calls on its
// event-loop thread.

#include <functional>
#include <optional>
#include <string>

#include "shell/window.h"
#include "web/url.h"

namespace brenvo::shell {

// The page-load events of a window's main frame.
enum class PageLoadEvent {
  Started,   // a navigation began
  Finished,  // it ended with a new document: the page loaded, or an error page in its place
  // It ended without a new document (a download, a 204, a stopped, failed or refused navigation):
  // the document shown before stays, with all it holds.
  Kept,
};

// Called for every page-load event of the window's main frame with the navigation's address.
using PageLoadHandler = std::function<void(const WindowRef& window, PageLoadEvent event, const std::string& url)>;
// Called before a navigation; true lets it load, false cancels it.
using NavigationHandler = std::function<bool(const web::Url& url)>;
// Called for a page's request to open a window. The shell never opens one when this is set.
using NewWindowHandler = std::function<void(const web::Url& url)>;
using WindowEventHandler = std::function<void(WindowEvent& event)>;

struct WebViewWindowSpec {
  std::string label;
  std::string url;  // the external address to load (a serialised URL)
  std::string title;
  LogicalSize inner_size;
  std::optional<LogicalSize> min_inner_size;
  bool decorations = true;       // native frame
  bool native_drag_drop = true;  // the shell takes files dropped on the window
  // "#rrggbb": the window and its web view show this colour from the start, until and beneath
  // what the page paints. None: the shell's default.
  std::optional<std::string> background_color;
  std::optional<std::string> owner_label;  // an owned window stays above its owner, no taskbar entry
  // Runs at the start of every document of the main frame only, before the page's scripts.
  std::optional<std::string> initialization_script;
  PageLoadHandler on_page_load;
  NavigationHandler on_navigation;  // none: every navigation loads
  NewWindowHandler on_new_window;   // none: the web view's default
};

}  // namespace brenvo::shell
