// plugin:shell|open : hands a web, mail or telephone address to the desktop's opener.

#include <string_view>

#include "platform/opener.h"
#include "shell/qt/page_api/page_commands.h"
#include "web/url.h"

namespace brenvo::shell::qt {
namespace {

// Schemes that `plugin:shell|open` hands to the system: web, mail and telephone addresses.
bool may_open(const web::Url& url) {
  const std::string_view scheme = url.scheme();
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

// The system's handler may take its time to accept: a worker waits for it, not the GUI thread.
CommandResult open(QtApp&, CommandCall& call) {
  BRENVO_TRY(const std::string target, take_string_arg(call, "plugin:shell|open", "path"));
  const auto url = web::parse_url(target);
  if (!url || !may_open(*url)) return fail_command("Only http, https, mailto and tel addresses can be opened");
  BRENVO_TRY_STATUS(platform::system_open(target));
  return null_body();
}

constexpr PageCommand kCommands[] = {
    {"plugin:shell|open", "open", answer_from_task<open>},
};

}  // namespace

const PageNamespace& shell_page_api() {
  static constexpr PageNamespace kNamespace{"shell", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
