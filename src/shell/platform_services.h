#pragma once

// The platform services the shell installs at start-up, in this order: single instance,
// window state, notifications, shell open, dialogs, deep links. The commands and handlers
// find the ones they use by type with `AppHandle::lookup_managed_state`.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"

namespace brenvo::shell {

class AppHandle;

enum class ServiceKind { SingleInstance, WindowState, Notification, ShellOpen, Dialog, DeepLink };

// Receives a later launch's arguments (program name first) and its working folder.
using SecondInstanceHandler =
    std::function<void(AppHandle& app, std::vector<std::string> args, std::string cwd)>;

struct ServiceSpec {
  ServiceKind kind;
  SecondInstanceHandler on_second_instance;  // SingleInstance only
};

// ---- dialog service ----

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct DialogRequest {
  std::optional<std::string> title;
  std::optional<std::string> start_folder;
  std::optional<std::string> suggested_name;
  std::vector<DialogFilter> filters;
};

inline void set_dialog_start_folder(DialogRequest& request, std::string folder) {
  request.start_folder = std::move(folder);
}
inline void add_dialog_filter(DialogRequest& request, std::string name, std::vector<std::string> extensions) {
  request.filters.push_back({std::move(name), std::move(extensions)});
}

struct DialogCancelled {};
struct DialogPath {
  std::string path;  // a local file-system path
};
struct DialogOtherResult {
  std::string text;  // a result that is not a local path (a URL form)
};
using DialogOutcome = std::variant<DialogCancelled, DialogPath, DialogOtherResult>;

// Blocking dialogs: each call returns when the user has closed the dialog. Called from worker
// threads; the shell shows the dialog on its event-loop thread.
class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual DialogOutcome save_file_dialog(const DialogRequest& request) = 0;
  virtual DialogOutcome pick_folder_dialog(const DialogRequest& request) = 0;
};

// ---- path service ----

class PathService {
 public:
  virtual ~PathService() = default;
  // The user's application-data folder joined with the application identifier.
  virtual Result<std::string> app_data_folder() = 0;
};

// ---- deep-link service ----

inline constexpr const char* kDeepLinkEvent = "deep-link://new-url";

class DeepLinkService {
 public:
  virtual ~DeepLinkService() = default;
  // The scheme URLs this launch was started with; nothing when there are none.
  virtual Result<std::optional<std::vector<std::string>>> current_urls() = 0;
  // Registers the configured URL schemes with the system.
  virtual Status register_schemes() = 0;
  // Records the arguments that are URLs of a configured scheme and announces them with the
  // app event "deep-link://new-url" (payload: JSON list of their texts).
  virtual void handle_cli_arguments(const std::vector<std::string>& args) = 0;
};

// ---- tray ----

struct TrayMenuItem {
  std::string id;
  std::string label;
};

enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Up, Down };

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave } kind;
  MouseButton button = MouseButton::Left;
  MouseButtonState state = MouseButtonState::Up;
};

struct TraySpec {
  std::vector<TrayMenuItem> menu;
  std::vector<std::uint8_t> icon_rgba;  // straight-alpha RGBA
  std::uint32_t icon_width = 0;
  std::uint32_t icon_height = 0;
  std::string tooltip;
  bool show_menu_on_left_click = true;
  std::function<void(AppHandle& app, const std::string& item_id)> on_menu_event;
  std::function<void(AppHandle& app, const TrayIconEvent& event)> on_icon_event;
};

}  // namespace brenvo::shell
