#pragma once

// The scripts the shell puts into every page of a web-view window, all at document creation in
// the main world of the main frame only: the web channel's client, the transport of the command
// bridge, the shell's global page API, then the window's own initialization script.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWebEngineScriptCollection;

namespace brenvo::shell::qt {

struct PageScriptSet {
  std::vector<std::string_view> global_api;  // empty when the global page API is off
  std::optional<std::string> initialization;
};

void install_page_scripts(QWebEngineScriptCollection& scripts, const PageScriptSet& set);

}  // namespace brenvo::shell::qt
