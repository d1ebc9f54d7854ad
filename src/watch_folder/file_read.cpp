#include "watch_folder/file_read.h"

#include <algorithm>
#include <span>

#include "watch_folder/document_rules.h"
#include "watch_folder/watch_config.h"
#include "formats/base64.h"
#include "formats/fill_buffer.h"

namespace brenvo::watch_folder {
namespace {

constexpr const char* kEmptyPath = "empty path";
constexpr const char* kInvalidPath = "invalid path";
constexpr const char* kAbsolutePath = "absolute paths are not allowed";
constexpr const char* kEscapes = "path escapes the watched folder";
constexpr const char* kNotDocument = "not a document";
constexpr const char* kTooDeep = "path is too deep";
constexpr const char* kUnsupportedKind = "Brenvo can't read this kind of file";
constexpr const char* kNotFound = "File not found";
constexpr const char* kNotFile = "Not a file";
constexpr const char* kTooBig = "Bigger than 25 MB";
constexpr const char* kReadFailed = "Couldn't read this file";

bool is_separator(char c) { return c == '/' || c == '\\'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Every separator ends a part, so leading, trailing and doubled separators give empty parts.
std::vector<std::string> split_parts(std::string_view rel_path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rel_path.size(); ++i) {
    if (i == rel_path.size() || is_separator(rel_path[i])) {
      parts.emplace_back(rel_path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::optional<std::string> check_parts(const std::vector<std::string>& parts, std::string_view rel_path) {
  for (const auto& part : parts) {
    if (part == "..") return kEscapes;
    if (part == "." || part.empty()) return kInvalidPath;
    if (is_excluded_name(part)) return kNotDocument;
  }
  const std::string& first = parts.front();
  if (first.size() >= 2 && is_ascii_letter(first[0]) && first[1] == ':') return kAbsolutePath;
  if (parts.size() > kMaxPathParts) return kTooDeep;
  for (const auto& component : platform::split_path_components(rel_path)) {
    if (component.kind != platform::PathComponent::Kind::Normal) return kInvalidPath;
  }
  if (!is_supported_kind(parts.back())) return kUnsupportedKind;
  return std::nullopt;
}

}  // namespace

std::string file_not_found_error(platform::FsError) { return kNotFound; }
std::string read_failed_error(platform::FsError) { return kReadFailed; }

std::optional<std::string> check_rel_path_text(std::string_view rel_path) {
  if (rel_path.empty()) return kEmptyPath;
  if (rel_path.find('\0') != std::string_view::npos) return kInvalidPath;
  if (is_separator(rel_path.front()) || platform::is_absolute_path(rel_path)) return kAbsolutePath;
  return check_parts(split_parts(rel_path), rel_path);
}

Result<std::vector<std::uint8_t>> read_watched_file(const std::string& watched_folder,
                                                    std::string_view rel_path) {
  if (auto refusal = check_rel_path_text(rel_path)) return fail(std::move(*refusal));

  BRENVO_TRY(const std::string root, resolve_watch_root(watched_folder));

  // Every step below the root is looked at itself: a link is refused wherever it stands, even
  // one that leads back inside the folder.
  const std::vector<std::string> parts = split_parts(rel_path);
  std::string walked = root;
  for (const auto& part : parts) {
    platform::append_path_component(walked, part);
    const auto info = platform::file_info_no_follow(walked);
    if (!info || info->is_link_entry()) return fail(kNotFound);
  }

  const auto canonical = platform::resolve_real_path(walked);
  if (!canonical) return fail(kNotFound);
  if (!platform::path_starts_with(*canonical, root)) return fail(kEscapes);

  auto info = platform::file_info(*canonical);
  if (!info) return fail(file_not_found_error(std::move(info).error()));
  // A FIFO, a socket or a device is no document: reading one would wait or answer nothing.
  if (!info->is_regular_file()) return fail(kNotFile);
  if (info->size > kMaxFileBytes) return fail(kTooBig);

  // Opened part by part from the root, so that nothing is looked up by name a second time: a
  // folder on the way swapped for a link since the walk above fails to open instead of being
  // followed, and the object opened is the one the walk saw.
  auto file = platform::open_for_read_below(root, parts);
  if (!file) return fail(read_failed_error(std::move(file).error()));
  // The root itself is opened by its path; what counts is where the open file really is.
  const auto opened_at = platform::resolve_open_file_path(*file);
  if (!opened_at) return fail(read_failed_error(std::move(opened_at).error()));
  if (!platform::path_starts_with(*opened_at, root)) return fail(kEscapes);
  // The name may have been swapped for a FIFO or a device since it was looked at; the open does
  // not wait on one, and the open object itself decides.
  const auto opened_info = platform::open_file_info(*file);
  if (!opened_info) return fail(read_failed_error(std::move(opened_info).error()));
  if (!opened_info->is_regular_file()) return fail(kNotFile);

  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(info->size));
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
