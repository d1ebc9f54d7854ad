#include "shell/qt/qt_builder.h"

#include <cstdlib>
#include <iostream>

#include <QApplication>
#include <QTimer>

#include "context/app_context.h"
#include "shell/qt/local_scheme.h"
#include "shell/qt/qt_app.h"
#include "shell/qt/services.h"
#include "shell/qt/test_opener.h"

namespace brenvo::shell::qt {
namespace {

bool has_env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// QApplication ends the process when it finds no display; tell it early, as an error.
bool display_available() {
  return has_env("QT_QPA_PLATFORM") || has_env("DISPLAY") || has_env("WAYLAND_DISPLAY");
}

}  // namespace

QtAppBuilder::QtAppBuilder(int& argc, char** argv) : argc_(argc), argv_(argv) { register_local_scheme(); }

QtAppBuilder::~QtAppBuilder() = default;

void QtAppBuilder::install_plugin(PluginSpec plugin) { plugins_.push_back(std::move(plugin)); }

void QtAppBuilder::set_invoke_handler(InvokeHandler handler) { invoke_handler_ = std::move(handler); }

void QtAppBuilder::set_setup(SetupHook hook) { setup_ = std::move(hook); }

Result<int> QtAppBuilder::run(std::unique_ptr<context::AppContext> context) {
  if (ran_) return fail("the application has run already");
  if (!context) return fail("no application context");
  if (!display_available())
    return fail("no display to show windows on (DISPLAY and WAYLAND_DISPLAY are unset)");
  ran_ = true;

  // Taken before QApplication removes the arguments it understands itself.
  std::vector<std::string> args(argv_, argv_ + argc_);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qt_app(argc_, argv_);
  qt_app.setApplicationName(QString::fromStdString(context->config.product_name));
  qt_app.setApplicationVersion(QString::fromStdString(context->config.version));
  // The program lives in the tray: hiding or closing its last window does not end it.
  qt_app.setQuitOnLastWindowClosed(false);

  const std::string identifier = context->config.identifier;
  app_ = std::make_unique<QtApp>(std::move(context), std::move(invoke_handler_), std::move(args));
  app_->managed_state().manage<PathService>(std::make_shared<QtPathService>(identifier));
  app_->managed_state().manage<DialogService>(std::make_shared<QtDialogService>(app_->gui()));
  install_test_opener_from_environment();

  QTimer::singleShot(0, &qt_app, [this] {
    if (!setup_) return;
    Status set_up = setup_(*app_);
    if (!set_up) {
      std::cerr << "Failed to setup app: error encountered during setup hook: " << set_up.error()
                << std::endl;
      QCoreApplication::exit(101);
    }
  });
  const int code = qt_app.exec();
  app_->shut_down();
  return code;
}

}  // namespace brenvo::shell::qt
