// plugin:deep-link|get_current : the brenvo: links this copy of the program was started with.
// Later launches' links reach the page as the event "deep-link://new-url"; registering schemes
// is the installed desktop entry's work, not a page's.

#include "shell/page_call.h"
#include "shell/platform_services.h"
#include "shell/qt/app/qt_app.h"
#include "shell/qt/desktop_services/deep_links.h"
#include "shell/qt/page_api/page_commands.h"

namespace brenvo::shell::qt {
namespace {

void get_current(QtApp& app, CommandCall& call) {
  auto links = app.lookup_managed_state<DeepLinkService>();
  if (!links) return answer_invoke(call, fail_command(not_available_text(call.name)));
  answer_invoke(call, current_links_answer(*links));
}

constexpr PageCommand kCommands[] = {
    {"plugin:deep-link|get_current", "getCurrent", get_current},
};

}  // namespace

const PageNamespace& deep_link_page_api() {
  static constexpr PageNamespace kNamespace{"deepLink", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
