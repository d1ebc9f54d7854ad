#include "wpt_data.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace brenvo::web::testing {
namespace {

bool read_escape(const std::string& text, std::size_t at, unsigned& value) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return false;
  value = static_cast<unsigned>(std::stoul(text.substr(at + 2, 4), nullptr, 16));
  return true;
}

std::string replace_lone_surrogates(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned unit = 0;
    // An escaped backslash is copied whole so that "\\u" is not read as an escape.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    if (!read_escape(text, i, unit) || unit < 0xD800 || unit > 0xDFFF) {
      out.push_back(text[i]);
      continue;
    }
    unsigned next = 0;
    if (unit <= 0xDBFF && read_escape(text, i + 6, next) && next >= 0xDC00 && next <= 0xDFFF) {
      out.append(text, i, 12);
      i += 11;
      continue;
    }
    out += "\\uFFFD";
    i += 5;
  }
  return out;
}

}  // namespace

nlohmann::json load_wpt_json(const std::string& file_name) {
  const std::string path = std::string(BRENVO_TEST_DATA_DIR) + "/" + file_name;
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  std::stringstream contents;
  contents << file.rdbuf();
  return nlohmann::json::parse(replace_lone_surrogates(contents.str()));
}

}  // namespace brenvo::web::testing
