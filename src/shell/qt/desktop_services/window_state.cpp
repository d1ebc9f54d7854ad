/*
 * Keeps each labelled window's geometry and flags in a map that is loaded from one JSON file at
 * construction and written back to it. Parsing drops any entry with a missing, mistyped or
 * out-of-range field, and writing emits all eight fields of every state. A Tracker event filter
 * passes the Move, Resize, WindowStateChange, Show and Close events of tracked windows to
 * window_event. That method captures the window into states_ and then either restarts a
 * single-shot save timer or writes at once. Closing or destroying a window, save_all and the page
 * commands also write immediately.
 */
#include "shell/qt/desktop_services/window_state.h"

#include <limits>
#include <vector>

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QRect>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "formats/json.h"
#include "platform/fs.h"
#include "shell/window_fit.h"

namespace brenvo::shell::qt {
namespace {

using nlohmann::json;

// schedule_save restarts the timer on every event, so a burst of moves or resizes produces one
// write, this long after its last event.
constexpr int kSaveDelayMs = 500;
// Geometry beyond these bounds is not a window's: such an entry is read as damaged.
constexpr std::int64_t kMaxCoordinate = 1'000'000;
constexpr std::int64_t kMaxExtent = 100'000;

// Absent keys and non-integer kinds such as floats or strings give nullopt. Unsigned JSON values
// are compared as uint64 so that large ones do not wrap. Their min check only matters when min >
// 0. For example, "width": 0 is stored by nlohmann as unsigned 0, which is below the minimum of 1,
// so the result is nullopt. Both bounds fit in int, so the casts keep the value.
std::optional<int> int_field(const json& entry, const char* key, std::int64_t min, std::int64_t max) {
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(max) || (min > 0 && value < static_cast<std::uint64_t>(min))) {
      return std::nullopt;
    }
    return static_cast<int>(value);
  }
  const auto value = it->get<std::int64_t>();
  if (value < min || value > max) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<bool> bool_field(const json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// All eight fields must be present and valid. Otherwise the whole entry is dropped rather than
// filled partly with defaults.
std::optional<WindowState> parse_entry(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto x = int_field(entry, "x", -kMaxCoordinate, kMaxCoordinate);
  const auto y = int_field(entry, "y", -kMaxCoordinate, kMaxCoordinate);
  const auto width = int_field(entry, "width", 1, kMaxExtent);
  const auto height = int_field(entry, "height", 1, kMaxExtent);
  const auto maximized = bool_field(entry, "maximized");
  const auto visible = bool_field(entry, "visible");
  const auto decorated = bool_field(entry, "decorated");
  const auto fullscreen = bool_field(entry, "fullscreen");
  if (!x || !y || !width || !height || !maximized || !visible || !decorated || !fullscreen)
    return std::nullopt;
  return WindowState{*x, *y, *width, *height, *maximized, *visible, *decorated, *fullscreen};
}

// `rect` on the present screen it overlaps most, wholly inside that screen's available area;
// unchanged when no screen reports an area.
QRect onto_screens(const QRect& rect, QSize minimum) {
  // Collects the available area of each screen, excluding panels and docks.
  std::vector<Area> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect available = screen->availableGeometry();
    areas.push_back({available.x(), available.y(), available.width(), available.height()});
  }
  // The primary screen first: a window that overlaps no screen comes back there.
  if (const QScreen* primary = QGuiApplication::primaryScreen()) {
    const QRect available = primary->availableGeometry();
    areas.insert(areas.begin(), {available.x(), available.y(), available.width(), available.height()});
  }
  const auto placed = bring_onto_screens({rect.x(), rect.y(), rect.width(), rect.height()}, areas,
                                         {minimum.width(), minimum.height()});
  return placed ? QRect(placed->x, placed->y, placed->width, placed->height) : rect;
}

// Touches only the one bit, so the others (such as minimized) are kept. setWindowState is called
// only when the bit actually differs, so an unchanged state issues no state change.
void set_state_bit(QWidget& window, Qt::WindowState bit, bool on) {
  const Qt::WindowStates states = window.windowState();
  if (states.testFlag(bit) != on) window.setWindowState(on ? states | bit : states & ~bit);
}

// Produces messages such as "invalid args `flags` for command `restore_state`: …".
std::string argument_failure(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

// The optional `flags` argument: the aspects to act on, all of them when it is absent.
Result<std::uint32_t> flags_arg(const json& args, std::string_view command) {
  // Non-object arguments, such as null or a missing argument object, mean every aspect.
  if (!args.is_object()) return static_cast<std::uint32_t>(kStateAll);
  const auto it = args.find("flags");
  if (it == args.end() || it->is_null()) return static_cast<std::uint32_t>(kStateAll);
  // Integers of either JSON kind count, as long as they fit.
  const bool fits = it->is_number_unsigned()
                        ? it->get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()
                        : it->is_number_integer() && it->get<std::int64_t>() >= 0 &&
                              it->get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max();
  if (!fits) {
    return fail(argument_failure(command, "flags",
                                 "invalid type: " + formats::describe_json_value(*it) + ", expected u32"));
  }
  // Bits above the six aspects are masked off. For example, flags 65 becomes 65 & 63 = 1, which
  // means size only.
  return static_cast<std::uint32_t>(it->get<std::uint64_t>()) & kStateAll;
}

// The label is required. Non-object arguments and a missing key fail the same way, and a
// non-string label fails with its type described.
Result<std::string> label_arg(const json& args, std::string_view command) {
  const auto it = args.is_object() ? args.find("label") : args.end();
  if (!args.is_object() || it == args.end()) {
    return fail(argument_failure(command, "label",
                                 "command " + std::string(command) + " missing required key label"));
  }
  if (!it->is_string()) {
    return fail(argument_failure(command, "label",
                                 "invalid type: " + formats::describe_json_value(*it) + ", expected a string"));
  }
  return it->get<std::string>();
}

}  // namespace

WindowStates parse_window_states(std::string_view text) {
  WindowStates states;
  // With exceptions off, text that does not parse yields a discarded value, which is not an
  // object, so malformed text gives an empty map.
  const json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!document.is_object()) return states;
  for (const auto& [label, entry] : document.items()) {
    if (auto state = parse_entry(entry)) states.emplace(label, *state);
  }
  return states;
}

// Writes every field, even ones a page never restores, so that parse_entry can read the entry back
// whole.
std::string window_states_json(const WindowStates& states) {
  json document = json::object();
  for (const auto& [label, state] : states) {
    document[label] = {{"width", state.width},
                       {"height", state.height},
                       {"x", state.x},
                       {"y", state.y},
                       {"maximized", state.maximized},
                       {"visible", state.visible},
                       {"decorated", state.decorated},
                       {"fullscreen", state.fullscreen}};
  }
  // nlohmann's default object keeps its keys sorted, so equal states always give identical text;
  // write_file relies on this to skip unchanged writes. Invalid UTF-8 in a label is replaced
  // rather than thrown on.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Sees the events of the tracked windows for the keeper.
class WindowStateKeeper::Tracker final : public QObject {
 public:
  explicit Tracker(WindowStateKeeper& keeper) : keeper_(keeper) {}
  // Returning false lets every event still reach the window; the keeper only observes.
  bool eventFilter(QObject* watched, QEvent* event) override {
    keeper_.window_event(watched, event->type());
    return false;
  }

 private:
  WindowStateKeeper& keeper_;
};

WindowStateKeeper::WindowStateKeeper(std::string folder)
    : folder_(std::move(folder)),
      path_(platform::join_path(folder_, kWindowStateFile)),
      tracker_(std::make_unique<Tracker>(*this)),
      save_timer_(std::make_unique<QTimer>()) {
  // A missing or unreadable file leaves states_ empty, so every window starts as made.
  if (auto text = platform::read_whole_file(path_)) states_ = parse_window_states(*text);
  save_timer_->setSingleShot(true);
  save_timer_->setInterval(kSaveDelayMs);
  // Using tracker_ as the connection's context ends the connection once the tracker is destroyed.
  // Write failures from a timed save are dropped.
  QObject::connect(save_timer_.get(), &QTimer::timeout, tracker_.get(), [this] { (void)write_file(); });
}

WindowStateKeeper::~WindowStateKeeper() {
  // A save still pending is flushed here; otherwise changes made in the last half second would be
  // lost.
  if (save_timer_->isActive()) {
    save_timer_->stop();
    (void)write_file();
  }
  // The tracker goes first, which removes it from the windows it watches.
  tracker_.reset();
}

// An unknown label gives Show and leaves the window untouched. live=false skips leaving maximized
// or fullscreen and leaves visibility alone; the saved visibility comes back through the returned
// WindowStart instead.
WindowStart WindowStateKeeper::restore(const std::string& label, QWidget& window) {
  const auto saved = states_.find(label);
  if (saved == states_.end()) return WindowStart::Show;
  apply(saved->second, window, kStateAll, /*live=*/false);
  const bool keep_hidden = !saved->second.visible && QSystemTrayIcon::isSystemTrayAvailable();
  return keep_hidden ? WindowStart::StayHidden : WindowStart::Show;
}

void WindowStateKeeper::apply(const WindowState& state, QWidget& window, std::uint32_t flags, bool live) {
  if (flags & (kStateSize | kStatePosition)) {
    // Coming out of maximized or fullscreen first, so that the normal geometry is what is set.
    if (live) {
      if (flags & kStateMaximized) set_state_bit(window, Qt::WindowMaximized, false);
      if (flags & kStateFullscreen) set_state_bit(window, Qt::WindowFullScreen, false);
    }
    // Starting from the current geometry keeps any aspect that is not in flags. For example,
    // kStatePosition alone moves the top-left corner and keeps the present size.
    QRect target = window.geometry();
    if (flags & kStateSize) target.setSize(QSize(state.width, state.height));
    if (flags & kStatePosition) target.moveTopLeft(QPoint(state.x, state.y));
    // Screens change between runs: what was saved is brought back onto one that is present.
    target = onto_screens(target, window.minimumSize());
    if (flags & kStatePosition) {
      window.setGeometry(target);
    } else {
      // No position of ours: the window manager places the window.
      window.resize(target.size());
    }
  }
  if (flags & kStateDecorations) {
    const bool frameless = !state.decorated;
    // Flags are changed only when framelessness really differs, because every change hides the
    // window and may flicker it.
    if (window.windowFlags().testFlag(Qt::FramelessWindowHint) != frameless) {
      const bool was_visible = window.isVisible();
      window.setWindowFlag(Qt::FramelessWindowHint, frameless);
      // Changing a window's flags hides it.
      if (was_visible) window.show();
    }
  }
  if (flags & kStateMaximized) set_state_bit(window, Qt::WindowMaximized, state.maximized);
  if (flags & kStateFullscreen) set_state_bit(window, Qt::WindowFullScreen, state.fullscreen);
  // Visibility applies only to live windows. Hiding needs a system tray; without one, no visible
  // way would remain to bring the window back.
  if (live && (flags & kStateVisible)) {
    if (state.visible) {
      window.show();
    } else if (QSystemTrayIcon::isSystemTrayAvailable()) {
      window.hide();
    }
  }
}

void WindowStateKeeper::track(const std::string& label, QWidget& window) {
  // Labels are keyed by the window pointer, so tracking the same window again replaces its label.
  labels_[&window] = label;
  window.installEventFilter(tracker_.get());
  QObject::connect(&window, &QObject::destroyed, tracker_.get(),
                   [this](QObject* gone) { window_destroyed(gone); });
  // Not shown yet: its visibility is the saved one (or shown) until it shows.
  capture(label, window, kStateAll & ~kStateVisible);
}

void WindowStateKeeper::capture(const std::string& label, const QWidget& window, std::uint32_t flags) {
  // operator[] creates a default entry for a new label, which the following steps then fill.
  WindowState& state = states_[label];
  const bool normal =
      !(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
  // A maximized, fullscreen or minimized window stores its normal geometry, so restoring brings
  // back the size it returns to. An invalid geometry, such as one never laid out, keeps the stored
  // size and position.
  const QRect geometry = normal ? window.geometry() : window.normalGeometry();
  if (geometry.isValid()) {
    if (flags & kStateSize) {
      state.width = geometry.width();
      state.height = geometry.height();
    }
    if (flags & kStatePosition) {
      state.x = geometry.x();
      state.y = geometry.y();
    }
  }
  if (flags & kStateMaximized) state.maximized = window.isMaximized();
  if (flags & kStateVisible) state.visible = window.isVisible();
  if (flags & kStateDecorations) state.decorated = !window.windowFlags().testFlag(Qt::FramelessWindowHint);
  if (flags & kStateFullscreen) state.fullscreen = window.isFullScreen();
}

void WindowStateKeeper::window_event(QObject* watched, int event_type) {
  const auto tracked = labels_.find(watched);
  if (tracked == labels_.end()) return;
  // Only QWidgets enter labels_, through track, so this cast matches the watched object.
  const auto& window = static_cast<const QWidget&>(*watched);
  switch (event_type) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
      // Visibility is taken as the window shows, when it is closed and at exit, but not as it
      // hides: a window closed is saved as the user last saw it.
      capture(tracked->second, window, kStateAll & ~kStateVisible);
      schedule_save();
      break;
    case QEvent::Show:
      capture(tracked->second, window, kStateAll);
      schedule_save();
      break;
    case QEvent::Close:
      capture(tracked->second, window, kStateAll);
      // A close writes at once and drops the pending timed save, whose capture it covers.
      save_timer_->stop();
      (void)write_file();
      break;
    default:
      break;
  }
}

void WindowStateKeeper::window_destroyed(QObject* gone) {
  // An untracked object returns here. states_ keeps the window's last capture, because the
  // destroyed object can no longer be read.
  if (labels_.erase(gone) == 0) return;
  save_timer_->stop();
  (void)write_file();
}

void WindowStateKeeper::schedule_save() { save_timer_->start(); }

void WindowStateKeeper::save_all() {
  // Visibility is taken too, so a window that is hidden at exit is saved as hidden.
  for (const auto& [object, label] : labels_) capture(label, static_cast<const QWidget&>(*object), kStateAll);
  save_timer_->stop();
  (void)write_file();
}

// Returns a failure without throwing. Timed, close and destroy writes discard it;
// save_window_state passes it on to the page.
Status WindowStateKeeper::write_file() {
  const std::string text = window_states_json(states_);
  // A start that shows the window where it was saves what the file already says: no folder to
  // make, no file to write and sync.
  if (auto current = platform::read_whole_file(path_); current && *current == text) return {};
  // The folder is created first because the application-data folder may not exist on a first run.
  if (auto made = platform::create_folders(folder_); !made) {
    return fail("Couldn't create " + folder_ + ": " + made.error().message);
  }
  if (auto written = platform::write_whole_file(path_, text); !written) {
    return fail("Couldn't write " + path_ + ": " + written.error().message);
  }
  return {};
}

// Returns the file's name as a JSON string, not its full path.
CommandResult WindowStateKeeper::filename(const nlohmann::json&) {
  return CommandResult(formats::to_json_string(kWindowStateFile));
}

CommandResult WindowStateKeeper::save_window_state(const nlohmann::json& args) {
  BRENVO_TRY(const std::uint32_t flags, flags_arg(args, "save_window_state"));
  for (const auto& [object, label] : labels_) capture(label, static_cast<const QWidget&>(*object), flags);
  // The explicit write replaces any pending timed save.
  save_timer_->stop();
  BRENVO_TRY_STATUS(write_file());
  return null_body();
}

CommandResult WindowStateKeeper::restore_state(const nlohmann::json& args) {
  BRENVO_TRY(const std::string label, label_arg(args, "restore_state"));
  BRENVO_TRY(const std::uint32_t flags, flags_arg(args, "restore_state"));
  QWidget* window = nullptr;
  for (const auto& [object, tracked_label] : labels_) {
    // If two windows share a label, the last one in pointer order wins.
    if (tracked_label == label) window = static_cast<QWidget*>(object);
  }
  if (!window) return fail_command("Couldn't find a window with label `" + label + "`");
  const auto saved = states_.find(label);
  // A tracked window that has no saved state is left alone, and the command still succeeds.
  if (saved != states_.end()) apply(saved->second, *window, flags, /*live=*/true);
  return null_body();
}

}  // namespace brenvo::shell::qt
