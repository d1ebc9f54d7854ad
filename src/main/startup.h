#pragma once

// The program's start-up: settles the application address, installs the platform services,
// the command dispatcher and the set-up step on the shell's builder, builds the context on a
// thread of its own and runs the event loop.

#include "shell/app.h"

namespace brenvo {

// Runs the program on the shell behind `builder` and returns the process's exit code: the
// event loop's code, or 101 after a fatal stop (its text already written to standard error).
int run_main(shell::AppBuilder& builder);

}  // namespace brenvo
