// The path operations of fs.h by the Windows grammar (path_grammar.h); "\" is the separator
// this side writes.

#include "platform/fs.h"
#include "platform/windows/path_grammar.h"

namespace brenvo::platform {

bool is_absolute_path(std::string_view path) { return windows::windows_is_absolute_path(path); }

std::vector<PathComponent> split_path_components(std::string_view path) {
  return windows::windows_split_path_components(path);
}

std::optional<std::string> last_component(std::string_view path) {
  return windows::windows_last_component(path);
}

bool path_starts_with(std::string_view path, std::string_view base) {
  const auto p = split_path_components(path);
  const auto b = split_path_components(base);
  if (b.size() > p.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (p[i].kind != b[i].kind || p[i].text != b[i].text) return false;
  }
  return true;
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string out(folder);
  append_path_component(out, name);
  return out;
}

// Always appends: a part never replaces the path, whatever it starts with. A separator is put
// in unless the path already ends in one or is a bare drive ("C:" + "x" is "C:x", as the
// system reads it).
void append_path_component(std::string& path, std::string_view part) {
  const auto prefix = windows::windows_parse_prefix(path);
  const bool verbatim = prefix && prefix->is_verbatim();
  const bool ends_in_separator = !path.empty() && (path.back() == '\\' || (!verbatim && path.back() == '/'));
  const bool bare_drive = prefix && prefix->kind == windows::WindowsPrefix::Kind::Disk && path.size() == 2;
  if (!path.empty() && !ends_in_separator && !bare_drive) path += '\\';
  path.append(part);
}

}  // namespace brenvo::platform
