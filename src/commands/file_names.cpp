#include "commands/file_names.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "base/utf8.h"

namespace brenvo::commands {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The length of the Windows path prefix that starts `path`: a drive ("C:"), a UNC share
// ("\\server\share") or a device or verbatim form ("\\.\COM1", "\\?\C:"). Zero when there is none.
std::size_t windows_prefix_length(std::string_view path) {
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') return 2;
  if (path.size() < 2 || !is_separator(path[0]) || !is_separator(path[1])) return 0;
  const auto component_end = [&](std::size_t from) {
    while (from < path.size() && !is_separator(path[from])) ++from;
    return from;
  };
  std::size_t pos = 2;
  if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && is_separator(path[3])) {
    // A device or verbatim prefix runs to the end of its first component, or for "\\?\UNC\"
    // over the server and share as well.
    pos = 4;
    if (path.substr(pos, 4) == "UNC\\") {
      pos = component_end(pos + 4);
      return pos < path.size() ? component_end(pos + 1) : pos;
    }
    return component_end(pos);
  }
  const std::size_t server_end = component_end(pos);
  if (server_end == pos || server_end >= path.size()) return 0;
  const std::size_t share_end = component_end(server_end + 1);
  if (share_end == server_end + 1) return 0;
  return share_end;
}

// The last component when it is a name; "." components are skipped like the separators around
// them, and ".." or a bare root or prefix has no name.
std::optional<std::string_view> last_windows_component(std::string_view path) {
  path.remove_prefix(windows_prefix_length(path));
  std::size_t end = path.size();
  for (;;) {
    while (end > 0 && is_separator(path[end - 1])) --end;
    if (end == 0) return std::nullopt;
    std::size_t start = end;
    while (start > 0 && !is_separator(path[start - 1])) --start;
    const std::string_view part = path.substr(start, end - start);
    if (part == ".") {
      // A leading "." stands for the current folder and is not a name either.
      if (start == 0) return std::nullopt;
      end = start;
      continue;
    }
    if (part == "..") return std::nullopt;
    return part;
  }
}

bool is_kept_in_file_name(char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

}  // namespace

std::optional<std::string> path_extension(std::string_view file_name) {
  const auto name = last_windows_component(file_name);
  if (!name) return std::nullopt;
  const auto dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view extension = name->substr(dot + 1);
  if (extension.empty()) return std::nullopt;
  return to_utf8_lossy(extension);
}

std::string sanitize_file_name(std::string_view name) {
  // The lossy form has one U+FFFD for every maximal ill-formed subsequence, so walking its scalar
  // values gives one "_" for each of those as well.
  const std::string valid = to_utf8_lossy(name);
  std::string out;
  out.reserve(valid.size());
  std::size_t pos = 0;
  while (pos < valid.size()) {
    const char c = valid[pos];
    const auto scalar = next_code_point(valid, pos);
    if (!scalar) break;  // cannot happen: the text is valid UTF-8
    out += *scalar < 0x80 && is_kept_in_file_name(c) ? c : '_';
  }
  return out;
}

std::string print_file_name(std::string_view name) {
  std::string cleaned = sanitize_file_name(name);
  const std::string lower = to_ascii_lower_case(cleaned);
  if (!lower.ends_with(".pdf")) cleaned += ".pdf";
  return cleaned;
}

std::string to_upper_case(std::string_view text) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toUpper(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::string to_ascii_lower_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace brenvo::commands
