#include "commands/mail_app.h"

#include <atomic>
#include <optional>

#include "commands/commands.h"
#include "platform/opener.h"
#include "platform/registry.h"
#include "shell/command_frame.h"

namespace brenvo::commands {
namespace {

// The text of one value of one key, the key closed again before the text is looked at.
// Any failure (no key, no access, no string) is no text.
std::optional<std::string> read_key_text(std::string_view key_path, std::string_view value_name) {
  auto& registry = platform::registry();
  const auto key = registry.open_current_user_key(key_path, 0, platform::kRegistryKeyRead);
  if (!key) return std::nullopt;
  auto text = platform::read_registry_text(registry, *key, value_name);
  registry.close_key(*key);
  return text;
}

std::optional<std::string> non_empty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

// The same 15 bytes once ASCII capitals are folded; nothing else folds and nothing is trimmed.
bool is_mail_prog_id(std::string_view candidate) {
  if (candidate.size() != MAIL_PROG_ID.size()) return false;
  for (std::size_t i = 0; i < candidate.size(); ++i) {
    char c = candidate[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != MAIL_PROG_ID[i]) return false;
  }
  return true;
}

std::string key_below(std::string_view parent, std::string_view child) {
  std::string path(parent);
  path += '\\';
  path += child;
  return path;
}

class RegistryMailAppSystem : public MailAppSystem {
 public:
  bool is_registered() override {
    // What the registration says is not examined: any non-empty text registers.
    return non_empty(read_key_text(kRegisteredApplicationsKey, REGISTERED_APP_NAME)).has_value();
  }
  bool is_current_mailto_choice() override {
    // The newer location wins whenever it holds a choice, even one of another application.
    auto candidate =
        non_empty(read_key_text(key_below(kMailtoAssociationKey, "UserChoiceLatest\\ProgId"), "ProgId"));
    if (!candidate)
      candidate = non_empty(read_key_text(key_below(kMailtoAssociationKey, "UserChoice"), "ProgId"));
    return candidate && is_mail_prog_id(*candidate);
  }
  Status make_default_choice() override {
    auto opened = platform::system_open(std::string(kDefaultAppsSettingsPrefix) +
                                        percent_encode_name(REGISTERED_APP_NAME));
    if (!opened) return fail("Could not open Windows Settings (" + std::move(opened).error() + ")");
    return {};
  }
};

std::atomic<MailAppSystem*> installed_system{nullptr};

}  // namespace

MailAppSystem& registry_mail_app_system() {
  static RegistryMailAppSystem system;
  return system;
}

MailAppSystem& mail_app_system() {
  if (MailAppSystem* chosen = installed_system.load()) return *chosen;
#ifdef _WIN32
  return registry_mail_app_system();
#else
  return xdg_mail_app_system();
#endif
}

MailAppSystem* install_mail_app_system(MailAppSystem* system) { return installed_system.exchange(system); }

bool is_registered_mail_app() { return mail_app_system().is_registered(); }

MailAppStatus read_mail_app_status() {
  MailAppStatus status;
  status.supported = is_registered_mail_app();
  status.isDefault = mail_app_system().is_current_mailto_choice();
  status.opensSystemSettings = true;
  return status;
}

std::string percent_encode_name(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                            byte == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

Status open_default_apps_settings() {
  if (!is_registered_mail_app()) return fail("This install did not register Brenvo HQ as an email app");
  return mail_app_system().make_default_choice();
}

std::string serialize_mail_app_status(const MailAppStatus& status) {
  const auto boolean = [](bool value) { return value ? "true" : "false"; };
  std::string out = "{\"supported\":";
  out += boolean(status.supported);
  out += ",\"isDefault\":";
  out += boolean(status.isDefault);
  out += ",\"opensSystemSettings\":";
  out += boolean(status.opensSystemSettings);
  out += '}';
  return out;
}

void spawn_default_mail_app_status(shell::CommandCall call) {
  shell::spawn_command_task(std::move(call), [](shell::CommandCall&) -> shell::CommandResult {
    return serialize_mail_app_status(read_mail_app_status());
  });
}

void spawn_set_default_mail_app(shell::CommandCall call) {
  shell::spawn_command_task(std::move(call), [](shell::CommandCall&) -> shell::CommandResult {
    BRENVO_TRY_STATUS(open_default_apps_settings());
    // Read afresh: the answer shows the choice as it stands once settings were opened (still the
    // one before, as the user chooses there later) or once the program made itself the default.
    return serialize_mail_app_status(read_mail_app_status());
  });
}

}  // namespace brenvo::commands
