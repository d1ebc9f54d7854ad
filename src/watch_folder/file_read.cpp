#include "watch_folder/file_read.h"

#include <algorithm>
#include <span>

#include "watch_folder/document_rules.h"
#include "watch_folder/watch_config.h"
#include "formats/base64.h"
#include "formats/fill_buffer.h"

namespace brenvo::watch_folder {
namespace {

constexpr const char* kNotFound = "File not found";
constexpr const char* kNotFile = "Not a file";
constexpr const char* kTooBig = "Bigger than 25 MB";
constexpr const char* kReadFailed = "Couldn't read this file";

}  // namespace

std::string file_not_found_error(platform::FsError) { return kNotFound; }
std::string read_failed_error(platform::FsError) { return kReadFailed; }

Result<std::vector<std::uint8_t>> read_watched_file(const std::string& watched_folder,
                                                    std::string_view rel_path) {
  if (auto refusal = check_rel_path_text(rel_path)) return fail(std::move(*refusal));

  BRENVO_TRY(const WatchRoot root, open_watch_root(watched_folder));

  // Every step is looked up in the open folder before it, once, and none follows a link: a link
  // is refused wherever it stands, even one that leads back inside the folder, and a folder on
  // the way swapped for a link meanwhile fails instead of being followed.
  const std::vector<std::string> parts = split_rel_path(rel_path);
  const std::string& name = parts.back();
  platform::OpenFolder below;
  const platform::OpenFolder* folder = &root.folder;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto next = platform::open_folder_below(*folder, parts[i]);
    if (!next) return fail(file_not_found_error(std::move(next).error()));
    below = std::move(next).value();
    folder = &below;
  }

  auto info = platform::entry_info_below(*folder, name);
  if (!info) return fail(file_not_found_error(std::move(info).error()));
  if (info->is_link_entry()) return fail(kNotFound);
  // A FIFO, a socket or a device is no document: reading one would wait or answer nothing.
  if (!info->is_regular_file()) return fail(kNotFile);
  if (info->size > kMaxFileBytes) return fail(kTooBig);

  auto file = platform::open_for_read_at(*folder, name);
  if (!file) return fail(read_failed_error(std::move(file).error()));
  // What counts is where the open file really is (on Windows the folders on the way were looked
  // up by their path again).
  const auto opened_at = platform::resolve_open_file_path(*file);
  if (!opened_at) return fail(read_failed_error(std::move(opened_at).error()));
  if (!platform::path_starts_with(*opened_at, root.real_path)) return fail(kPathEscapes);
  // The name may have been swapped for a FIFO or a device since it was looked at; the open does
  // not wait on one, and the open object itself decides.
  const auto opened_info = platform::open_file_info(*file);
  if (!opened_info) return fail(read_failed_error(std::move(opened_info).error()));
  if (!opened_info->is_regular_file()) return fail(kNotFile);
  if (opened_info->size > kMaxFileBytes) return fail(kTooBig);

  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(opened_info->size));
  if (auto read = platform::read_bounded(*file, kMaxFileBytes + 1, bytes); !read) {
    return fail(read_failed_error(std::move(read).error()));
  }
  file->close();
  if (bytes.size() > kMaxFileBytes) return fail(kTooBig);
  return bytes;
}

std::string json_base64_body(std::span<const std::uint8_t> content) {
  // Base64 text needs no escaping, so the JSON string is the text between two quotes. It is
  // encoded in slices of a multiple of three bytes, which join into the one text, so that the
  // body is the only large buffer made for it; a slice stays in the cache while it is copied.
  constexpr std::size_t kSlice = 3 * 16 * 1024;
  std::string body;
  body.reserve((content.size() + 2) / 3 * 4 + 2);
  formats::advise_huge_pages(body.data(), body.capacity());
  body += '"';
  for (std::size_t pos = 0; pos < content.size(); pos += kSlice) {
    body += formats::base64_encode(content.subspan(pos, std::min(kSlice, content.size() - pos)));
  }
  body += '"';
  return body;
}

shell::CommandResult read_watch_file(shell::AppHandle& app, std::string_view rel_path) {
  BRENVO_TRY(const std::string folder, current_watch_folder(app));
  BRENVO_TRY(const std::vector<std::uint8_t> bytes, read_watched_file(folder, rel_path));
  return json_base64_body(bytes);
}

}  // namespace brenvo::watch_folder
