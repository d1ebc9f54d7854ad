/*
 * Decides which relative paths under a watched folder name documents the program reads, and opens
 * that folder. A path is split on either slash, each part screened (no "..", ".", empty part or
 * excluded name), then the whole checked for a drive prefix, depth, the platform's component
 * reading and a listed extension; the first failing rule gives the error text, and none means
 * accepted. rel_path_naming builds such a path from folder names and checks it the same way.
 */
#include "watch_folder/document_rules.h"

#include <array>

#include "platform/folders.h"
#include "platform/fs.h"
#include "watch_folder/folder_choice.h"
#include "watch_folder/watch_config.h"

namespace brenvo::watch_folder {
namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  // Only ASCII letters are lowered, so comparisons do not depend on the locale.
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

constexpr std::array<std::string_view, 5> kSystemNames = {"icon\r", "__macosx", "thumbs.db", "desktop.ini",
                                                          "ehthumbs.db"};

constexpr std::array<std::string_view, 15> kDocumentKinds = {"pdf",  "csv", "tsv",  "txt",  "xls",
                                                             "xlsx", "ofx", "qfx",  "qbo",  "jpg",
                                                             "jpeg", "png", "webp", "heic", "zip"};

constexpr const char* kEmptyPath = "empty path";
constexpr const char* kInvalidPath = "invalid path";
constexpr const char* kAbsolutePath = "absolute paths are not allowed";
constexpr const char* kNotDocument = "not a document";
constexpr const char* kTooDeep = "path is too deep";
constexpr const char* kUnsupportedKind = "Brenvo can't read this kind of file";

bool is_separator(char c) { return c == '/' || c == '\\'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::optional<std::string> check_parts(const std::vector<std::string>& parts, std::string_view rel_path) {
  for (const auto& part : parts) {
    // Parts are checked in order, so "../x.pdf" reports kPathEscapes though later rules would fail
    // too.
    if (part == "..") return kPathEscapes;
    if (part == "." || part.empty()) return kInvalidPath;
    if (is_excluded_name(part)) return kNotDocument;
  }
  // split_rel_path always returns at least one part, so front and back exist.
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

bool is_excluded_name(std::string_view name) {
  if (name.empty()) return true;
  if (name.front() == '.') return true;
  if (name.size() >= 2 && name.substr(0, 2) == "~$") return true;
  const std::string lowered = ascii_lower(name);
  for (const auto system_name : kSystemNames) {
    if (lowered == system_name) return true;
  }
  return false;
}

bool is_supported_kind(std::string_view name) {
  const auto dot = name.rfind('.');
  // ".pdf" (dot at 0) and "report." have no extension; "report.PDF" lowers to "pdf" and passes,
  // while "data.tar.gz" is judged by "gz" and fails.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  const std::string extension = ascii_lower(name.substr(dot + 1));
  for (const auto kind : kDocumentKinds) {
    if (extension == kind) return true;
  }
  return false;
}

std::vector<std::string> split_rel_path(std::string_view rel_path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rel_path.size(); ++i) {
    // Empty parts are kept: "a//b.pdf" has an empty middle part and "a/" ends in one, both refused
    // by check_parts.
    if (i == rel_path.size() || is_separator(rel_path[i])) {
      parts.emplace_back(rel_path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::optional<std::string> check_rel_path_text(std::string_view rel_path) {
  if (rel_path.empty()) return kEmptyPath;
  if (rel_path.find('\0') != std::string_view::npos) return kInvalidPath;
  // A leading separator is refused as absolute here, before splitting would make it an empty first
  // part reported as invalid.
  if (is_separator(rel_path.front()) || platform::is_absolute_path(rel_path)) return kAbsolutePath;
  return check_parts(split_rel_path(rel_path), rel_path);
}

std::optional<std::string> rel_path_naming(const std::vector<std::string>& folders, std::string_view name) {
  std::string rel_path;
  for (const auto& folder : folders) {
    rel_path += folder;
    rel_path += '/';
  }
  rel_path += name;
  // Refuses a folder or name that itself holds a separator: folders {"bank"} with name "x/y.pdf"
  // split into three parts, not two.
  if (split_rel_path(rel_path).size() != folders.size() + 1) return std::nullopt;
  if (check_rel_path_text(rel_path)) return std::nullopt;
  return rel_path;
}

Result<WatchRoot> open_watch_root(const std::string& folder) {
  // The one lookup of the stored path: what is checked and used from here on is the folder it
  // opened, whatever the path leads to a moment later.
  auto opened = platform::open_folder(folder);
  std::optional<std::string> real_path;
  if (opened) {
    if (auto path = platform::resolve_open_folder_path(*opened)) real_path = std::move(path).value();
  }
  const auto profile = platform::known_folder_path(platform::KnownFolder::Profile);
  // The allowance check runs before a failed open is reported, so a disallowed folder gives
  // kNothingWatched whether or not it exists.
  if (check_folder_allowed(folder, real_path, profile) != nullptr) return fail(kNothingWatched);
  if (!opened) {
    // Only the failure's text is chosen by this second look; nothing is read through it.
    const auto info = platform::file_info(folder);
    return fail(info && !info->is_directory() ? kRootNotFolder : kRootNotFound);
  }
  // Opened, but its real path could not be read: reported as not found.
  if (!real_path) return fail(kRootNotFound);
  return WatchRoot{std::move(opened).value(), std::move(*real_path)};
}

}  // namespace brenvo::watch_folder
