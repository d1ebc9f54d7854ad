// Path grammar of POSIX systems: "/" is the only separator and the only root.

#include "platform/fs.h"

namespace brenvo::platform {

bool is_absolute_path(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::vector<PathComponent> split_path_components(std::string_view path) {
  std::vector<PathComponent> out;
  std::size_t pos = 0;
  if (!path.empty() && path.front() == '/') {
    out.push_back({PathComponent::Kind::Root, "/"});
    pos = 1;
  }
  bool first = true;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    if (part == ".") {
      // A leading "." of a relative path stays, as it says the path starts here.
      if (first && out.empty()) out.push_back({PathComponent::Kind::CurDir, "."});
    } else if (part == "..") {
      out.push_back({PathComponent::Kind::ParentDir, ".."});
    } else if (!part.empty()) {
      out.push_back({PathComponent::Kind::Normal, std::string(part)});
    }
    first = false;
    pos = end + 1;
  }
  return out;
}

std::optional<std::string> last_component(std::string_view path) {
  auto parts = split_path_components(path);
  if (parts.empty() || parts.back().kind != PathComponent::Kind::Normal) return std::nullopt;
  return std::move(parts.back().text);
}

// Always appends, also for a part that starts with "/": a part never replaces the path.
void append_path_component(std::string& path, std::string_view part) {
  if (!path.empty() && path.back() != '/') path += '/';
  path.append(part);
}

}  // namespace brenvo::platform
