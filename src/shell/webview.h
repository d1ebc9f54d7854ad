#pragma once

// Web-view windows: what a window is made from, and the handlers the shell calls on its
// event-loop thread. Whatever else the web engine asks of the program (the page's permission
// requests: notifications, location, camera and microphone, screen capture, pointer lock; file
// system access, protocol handlers, storage quota, full screen) the shell refuses at once in
// every window: the program's own page API is how its pages reach the desktop.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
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

// A download the web engine starts by itself: a navigation to an address answered as an
// attachment, say, which no page script took over.
struct EngineDownload {
  std::string url;             // where the file comes from (a serialised URL)
  std::string suggested_name;  // the engine's proposal: the server's name, else one from the address
};
// How a download the program took has ended: the path of a private file of the shell that holds
// the whole file, or the reason it stopped. From then on the file is the program's, to move or
// delete; the shell never touches it again.
using DownloadEndHandler = std::function<void(Result<std::string> private_file)>;
// Called for a download the web engine starts in the window. Returning a handler takes the
// download: the shell has the engine write it into a private folder of the shell (never where the
// user keeps files) and calls the handler once when it has ended. Returning none refuses it.
using DownloadHandler = std::function<DownloadEndHandler(const WindowRef& window, const EngineDownload& download)>;

// The window's page printed as a PDF document.
struct PrintedPage {
  std::string title;  // the document's title, as the page set it
  std::vector<std::uint8_t> pdf;
};
// How a print the program took has ended: the PDF, or the reason there is none.
using PrintEndHandler = std::function<void(Result<PrintedPage> printed)>;
// Called for the page's request to print (window.print()). Returning a handler takes it: the shell
// prints the page to a PDF and calls the handler once with it. Returning none ignores the request.
using PrintHandler = std::function<PrintEndHandler(const WindowRef& window)>;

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
  DownloadHandler on_download;      // none: every download the engine starts is refused
  PrintHandler on_print;            // none: the page's requests to print are ignored
};

}  // namespace brenvo::shell
