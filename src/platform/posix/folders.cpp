// Known folders, the temporary folder and the process id on Linux.
//
// Documents and Downloads come from the XDG user directories (Downloads, where they name none
// that exists, is ~/Downloads when there is one); the application-data folder is the
// XDG configuration folder; the profile is $HOME. The temporary folder is one private to this
// user, never a shared folder such as /tmp itself, since the files written there are handed to
// other programs by name.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/folders.h"
#include "platform/xdg_user_dirs.h"
#include "platform/fs.h"

namespace brenvo::platform {
namespace {

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> absolute_environment(const char* name) {
  auto value = environment(name);
  if (!value || value->front() != '/') return std::nullopt;
  return value;
}

std::optional<std::string> home_folder() {
  if (auto home = absolute_environment("HOME")) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
      found->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

std::optional<std::string> config_folder() {
  if (auto config = absolute_environment("XDG_CONFIG_HOME")) return config;
  auto home = home_folder();
  if (!home) return std::nullopt;
  return join_path(*home, ".config");
}

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The value of one assignment of user-dirs.dirs: a double-quoted text that is either
// "$HOME/..." or an absolute path, with backslash escapes. Anything else is not a folder.
std::optional<std::string> user_dir_value(std::string_view quoted, const std::string& home) {
  if (quoted.size() < 2 || quoted.front() != '"') return std::nullopt;
  std::string text;
  bool closed = false;
  for (std::size_t i = 1; i < quoted.size(); ++i) {
    const char c = quoted[i];
    if (c == '\\' && i + 1 < quoted.size()) {
      text += quoted[++i];
    } else if (c == '"') {
      closed = true;
      break;
    } else {
      text += c;
    }
  }
  if (!closed) return std::nullopt;
  constexpr std::string_view kHome = "$HOME";
  if (text.starts_with(kHome) && (text.size() == kHome.size() || text[kHome.size()] == '/')) {
    return home + text.substr(kHome.size());
  }
  if (!text.empty() && text.front() == '/') return text;
  return std::nullopt;
}

// The folder that user-dirs.dirs names for `variable`, when it is set and exists.
std::optional<std::string> user_dir(std::string_view variable) {
  const auto home = home_folder();
  const auto config = config_folder();
  if (!home || !config) return std::nullopt;
  std::ifstream file(join_path(*config, "user-dirs.dirs"));
  if (!file) return std::nullopt;

  std::optional<std::string> found;
  std::string line;
  while (std::getline(file, line)) {
    std::string_view rest(line);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty() || rest.front() == '#') continue;
    if (!rest.starts_with(variable) || rest.substr(variable.size(), 1) != "=") continue;
    // As when the file is read by a shell, the last assignment wins.
    found = user_dir_value(rest.substr(variable.size() + 1), *home);
  }
  if (!found || !is_folder(*found)) return std::nullopt;
  return found;
}

// Desktops that never write user-dirs.dirs still keep downloads in ~/Downloads.
std::optional<std::string> downloads_folder() {
  if (auto named = user_dir("XDG_DOWNLOAD_DIR")) return named;
  const auto home = home_folder();
  if (!home) return std::nullopt;
  std::string folder = join_path(*home, "Downloads");
  if (!is_folder(folder)) return std::nullopt;
  return folder;
}

// A folder that only this user can reach: a real folder (not a link), ours, mode 0700.
bool is_private_folder(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 0777) == 0700;
}

}  // namespace

std::optional<std::string> xdg_user_dir(std::string_view variable) { return user_dir(variable); }

std::optional<std::string> known_folder_path(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::RoamingAppData:
      return config_folder();
    case KnownFolder::Documents:
      return user_dir("XDG_DOCUMENTS_DIR");
    case KnownFolder::Downloads:
      return downloads_folder();
    case KnownFolder::Profile:
      return home_folder();
  }
  return std::nullopt;
}

Result<std::string> temp_folder_path() {
  if (auto runtime = absolute_environment("XDG_RUNTIME_DIR"); runtime && is_private_folder(*runtime)) {
    return *runtime;
  }
  const std::string base = absolute_environment("TMPDIR").value_or("/tmp");
  const std::string folder = join_path(base, "brenvo-" + std::to_string(getuid()));
  if (::mkdir(folder.c_str(), 0700) == 0) {
    // The creation mode is narrowed by the umask; set it whole.
    if (::chmod(folder.c_str(), 0700) != 0) {
      return fail("Couldn't prepare the temporary folder " + folder + ": " + os_error_text(errno));
    }
  } else if (errno != EEXIST) {
    return fail("Couldn't create the temporary folder " + folder + ": " + os_error_text(errno));
  }
  // Someone else may have made the name first: use it only when it is ours alone.
  if (!is_private_folder(folder)) {
    return fail("The temporary folder " + folder + " is not a private folder of this user");
  }
  return folder;
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace brenvo::platform
