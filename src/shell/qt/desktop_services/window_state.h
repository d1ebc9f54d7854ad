#pragma once

// Window-state keeping: the size, position, maximized, visible, decorations and fullscreen state
// of every window, by label, in ".window-state.json" of the application-data folder. A window's
// state is restored when it is made and saved as it changes, when it closes and at exit.
//
// GUI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/command_frame.h"

class QObject;
class QTimer;
class QWidget;

namespace brenvo::shell::qt {

inline constexpr std::string_view kWindowStateFile = ".window-state.json";

// The aspects of a window's state, as the page namespace combines them.
enum StateFlag : std::uint32_t {
  kStateSize = 1,
  kStatePosition = 2,
  kStateMaximized = 4,
  kStateVisible = 8,
  kStateDecorations = 16,
  kStateFullscreen = 32,
  kStateAll = 63,
};

// One window's state; the geometry is the window's normal (not maximized) one in logical pixels.
struct WindowState {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

using WindowStates = std::map<std::string, WindowState>;

// The file's content. A text that is not such an object reads as no states; an entry whose
// fields are missing or of the wrong kind is left out.
WindowStates parse_window_states(std::string_view text);
std::string window_states_json(const WindowStates& states);

// Whether a restored window should be shown as the shell shows new windows, or stay hidden.
enum class WindowStart { Show, StayHidden };

class WindowStateKeeper {
 public:
  // `folder`: the application-data folder; the file is read at once.
  explicit WindowStateKeeper(std::string folder);
  ~WindowStateKeeper();
  WindowStateKeeper(const WindowStateKeeper&) = delete;
  WindowStateKeeper& operator=(const WindowStateKeeper&) = delete;

  // Applies the saved state of `label` to a window that is made and not shown yet. A geometry
  // that no longer fits the present screens is brought back wholly onto the one it overlaps most
  // (the primary screen when it overlaps none). A window saved hidden stays hidden only
  // when there is a system tray to bring it back from; otherwise it shows.
  WindowStart restore(const std::string& label, QWidget& window);
  // Follows the window from now on: its state is saved shortly after it moves, resizes or
  // changes state, and at once when it is closed or destroyed.
  void track(const std::string& label, QWidget& window);
  // Takes the state of every tracked window and writes the file; called at exit.
  void save_all();

  // The commands of the page namespace `windowState`, each on the call's JSON arguments:
  // the file's name; {flags?}: the state of every tracked window taken now and written;
  // {label, flags?}: that window put back as its saved state says. Flags left out mean all.
  using Command = CommandResult (WindowStateKeeper::*)(const nlohmann::json& args);
  CommandResult filename(const nlohmann::json& args);
  CommandResult save_window_state(const nlohmann::json& args);
  CommandResult restore_state(const nlohmann::json& args);

  const std::string& file_path() const { return path_; }
  // The states as they would be written now.
  const WindowStates& states() const { return states_; }

 private:
  class Tracker;

  void capture(const std::string& label, const QWidget& window, std::uint32_t flags);
  // `live`: the window is in use already (a page's restore), so visibility applies as well.
  void apply(const WindowState& state, QWidget& window, std::uint32_t flags, bool live);
  void schedule_save();
  Status write_file();
  void window_event(QObject* window, int event_type);
  void window_destroyed(QObject* window);

  std::string folder_;
  std::string path_;
  WindowStates states_;
  std::map<QObject*, std::string> labels_;  // tracked windows
  std::unique_ptr<Tracker> tracker_;
  std::unique_ptr<QTimer> save_timer_;
};

}  // namespace brenvo::shell::qt
