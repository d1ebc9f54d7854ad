#pragma once

// What the web engine asks of the program by itself, answered for the window's handlers
// (WebViewWindowSpec). Downloads go to the handler of the window whose page started them, and are
// refused (cancelled) where there is none; the handler that takes one gets the engine's file
// from a private folder of the shell. window.print() is printed to a PDF for the print handler
// (one print at a time per page); without one the page gets a console line and nothing else. The
// page's permission requests (notifications, location, camera and microphone, screen capture,
// pointer lock) are denied at once; file-system access, protocol handlers, storage quota and full
// screen are refused at once: the program's own page API is how its pages reach the desktop.

#include <QString>

class QWebEngineProfile;

namespace brenvo::shell::qt {

class WebViewWindow;

// Answers the requests of the window's page for as long as the page lives.
void answer_engine_requests(WebViewWindow& window);

// Has every download started on the profile go to its window's download handler. The engine
// writes the ones taken into `private_folder` (made when missing, for this user alone).
void route_engine_downloads(QWebEngineProfile& profile, const QString& private_folder);

}  // namespace brenvo::shell::qt
