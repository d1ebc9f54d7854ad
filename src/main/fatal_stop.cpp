#include "main/fatal_stop.h"

#include <cstdio>
#include <cstdlib>

namespace brenvo {

void exit_fatally(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  // Other threads (the event loop, the workers) may still run: end without static destructors.
  std::_Exit(kFatalExitCode);
}

}  // namespace brenvo
