/*
 * Works on paths as text, the POSIX way. folded_segments splits a path on "/" and drops empty and
 * "." segments, folding each ".." into the segment before it; joined puts the segments back
 * together with single separators. normalize_path and resolve_paths wrap that core and restore a
 * leading "/", and normalize_path also restores a trailing one. join_paths concatenates its parts
 * and then normalizes them. dirname and basename work on the text once trailing separators are
 * stripped, and extname builds on basename.
 */
#include "shell/page_api/paths.h"

namespace brenvo::shell::page_api {
namespace {

// The segments of `path` with "." and empty ones dropped and ".." folded; a ".." that would climb
// above the start is kept only when the path is relative.
std::vector<std::string_view> folded_segments(std::string_view path, bool allow_above_root) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  // `<=` lets the loop read the piece after the last "/", even an empty one: "a/" reads "a", then
  // "", which is dropped.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment == "..") {
      // A ".." cannot fold into a kept ".." or into nothing, so relative ones stack: "a/../.."
      // gives "..", and "../../a" stays as it is.
      if (!segments.empty() && segments.back() != "..") {
        segments.pop_back();
      } else if (allow_above_root) {
        segments.push_back(segment);
      }
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    // After the last segment, `end` is the path's size, so start passes the end and the loop
    // stops.
    start = end + 1;
  }
  return segments;
}

std::string joined(const std::vector<std::string_view>& segments) {
  std::string out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) out += '/';
    out += segments[i];
  }
  return out;
}

std::string_view without_trailing_separators(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

bool path_is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize_path(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path_is_absolute(path);
  const bool trailing_separator = path.back() == '/';
  // Absolute paths drop any ".." that would climb above the root ("/../a" gives "/a"); relative
  // ones keep it ("../a" stays "../a").
  std::string out = joined(folded_segments(path, !absolute));
  if (out.empty()) {
    if (absolute) return "/";
    // "./" and "/./" fold to nothing but keep their kind: "./" stays "./", "/./" gives "/".
    return trailing_separator ? "./" : ".";
  }
  if (trailing_separator) out += '/';
  return absolute ? "/" + out : out;
}

std::string join_paths(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    // Empty parts are skipped, so ["", "a"] gives "a"; otherwise a leading separator would make
    // the result absolute.
    if (part.empty()) continue;
    if (!text.empty()) text += '/';
    text += part;
  }
  if (text.empty()) return ".";
  // Parts are joined, not resolved: ["a/", "/b"] becomes "a///b" and normalizes to "a/b".
  return normalize_path(text);
}

std::string resolve_paths(std::string_view working_folder, const std::vector<std::string>& parts) {
  // Right to left until an absolute part: nothing before it can matter.
  std::string combined;
  bool absolute = false;
  // Reading stops at the rightmost absolute part: ["/x", "y", "/z", "w"] gives "/z/w".
  for (auto part = parts.rbegin(); part != parts.rend() && !absolute; ++part) {
    if (part->empty()) continue;
    combined = combined.empty() ? *part : *part + "/" + combined;
    absolute = path_is_absolute(*part);
  }
  if (!absolute) {
    // The working folder is put in front only when no part was absolute. If the working folder is
    // itself relative, the result stays relative and keeps any leading "..".
    combined = combined.empty() ? std::string(working_folder) : std::string(working_folder) + "/" + combined;
    absolute = path_is_absolute(working_folder);
  }
  // joined never ends with "/", so trailing separators are always dropped here.
  std::string out = joined(folded_segments(combined, !absolute));
  if (absolute) return "/" + out;
  // A relative result that folds to nothing gives "."; an absolute one gives "/".
  return out.empty() ? "." : out;
}

std::string path_dirname(std::string_view path) {
  if (path.empty()) return ".";
  const bool has_root = path.front() == '/';
  std::string_view trimmed = without_trailing_separators(path);
  std::size_t slash = trimmed.find_last_of('/');
  // A name with no separator, such as "a" or "a/", gives ".".
  if (slash == std::string_view::npos) return has_root ? "/" : ".";
  std::string_view head = trimmed.substr(0, slash);
  while (head.size() > 1 && head.back() == '/') head.remove_suffix(1);
  // "/b" leaves nothing before its only separator, so the answer is the root.
  if (head.empty()) return "/";
  return std::string(head);
}

std::string path_basename(std::string_view path, std::optional<std::string_view> extension) {
  std::string_view trimmed = without_trailing_separators(path);
  // The root, however many slashes it has, has no last segment.
  if (trimmed == "/") return "";
  std::size_t slash = trimmed.find_last_of('/');
  std::string_view base = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  // The extension must be a proper suffix: "a.txt" loses ".txt", but ".txt" itself is left whole.
  if (extension && !extension->empty() && base.size() > extension->size() &&
      base.substr(base.size() - extension->size()) == *extension) {
    base.remove_suffix(extension->size());
  }
  return std::string(base);
}

std::string path_extname(std::string_view path) {
  std::string base = path_basename(path);
  std::size_t dot = base.find_last_of('.');
  // Examples: ".bashrc" gives "" (its only dot is first), "a.b.c" gives ".c", "a." gives ".", and
  // ".." gives "".
  if (dot == std::string::npos || dot == 0 || base == "..") return "";
  return base.substr(dot);
}

}  // namespace brenvo::shell::page_api
