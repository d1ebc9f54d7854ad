/*
 * Reads the address variable afresh at each call and falls back to the configured default.
 */
#include "main/app_address.h"

#include <cstdlib>

#include "base/utf8.h"
#include "context/config.h"

namespace brenvo {

std::string application_address() {
  // An unset or non-UTF-8 value takes the default.
  if (const char* value = std::getenv(kAppUrlVariable); value && is_valid_utf8(value)) return value;
  return std::string(context::DEFAULT_APP_URL);
}

}  // namespace brenvo
