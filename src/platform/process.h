#pragma once

// Starting helper programs of the system: one that runs on its own, or one whose answer is
// read. Never through a command interpreter. Linux only; any thread.

#include <string>
#include <vector>

#include "base/result.h"

namespace brenvo::platform {

// Starts `command` (a program path, then its arguments) on its own: it is not waited for and
// is reaped by the system. Fails with the system's description when it cannot be started.
Status start_detached(const std::vector<std::string>& command);

// Runs `command` (an absolute program path, then its arguments; no command interpreter and no
// PATH search) with no input, waits for it and answers what it wrote to standard output.
// Fails when it cannot be started or does not exit with status 0; what it wrote to standard
// error is discarded.
Result<std::string> run_for_output(const std::vector<std::string>& command);

}  // namespace brenvo::platform
