/*
 * Turns the page's origin, as the engine reports it, into a call origin and asks the access check
 * with it. A page that is neither local nor holds a URL gets no origin and is refused by both
 * entries.
 */
#include "shell/admission/page_admission.h"

#include <optional>

namespace brenvo::shell {
namespace {

// A move is admitted only when every one of these is admitted, so adding a command here narrows
// who may move the window.
constexpr std::string_view kWindowCommands[] = {"window_minimize", "window_maximize", "window_close"};

// A local page is taken as local even when it also carries a URL.
std::optional<context::CallOrigin> call_origin(const PageOrigin& page) {
  if (page.local) return context::CallOrigin::local_page();
  if (page.url) return context::CallOrigin::remote(*page.url);
  return std::nullopt;
}

}  // namespace

Admission admission_from(const context::AccessCheck& check) {
  return [&check](std::string_view key, std::string_view window_label, std::string_view webview_label,
                  const PageOrigin& page) -> Status {
    const auto origin = call_origin(page);
    if (!origin || !check.admits(key, window_label, webview_label, *origin)) {
      return fail(context::not_allowed_text(key));
    }
    return {};
  };
}

bool admits_window_move(const context::AccessCheck& check, std::string_view window_label,
                        const PageOrigin& page) {
  const auto origin = call_origin(page);
  if (!origin) return false;
  for (std::string_view command : kWindowCommands) {
    // The window label is passed as the web-view label too.
    if (!check.admits(command, window_label, window_label, *origin)) return false;
  }
  return true;
}

}  // namespace brenvo::shell
