// The path operations that read the same on every system: they are built on the system's own
// component split and append (posix/path_ops.cpp, windows/path_ops.cpp).

#include "platform/fs.h"

namespace brenvo::platform {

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

}  // namespace brenvo::platform
