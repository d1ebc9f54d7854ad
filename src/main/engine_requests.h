#pragma once

// The downloads and prints the web engine starts by itself in window "main" (an address answered
// as an attachment, window.print()), taken through the program's own flows: a download is saved
// through the save dialog and the whole-file writer of the page's downloads, a print goes to the
// PDF application as print_pdf's do, and the page is told how each goes in the toasts and console
// lines of those flows (the page functions `__desktopEngineDownload` and `__desktopEnginePrint`
// of the bridge script). The handlers run on the event-loop thread; the dialog and the disk work
// run on a worker.

#include <string_view>

#include "shell/app.h"
#include "shell/webview.h"

namespace brenvo {

// The download handler of window "main": takes every download and says "Downloading...". Once
// the engine has written the file, the save dialog asks where; the page hears of the saved name,
// the cancel or the failure. (The loading bar that leaving showed hides as the navigation ends
// without a new document, as every such navigation's does.)
shell::DownloadEndHandler on_main_download(shell::AppHandle& app, const shell::WindowRef& main,
                                           const shell::EngineDownload& download);

// The print handler of window "main": takes every print and says "Opening print…"; the printed
// PDF is handed on (commands::open_printed_page), and a failure is told to the page.
shell::PrintEndHandler on_main_print(shell::AppHandle& app, const shell::WindowRef& main);

}  // namespace brenvo
