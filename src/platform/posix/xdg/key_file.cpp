/*
 * Parses key-file text into ordered groups of key/value pairs and answers lookups by linear scan.
 * parse builds groups_ and merges a repeated header into the first group of that name; has_group
 * and value then search it. split_list_value turns a raw list value into items, and trim is shared
 * by the parser and by the mimeapps.list writer.
 */
#include "platform/posix/xdg/key_file.h"

namespace brenvo::platform::xdg {

// Leading spaces and tabs are removed; at the end a '\r' is removed too, so CRLF lines parse like
// LF ones.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

KeyFile KeyFile::parse(std::string_view text) {
  KeyFile file;
  Group* current = nullptr;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // A broken header such as "[Group" clears the current group, so the keys after it are
      // dropped rather than joining the previous group.
      if (line.back() != ']') {
        current = nullptr;
        continue;
      }
      const std::string name(line.substr(1, line.size() - 2));
      current = nullptr;
      // Keys of a repeated group are appended after the earlier ones; value returns the first
      // match, so the earlier definition wins.
      for (Group& group : file.groups_) {
        if (group.name == name) current = &group;
      }
      if (!current) current = &file.groups_.emplace_back(Group{name, {}});
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!current || equals == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, equals));
    if (key.empty()) continue;
    // The value keeps its escapes and inner blanks: "Key = a b " stores ("Key", "a b").
    current->entries.emplace_back(std::string(key), std::string(trim(line.substr(equals + 1))));
  }
  return file;
}

bool KeyFile::has_group(std::string_view group) const {
  for (const Group& g : groups_) {
    if (g.name == group) return true;
  }
  return false;
}

std::optional<std::string> KeyFile::value(std::string_view group, std::string_view key) const {
  for (const Group& g : groups_) {
    if (g.name != group) continue;
    for (const auto& [k, v] : g.entries) {
      if (k == key) return v;
    }
  }
  return std::nullopt;
}

std::vector<std::string> split_list_value(std::string_view value) {
  std::vector<std::string> items;
  std::string item;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // A lone final backslash has nothing after it and is kept as a literal character. Example:
    // "a\;b;c" gives {"a;b", "c"}.
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      switch (next) {
        case 's':
          item += ' ';
          break;
        case 'n':
          item += '\n';
          break;
        case 't':
          item += '\t';
          break;
        case 'r':
          item += '\r';
          break;
        default:
          item += next;
          break;  // "\\" and "\;"
      }
    } else if (c == ';') {
      // Empty items are dropped, so "a;;b;" gives {"a", "b"}.
      if (!item.empty()) items.push_back(std::move(item));
      item.clear();
    } else {
      item += c;
    }
  }
  if (!item.empty()) items.push_back(std::move(item));
  return items;
}

}  // namespace brenvo::platform::xdg
