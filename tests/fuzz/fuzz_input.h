#pragma once

// Helpers shared by the fuzz targets: the input as text, split in two at the first NUL byte
// (an address and its base, a pattern and an address), and a failure that stops the run.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace brenvo::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text before the first NUL and the text after it (empty when there is none), and whether
// there was one.
struct Split {
  std::string_view first;
  std::string_view second;
  bool has_second = false;
};
inline Split split_at_nul(std::string_view text) {
  const auto nul = text.find('\0');
  if (nul == std::string_view::npos) return {text, {}, false};
  return {text.substr(0, nul), text.substr(nul + 1), true};
}

// A broken property: say which, and abort so that the fuzzer keeps the input.
[[noreturn]] inline void property_failed(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "property failed: %s\n  %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

}  // namespace brenvo::fuzz
