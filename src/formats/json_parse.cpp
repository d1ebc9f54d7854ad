#include "formats/json_parse.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace brenvo::formats {
namespace {

// The contents of one long string literal: text[begin, end), between its quotes.
struct Run {
  std::size_t begin;
  std::size_t end;
};

// The next character after `at` that is not white space is a colon: the string is an object key.
bool followed_by_colon(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  return at < text.size() && text[at] == ':';
}

// The long plain string values of `text`. Outside a string, a quote always opens one; inside,
// only an unescaped quote closes it, so this scan cuts the text into the same strings as the
// parser's lexer (for text that is not JSON, the parse fails either way).
std::vector<Run> long_plain_strings(std::string_view text, std::size_t long_string) {
  std::vector<Run> runs;
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const void* open = std::memchr(data + i, '"', size - i);
    if (!open) break;
    i = static_cast<std::size_t>(static_cast<const char*>(open) - data);
    // The next quote, and whether anything before it is other than plain ASCII: one pass that
    // the compiler can run over many characters at a time.
    const void* next = std::memchr(data + i + 1, '"', size - i - 1);
    if (!next) break;  // not closed: the parse fails
    std::size_t j = static_cast<std::size_t>(static_cast<const char*>(next) - data);
    bool escaped = false;
    bool plain = true;
    for (std::size_t k = i + 1; k < j; ++k) {
      const auto c = static_cast<unsigned char>(data[k]);
      escaped |= c == '\\';
      plain &= c >= 0x20 && c <= 0x7e;
    }
    if (escaped) {
      // A string with escapes: found the closing quote one character at a time; never long plain.
      plain = false;
      j = i + 1;
      while (j < size && data[j] != '"') j += data[j] == '\\' ? 2 : 1;
      if (j >= size) break;
    }
    if (plain && j - (i + 1) >= long_string && !followed_by_colon(text, j + 1)) runs.push_back({i + 1, j});
    i = j + 1;
  }
  return runs;
}

// A marker's text as the parsed value holds it: NUL and the run's number. A parsed string can
// hold a NUL only from the escape \u0000, which the text is known not to contain.
std::string marker_value(std::size_t index) { return std::string(1, '\0') + std::to_string(index); }

// Puts each run's text where its marker is; without recursion, however deep the value.
void put_back(nlohmann::json& value, std::string_view text, const std::vector<Run>& runs) {
  std::vector<nlohmann::json*> pending{&value};
  while (!pending.empty()) {
    nlohmann::json* node = pending.back();
    pending.pop_back();
    if (node->is_structured()) {
      for (auto& child : *node) pending.push_back(&child);
      continue;
    }
    if (!node->is_string()) continue;
    const auto& held = node->get_ref<const std::string&>();
    if (held.size() < 2 || held[0] != '\0') continue;
    std::size_t index = 0;
    for (std::size_t k = 1; k < held.size(); ++k) index = index * 10 + static_cast<std::size_t>(held[k] - '0');
    if (index >= runs.size() || held != marker_value(index)) continue;
    *node = std::string(text.substr(runs[index].begin, runs[index].end - runs[index].begin));
  }
}

}  // namespace

nlohmann::json parse_json_text(std::string_view text, std::size_t long_string) {
  // A text with the escape \u0000 anywhere (or what looks like it) takes the general parser.
  std::vector<Run> runs;
  if (text.size() >= long_string && text.find("\\u0000") == std::string_view::npos) {
    runs = long_plain_strings(text, std::max<std::size_t>(long_string, 1));
  }
  if (runs.empty()) return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);

  std::string reduced;
  reduced.reserve(text.size() / 16 + runs.size() * 16 + 64);
  std::size_t at = 0;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    reduced.append(text.substr(at, runs[k].begin - at));
    reduced.append("\\u0000").append(std::to_string(k));
    at = runs[k].end;
  }
  reduced.append(text.substr(at));

  auto value = nlohmann::json::parse(reduced, nullptr, /*allow_exceptions=*/false);
  if (!value.is_discarded()) put_back(value, text, runs);
  return value;
}

}  // namespace brenvo::formats
