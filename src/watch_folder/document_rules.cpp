#include "watch_folder/document_rules.h"

#include <array>

#include "platform/fs.h"

namespace brenvo::watch_folder {
namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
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
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  const std::string extension = ascii_lower(name.substr(dot + 1));
  for (const auto kind : kDocumentKinds) {
    if (extension == kind) return true;
  }
  return false;
}

Result<std::string> resolve_watch_root(const std::string& folder) {
  const auto info = platform::file_info_no_follow(folder);
  if (!info) return fail(kRootNotFound);
  auto canonical = platform::resolve_real_path(folder);
  if (!canonical) return fail(kRootNotFound);
  if (info->is_plain_folder()) return std::move(canonical).value();
  // A link, or something that is no folder: what matters is where it leads.
  if (platform::is_existing_folder(*canonical)) return std::move(canonical).value();
  return fail(kRootNotFolder);
}

}  // namespace brenvo::watch_folder
