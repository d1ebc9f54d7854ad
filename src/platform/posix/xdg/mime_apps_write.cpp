#include "platform/posix/xdg/mime_apps_write.h"

#include <optional>
#include <vector>

#include "platform/fs.h"
#include "platform/posix/xdg/key_file.h"

namespace brenvo::platform::xdg {
namespace {

constexpr std::string_view kDefaultsGroup = "Default Applications";

// The lines of `text`, each with its own line break (the last one may have none).
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

// A line without its line break and the blanks around it.
std::string_view content_of(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  return trim(line);
}

bool is_header(std::string_view line) { return content_of(line).starts_with('['); }

// The group a header line opens, as the reader sees it: a header without its "]" opens none.
std::string_view group_of(std::string_view header) {
  header = content_of(header);
  if (header.size() < 2 || header.back() != ']') return {};
  return header.substr(1, header.size() - 2);
}

bool is_entry_for(std::string_view line, std::string_view key) {
  line = content_of(line);
  if (line.empty() || line.front() == '#') return false;
  const std::size_t equals = line.find('=');
  return equals != std::string_view::npos && trim(line.substr(0, equals)) == key;
}

std::string_view line_break_of(std::string_view line) {
  if (line.ends_with("\r\n")) return "\r\n";
  return line.ends_with('\n') ? "\n" : "";
}

// One list item as the key-file format writes it: "\" and ";" escaped, and line breaks, so
// that an id can never end the line.
std::string escaped_item(std::string_view item) {
  std::string out;
  for (const char c : item) {
    if (c == '\\' || c == ';') out += '\\';
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::string entry_line(std::string_view mime_type, std::string_view desktop_id, std::string_view old_value) {
  std::string line(mime_type);
  line += '=';
  line += escaped_item(desktop_id);
  line += ';';
  for (const std::string& id : split_list_value(old_value)) {
    if (id == desktop_id) continue;
    line += escaped_item(id);
    line += ';';
  }
  return line;
}

}  // namespace

std::string with_default_application(std::string_view list_text, std::string_view mime_type,
                                     std::string_view desktop_id) {
  const std::vector<std::string_view> lines = lines_of(list_text);
  std::optional<std::size_t> first_header;  // of the defaults group
  bool in_defaults = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (is_header(lines[i])) {
      in_defaults = group_of(lines[i]) == kDefaultsGroup;
      if (in_defaults && !first_header) first_header = i;
      continue;
    }
    if (!in_defaults || !is_entry_for(lines[i], mime_type)) continue;
    // The entry the readers take (the first in the group) is rewritten in its place.
    const std::string_view line = content_of(lines[i]);
    const std::string_view old_value = trim(line.substr(line.find('=') + 1));
    std::string text(list_text.substr(0, static_cast<std::size_t>(lines[i].data() - list_text.data())));
    text += entry_line(mime_type, desktop_id, old_value);
    text += line_break_of(lines[i]).empty() ? "\n" : line_break_of(lines[i]);
    text += list_text.substr(static_cast<std::size_t>(lines[i].data() + lines[i].size() - list_text.data()));
    return text;
  }

  const std::string line = entry_line(mime_type, desktop_id, "");
  if (first_header) {
    const std::string_view header = lines[*first_header];
    const std::size_t after = static_cast<std::size_t>(header.data() + header.size() - list_text.data());
    std::string text(list_text.substr(0, after));
    const std::string_view line_break = line_break_of(header);
    if (line_break.empty()) text += '\n';
    text += line;
    text += line_break.empty() ? "\n" : line_break;
    text += list_text.substr(after);
    return text;
  }
  std::string text(list_text);
  if (!text.empty() && text.back() != '\n') text += '\n';
  if (!text.empty()) text += '\n';
  text += '[';
  text += kDefaultsGroup;
  text += "]\n";
  text += line;
  text += '\n';
  return text;
}

Status set_default_application(const XdgEnvironment& env, std::string_view mime_type,
                               std::string_view desktop_id) {
  const std::string folder = config_home(env);
  if (folder.empty()) return fail("the user's configuration folder is unknown (there is no home folder)");
  std::string path = join_path(folder, "mimeapps.list");
  // A list kept elsewhere behind a link stays there, and the link stays a link.
  if (auto real = resolve_real_path(path)) path = std::move(*real);

  std::string text;
  if (auto info = file_info(path)) {
    if (!info->is_regular_file()) return fail(path + " is not a regular file");
    auto read = read_whole_file(path);
    if (!read) return fail("Couldn't read " + path + ": " + read.error().message);
    text = std::move(*read);
  } else if (!info.error().not_found()) {
    return fail("Couldn't read " + path + ": " + info.error().message);
  }

  if (auto made = create_folders(folder); !made) {
    return fail("Couldn't create " + folder + ": " + made.error().message);
  }
  if (auto written = write_whole_file(path, with_default_application(text, mime_type, desktop_id));
      !written) {
    return fail("Couldn't write " + path + ": " + written.error().message);
  }
  return {};
}

}  // namespace brenvo::platform::xdg
