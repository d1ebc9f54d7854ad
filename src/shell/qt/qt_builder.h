#pragma once

// The application builder of the Qt WebEngine shell: collects the program's services, command
// dispatcher and set-up hook, then builds the QApplication and the application handle, hands the
// handle its page API and the desktop services, and runs the event loop. It stands above the
// shell's folders, the one place that knows them all.

#include <memory>
#include <vector>

#include "shell/app.h"

namespace brenvo::context {
struct AppContext;
}

namespace brenvo::shell::qt {

class QtApp;

class QtAppBuilder final : public AppBuilder<context::AppContext> {
 public:
  // Declares the shell's URL scheme to the web engine, which must happen before the
  // QApplication exists. `argc` and `argv` must outlive the builder.
  QtAppBuilder(int& argc, char** argv);
  ~QtAppBuilder() override;

  void install_service(ServiceSpec service) override;
  void set_invoke_handler(InvokeHandler handler) override;
  void set_setup(SetupHook hook) override;
  Result<int> run(std::unique_ptr<context::AppContext> context) override;

  // The services installed so far, in order.
  const std::vector<ServiceSpec>& services() const { return services_; }
  // The first installed service of that kind, or null.
  const ServiceSpec* service(ServiceKind kind) const;

 private:
  int& argc_;
  char** argv_;
  std::vector<ServiceSpec> services_;
  InvokeHandler invoke_handler_;
  SetupHook setup_;
  bool ran_ = false;
  // Kept after the loop has ended: command tasks still running may hold the handle.
  std::unique_ptr<QtApp> app_;
};

}  // namespace brenvo::shell::qt
