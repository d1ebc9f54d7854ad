#pragma once

// The special schemes and their default ports. Pure functions; safe from any thread.

#include <cstdint>
#include <optional>
#include <string_view>

namespace brenvo::web {

// https://url.spec.whatwg.org/#special-scheme
inline bool is_special_scheme(std::string_view scheme) {
  switch (scheme.size()) {
    case 2:
      return scheme == "ws";
    case 3:
      return scheme == "ftp" || scheme == "wss";
    case 4:
      return scheme == "http" || scheme == "file";
    case 5:
      return scheme == "https";
    default:
      return false;
  }
}

// https://url.spec.whatwg.org/#default-port: nothing for "file" and for schemes that are not special.
inline std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

}  // namespace brenvo::web
