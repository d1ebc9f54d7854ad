/*
 * Implements the recording fake builder: the setters only store what start-up code hands them, and
 * run keeps the context, then runs any set-up hook on the FakeApp's loop thread, waiting for it.
 */
#include "fake_builder.h"

namespace brenvo::testing {

void FakeBuilder::install_service(shell::ServiceSpec service) { services.push_back(std::move(service)); }

void FakeBuilder::set_invoke_handler(shell::InvokeHandler handler) { invoke_handler = std::move(handler); }

void FakeBuilder::set_setup(shell::SetupHook hook) { setup = std::move(hook); }

Result<int> FakeBuilder::run(std::unique_ptr<context::AppContext> app_context) {
  ++run_calls;
  context = std::move(app_context);
  // A configured shell failure wins before the hook, so the hook never runs, although the context
  // is still kept.
  if (run_failure) return fail(*run_failure);
  if (setup) {
    std::optional<Status> outcome;
    app_.on_loop([&] { outcome = setup(app_); });
    if (!outcome->ok()) {
      fatal_text = "Failed to setup app: error encountered during setup hook: " + outcome->error();
      return 101;
    }
  }
  return exit_code_to_return;
}

}  // namespace brenvo::testing
