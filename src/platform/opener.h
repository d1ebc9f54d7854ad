#pragma once

// The system opener: hands a URL, a file or a settings page to its default handler, never
// through a command interpreter, the target passed as one argument.

#include <string_view>

#include "base/result.h"

namespace brenvo::platform {

class SystemOpener {
 public:
  virtual ~SystemOpener() = default;
  // Fails with the system's description of a refusal.
  virtual Status open(std::string_view target) = 0;
};

// The opener in use: the system's, unless a test or the shell installed another.
SystemOpener& system_opener();
// Installs `opener` for the whole process (null restores the system's); returns the previous one.
SystemOpener* install_system_opener(SystemOpener* opener);

inline Status system_open(std::string_view target) { return system_opener().open(target); }

}  // namespace brenvo::platform
