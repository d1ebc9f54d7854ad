/*
 * Reports the engine's own downloads and prints to window "main", then finishes them off the event
 * loop. Each entry point first tells the page "started" and returns a handler for the engine's end
 * result. A failure is told at once; a success is handed to a spawned task that saves the download
 * or opens the printed page and reports the outcome.
 */
#include "main/engine_requests.h"

#include <optional>
#include <string>
#include <utility>

#include "commands/engine_files.h"
#include "main/js_literal.h"
#include "shell/runtime.h"

namespace brenvo {
namespace {

// Calls the page function with the stage and the detail, when the page has that function; the
// detail (a name, an address, a failure text) goes in as a string literal.
std::string page_report(std::string_view function, std::string_view stage, std::string_view detail) {
  // For function F and stage "started" this builds `if(typeof
  // window.F==='function')window.F('started',…);`, so a page without F ignores it. The stage sits
  // unescaped in single quotes, so it must hold no quote; the callers pass fixed words.
  std::string script = "if(typeof window.";
  script += function;
  script += "==='function')window.";
  script += function;
  script += "('";
  script += stage;
  script += "',";
  script += js_string_literal(detail);
  script += ");";
  return script;
}

void tell_download(shell::AppHandle& app, const shell::WindowRef& main, std::string_view stage,
                   std::string_view detail) {
  (void)app.run_page_script(main, page_report("__desktopEngineDownload", stage, detail));
}

void tell_print(shell::AppHandle& app, const shell::WindowRef& main, std::string_view stage,
                std::string_view detail) {
  (void)app.run_page_script(main, page_report("__desktopEnginePrint", stage, detail));
}

}  // namespace

shell::DownloadEndHandler on_main_download(shell::AppHandle& app, const shell::WindowRef& main,
                                           const shell::EngineDownload& download) {
  tell_download(app, main, "started", download.url);
  // An engine that suggests no name gets "download".
  std::string name = download.suggested_name.empty() ? std::string("download") : download.suggested_name;
  // The handler keeps `app` by reference, so the app must outlive every pending download. `main`
  // and the name are copied in.
  return [&app, main, name = std::move(name)](Result<std::string> private_file) {
    if (!private_file) {
      tell_download(app, main, "failed", private_file.error());
      return;
    }
    shell::spawn_task([&app, main, name, file = std::move(private_file).value()] {
      const auto saved = commands::save_engine_download(app, file, name);
      if (!saved) {
        tell_download(app, main, "failed", saved.error());
      } else if (*saved) {
        tell_download(app, main, "saved", **saved);
      } else {
        tell_download(app, main, "cancelled", "");
      }
    });
  };
}

shell::PrintEndHandler on_main_print(shell::AppHandle& app, const shell::WindowRef& main) {
  tell_print(app, main, "started", "");
  return [&app, main](Result<shell::PrintedPage> printed) {
    if (!printed) {
      tell_print(app, main, "failed", printed.error());
      return;
    }
    shell::spawn_task([&app, main, page = std::move(printed).value()] {
      // Only a failure is reported, since the page already heard "started".
      if (auto opened = commands::open_printed_page(page); !opened) tell_print(app, main, "failed", opened.error());
    });
  };
}

}  // namespace brenvo
