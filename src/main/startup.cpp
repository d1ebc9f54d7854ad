/*
 * Starts the program. It reads the application address and the two page scripts, installs the
 * shell's services, the command handler and the set-up step, and then builds the application
 * context on a thread of its own before handing it to the shell's run. If the context cannot be
 * built, or the run fails, the fatal stop is called and kFatalExitCode is returned; otherwise the
 * run's own exit code is returned.
 */
#include "main/startup.h"

#include <pthread.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "context/app_context.h"
#include "main/app_address.h"
#include "main/dispatch.h"
#include "main/link_routing.h"
#include "main/own_command_names.h"
#include "main/page_script_texts.h"
#include "main/setup.h"
#include "platform/fs.h"

namespace brenvo {
namespace {

using ContextBuilder = std::function<Result<std::unique_ptr<context::AppContext>>(context::AssetTable)>;

Result<std::unique_ptr<context::AppContext>> build_builtin_context(context::AssetTable assets) {
  // The context is built by value and then moved to the heap. Its permissions come from the
  // program's own command names.
  BRENVO_TRY(context::AppContext built, context::build_app_context(std::move(assets), kOwnCommandNames));
  return std::make_unique<context::AppContext>(std::move(built));
}

// What the context thread is given and what it hands back.
struct ContextJob {
  ContextBuilder build;
  std::optional<context::AssetTable> assets;
  std::unique_ptr<context::AppContext> context;
  std::string failure;
};

// Fills either the job's context or its failure text. The creating thread reads them only after
// joining.
void* run_context_job(void* argument) {
  auto& job = *static_cast<ContextJob*>(argument);
  pthread_setname_np(pthread_self(), "context-build");
  // Failures come back as a Result; only an allocation failure throws, and nothing may escape the
  // thread.
  try {
    // The optional always holds a value here, because build_context_on_thread makes the job with
    // an AssetTable.
    auto built = job.build(std::move(*job.assets));
    if (!built) {
      job.failure = std::move(built).error();
    } else if (!*built) {
      job.failure = "no context was made";
    } else {
      job.context = std::move(*built);
    }
  } catch (const std::exception& error) {
    job.failure = error.what();
  } catch (...) {
    job.failure = "unknown error";
  }
  return nullptr;
}

// Builds the context on a thread with an 8 MiB stack and waits for it. Nothing on failure,
// after the fatal stop.
std::unique_ptr<context::AppContext> build_context_on_thread(ContextBuilder build, const FatalStop& fatal) {
  // The job lives on this stack frame; the join below keeps it alive for the thread's whole run.
  ContextJob job{std::move(build), context::AssetTable(), nullptr, {}};

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // If setting the stack size fails, creation is skipped and the same fatal path is taken.
  int rc = pthread_attr_setstacksize(&attributes, kContextThreadStackSize);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attributes, run_context_job, &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) {
    fatal("unable to create thread with 8MiB stack: " + platform::os_error_text(rc));
    return nullptr;
  }
  pthread_join(thread, nullptr);

  if (!job.context) {
    fatal(std::string(context::kContextBuildFailedText) + ": " + job.failure);
    return nullptr;
  }
  return std::move(job.context);
}

}  // namespace

int run_main(ProgramBuilder& builder) { return run_main(builder, {}); }

int run_main(ProgramBuilder& builder, StartupOptions options) {
  std::string app_address = application_address();
  std::string bridge(bridge_script());
  std::string title_bar(title_bar_script());

  // Services are installed before the run. The single-instance service hands later launches'
  // arguments to on_second_instance.
  builder.install_service(
      {shell::ServiceKind::SingleInstance, [](shell::AppHandle& app, std::vector<std::string> args,
                                             std::string cwd) { on_second_instance(app, args, cwd); }});
  builder.install_service({shell::ServiceKind::WindowState, {}});
  builder.install_service({shell::ServiceKind::Notification, {}});
  builder.install_service({shell::ServiceKind::ShellOpen, {}});
  builder.install_service({shell::ServiceKind::Dialog, {}});
  builder.install_service({shell::ServiceKind::DeepLink, {}});

  builder.set_invoke_handler(invoke_handler);
  // The set-up step owns moved copies of the address and scripts, in SetupCapture's field order,
  // so it does not depend on this frame.
  builder.set_setup(
      [capture = SetupCapture{std::move(app_address), std::move(title_bar), std::move(bridge)},
       fatal = options.fatal](shell::AppHandle& app) { return setup_app(app, capture, fatal); });

  // An empty injected builder falls back to the built-in one.
  ContextBuilder build = options.build_context ? std::move(options.build_context) : build_builtin_context;
  auto context = build_context_on_thread(std::move(build), options.fatal);
  // The fatal stop has already run inside build_context_on_thread.
  if (!context) return kFatalExitCode;

  auto outcome = builder.run(std::move(context));
  if (!outcome) {
    options.fatal("error while running Brenvo: " + outcome.error());
    return kFatalExitCode;
  }
  return *outcome;
}

}  // namespace brenvo
