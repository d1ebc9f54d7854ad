// plugin:notification|… : desktop notifications for the pages, carried out by the notification
// service (desktop_services/notifications.h). A notification may wait a few seconds for the
// desktop's notification server, so every command runs on a worker.

#include "shell/page_call.h"
#include "shell/qt/app/qt_app.h"
#include "shell/qt/desktop_services/notifications.h"
#include "shell/qt/page_api/page_commands.h"

namespace brenvo::shell::qt {
namespace {

// One handler per service member, chosen at compile time by the member pointer, so no row needs
// code of its own. The service is looked up on the GUI thread, the call is answered at once when
// the service is missing, and otherwise the call goes to a worker.
template <NotificationService::Command Command>
void on_notification_service(QtApp& app, CommandCall& call) {
  auto service = app.lookup_managed_state<NotificationService>();
  // The call is answered here and not moved, so the pipeline still sees it as answered exactly
  // once.
  if (!service) return answer_invoke(call, fail_command(not_available_text(call.name)));
  // The call moves into the task, and the lambda captures only the service handle by value, not
  // the app.
  spawn_command_task(std::move(call), [service](CommandCall& call) {
    // Every service member takes the call's arguments and the calling web view's label, and what
    // it returns is the task's answer.
    return ((*service).*Command)(call_args(call), call.webview_label);
  });
}

using N = NotificationService;

// Each row holds a key, the page-side name and a handler. Several keys share one member:
// request_permission, permission_state and check_permissions all run permission_state, so they
// answer alike.
constexpr PageCommand kCommands[] = {
    {"plugin:notification|is_permission_granted", "isPermissionGranted",
     on_notification_service<&N::is_permission_granted>},
    {"plugin:notification|request_permission", "requestPermission", on_notification_service<&N::permission_state>},
    {"plugin:notification|permission_state", "permissionState", on_notification_service<&N::permission_state>},
    {"plugin:notification|check_permissions", "checkPermissions", on_notification_service<&N::permission_state>},
    {"plugin:notification|notify", "sendNotification", on_notification_service<&N::notify>},
    // The same as notify, reached through core.invoke.
    {"plugin:notification|show", "", on_notification_service<&N::show>},
    {"plugin:notification|batch", "batch", on_notification_service<&N::batch>},
    {"plugin:notification|get_pending", "pending", on_notification_service<&N::get_pending>},
    {"plugin:notification|get_active", "active", on_notification_service<&N::get_active>},
    {"plugin:notification|cancel", "cancel", on_notification_service<&N::cancel>},
    {"plugin:notification|remove_active", "removeActive", on_notification_service<&N::remove_active>},
    {"plugin:notification|register_action_types", "registerActionTypes",
     on_notification_service<&N::register_action_types>},
    {"plugin:notification|register_listener", "onAction", on_notification_service<&N::register_listener>},
    {"plugin:notification|create_channel", "createChannel", on_notification_service<&N::create_channel>},
    {"plugin:notification|delete_channel", "removeChannel", on_notification_service<&N::delete_channel>},
    {"plugin:notification|list_channels", "channels", on_notification_service<&N::list_channels>},
};

}  // namespace

const PageNamespace& notification_page_api() {
  // It is a static so the namespace and its rows live for the whole program, because the dispatch
  // index keeps pointers to these rows.
  static constexpr PageNamespace kNamespace{"notification", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
