#pragma once

// Loads the web-platform-tests URL data files from tests/data.

#include <string>

#include <nlohmann/json.hpp>

namespace brenvo::web::testing {

// Parses a data file. Lone UTF-16 surrogate escapes become U+FFFD first, as the data's strings
// reach a browser's URL parser as scalar-value strings.
nlohmann::json load_wpt_json(const std::string& file_name);

}  // namespace brenvo::web::testing
