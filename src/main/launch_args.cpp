/*
 * Turns the process's arguments into UTF-8 texts and picks a mailto URL out of them, from a first
 * launch's single argument or from a later launch's arguments rejoined with "|". Both paths pass a
 * case-insensitive prefix check before the URL parser, and the parsed scheme must still be
 * "mailto".
 */
#include "main/launch_args.h"

#include "base/utf8.h"

namespace brenvo {
namespace {

bool starts_with_mailto_ignoring_case(std::string_view text) {
  constexpr std::string_view kPrefix = "mailto:";
  if (text.size() < kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    char c = text[i];
    // Lowers ASCII letters only, so "MAILTO:" and "Mailto:" both pass and other bytes are compared
    // as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kPrefix[i]) return false;
  }
  return true;
}

std::optional<web::Url> parse_mailto(std::string_view text) {
  if (!starts_with_mailto_ignoring_case(text)) return std::nullopt;
  auto parsed = web::parse_url(text);
  if (!parsed || parsed->scheme() != "mailto") return std::nullopt;
  return std::move(parsed).value();
}

}  // namespace

std::vector<std::string> collect_args(const std::vector<std::string>& raw_args) {
  std::vector<std::string> args;
  args.reserve(raw_args.size());
  for (const auto& arg : raw_args) args.push_back(to_utf8_lossy(arg));
  return args;
}

std::optional<web::Url> mailto_from_args(const std::vector<std::string>& args) {
  if (args.size() != 2) return std::nullopt;
  return parse_mailto(args[1]);
}

std::optional<web::Url> mailto_from_joined_args(const std::vector<std::string>& args) {
  if (args.size() < 2) return std::nullopt;
  // Only pieces after the first are checked: {"prog", "mailto:a@b", "--x"} gives nothing, and an
  // empty piece is not taken for an option.
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (!args[i].empty() && (args[i].front() == '-' || args[i].front() == '/')) return std::nullopt;
  }
  std::string joined = args[1];
  for (std::size_t i = 2; i < args.size(); ++i) {
    joined += '|';
    joined += args[i];
  }
  return parse_mailto(joined);
}

}  // namespace brenvo
