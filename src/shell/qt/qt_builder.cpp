#include "shell/qt/qt_builder.h"

#include <cstdlib>
#include <iostream>

#include <QApplication>
#include <QTimer>

#include "context/app_context.h"
#include "platform/single_instance_socket.h"
#include "shell/admission/page_admission.h"
#include "shell/app_data_folder.h"
#include "shell/page_call.h"
#include "shell/qt/app/file_dialogs.h"
#include "shell/qt/app/qt_app.h"
#include "shell/qt/app/test_opener.h"
#include "shell/qt/desktop_services/deep_links.h"
#include "shell/qt/desktop_services/notifications.h"
#include "shell/qt/desktop_services/single_instance.h"
#include "shell/qt/desktop_services/window_state.h"
#include "shell/qt/page_api/page_commands.h"
#include "shell/qt/window/icons.h"
#include "shell/qt/window/local_scheme.h"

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

void QtAppBuilder::install_service(ServiceSpec service) { services_.push_back(std::move(service)); }

const ServiceSpec* QtAppBuilder::service(ServiceKind kind) const {
  for (const auto& spec : services_) {
    if (spec.kind == kind) return &spec;
  }
  return nullptr;
}

void QtAppBuilder::set_invoke_handler(InvokeHandler handler) { invoke_handler_ = std::move(handler); }

void QtAppBuilder::set_setup(SetupHook hook) { setup_ = std::move(hook); }

Result<int> QtAppBuilder::run(std::unique_ptr<context::AppContext> context) {
  if (ran_) return fail("the application has run already");
  if (!context) return fail("no application context");

  // Taken before QApplication removes the arguments it understands itself.
  std::vector<std::string> args(argv_, argv_ + argc_);

  // A later launch hands its arguments to the running instance and ends before any window.
  std::unique_ptr<SingleInstance> single_instance;
  SecondInstanceHandler on_second_instance;
  if (const ServiceSpec* spec = service(ServiceKind::SingleInstance)) {
    auto claim = SingleInstance::claim(context->config.identifier, {args, platform::current_working_folder()});
    if (!claim) {
      std::cerr << "Brenvo: " << claim.error() << "; running without the single-instance service" << std::endl;
    } else if (claim->handed_over()) {
      return 0;
    } else {
      single_instance = std::move(claim->instance);
      on_second_instance = spec->on_second_instance;
    }
  }

  if (!display_available())
    return fail("no display to show windows on (DISPLAY and WAYLAND_DISPLAY are unset)");
  ran_ = true;
  // This is the program's first launch: its windows' icon is drawn while the web engine starts.
  start_drawing_program_window_icon();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qt_app(argc_, argv_);
  qt_app.setApplicationName(QString::fromStdString(context->config.product_name));
  qt_app.setApplicationVersion(QString::fromStdString(context->config.version));
  // The installed desktop entry (brenvo.desktop), so that desktops match windows to it.
  qt_app.setDesktopFileName(QStringLiteral("brenvo"));
  // The program lives in the tray: hiding or closing its last window does not end it.
  qt_app.setQuitOnLastWindowClosed(false);

  const std::string identifier = context->config.identifier;
  Admission admit = admission_from(context->access_check);  // the check stays where it is
  app_ = std::make_unique<QtApp>(std::move(context), std::move(admit), std::move(invoke_handler_), run_page_command,
                                 std::move(args));
  app_->managed_state().manage<PathService>(std::make_shared<AppDataFolder>(identifier));
  app_->managed_state().manage<DialogService>(std::make_shared<QtDialogService>(app_->gui()));
  install_test_opener_from_environment();
  // Whether one of the program's windows has the focus, for the pages' lifecycle listeners.
  QObject::connect(&qt_app, &QGuiApplication::applicationStateChanged, &qt_app, [this](Qt::ApplicationState state) {
    app_->announce_app_lifecycle("state-changed", state == Qt::ApplicationActive ? "active" : "inactive");
  });

  std::shared_ptr<WindowStateKeeper> window_states;
  if (service(ServiceKind::WindowState)) {
    if (auto folder = AppDataFolder(identifier).app_data_folder()) {
      window_states = app_->managed_state().manage(std::make_shared<WindowStateKeeper>(*folder));
    }
  }
  std::shared_ptr<NotificationService> notifications;
  if (service(ServiceKind::Notification)) {
    notifications = app_->managed_state().manage(std::make_shared<NotificationService>(
        [app = app_.get()](const std::string& webview, std::string_view event, const nlohmann::json& payload) {
          app->deliver_page_event(event, payload, webview);
        }));
  }
  if (service(ServiceKind::DeepLink)) {
    app_->managed_state().manage<DeepLinkService>(std::make_shared<DeepLinks>(
        *app_, deep_link_schemes(app_->context().config.plugin_settings), app_->process_args()));
  }

  QTimer::singleShot(0, &qt_app, [this, &single_instance, &on_second_instance] {
    if (setup_) {
      Status set_up = setup_(*app_);
      if (!set_up) {
        std::cerr << "Failed to setup app: error encountered during setup hook: " << set_up.error()
                  << std::endl;
        QCoreApplication::exit(101);
        return;
      }
    }
    // Later launches are taken only once set-up has made window "main".
    if (single_instance) {
      (void)single_instance->listen([this, &on_second_instance](std::vector<std::string> launch_args,
                                                                 std::string cwd) {
        if (on_second_instance) on_second_instance(*app_, std::move(launch_args), std::move(cwd));
        app_->announce_app_lifecycle("activated", nullptr);
      });
    }
  });
  const int code = qt_app.exec();
  if (window_states) window_states->save_all();
  if (notifications) notifications->shut_down();
  single_instance.reset();
  app_->shut_down();
  return code;
}

}  // namespace brenvo::shell::qt
