#include <cerrno>
#include <cstring>

#include "platform/fs.h"

namespace brenvo::platform {

std::string os_error_text(int code) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not live in `buffer`.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

FsError fs_error_from_errno(int code) { return FsError{code, os_error_text(code)}; }

bool FsError::not_found() const { return code == ENOENT || code == ENOTDIR; }

}  // namespace brenvo::platform
