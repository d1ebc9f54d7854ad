#pragma once

// The listing of the watched folder's documents: depth first, each folder's entries in the
// byte order of their names, within fixed limits of depth and entries taken up.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/fs.h"
#include "shell/app.h"
#include "shell/command_frame.h"

namespace brenvo::watch_folder {

inline constexpr std::size_t kMaxScanEntries = 5000;  // taken up per scan, before any filter
inline constexpr unsigned kMaxScanDepth = 8;          // the watched folder is depth 1

struct ScanEntry {
  std::string rel_path;  // folder names below the root, then the file name, joined with "/"
  std::uint64_t size = 0;
  std::uint64_t modified_ms = 0;
};

struct FolderEntry {
  std::string name;         // valid UTF-8
  platform::FileInfo info;  // the entry itself, no link followed
};

// Milliseconds since 1970-01-01 00:00 UTC, rounded down; 0 for an earlier time.
std::uint64_t modified_ms_from(std::int64_t seconds, std::uint32_t nanoseconds);

// In place, by the names' UTF-8 bytes as unsigned values.
void sort_entries_by_name(std::vector<FolderEntry>& entries);

// Opens the stored folder and lists it; once the root is open and checked the scan never fails.
// Every folder is listed through the open folder it was found in, never by its path.
Result<std::vector<ScanEntry>> scan_watch_root(const std::string& folder);

std::string serialize_scan_entry(const ScanEntry& entry);
std::string serialize_scan_entries(const std::vector<ScanEntry>& entries);

// The body of `scan_watch_folder`.
shell::CommandResult scan_watch_folder(shell::AppHandle& app);

}  // namespace brenvo::watch_folder
