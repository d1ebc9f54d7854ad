// The mail-app checks on an XDG desktop. Registered: the program's installed desktop entry
// declares x-scheme-handler/mailto. The current choice: the default handler of that type is the
// program's entry. Making the choice: the desktop's own default-applications tool where one is
// installed (the user chooses there); without one, the program's entry becomes the user's
// default handler in $XDG_CONFIG_HOME/mimeapps.list.

#include "commands/mail_app.h"
#include "platform/posix/xdg/default_apps_settings.h"
#include "platform/posix/xdg/mime_apps.h"
#include "platform/posix/xdg/mime_apps_write.h"
#include "platform/process.h"

namespace brenvo::commands {
namespace {

namespace xdg = platform::xdg;

constexpr std::string_view kMailtoType = "x-scheme-handler/mailto";

class XdgMailAppSystem : public MailAppSystem {
 public:
  bool is_registered() override {
    const auto entry = xdg::installed_entry(environment(), xdg::kProgramDesktopId);
    return entry && entry->declares(kMailtoType);
  }
  bool is_current_mailto_choice() override {
    const auto chosen = xdg::default_application(environment(), kMailtoType);
    return chosen && *chosen == xdg::kProgramDesktopId;
  }
  Status make_default_choice() override {
    const xdg::XdgEnvironment env = environment();
    if (auto settings = xdg::default_apps_settings_command(env)) {
      auto started = platform::start_detached(*settings);
      if (!started) {
        return fail("Could not open the desktop's default applications settings (" +
                    std::move(started).error() + ")");
      }
      return {};
    }
    auto made = xdg::set_default_application(env, kMailtoType, xdg::kProgramDesktopId);
    if (!made)
      return fail("Could not make Brenvo HQ the default email app (" + std::move(made).error() + ")");
    return {};
  }

 private:
  // Taken on every call: the desktop's folders may change while the program runs.
  static xdg::XdgEnvironment environment() { return xdg::XdgEnvironment::from_process(); }
};

}  // namespace

MailAppSystem& xdg_mail_app_system() {
  static XdgMailAppSystem system;
  return system;
}

}  // namespace brenvo::commands
