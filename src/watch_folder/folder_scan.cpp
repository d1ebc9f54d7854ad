#include "watch_folder/folder_scan.h"

#include <algorithm>

#include "base/utf8.h"
#include "platform/fs.h"
#include "watch_folder/document_rules.h"
#include "watch_folder/watch_config.h"
#include "formats/json.h"

namespace brenvo::watch_folder {
namespace {

struct ScanState {
  std::string root;  // canonical
  std::vector<std::string> folder_names;
  std::size_t examined = 0;
  std::vector<ScanEntry> found;
};

// Items the listing could not read, and names that are no valid text, never reach the scan.
std::vector<FolderEntry> read_listing(std::vector<platform::ListingItem>&& items) {
  std::vector<FolderEntry> entries;
  entries.reserve(items.size());
  for (auto& item : items) {
    if (item.error || !is_valid_utf8(item.name)) continue;
    entries.push_back(FolderEntry{std::move(item.name), std::move(item.path)});
  }
  return entries;
}

std::string relative_path(const std::vector<std::string>& folders, const std::string& name) {
  std::string out;
  for (const auto& folder : folders) {
    out += folder;
    out += '/';
  }
  out += name;
  return out;
}

void scan_folder(ScanState& scan, const std::string& folder, unsigned depth) {
  auto listing = platform::list_folder_entries(folder);
  if (!listing) return;
  std::vector<FolderEntry> entries = read_listing(std::move(listing).value());
  sort_entries_by_name(entries);

  for (const auto& entry : entries) {
    if (scan.examined >= kMaxScanEntries) return;
    ++scan.examined;
    if (is_excluded_name(entry.name)) continue;
    const auto info = platform::file_info_no_follow(entry.path);
    if (!info || info->is_link_entry()) continue;
    // An entry that is no link lies where its folder does, and this folder's real path was
    // checked to be inside the root: only a folder about to be entered needs the check again.
    if (info->is_directory()) {
      const auto canonical = platform::resolve_real_path(entry.path);
      if (!canonical || !platform::path_starts_with(*canonical, scan.root)) continue;
      if (depth < kMaxScanDepth) {
        scan.folder_names.push_back(entry.name);
        scan_folder(scan, entry.path, depth + 1);
        scan.folder_names.pop_back();
      }
      continue;
    }
    if (info->size == 0 || info->is_device() || !is_supported_kind(entry.name)) continue;
    scan.found.push_back(ScanEntry{relative_path(scan.folder_names, entry.name), info->size,
                                   modified_ms_from(info->last_write.seconds, info->last_write.nanoseconds)});
  }
}

}  // namespace

std::uint64_t modified_ms_from(std::int64_t seconds, std::uint32_t nanoseconds) {
  if (seconds < 0) return 0;
  return static_cast<std::uint64_t>(seconds) * 1000 + nanoseconds / 1'000'000;
}

void sort_entries_by_name(std::vector<FolderEntry>& entries) {
  // std::string compares char_traits<char>, which orders bytes as unsigned values.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
}

Result<std::vector<ScanEntry>> scan_watch_root(const std::string& folder) {
  ScanState scan;
  BRENVO_TRY(scan.root, resolve_watch_root(folder));
  scan_folder(scan, scan.root, 1);
  return std::move(scan.found);
}

std::string serialize_scan_entry(const ScanEntry& entry) {
  std::string out = "{\"rel_path\":";
  out += formats::to_json_string(entry.rel_path);
  out += ",\"size\":";
  out += std::to_string(entry.size);
  out += ",\"modified_ms\":";
  out += std::to_string(entry.modified_ms);
  out += '}';
  return out;
}

std::string serialize_scan_entries(const std::vector<ScanEntry>& entries) {
  std::string out = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += ',';
    out += serialize_scan_entry(entries[i]);
  }
  out += ']';
  return out;
}

shell::CommandResult scan_watch_folder(shell::AppHandle& app) {
  BRENVO_TRY(const std::string folder, current_watch_folder(app));
  BRENVO_TRY(const std::vector<ScanEntry> found, scan_watch_root(folder));
  return serialize_scan_entries(found);
}

}  // namespace brenvo::watch_folder
