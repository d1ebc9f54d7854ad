#pragma once

// Whether the program is registered as the user's e-mail application and whether it is the
// current mailto choice, read from the current user's registry; and the Settings page where the
// user makes that choice. The program never writes the registry: registering is the installer's
// work, choosing is the user's.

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

bool is_registered_mail_app();
MailAppStatus read_mail_app_status();
// Opens the Settings page of the program's default apps; fails with the text the page is shown.
Status open_default_apps_settings();
// Compact JSON, keys in field order: {"supported":true,"isDefault":false,"opensSystemSettings":true}.
std::string serialize_mail_app_status(const MailAppStatus& status);

// Every byte but ASCII letters, digits and "-._~" as "%XX" with upper-case hex digits.
std::string percent_encode_name(std::string_view name);

}  // namespace brenvo::commands
