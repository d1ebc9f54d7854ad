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
