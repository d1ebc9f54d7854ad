#pragma once

// The page API of the Qt shell: every namespace's command table (command_table.h), and the
// dispatch index over them. A "plugin:" key without a row is not carried out by this shell; the
// page-call pipeline answers it as not available, and a unit test fails for every such key the
// grant admits.

#include <span>
#include <string_view>

#include "shell/command.h"
#include "shell/qt/page_api/command_table.h"

namespace brenvo::shell::qt {

// Each namespace's rows, from its own unit.
const PageNamespace& event_page_api();
const PageNamespace& window_page_api();
const PageNamespace& webview_page_api();
const PageNamespace& path_page_api();
const PageNamespace& app_page_api();
const PageNamespace& resources_page_api();
const PageNamespace& image_page_api();
const PageNamespace& menu_page_api();
const PageNamespace& tray_page_api();
const PageNamespace& shell_page_api();
const PageNamespace& window_state_page_api();
const PageNamespace& deep_link_page_api();
const PageNamespace& notification_page_api();

// Every namespace above, in the order of the page API's reference.
std::span<const PageNamespace* const> page_namespaces();

// The row of `key`, or null. Built once; looking a key up allocates nothing.
const PageCommand* find_page_command(std::string_view key);

// GUI thread: hands the call to its row, which then answers it exactly once, and returns true;
// false for a key without a row, leaving the call untouched.
bool run_page_command(QtApp& app, CommandCall& call);

}  // namespace brenvo::shell::qt
