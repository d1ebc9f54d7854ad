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

// Hides the loading bar that the page showed when it began to leave (beforeunload): a navigation
// that turned into a download leaves the page where it was. Every bar goes, also those of earlier
// runs of the loading-bar script that the page's `__brenvoLoading` no longer drives.
inline constexpr std::string_view kHideLoadingBarScript =
    "(function(){if(typeof window.__brenvoLoading==='function')window.__brenvoLoading(false);"
    "var bars=document.querySelectorAll('#brenvo-loading-bar');"
    "for(var i=0;i<bars.length;i++)bars[i].classList.remove('active');})();";

// The download handler of window "main": takes every download, hides the loading bar and says
// "Downloading...". Once the engine has written the file, the save dialog asks where; the page
// hears of the saved name, the cancel or the failure.
shell::DownloadEndHandler on_main_download(shell::AppHandle& app, const shell::WindowRef& main,
                                           const shell::EngineDownload& download);

// The print handler of window "main": takes every print and says "Opening print…"; the printed
// PDF is handed on (commands::open_printed_page), and a failure is told to the page.
shell::PrintEndHandler on_main_print(shell::AppHandle& app, const shell::WindowRef& main);

}  // namespace brenvo
