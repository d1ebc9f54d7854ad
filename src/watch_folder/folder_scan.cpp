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
  const WatchRoot* root = nullptr;
  std::vector<std::string> folder_names;
  std::size_t examined = 0;
  std::vector<ScanEntry> found;
};

// Items the listing could not read, entries gone before they were looked at, and names that are
// no valid text never reach the scan. What is left keeps the listing's order.
std::vector<FolderEntry> usable_entries(std::vector<platform::FolderItem>&& items) {
  std::vector<FolderEntry> entries;
  entries.reserve(items.size());
  for (auto& item : items) {
    if (item.error || !item.info || !is_valid_utf8(item.name)) continue;
    entries.push_back(FolderEntry{std::move(item.name), *item.info});
  }
  return entries;
}

// Lists `folder`, which lies at `depth` below the root (the root is 1), and the folders in it.
void scan_folder(ScanState& scan, const platform::OpenFolder& folder, unsigned depth) {
  auto listing = platform::list_open_folder(folder);
  if (!listing) return;
  std::vector<FolderEntry> entries = usable_entries(std::move(listing).value());
  sort_entries_by_name(entries);

  for (const auto& entry : entries) {
    if (scan.examined >= kMaxScanEntries) return;
    ++scan.examined;
    if (is_excluded_name(entry.name) || entry.info.is_link_entry()) continue;
    if (entry.info.is_directory()) {
      if (depth >= kMaxScanDepth) continue;
      // Opened from this folder, never through a link; on Windows, where the system looks the
      // name up again, the folder's real path shows where it was found.
      auto below = platform::open_folder_below(folder, entry.name);
      if (!below) continue;
      const auto real_path = platform::resolve_open_folder_path(*below);
      if (!real_path || !platform::path_starts_with(*real_path, scan.root->real_path)) continue;
      scan.folder_names.push_back(entry.name);
      scan_folder(scan, *below, depth + 1);
      scan.folder_names.pop_back();
      continue;
    }
    if (entry.info.size == 0 || entry.info.is_device() || !is_supported_kind(entry.name)) continue;
    // Only what the read takes is listed: a name that its paths cannot say ("a\b.pdf" or
    // "C:x.pdf", plain names on Linux) is left out rather than listed unreadable.
    auto rel_path = rel_path_naming(scan.folder_names, entry.name);
    if (!rel_path) continue;
    scan.found.push_back(
        ScanEntry{std::move(*rel_path), entry.info.size,
                  modified_ms_from(entry.info.last_write.seconds, entry.info.last_write.nanoseconds)});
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
  BRENVO_TRY(const WatchRoot root, open_watch_root(folder));
  ScanState scan;
  scan.root = &root;
  scan_folder(scan, root.folder, 1);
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
