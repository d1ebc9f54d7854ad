#pragma once

// The key-file format that desktop entries and mimeapps.list files share: "[Group]" headers,
// "key=value" lines, "#" comments. Pure text handling, no file system; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brenvo::platform::xdg {

class KeyFile {
 public:
  // Lines that are neither a header, a comment nor "key=value" are skipped; keys before the
  // first header belong to no group and are dropped. A group that appears twice is one group.
  static KeyFile parse(std::string_view text);

  bool has_group(std::string_view group) const;
  // The raw value of the first `key` in `group`, escapes untouched; none when absent.
  std::optional<std::string> value(std::string_view group, std::string_view key) const;

 private:
  struct Group {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  std::vector<Group> groups_;
};

// `text` without the blanks (spaces, tabs) around it and a final carriage return.
std::string_view trim(std::string_view text);

// A list value ("a;b;c;"): split at unescaped ";", the string escapes (\s \n \t \r \\ \;)
// resolved, empty items dropped.
std::vector<std::string> split_list_value(std::string_view value);

}  // namespace brenvo::platform::xdg
