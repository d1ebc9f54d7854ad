/*
 * Maps the page's origin to the access check's caller origin and asks the check. A local shell
 * page counts as local, a page with a URL counts as remote from that URL, and a page with neither
 * is refused before the check is asked.
 */
#include "shell/qt/app/page_access.h"

namespace brenvo::shell::qt {
namespace {

// The title bar's commands; a window move is admitted only if the check admits all three.
constexpr std::string_view kWindowCommands[] = {"window_minimize", "window_maximize", "window_close"};

std::optional<context::CallOrigin> call_origin(const PageOrigin& page) {
  if (page.local) return context::CallOrigin::local_page();
  if (page.url) return context::CallOrigin::remote(*page.url);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<const context::CommandRule*>> admit_page_call(const context::AccessCheck& check,
                                                                         std::string_view command,
                                                                         std::string_view window_label,
                                                                         std::string_view webview_label,
                                                                         const PageOrigin& page) {
  const auto origin = call_origin(page);
  if (!origin) return std::nullopt;
  return check.admit(command, window_label, webview_label, *origin);
}

bool admits_window_move(const context::AccessCheck& check, std::string_view window_label,
                        const PageOrigin& page) {
  const auto origin = call_origin(page);
  if (!origin) return false;
  // The window label is passed as both the window and the web view label; the first refusal ends
  // the check with false.
  for (std::string_view command : kWindowCommands) {
    if (!check.admits(command, window_label, window_label, *origin)) return false;
  }
  return true;
}

}  // namespace brenvo::shell::qt
