#pragma once

// The program's start-up: settles the application address, installs the platform services,
// the command dispatcher and the set-up step on the shell's builder, builds the context on a
// thread of its own and runs the event loop.

#include <cstddef>
#include <functional>
#include <memory>

#include "base/result.h"
#include "context/assets.h"
#include "main/fatal_stop.h"
#include "shell/app.h"

namespace brenvo::context {
struct AppContext;
}

namespace brenvo {

// The context build needs little stack; it gets the 8 MiB a Linux main thread has by default, so it
// has no less room than on the main thread.
inline constexpr std::size_t kContextThreadStackSize = 8 * 1024 * 1024;

// What start-up leaves replaceable, for tests.
struct StartupOptions {
  // Runs on the context thread; its failure text is reported. Empty: the built-in context
  // (`context::build_app_context` over the program's own commands).
  std::function<Result<std::unique_ptr<context::AppContext>>(context::AssetTable assets)> build_context;
  // How fatal stops end the process (here and in the set-up step).
  FatalStop fatal = exit_fatally;
};

// The builder of a shell that runs with the program's application context.
using ProgramBuilder = shell::AppBuilder<context::AppContext>;

// Runs the program on the shell behind `builder` and returns the process's exit code: the
// event loop's code, or 101 after a fatal stop (its text already written to standard error).
int run_main(ProgramBuilder& builder);
int run_main(ProgramBuilder& builder, StartupOptions options);

}  // namespace brenvo
