#pragma once

// A fatal stop: the text goes to standard error and the process ends with exit code 101.

#include <functional>
#include <string_view>

namespace brenvo {

inline constexpr int kFatalExitCode = 101;

// The stop a caller uses. The program's own never returns; a test's may record the text and
// return, and the caller then gives up at once with an error of its own.
using FatalStop = std::function<void(std::string_view text)>;

// Writes `text` and a line end to standard error and exits with code 101.
[[noreturn]] void exit_fatally(std::string_view text);

}  // namespace brenvo
