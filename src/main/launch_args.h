#pragma once

// mailto addresses given on the command line of the first launch and of later launches.

#include <optional>
#include <string>
#include <vector>

#include "web/url.h"

namespace brenvo {

// The process's arguments as texts, program name first, ill-formed UTF-8 replaced by U+FFFD.
std::vector<std::string> collect_args(const std::vector<std::string>& raw_args);

// First launch: exactly one argument, a URL that starts with "mailto:" (any ASCII case) and
// parses with the scheme "mailto".
std::optional<web::Url> mailto_from_args(const std::vector<std::string>& args);

// Later launch: the arguments after the program name joined with "|" (the system may have split
// an address at blanks), unless an argument after the first looks like an option.
std::optional<web::Url> mailto_from_joined_args(const std::vector<std::string>& args);

}  // namespace brenvo
