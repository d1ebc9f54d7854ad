/*
 * Finds the default application for a MIME type. It reads each mimeapps.list once into a
 * ListForType record and then applies the precedence rules over those records and the installed
 * entries. mimeapps_list_paths fixes the order, and read_lists keeps that order while skipping
 * files that cannot be read. default_application makes two passes over the records, checking each
 * candidate with installed_entry, and falls back to scanning installed_entries.
 */
#include "platform/posix/xdg/mime_apps.h"

#include <set>

#include "platform/fs.h"
#include "platform/posix/xdg/key_file.h"

namespace brenvo::platform::xdg {
namespace {

// A list larger than this counts as unreadable and is skipped.
constexpr std::size_t kMaxListBytes = 4 << 20;

struct ListForType {
  std::vector<std::string> defaults;
  std::vector<std::string> added;
  std::vector<std::string> removed;
};

std::vector<ListForType> read_lists(const XdgEnvironment& env, std::string_view mime_type) {
  std::vector<ListForType> lists;
  for (const std::string& path : mimeapps_list_paths(env)) {
    auto text = read_small_file(path, kMaxListBytes);
    if (!text) continue;  // missing, unreadable or no list at all: not consulted
    const KeyFile file = KeyFile::parse(*text);
    // A missing group or key gives an empty list for that group.
    const auto items = [&](std::string_view group) {
      auto value = file.value(group, mime_type);
      return value ? split_list_value(*value) : std::vector<std::string>();
    };
    lists.push_back(
        {items("Default Applications"), items("Added Associations"), items("Removed Associations")});
  }
  return lists;
}

}  // namespace

std::vector<std::string> mimeapps_list_paths(const XdgEnvironment& env) {
  const std::vector<std::string> desktops = current_desktops(env);
  std::vector<std::string> folders;
  if (std::string home = config_home(env); !home.empty()) folders.push_back(std::move(home));
  for (std::string& dir : config_dirs(env)) folders.push_back(std::move(dir));
  for (std::string& dir : application_folders(env)) folders.push_back(std::move(dir));

  std::vector<std::string> paths;
  for (const std::string& folder : folders) {
    // Example: XDG_CURRENT_DESKTOP "GNOME:ubuntu" gives gnome-mimeapps.list, ubuntu-mimeapps.list,
    // then mimeapps.list in each folder.
    for (const std::string& desktop : desktops)
      paths.push_back(join_path(folder, desktop + "-mimeapps.list"));
    paths.push_back(join_path(folder, "mimeapps.list"));
  }
  return paths;
}

std::optional<std::string> default_application(const XdgEnvironment& env, std::string_view mime_type) {
  const std::vector<ListForType> lists = read_lists(env, mime_type);
  // Each candidate costs a file-system lookup through installed_entry.
  const auto installed = [&](const std::string& id) { return installed_entry(env, id).has_value(); };

  std::set<std::string> removed;
  for (const ListForType& list : lists) {
    // Removals pile up as the lists are walked, and a list's own removals are added before its
    // defaults are checked. A removal therefore applies to its own list and all later ones, never
    // earlier ones.
    removed.insert(list.removed.begin(), list.removed.end());
    for (const std::string& id : list.defaults) {
      if (!removed.contains(id) && installed(id)) return id;
    }
  }

  // The added pass rebuilds the same growing set; when it ends, the set holds every list's
  // removals, which the fallback below uses.
  removed.clear();
  for (const ListForType& list : lists) {
    removed.insert(list.removed.begin(), list.removed.end());
    for (const std::string& id : list.added) {
      if (!removed.contains(id) && installed(id)) return id;
    }
  }
  // Last resort: the installed entries in folder order, then id order; the first one that declares
  // the type and is removed in no list is chosen.
  for (const InstalledId& installed_id : installed_entries(env)) {
    if (installed_id.entry.declares(mime_type) && !removed.contains(installed_id.id)) return installed_id.id;
  }
  return std::nullopt;
}

}  // namespace brenvo::platform::xdg
