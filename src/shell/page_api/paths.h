#pragma once

// Path helpers of the page API (plugin:path): pure text operations with the rules of this
// platform's paths (POSIX: "/" separates, a leading "/" makes a path absolute). They touch no
// file system; `resolve` only joins onto the working folder it is given.
//
// The results follow the usual rules of desktop scripting runtimes, so page code written against
// those reads the same here: "." for an empty result, ".." kept above a relative start, trailing
// separators kept by `normalize` and dropped by `basename`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenvo::shell::page_api {

bool path_is_absolute(std::string_view path);
// Removes "." segments, folds ".." into the segment before it and repeated separators into one.
std::string normalize_path(std::string_view path);
// The non-empty parts joined with "/" and normalized; "." when every part is empty.
std::string join_paths(const std::vector<std::string>& parts);
// The parts applied from left to right as `cd` would, starting from `working_folder` (absolute),
// normalized and without a trailing separator.
std::string resolve_paths(std::string_view working_folder, const std::vector<std::string>& parts);
// Everything before the last segment; "." without a separator, "/" for the root.
std::string path_dirname(std::string_view path);
// The last segment, trailing separators ignored; `extension` is removed from its end when it is a
// proper suffix of it.
std::string path_basename(std::string_view path, std::optional<std::string_view> extension = std::nullopt);
// The last segment's extension from its last "." ("" when there is none, or the name starts with
// its only ".", or the name is "..").
std::string path_extname(std::string_view path);

}  // namespace brenvo::shell::page_api
