// The reading rule shared by every registry implementation, and the installed-registry switch.

#include "platform/registry.h"

#include <atomic>
#include <vector>

#include "base/utf8.h"

namespace brenvo::platform {

Registry& system_registry();  // one per system: posix/registry.cpp, windows/registry.cpp

namespace {

std::atomic<Registry*> installed{nullptr};

bool is_string_type(std::uint32_t type) {
  return type == static_cast<std::uint32_t>(RegistryValueType::String) ||
         type == static_cast<std::uint32_t>(RegistryValueType::ExpandString);
}

}  // namespace

Registry& registry() {
  Registry* chosen = installed.load();
  return chosen ? *chosen : system_registry();
}

Registry* install_registry(Registry* registry) { return installed.exchange(registry); }

std::optional<std::string> utf16le_to_utf8_strict(std::span<const std::uint8_t> bytes) {
  // A stray final byte cannot be part of a code unit; it is left out, as the system does.
  const std::size_t units = bytes.size() / 2;
  const auto unit = [&](std::size_t i) {
    return static_cast<char16_t>(bytes[2 * i] | (static_cast<unsigned>(bytes[2 * i + 1]) << 8));
  };
  std::string out;
  out.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= units) return std::nullopt;
      const char16_t low = unit(i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::nullopt;
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

std::optional<std::string> read_registry_text(Registry& registry, RegistryKey key,
                                              std::string_view value_name) {
  const auto info = registry.query_value_info(key, value_name);
  if (!info || !is_string_type(info->type)) return std::nullopt;

  std::vector<std::uint8_t> buffer(info->size);
  // A value that grew since the first query no longer fits and fails here with "more data".
  const auto read = registry.query_value(key, value_name, buffer);
  if (!read || !is_string_type(read->type) || read->size > buffer.size()) return std::nullopt;
  buffer.resize(read->size);

  auto text = utf16le_to_utf8_strict(buffer);
  if (!text) return std::nullopt;
  while (!text->empty() && text->back() == '\0') text->pop_back();
  return text;
}

}  // namespace brenvo::platform
