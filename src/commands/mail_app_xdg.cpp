// The mail-app checks on an XDG desktop. Registered: the program's installed desktop entry
// declares x-scheme-handler/mailto. The current choice: the default handler of that type is the
// program's entry. The settings page: the desktop's own default-applications tool.

#include "commands/mail_app.h"
#include "platform/posix/xdg/default_apps_settings.h"
#include "platform/posix/xdg/mime_apps.h"

namespace brenvo::commands {
namespace {

constexpr std::string_view kMailtoType = "x-scheme-handler/mailto";

class XdgMailAppSystem : public MailAppSystem {
 public:
  bool is_registered() override {
    const auto entry = platform::xdg::installed_entry(environment(), platform::xdg::kProgramDesktopId);
    return entry && entry->declares(kMailtoType);
  }
  bool is_current_mailto_choice() override {
    const auto chosen = platform::xdg::default_application(environment(), kMailtoType);
    return chosen && *chosen == platform::xdg::kProgramDesktopId;
  }
  Status open_settings_page() override {
    return platform::xdg::open_default_apps_settings_page(environment());
  }

 private:
  // Taken on every call: the desktop's folders may change while the program runs.
  static platform::xdg::XdgEnvironment environment() { return platform::xdg::XdgEnvironment::from_process(); }
};

}  // namespace

MailAppSystem& xdg_mail_app_system() {
  static XdgMailAppSystem system;
  return system;
}

}  // namespace brenvo::commands
