#include "shell/qt/desktop_services/deep_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>


#include "base/utf8.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "platform/posix/xdg/desktop_entries.h"
#include "web/url.h"

namespace brenvo::shell::qt {
namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), as URL schemes are written.
bool is_scheme(std::string_view text) {
  if (text.empty() || !is_ascii_alpha(text.front())) return false;
  for (const char c : text) {
    if (!is_ascii_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return std::nullopt;
  return std::string(value);
}

Result<std::string> applications_folder() {
  if (auto data = environment("XDG_DATA_HOME")) return platform::join_path(*data, "applications");
  auto home = platform::known_folder_path(platform::KnownFolder::Profile);
  if (!home) return fail("the user's home folder is not known");
  return platform::join_path(platform::join_path(*home, ".local/share"), "applications");
}

// Larger lists are not read: the tool then runs, as it did before there was a check.
constexpr std::size_t kMaxMimeAppsListBytes = 1 << 20;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The first desktop id of the first entry for `mime_type` in the "Default Applications" group of
// a mimeapps.list text (what xdg-mime writes and the desktop reads first); empty when none.
std::string_view listed_default(std::string_view list, std::string_view mime_type) {
  bool in_defaults = false;
  while (!list.empty()) {
    const std::size_t end = list.find('\n');
    const std::string_view line = trimmed(list.substr(0, end));
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    if (line.starts_with('[')) {
      in_defaults = line == "[Default Applications]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!in_defaults || equals == std::string_view::npos || trimmed(line.substr(0, equals)) != mime_type) continue;
    const std::string_view ids = trimmed(line.substr(equals + 1));
    return trimmed(ids.substr(0, ids.find(';')));
  }
  return {};
}

std::string running_program_path() {
  std::string path(4096, '\0');
  const ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size());
  if (size <= 0 || static_cast<std::size_t>(size) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(size));
  return path;
}

// The first executable file called `name` on $PATH.
std::optional<std::string> find_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t end = rest.find(':');
    const std::string_view folder = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Relative entries would depend on the working folder: only absolute ones count.
    if (folder.empty() || folder.front() != '/') continue;
    std::string candidate = platform::join_path(folder, name);
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

std::string json_list(const std::vector<std::string>& texts) {
  return nlohmann::json(texts).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::vector<std::string> deep_link_schemes(const std::map<std::string, nlohmann::json>& plugin_settings) {
  std::vector<std::string> schemes;
  const auto entry = plugin_settings.find("deep-link");
  if (entry == plugin_settings.end() || !entry->second.is_object()) return schemes;
  const auto desktop = entry->second.find("desktop");
  if (desktop == entry->second.end() || !desktop->is_object()) return schemes;
  const auto listed = desktop->find("schemes");
  if (listed == desktop->end() || !listed->is_array()) return schemes;
  for (const auto& scheme : *listed) {
    if (!scheme.is_string() || !is_scheme(scheme.get_ref<const std::string&>())) continue;
    std::string lower = scheme.get<std::string>();
    for (char& c : lower) c = ascii_lower(c);
    schemes.push_back(std::move(lower));
  }
  return schemes;
}

Result<std::string> desktop_exec_argument(std::string_view argument) {
  if (!is_valid_utf8(argument)) return fail("the program path is not valid UTF-8");
  // First the quoting of the Exec key, then the escapes of every string value on top of it.
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  quoted += '"';

  std::string escaped;
  for (const char c : quoted) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          return fail("the program path holds a control character");
        }
        escaped += c;
    }
  }
  return escaped;
}

Result<std::string> url_handler_desktop_entry(std::string_view program_path,
                                              const std::vector<std::string>& schemes) {
  if (program_path.empty() || program_path.front() != '/') {
    return fail("the program's absolute path is not known");
  }
  BRENVO_TRY(const std::string exec, desktop_exec_argument(program_path));
  std::string mime_types;
  for (const std::string& scheme : schemes) mime_types += "x-scheme-handler/" + scheme + ";";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Brenvo\n"
         "Exec=" +
         exec +
         " %u\n"
         "NoDisplay=true\n"
         "MimeType=" +
         mime_types + "\n";
}

DeepLinks::DeepLinks(AppHandle& app, std::vector<std::string> schemes,
                     const std::vector<std::string>& launch_args, std::string program_path)
    : app_(app), program_path_(std::move(program_path)) {
  for (std::string& scheme : schemes) {
    if (!is_scheme(scheme)) continue;
    for (char& c : scheme) c = ascii_lower(c);
    schemes_.push_back(std::move(scheme));
  }
  if (program_path_.empty()) program_path_ = running_program_path();
  current_ = scheme_urls(launch_args);
}

std::vector<std::string> DeepLinks::scheme_urls(const std::vector<std::string>& args) const {
  std::vector<std::string> urls;
  // The first entry is the program's name, never a link.
  for (std::size_t i = 1; i < args.size(); ++i) {
    auto url = web::parse_url(args[i]);
    if (!url) continue;
    for (const std::string& scheme : schemes_) {
      if (url->scheme() == scheme) {
        urls.push_back(url->href());
        break;
      }
    }
  }
  return urls;
}

Result<std::optional<std::vector<std::string>>> DeepLinks::current_urls() {
  std::lock_guard lock(mutex_);
  if (current_.empty()) return std::optional<std::vector<std::string>>();
  return std::optional<std::vector<std::string>>(current_);
}

void DeepLinks::handle_cli_arguments(const std::vector<std::string>& args) {
  std::vector<std::string> urls = scheme_urls(args);
  if (urls.empty()) return;
  const std::string payload = json_list(urls);
  {
    std::lock_guard lock(mutex_);
    current_ = std::move(urls);
  }
  app_.emit_app_event(kDeepLinkEvent, payload);
}

bool DeepLinks::installed_entry_handles_schemes(const platform::xdg::XdgEnvironment& env) const {
  const auto entry = platform::xdg::installed_entry(env, platform::xdg::kProgramDesktopId);
  if (!entry) return false;
  for (const std::string& scheme : schemes_) {
    if (!entry->declares("x-scheme-handler/" + scheme)) return false;
  }
  return true;
}

Status DeepLinks::register_schemes() {
  if (schemes_.empty()) return {};
  BRENVO_TRY(const std::string folder, applications_folder());
  const std::string path = platform::join_path(folder, kUrlHandlerDesktopFile);
  const auto env = platform::xdg::XdgEnvironment::from_process();

  // An installed program has its package's desktop entry, which handles the schemes: a second,
  // per-user entry would only compete with it, so an earlier one of ours is taken away.
  // Each step is taken only when what is there differs from what it would leave: most starts
  // find everything in place and write nothing.
  std::string_view handler = kUrlHandlerDesktopFile;
  if (installed_entry_handles_schemes(env)) {
    handler = platform::xdg::kProgramDesktopId;
    if (auto removed = platform::delete_file(path); !removed && !removed.error().not_found()) {
      return fail("Couldn't remove " + path + ": " + removed.error().message);
    }
  } else {
    BRENVO_TRY(const std::string entry, url_handler_desktop_entry(program_path_, schemes_));
    if (platform::xdg::read_small_file(path, entry.size() + 1) != entry) {
      if (auto made = platform::create_folders(folder); !made) {
        return fail("Couldn't create " + folder + ": " + made.error().message);
      }
      if (auto written = platform::write_whole_file(path, entry); !written) {
        return fail("Couldn't write " + path + ": " + written.error().message);
      }
    }
  }

  // xdg-mime puts the handler first in the user's list of defaults: when it is first there for
  // every scheme already, the tool would write the list as it is.
  const std::string config = platform::xdg::config_home(env);
  const std::string list = config.empty() ? std::string()
                                          : platform::xdg::read_small_file(platform::join_path(config, "mimeapps.list"),
                                                                           kMaxMimeAppsListBytes)
                                                .value_or(std::string());
  const bool defaults_current = std::all_of(schemes_.begin(), schemes_.end(), [&](const std::string& scheme) {
    return listed_default(list, "x-scheme-handler/" + scheme) == handler;
  });
  if (defaults_current) return {};
  const auto xdg_mime = find_on_path("xdg-mime");
  if (!xdg_mime) return {};
  std::vector<std::string> command{*xdg_mime, "default", std::string(handler)};
  for (const std::string& scheme : schemes_) command.push_back("x-scheme-handler/" + scheme);
  // Detached: the tool runs on its own and is reaped by the system, not by us.
  if (Status started = platform::start_detached(command); !started) {
    return fail("Couldn't start " + *xdg_mime + ": " + started.error());
  }
  return {};
}

CommandResult current_links_answer(DeepLinkService& service) {
  BRENVO_TRY(const auto urls, service.current_urls());
  if (!urls) return null_body();
  return CommandResult(json_list(*urls));
}

}  // namespace brenvo::shell::qt
