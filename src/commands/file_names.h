#pragma once

// File-name rules of the save and print commands.

#include <optional>
#include <string>
#include <string_view>

namespace brenvo::commands {

// The extension of a proposed file name read as a Windows path, where "/" and "\" both separate
// components: the text after the last "." of the last component. None when that component has
// no ".", when its only "." leads it (".profile"), when it is "..", when the name has no last
// component, or when the extension would be empty ("report."). Lossy UTF-8.
std::optional<std::string> path_extension(std::string_view file_name);

// One "_" for every Unicode scalar value that is not an ASCII letter, digit, "-", "." or "_" (and
// one for every maximal ill-formed UTF-8 subsequence). The result is ASCII, one path component.
std::string sanitize_file_name(std::string_view name);

// The cleaned name of a print file: `sanitize_file_name`, with ".pdf" appended unless it already
// ends so in any letter case.
std::string print_file_name(std::string_view name);

// Full Unicode upper-casing, locale-independent ("ß" gives "SS").
std::string to_upper_case(std::string_view text);

// ASCII letters lowered, every other byte kept.
std::string to_ascii_lower_case(std::string_view text);

}  // namespace brenvo::commands
