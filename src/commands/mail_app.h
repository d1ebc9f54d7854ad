#pragma once

// Whether the program is registered as the user's e-mail application and whether it is the
// current mailto choice; and how the user makes it that choice. On Windows both are read from
// the current user's registry and the choice is the user's, in Windows Settings, which the
// program opens. On Linux they are the XDG desktop's (an installed desktop entry declaring
// mailto, the default handler of x-scheme-handler/mailto); the program opens the desktop's own
// default-applications settings where it has them, and where it has none makes itself the
// user's default mailto handler, as the freedesktop rules let a program do. Registering is
// always the installer's work. Nothing is cached: every call reads afresh.

#include <string>
#include <string_view>

#include "base/result.h"

namespace brenvo::commands {

// The value name under Software\RegisteredApplications, and the name given to Settings.
inline constexpr std::string_view REGISTERED_APP_NAME = "Brenvo HQ";
// The program's mailto ProgId.
inline constexpr std::string_view MAIL_PROG_ID = "brenvohq.mailto";

inline constexpr std::string_view kRegisteredApplicationsKey = "Software\\RegisteredApplications";
inline constexpr std::string_view kMailtoAssociationKey =
    "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\mailto";
inline constexpr std::string_view kDefaultAppsSettingsPrefix = "ms-settings:defaultapps?registeredAppUser=";

struct MailAppStatus {
  bool supported = false;           // registered as an e-mail application for this user
  bool isDefault = false;           // the current mailto choice is MAIL_PROG_ID
  bool opensSystemSettings = true;  // the choice is made in the system's settings
};

// The system's side of the checks and of making the program the default.
class MailAppSystem {
 public:
  virtual ~MailAppSystem() = default;
  virtual bool is_registered() = 0;
  virtual bool is_current_mailto_choice() = 0;
  // Opens the system's settings for the choice, or makes the choice where the system has no
  // settings for it; fails with the text the page is shown.
  virtual Status make_default_choice() = 0;
};

// The current user's registry: the value REGISTERED_APP_NAME, the mailto ProgId, Settings.
MailAppSystem& registry_mail_app_system();
// The XDG desktop: the installed desktop entry, the mailto default handler, the settings tool
// or else the user's mimeapps.list.
MailAppSystem& xdg_mail_app_system();
// The one in use: the running system's, unless a test installed another; returns the previous.
MailAppSystem& mail_app_system();
MailAppSystem* install_mail_app_system(MailAppSystem* system);

bool is_registered_mail_app();
MailAppStatus read_mail_app_status();
// Refuses an install that is not registered; otherwise the system's make_default_choice.
Status open_default_apps_settings();
// Compact JSON, keys in field order: {"supported":true,"isDefault":false,"opensSystemSettings":true}.
std::string serialize_mail_app_status(const MailAppStatus& status);

// Every byte but ASCII letters, digits and "-._~" as "%XX" with upper-case hex digits.
std::string percent_encode_name(std::string_view name);

}  // namespace brenvo::commands
