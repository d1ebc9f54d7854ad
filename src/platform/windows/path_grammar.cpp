/*
 * Splits and compares Windows paths as UTF-8 text, without asking the file system anything.
 * windows_parse_prefix recognises the prefix at the start of a path. windows_split_path_components
 * builds on it to produce the prefix, root, name and ".." components. The absolute,
 * last-component, has-parent and equality queries each re-parse their text through those two
 * functions, so all of them agree on where a prefix ends. A verbatim prefix changes two things for
 * the rest of the path: only "\" separates, and "." stays a component.
 */
#include "platform/windows/path_grammar.h"

namespace brenvo::platform::windows {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Folds only A–Z and leaves every other byte alone; it is used on drive letters, so "C:" and "c:"
// compare equal.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The length of the name at the start of `text`, up to the first separator.
std::size_t name_length(std::string_view text, bool verbatim) {
  // In verbatim mode only "\" ends a name, so "/" stays inside it: for "a/b\c" the length is 3
  // when verbatim and 1 otherwise.
  std::size_t n = 0;
  while (n < text.size() && !(verbatim ? text[n] == '\\' : is_separator(text[n]))) ++n;
  return n;
}

}  // namespace

// The order of the checks matters because verbatim, device and UNC prefixes all begin with two
// separators. The verbatim test accepts backslashes only, so "//?/x" is read as a UNC prefix with
// server "?" and share "x".
std::optional<WindowsPrefix> windows_parse_prefix(std::string_view path) {
  using Kind = WindowsPrefix::Kind;
  if (path.size() >= 4 && path.substr(0, 4) == "\\\\?\\") {
    const std::string_view rest = path.substr(4);
    if (rest.size() >= 4 && rest.substr(0, 4) == "UNC\\") {
      const std::string_view after = rest.substr(4);
      const std::size_t server = name_length(after, true);
      // Worked example: for "\\?\UNC\srv\sh\x", the server is 3 bytes, so end = 4 + 4 + 3 = 11;
      // the share "sh" adds 1 + 2, giving 14 and the prefix text "\\?\UNC\srv\sh".
      std::size_t end = 4 + 4 + server;
      std::string share;
      // With no separator after the server, the share stays empty and the prefix text ends at the
      // server name.
      if (server < after.size()) {
        const std::size_t share_len = name_length(after.substr(server + 1), true);
        share = std::string(after.substr(server + 1, share_len));
        end += 1 + share_len;
      }
      return WindowsPrefix{Kind::VerbatimUNC, std::string(path.substr(0, end)),
                           std::string(after.substr(0, server)), std::move(share)};
    }
    if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':') {
      // The prefix text is always the six bytes "\\?\C:", and the drive letter keeps the case it
      // was written in.
      return WindowsPrefix{Kind::VerbatimDisk, std::string(path.substr(0, 6)), std::string(1, rest[0]), {}};
    }
    const std::size_t name = name_length(rest, true);
    return WindowsPrefix{
        Kind::Verbatim, std::string(path.substr(0, 4 + name)), std::string(rest.substr(0, name)), {}};
  }
  // Any mix of separators is accepted in all four places, so "//./x" is a device prefix with the
  // name "x".
  if (path.size() >= 4 && is_separator(path[0]) && is_separator(path[1]) && path[2] == '.' &&
      is_separator(path[3])) {
    const std::size_t name = name_length(path.substr(4), false);
    return WindowsPrefix{
        Kind::DeviceNS, std::string(path.substr(0, 4 + name)), std::string(path.substr(4, name)), {}};
  }
  // A bare "\\" parses as UNC with an empty server, an empty share and the text "\\".
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    const std::string_view after = path.substr(2);
    const std::size_t server = name_length(after, false);
    std::size_t end = 2 + server;
    std::string share;
    if (server < after.size()) {
      const std::size_t share_len = name_length(after.substr(server + 1), false);
      share = std::string(after.substr(server + 1, share_len));
      end += 1 + share_len;
    }
    return WindowsPrefix{Kind::UNC, std::string(path.substr(0, end)), std::string(after.substr(0, server)),
                         std::move(share)};
  }
  // Only the two bytes of the drive are taken, so "C:x" and "C:\x" both have the prefix "C:",
  // while "\C:" has no prefix at all.
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') {
    return WindowsPrefix{Kind::Disk, std::string(path.substr(0, 2)), std::string(1, path[0]), {}};
  }
  return std::nullopt;
}

std::vector<PathComponent> windows_split_path_components(std::string_view path) {
  using K = PathComponent::Kind;
  std::vector<PathComponent> out;
  const auto prefix = windows_parse_prefix(path);
  const bool verbatim = prefix && prefix->is_verbatim();
  std::size_t pos = 0;
  if (prefix) {
    out.push_back({K::Prefix, prefix->text});
    pos = prefix->text.size();
  }
  bool rooted = false;
  // The root is a single separator, kept as written; windows_same_components treats "\" and "/" as
  // the same root.
  if (pos < path.size() && (verbatim ? path[pos] == '\\' : is_separator(path[pos]))) {
    out.push_back({K::Root, std::string(1, path[pos])});
    rooted = true;
    ++pos;
  }
  // Worked examples: "./a" gives ".", "a"; "C:.\a" gives "C:", ".", "a"; "\\s\h\.\a" drops the "."
  // because a UNC prefix does not keep it.
  const bool keep_leading_dot =
      !rooted && !verbatim && (!prefix || prefix->kind == WindowsPrefix::Kind::Disk);
  bool first = true;
  // The loop runs while pos <= size, so a trailing empty part is visited and then dropped. pos +=
  // len + 1 skips the separator and can step past the end, which ends the loop.
  while (pos <= path.size()) {
    const std::size_t len = name_length(path.substr(pos), verbatim);
    const std::string_view part = path.substr(pos, len);
    // A verbatim path keeps every "."; otherwise only a leading "." can stay. ".." is always kept,
    // and empty parts from doubled separators are dropped, so "a\\b" gives "a", "b".
    if (part == ".") {
      if (verbatim || (first && keep_leading_dot)) out.push_back({K::CurDir, "."});
    } else if (part == "..") {
      out.push_back({K::ParentDir, ".."});
    } else if (!part.empty()) {
      out.push_back({K::Normal, std::string(part)});
    }
    first = false;
    pos += len + 1;
  }
  return out;
}

// Only a drive prefix needs a separator right after it. Every other kind counts as absolute, a
// bare "\\" included.
bool windows_is_absolute_path(std::string_view path) {
  const auto prefix = windows_parse_prefix(path);
  if (!prefix) return false;
  if (prefix->kind != WindowsPrefix::Kind::Disk) return true;
  return path.size() > 2 && is_separator(path[2]);
}

// Gives nothing for an empty path or one that ends in "." or "..". "C:\a\" gives "a" because the
// trailing empty part is dropped.
std::optional<std::string> windows_last_component(std::string_view path) {
  auto parts = windows_split_path_components(path);
  if (parts.empty() || parts.back().kind != PathComponent::Kind::Normal) return std::nullopt;
  return std::move(parts.back().text);
}

// True whenever the last component is a name, "." or "..", so a single relative name such as "a"
// counts as having a parent.
bool windows_has_parent(std::string_view path) {
  const auto parts = windows_split_path_components(path);
  if (parts.empty()) return false;
  const auto kind = parts.back().kind;
  return kind != PathComponent::Kind::Prefix && kind != PathComponent::Kind::Root;
}

// The paths are compared after splitting, so "C:\a\\b\" equals "c:/a/b". Prefix components hold
// only their text, so each one is parsed again to compare its parts.
bool windows_same_components(std::string_view a, std::string_view b) {
  const auto left = windows_split_path_components(a);
  const auto right = windows_split_path_components(b);
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i].kind != right[i].kind) return false;
    switch (left[i].kind) {
      case PathComponent::Kind::Prefix: {
        const auto p = windows_parse_prefix(left[i].text);
        const auto q = windows_parse_prefix(right[i].text);
        if (!p || !q || p->kind != q->kind || p->second != q->second) return false;
        const bool disk =
            p->kind == WindowsPrefix::Kind::Disk || p->kind == WindowsPrefix::Kind::VerbatimDisk;
        // Drive letters are compared without regard to case. UNC servers and verbatim names are
        // compared byte for byte, so "\\SRV\x" differs from "\\srv\x".
        if (disk ? ascii_lower(p->first[0]) != ascii_lower(q->first[0]) : p->first != q->first) return false;
        break;
      }
      case PathComponent::Kind::Root:  // "\" and "/" are the same root
        break;
      default:
        if (left[i].text != right[i].text) return false;
    }
  }
  return true;
}

}  // namespace brenvo::platform::windows
