/*
 * Finds the XDG base folders and the installed desktop entries, reading the environment values
 * held in an XdgEnvironment and the file system afresh on every call. from_process fills the
 * environment from the process. config_home, data_home and the folder-list functions turn it into
 * absolute folders, and application_folders puts data_home/applications ahead of each data dir's
 * applications folder. installed_entry resolves one id by trying candidate paths folder by folder,
 * while installed_entries walks every folder through collect_entries and keeps the first
 * occurrence of each id. Both parse entries through read_small_file and KeyFile; find_program
 * searches the absolute PATH folders.
 */
#include "platform/posix/xdg/desktop_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/posix/xdg/key_file.h"

namespace brenvo::platform::xdg {
namespace {

// Desktop entries are small; a larger file is not one.
constexpr std::size_t kMaxEntryBytes = 1 << 20;
// Subfolders of an application folder that still give ids ("vendor/app.desktop").
constexpr int kMaxEntryDepth = 4;
// An id with more dashes than this is only looked up as it is written.
constexpr int kMaxDashesAsFolders = 6;

// An unset variable and one set to an empty value both give an empty string, so callers cannot
// tell them apart.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Splits a colon-separated list and keeps only entries that start with '/'; empty parts from "::"
// or a trailing ":" fail is_absolute too. Example: "/usr/share:rel::/opt" gives {"/usr/share",
// "/opt"}.
std::vector<std::string> absolute_entries(std::string_view list) {
  std::vector<std::string> folders;
  while (!list.empty()) {
    const std::size_t end = list.find(':');
    const std::string_view entry = list.substr(0, end);
    // With no colon left the rest becomes empty, which ends the loop after the last entry.
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (is_absolute(entry)) folders.emplace_back(entry);
  }
  return folders;
}

std::string under_home(const XdgEnvironment& env, std::string_view relative) {
  // A relative or empty home gives an empty string, which callers take as "folder unknown".
  if (!is_absolute(env.home)) return {};
  return join_path(env.home, relative);
}

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The file must fit in kMaxEntryBytes and hold a [Desktop Entry] group; only the exact value
// "true" for Hidden makes it count as absent. A missing MimeType leaves mime_types empty.
std::optional<DesktopEntry> read_entry(const std::string& path) {
  auto text = read_small_file(path, kMaxEntryBytes);
  if (!text) return std::nullopt;
  const KeyFile file = KeyFile::parse(*text);
  constexpr std::string_view group = "Desktop Entry";
  if (!file.has_group(group)) return std::nullopt;
  if (file.value(group, "Hidden").value_or("") == "true") return std::nullopt;
  DesktopEntry entry;
  entry.path = path;
  if (auto types = file.value(group, "MimeType")) entry.mime_types = split_list_value(*types);
  return entry;
}

// Every "/"-separated part is a plain name: nothing climbs out of the folder.
bool is_plain_relative_path(std::string_view relative) {
  // Example: "vendor/app.desktop" passes, while "a//b" has an empty middle part and fails; an
  // empty input fails on its empty first part.
  while (true) {
    const std::size_t end = relative.find('/');
    const std::string_view part = relative.substr(0, end);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) return true;
    relative.remove_prefix(end + 1);
  }
}

// The paths within one folder that `id` may name: as written, then with dashes as folders.
std::vector<std::string> candidate_paths(const std::string& folder, std::string_view id) {
  // The id as written is always the first candidate, even when it has too many dashes to be
  // expanded.
  std::vector<std::string> paths{join_path(folder, id)};
  std::vector<std::size_t> dashes;
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (id[i] == '-') dashes.push_back(i);
  }
  // k dashes give 2^k - 1 replacements, so the cap of 6 bounds the extra lookups at 63 per folder.
  if (dashes.empty() || dashes.size() > kMaxDashesAsFolders) return paths;
  // Each nonzero mask picks which dashes become '/'. Example: "a-b-c.desktop" gives
  // "a/b-c.desktop", "a-b/c.desktop", "a/b/c.desktop" for masks 1, 2, 3.
  for (unsigned mask = 1; mask < (1u << dashes.size()); ++mask) {
    std::string relative(id);
    for (std::size_t bit = 0; bit < dashes.size(); ++bit) {
      if (mask & (1u << bit)) relative[dashes[bit]] = '/';
    }
    // A dash at either end or next to another dash leaves an empty part, so that candidate is
    // skipped.
    if (is_plain_relative_path(relative)) paths.push_back(join_path(folder, relative));
  }
  return paths;
}

// Appends (id, path) pairs recursively; a file in a subfolder gets the subfolder names joined by
// '-' as its id prefix, so "kde/app.desktop" becomes "kde-app.desktop". Folders deeper than
// kMaxEntryDepth are not entered.
void collect_entries(const std::string& folder, const std::string& id_prefix, int depth,
                     std::vector<std::pair<std::string, std::string>>& found) {
  auto listing = list_folder_entries(folder);
  if (!listing) return;
  for (const ListingItem& item : *listing) {
    if (item.error) continue;
    // Requiring more than 8 characters means ".desktop" alone is no entry; a folder named like an
    // entry fails is_regular_file and may still be descended.
    if (item.name.size() > 8 && item.name.ends_with(".desktop") && is_regular_file(item.path)) {
      found.emplace_back(id_prefix + item.name, item.path);
    } else if (depth < kMaxEntryDepth && is_existing_folder(item.path)) {
      collect_entries(item.path, id_prefix + item.name + "-", depth + 1, found);
    }
  }
}

}  // namespace

// st_size is checked before reading and the running total again while reading, because the file
// can grow in between; passing the limit at either point gives none.
std::optional<std::string> read_small_file(const std::string& path, std::size_t limit) {
  // Non-blocking, so that a FIFO in place of a list cannot hold the caller.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> content;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= limit) {
    content.emplace();
    char chunk[16 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      // A read interrupted by a signal is retried rather than taken as a failure.
      if (n < 0 && errno == EINTR) continue;
      // Any other read error drops the partial content, so callers never see a truncated file.
      if (n < 0 || content->size() + static_cast<std::size_t>(n) > limit) {
        content.reset();
        break;
      }
      // End of file; an empty regular file gives an empty string, not none.
      if (n == 0) break;
      content->append(chunk, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return content;
}

XdgEnvironment XdgEnvironment::from_process() {
  XdgEnvironment env;
  env.home = variable("HOME");
  // If the profile folder cannot be found either, home stays empty and every path derived from it
  // is empty.
  if (!is_absolute(env.home)) env.home = known_folder_path(KnownFolder::Profile).value_or("");
  env.config_home = variable("XDG_CONFIG_HOME");
  env.config_dirs = variable("XDG_CONFIG_DIRS");
  env.data_home = variable("XDG_DATA_HOME");
  env.data_dirs = variable("XDG_DATA_DIRS");
  env.current_desktop = variable("XDG_CURRENT_DESKTOP");
  env.path = variable("PATH");
  return env;
}

std::string config_home(const XdgEnvironment& env) {
  // A relative XDG_CONFIG_HOME is treated like an unset one and falls back to ~/.config.
  return is_absolute(env.config_home) ? env.config_home : under_home(env, ".config");
}

std::vector<std::string> config_dirs(const XdgEnvironment& env) {
  // Only an empty variable gets the default; one holding only relative entries gives an empty
  // list.
  if (env.config_dirs.empty()) return {"/etc/xdg"};
  return absolute_entries(env.config_dirs);
}

std::string data_home(const XdgEnvironment& env) {
  return is_absolute(env.data_home) ? env.data_home : under_home(env, ".local/share");
}

std::vector<std::string> data_dirs(const XdgEnvironment& env) {
  if (env.data_dirs.empty()) return {"/usr/local/share", "/usr/share"};
  return absolute_entries(env.data_dirs);
}

std::vector<std::string> application_folders(const XdgEnvironment& env) {
  std::vector<std::string> folders;
  // Without a known home, only the system data folders remain.
  if (const std::string home = data_home(env); !home.empty())
    folders.push_back(join_path(home, "applications"));
  for (const std::string& dir : data_dirs(env)) folders.push_back(join_path(dir, "applications"));
  return folders;
}

std::vector<std::string> current_desktops(const XdgEnvironment& env) {
  std::vector<std::string> names;
  std::string_view list = env.current_desktop;
  while (!list.empty()) {
    const std::size_t end = list.find(':');
    std::string name(list.substr(0, end));
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    // A name becomes part of a file name: only plain names count.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") continue;
    // Only ASCII A-Z are lowered; other bytes, including UTF-8 sequences, stay as they are.
    for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    names.push_back(std::move(name));
  }
  return names;
}

bool DesktopEntry::declares(std::string_view mime_type) const {
  // The comparison is exact and case-sensitive.
  return std::find(mime_types.begin(), mime_types.end(), mime_type) != mime_types.end();
}

std::optional<DesktopEntry> installed_entry(const XdgEnvironment& env, std::string_view desktop_id) {
  // An id is a file name: no path of its own may reach outside the application folders.
  if (!desktop_id.ends_with(".desktop") || !is_plain_relative_path(desktop_id)) return std::nullopt;
  // Folder order decides: an id under data_home hides the same id in the system folders.
  for (const std::string& folder : application_folders(env)) {
    for (const std::string& path : candidate_paths(folder, desktop_id)) {
      // The first entry found decides, a hidden or broken one included.
      if (is_regular_file(path)) return read_entry(path);
    }
  }
  return std::nullopt;
}

std::vector<InstalledId> installed_entries(const XdgEnvironment& env) {
  std::vector<InstalledId> entries;
  std::set<std::string> seen;
  for (const std::string& folder : application_folders(env)) {
    std::vector<std::pair<std::string, std::string>> found;
    collect_entries(folder, "", 0, found);
    // Sorting by id, then path, makes the order independent of the listing. If "a-b.desktop" and
    // "a/b.desktop" both give id "a-b.desktop", the first path wins, because '-' sorts before '/'.
    std::sort(found.begin(), found.end());
    for (auto& [id, path] : found) {
      // The id is marked before read_entry runs, so a hidden or broken entry in an earlier folder
      // still hides later ones.
      if (!seen.insert(id).second) continue;  // a more important folder has it
      if (auto entry = read_entry(path)) entries.push_back({id, std::move(*entry)});
    }
  }
  return entries;
}

std::optional<std::string> find_program(const XdgEnvironment& env, std::string_view name) {
  // A name containing '/' or an empty name is refused, so only PATH folders are ever searched.
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  for (const std::string& folder : absolute_entries(env.path)) {
    std::string candidate = join_path(folder, name);
    if (is_regular_file(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

}  // namespace brenvo::platform::xdg
