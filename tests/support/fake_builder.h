#pragma once

// A fake application builder for start-up tests: it records the services, the dispatcher and
// the set-up hook, and runs the hook on a FakeApp's event loop.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/app_context.h"
#include "fake_shell.h"

namespace brenvo::testing {

// Records what `run` was given and runs the set-up hook on the fake app's loop.
class FakeBuilder : public shell::AppBuilder<context::AppContext> {
 public:
  explicit FakeBuilder(FakeApp& app) : app_(app) {}
  void install_service(shell::ServiceSpec service) override;
  void set_invoke_handler(shell::InvokeHandler handler) override;
  void set_setup(shell::SetupHook hook) override;
  // Runs the set-up hook; a failing hook gives the shell's fatal text in `fatal_text` and 101.
  // Otherwise answers `exit_code_to_return` (or the shell's own failure in `run_failure`).
  Result<int> run(std::unique_ptr<context::AppContext> context) override;

  std::vector<shell::ServiceSpec> services;
  shell::InvokeHandler invoke_handler;
  shell::SetupHook setup;
  std::unique_ptr<context::AppContext> context;
  std::optional<std::string> fatal_text;
  std::optional<std::string> run_failure;
  int exit_code_to_return = 0;
  int run_calls = 0;

 private:
  FakeApp& app_;
};

}  // namespace brenvo::testing
