#pragma once

// The scripts the shell puts into every page of a web-view window, all at document creation in
// the main world of the main frame only: the web channel's client, the transport of the command
// bridge (transport.js), the shell's global page API (src/shell/scripts, in the order listed
// there), then the window's own initialization script.

#include <optional>
#include <string>

class QWebEngineScriptCollection;

namespace brenvo::shell::qt {

struct PageScriptSet {
  bool global_api = false;  // ShellConfig::global_api
  std::optional<std::string> initialization;
};

void install_page_scripts(QWebEngineScriptCollection& scripts, const PageScriptSet& set);

}  // namespace brenvo::shell::qt
