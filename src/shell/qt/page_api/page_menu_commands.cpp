// plugin:menu|… : menus a page makes, shown as pop-ups, in a page's tray, or as the app or window
// menu, which F10 opens at the top left of a window (the window is frameless: its title bar is
// the page's own, so there is no menu bar to hold it).

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <map>
#include <string_view>

#include "shell/command_frame.h"
#include "shell/page_api/object_args.h"
#include "shell/qt/page_api/page_images.h"
#include "shell/qt/page_api/page_menus.h"
#include "shell/qt/page_api/page_objects.h"
#include "shell/qt/app/qt_app.h"
#include "shell/qt/window/web_view_window.h"

namespace brenvo::shell::qt {
namespace {

using nlohmann::json;
using page_api::MenuEntryKind;
using page_api::MenuEntryOptions;
using page_api::PredefinedItem;
using page_api::ResourceId;

// The window whose page the built-in edit items act on: the one the menu last showed in.
QPointer<WebViewWindow>& menu_window() {
  // A Qt weak pointer that reads null once the window is destroyed, so run_predefined then falls
  // back to the owner's window.
  static QPointer<WebViewWindow> window;
  return window;
}

// The app menu and the window menus, held weakly: a menu stays one while its document holds it.
struct MenuBars {
  // Held weakly: setting a menu does not keep it alive, and once nothing else holds it, lock()
  // yields null and F10 finds no menu for that slot.
  std::weak_ptr<MenuEntry> app;
  // Keyed by window label. std::less<> allows lookup without building a std::string.
  std::map<std::string, std::weak_ptr<MenuEntry>, std::less<>> windows;
  // Lets menu_bars install the key filter only when none exists. It reads null if the filter
  // object is deleted.
  QPointer<QObject> key_filter;
};

// A window's own live menu wins. Otherwise the app menu is used, which is null when none is set or
// it has expired.
std::shared_ptr<MenuEntry> menu_for_window(MenuBars& bars, const std::string& label) {
  if (const auto found = bars.windows.find(label); found != bars.windows.end()) {
    if (auto menu = found->second.lock()) return menu;
  }
  return bars.app.lock();
}

// F10 in a window opens its menu (its own, else the app menu) at the window's top left.
class MenuKeyFilter final : public QObject {
 public:
  // Parented to the application object so Qt deletes it with that object. It shares ownership of
  // the MenuBars it reads.
  MenuKeyFilter(std::shared_ptr<MenuBars> bars, QObject* parent) : QObject(parent), bars_(std::move(bars)) {}

 protected:
  // Installed on the application, so it sees key presses for every object. Only a bare F10 is
  // taken, so Shift+F10 and the rest pass through. Returning true consumes the key, so the page
  // never receives it; every other path returns false and the event goes on.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::NoModifier) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The key reaches whichever widget has focus, so that widget's top-level window decides. Keys
    // outside a WebViewWindow are left alone.
    auto* window = widget ? qobject_cast<WebViewWindow*>(widget->window()) : nullptr;
    if (!window) return false;
    const auto menu = menu_for_window(*bars_, window->label());
    if (!menu) return false;
    // QMenu::popup takes screen coordinates, so the window's origin is mapped to global.
    // popup_menu also records the window for the edit items.
    popup_menu(*menu, window, window->mapToGlobal(QPoint(0, 0)));
    return true;
  }

 private:
  std::shared_ptr<MenuBars> bars_;
};

std::shared_ptr<MenuBars> menu_bars(QtApp& app) {
  auto bars = app.managed_state().manage(std::make_shared<MenuBars>());
  if (!bars->key_filter) {
    // The filter holds a shared_ptr to these bars, so they live at least as long as the filter
    // does.
    bars->key_filter = new MenuKeyFilter(bars, qApp);
    qApp->installEventFilter(bars->key_filter);
  }
  return bars;
}

// Calls whose args are not JSON read as an empty object, so argument lookups find no keys instead
// of failing on the type.
const json& args_of(const CommandCall& call) {
  static const json kNoArgs = json::object();
  const auto* args = std::get_if<json>(&call.args);
  return args ? *args : kNoArgs;
}

json entry_json(const MenuEntry& entry) {
  return {{"rid", entry.rid}, {"kind", page_api::menu_entry_kind_name(entry.kind)}, {"id", entry.id}};
}

Result<std::shared_ptr<MenuEntry>, CommandError> owned_entry(QtApp& app, const CommandCall& call, ResourceId rid) {
  // The entry is found only among the calling page's resources and only of the menu kind. An entry
  // of another page or kind fails with the table's error.
  auto entry = app.page_resources().get_owned<MenuEntry>(resource_owner(app, call), rid, page_api::kMenuKind);
  if (!entry) return fail_command(entry.error());
  return std::move(entry).value();
}

// Reads "rid" by default. remove reads the child under "item".
Result<std::shared_ptr<MenuEntry>, CommandError> entry_arg(QtApp& app, const CommandCall& call,
                                                           std::string_view command, std::string_view key = "rid") {
  BRENVO_TRY(const ResourceId rid, page_api::rid_arg(args_of(call), command, key));
  return owned_entry(app, call, rid);
}

Result<std::shared_ptr<MenuEntry>, CommandError> holder_arg(QtApp& app, const CommandCall& call,
                                                            std::string_view command) {
  BRENVO_TRY(std::shared_ptr<MenuEntry> entry, entry_arg(app, call, command));
  // Only menus and submenus hold entries. Items, checks and predefined items are refused here.
  if (!page_api::holds_entries(entry->kind)) {
    return fail_command("Menu entry " + std::to_string(entry->rid) + " is a " +
                        std::string(page_api::menu_entry_kind_name(entry->kind)) + ", not a menu or submenu");
  }
  return entry;
}

// Passes when the entry's kind is in `kinds`. Otherwise `what` names the missing property in the
// message, such as "which has no accelerator".
Status kind_is(const MenuEntry& entry, std::initializer_list<MenuEntryKind> kinds, std::string_view what) {
  if (std::find(kinds.begin(), kinds.end(), entry.kind) != kinds.end()) return {};
  return fail("Menu entry " + std::to_string(entry.rid) + " is a " +
              std::string(page_api::menu_entry_kind_name(entry.kind)) + ", which has no " + std::string(what));
}

// `child` goes into `menu` at `position`; menu.may_hold(child) has said yes.
void insert_entry(MenuEntry& menu, std::size_t position, std::shared_ptr<MenuEntry> child) {
  // A position at or past the end gives a null `before`, which QMenu::insertAction treats as
  // append. With 3 entries, position 3 appends, and position 1 goes in front of the second entry's
  // action.
  QAction* before = position < menu.entries().size() ? menu.entries()[position]->item_action() : nullptr;
  menu.menu->insertAction(before, child->item_action());
  // link keeps the entry list in the same order as the QMenu's actions, so the two must change
  // together.
  menu.link(position, std::move(child));
}

// The entry is held weakly: a strong pointer in its own action's slot would keep the entry alive
// through that action. An expired entry sends nothing.
void deliver_choice(QtApp& app, const std::weak_ptr<MenuEntry>& weak, bool checked) {
  const auto entry = weak.lock();
  if (!entry) return;
  json payload = {{"id", entry->id}, {"rid", entry->rid}};
  // Qt passes the action's new checked state. It is sent only for check entries.
  if (entry->kind == MenuEntryKind::Check) payload["checked"] = checked;
  // The event goes only to the page that made the entry.
  app.deliver_page_event(page_api::kMenuEvent, payload, entry->owner);
}

// Edit and window items act on the window the menu was last shown in. If that window is gone, or
// none was shown, they act on the owner's window, and they do nothing when neither exists.
void run_predefined(QtApp& app, const std::string& owner, PredefinedItem item) {
  WebViewWindow* window = menu_window() ? menu_window().data() : app.window_widget(owner);
  if (!window) return;
  switch (item) {
    case PredefinedItem::Undo: return window->page()->triggerAction(QWebEnginePage::Undo);
    case PredefinedItem::Redo: return window->page()->triggerAction(QWebEnginePage::Redo);
    case PredefinedItem::Cut: return window->page()->triggerAction(QWebEnginePage::Cut);
    case PredefinedItem::Copy: return window->page()->triggerAction(QWebEnginePage::Copy);
    case PredefinedItem::Paste: return window->page()->triggerAction(QWebEnginePage::Paste);
    case PredefinedItem::SelectAll: return window->page()->triggerAction(QWebEnginePage::SelectAll);
    case PredefinedItem::Minimize: return window->carry_out({WindowRequestKind::Minimize, std::nullopt});
    case PredefinedItem::Maximize: return window->toggle_maximize();
    case PredefinedItem::CloseWindow: return window->carry_out({WindowRequestKind::Close, std::nullopt});
    // Listed so the switch covers every item. A separator does nothing when triggered.
    case PredefinedItem::Separator: return;
  }
}

// A missing icon clears both the kept image and the action's icon. Otherwise the image must be the
// calling page's own and of image kind, and the entry keeps its own reference to it.
Status set_icon(QtApp& app, const CommandCall& call, MenuEntry& entry, std::optional<ResourceId> icon) {
  if (!icon) {
    entry.icon.reset();
    entry.item_action()->setIcon(QIcon());
    return {};
  }
  BRENVO_TRY(entry.icon, app.page_resources().get_owned<page_api::PageImage>(resource_owner(app, call), *icon,
                                                                             page_api::kImageKind));
  entry.item_action()->setIcon(icon_of(*entry.icon));
  return {};
}

// Makes the entries an options tree describes, without putting them in the table yet: a failure
// half-way leaves nothing behind.
Result<std::shared_ptr<MenuEntry>, CommandError> build_entry(QtApp& app, const CommandCall& call,
                                                             const MenuEntryOptions& options,
                                                             std::vector<std::shared_ptr<MenuEntry>>& made) {
  // Recursive over nested options. `made` collects every new entry, while existing entries named
  // by rid are linked but not collected, because they are already in the table.
  auto entry = std::make_shared<MenuEntry>();
  entry->kind = options.kind;
  entry->predefined = options.predefined;
  entry->owner = call.webview_label;
  entry->id = options.id.value_or("");
  const QString text = QString::fromStdString(options.text);
  if (page_api::holds_entries(options.kind)) {
    // Menus and submenus get a QMenu; every other kind gets a QAction.
    entry->menu.reset(new QMenu(text));
  } else {
    entry->action.reset(new QAction(text));
    if (options.kind == MenuEntryKind::Predefined && options.predefined == PredefinedItem::Separator) {
      entry->action->setSeparator(true);
    }
  }
  QAction* action = entry->item_action();
  action->setEnabled(options.enabled);
  if (options.kind == MenuEntryKind::Check) {
    action->setCheckable(true);
    action->setChecked(options.checked);
  }
  // Read with QKeySequence::fromString in Qt's portable text form.
  if (options.accelerator) action->setShortcut(QKeySequence::fromString(QString::fromStdString(*options.accelerator)));
  // A failure returns before this entry joins `made`, and the caller then drops everything built
  // so far, because nothing is in the table yet.
  if (Status icon = set_icon(app, call, *entry, options.icon); !icon) return fail_command(icon.error());
  for (const page_api::MenuChild& child : options.items) {
    std::shared_ptr<MenuEntry> made_child;
    // A child is either an existing entry named by rid or a nested options tree, which is built
    // recursively.
    if (const auto* rid = std::get_if<ResourceId>(&child)) {
      BRENVO_TRY(made_child, owned_entry(app, call, *rid));
    } else {
      BRENVO_TRY(made_child, build_entry(app, call, *std::get<std::shared_ptr<MenuEntryOptions>>(child), made));
    }
    if (Status fits = entry->may_hold(*made_child); !fits) return fail_command(fits.error());
    insert_entry(*entry, entry->entries().size(), std::move(made_child));
  }
  // Pushed after its children, so `made` lists children first. For create_default that is 7 Edit
  // items, Edit, 4 Window items, Window and the root: 14 entries.
  made.push_back(entry);
  return entry;
}

// Puts freshly made entries in the table, all or none (the page's cap), and connects their items
// to the page.
Status keep_entries(QtApp& app, const CommandCall& call, const std::vector<std::shared_ptr<MenuEntry>>& made) {
  // add_all adds every entry or none under kMenuEntryCap. The rids come back in the order of
  // `made`.
  BRENVO_TRY(const std::vector<ResourceId> rids,
             app.page_resources().add_all(resource_owner(app, call), std::string(page_api::kMenuKind),
                                          std::vector<std::shared_ptr<void>>(made.begin(), made.end()),
                                          page_api::kMenuEntryCap));
  for (std::size_t i = 0; i < made.size(); ++i) {
    const auto& entry = made[i];
    entry->rid = rids[i];
    // Only entries made without an id get one from their rid: rid 7 becomes "menu-entry-7".
    if (entry->id.empty()) entry->id = "menu-entry-" + std::to_string(entry->rid);
    // Menus and submenus have no own action here, so they connect nothing.
    if (!entry->action) continue;
    std::weak_ptr<MenuEntry> weak = entry;
    if (entry->kind == MenuEntryKind::Predefined) {
      // The action is the connection's context, so the connection ends when the action is
      // destroyed. Predefined items capture the owner and item by value rather than the entry.
      QObject::connect(entry->action.get(), &QAction::triggered, entry->action.get(),
                       [&app, owner = entry->owner, item = entry->predefined] { run_predefined(app, owner, item); });
    } else {
      QObject::connect(entry->action.get(), &QAction::triggered, entry->action.get(),
                       [&app, weak](bool checked) { deliver_choice(app, weak, checked); });
    }
  }
  return {};
}

// The answer carries the root entry's rid and id. Nested entries are reached through items.
CommandResult make_entry(QtApp& app, const CommandCall& call, const MenuEntryOptions& options) {
  std::vector<std::shared_ptr<MenuEntry>> made;
  BRENVO_TRY(const std::shared_ptr<MenuEntry> entry, build_entry(app, call, options, made));
  if (Status kept = keep_entries(app, call, made); !kept) return fail_command(kept.error());
  return to_json_text(json{{"rid", entry->rid}, {"id", entry->id}});
}

// A predefined item, labelled with that item's standard text.
std::shared_ptr<MenuEntryOptions> predefined(PredefinedItem item) {
  auto options = std::make_shared<MenuEntryOptions>();
  options->kind = MenuEntryKind::Predefined;
  options->predefined = item;
  options->text = std::string(page_api::predefined_item_text(item));
  return options;
}

// An Edit menu of the page's edit actions and a Window menu of the window's.
MenuEntryOptions default_menu() {
  using P = PredefinedItem;
  MenuEntryOptions edit;
  edit.kind = MenuEntryKind::Submenu;
  edit.text = "Edit";
  for (P item : {P::Undo, P::Redo, P::Separator, P::Cut, P::Copy, P::Paste, P::SelectAll}) {
    edit.items.emplace_back(predefined(item));
  }
  MenuEntryOptions window;
  window.kind = MenuEntryKind::Submenu;
  window.text = "Window";
  for (P item : {P::Minimize, P::Maximize, P::Separator, P::CloseWindow}) window.items.emplace_back(predefined(item));
  MenuEntryOptions menu;
  menu.kind = MenuEntryKind::Menu;
  menu.items.emplace_back(std::make_shared<MenuEntryOptions>(std::move(edit)));
  menu.items.emplace_back(std::make_shared<MenuEntryOptions>(std::move(window)));
  return menu;
}

// Handles append, prepend and insert. prepend keeps position 0, and insert's position may be at
// most the current size. Inserting [a, b] at 1 in a two-entry menu puts a at 1 and b at 2.
CommandResult add_entries(QtApp& app, const CommandCall& call, std::string_view command) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, command));
  BRENVO_TRY(const std::vector<ResourceId> rids, page_api::menu_items_arg(args_of(call), command));
  std::size_t position = 0;
  if (command == "append") position = menu->entries().size();
  if (command == "insert") {
    BRENVO_TRY(const std::uint64_t at, page_api::count_arg(args_of(call), command, "position", menu->entries().size()));
    position = static_cast<std::size_t>(at);
  }
  // The cap and every child (owned, allowed by may_hold, not repeated) are checked before the
  // first insertion, so a failure leaves the menu unchanged.
  if (menu->entries().size() + rids.size() > page_api::kMaxMenuEntries) {
    return fail_command("A menu holds at most " + std::to_string(page_api::kMaxMenuEntries) + " entries");
  }
  std::vector<std::shared_ptr<MenuEntry>> children;
  for (ResourceId rid : rids) {
    BRENVO_TRY(std::shared_ptr<MenuEntry> child, owned_entry(app, call, rid));
    if (Status fits = menu->may_hold(*child); !fits) return fail_command(fits.error());
    // Compared by pointer, so the same entry named twice is refused.
    if (std::find(children.begin(), children.end(), child) != children.end()) {
      return fail_command("Menu entry " + std::to_string(rid) + " is named twice");
    }
    children.push_back(std::move(child));
  }
  for (auto& child : children) insert_entry(*menu, position++, std::move(child));
  return null_body();
}

// Detaches the entry at `position` from both the model and the Qt menu. The entry stays in the
// page's table, so it can be added again. The answer is the removed entry's JSON.
CommandResult remove_entry_at(MenuEntry& menu, std::size_t position) {
  const std::shared_ptr<MenuEntry> removed = menu.unlink(position);
  menu.menu->removeAction(removed->item_action());
  return to_json_text(entry_json(*removed));
}

// The window comes from the "window" argument, else from the calling window, and may be null.
// Without "at", the menu opens at the cursor and needs no window. With "at", the coordinates are
// relative to the window's top left and truncated toward zero, so {x: 10.7, y: 20} maps QPoint(10,
// 20) to screen.
CommandResult popup(QtApp& app, const CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, "popup"));
  const json& args = args_of(call);
  WebViewWindow* window = nullptr;
  if (const json* label = page_api::find_arg(args, "window"); label && label->is_string()) {
    window = app.window_widget(label->get<std::string>());
  } else if (call.window) {
    window = app.window_widget(*call.window);
  }
  QPoint global = QCursor::pos();
  if (const json* at = page_api::find_arg(args, "at"); at != nullptr && !at->is_null()) {
    const json* x = page_api::find_arg(*at, "x");
    const json* y = page_api::find_arg(*at, "y");
    if (!x || !y || !x->is_number() || !y->is_number()) {
      return Failure{page_api::bad_object_arg("popup", "at", "expected {x, y} in the window's logical pixels")};
    }
    if (!window) return fail_command("window not found");
    global = window->mapToGlobal(QPoint(static_cast<int>(x->get<double>()), static_cast<int>(y->get<double>())));
  }
  popup_menu(*menu, window, global);
  return null_body();
}

// Replaces the app menu or a window's menu and answers with the previous menu's JSON, or null when
// there was none.
CommandResult set_as_menu(QtApp& app, const CommandCall& call, bool for_app) {
  const std::string_view command = for_app ? "set_as_app_menu" : "set_as_window_menu";
  BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, command));
  const auto bars = menu_bars(app);
  std::shared_ptr<MenuEntry> previous;
  if (for_app) {
    previous = bars->app.lock();
    bars->app = menu;
  } else {
    // Defaults to the calling window's label, else the web view's label. A "window" argument must
    // name a window that exists.
    std::string label = call.window ? call.window->label : call.webview_label;
    BRENVO_TRY(const std::optional<std::string> named, page_api::optional_text_arg(args_of(call), command, "window"));
    if (named) {
      if (!app.window_widget(*named)) return fail_command("window not found");
      label = *named;
    }
    // operator[] creates the slot when the window had no menu yet.
    previous = bars->windows[label].lock();
    bars->windows[label] = menu;
  }
  return previous ? to_json_text(entry_json(*previous)) : null_body();
}

// Commands up to "get" work on a menu as a whole. The rest act on the single entry named by "rid",
// whatever its kind.
CommandResult menu_command(QtApp& app, CommandCall& call) {
  const std::string_view command = std::string_view(call.name).substr(std::string_view("plugin:menu|").size());
  const json& args = args_of(call);
  if (command == "new") {
    BRENVO_TRY(const MenuEntryOptions options, page_api::menu_entry_from_new_args(args));
    return make_entry(app, call, options);
  }
  if (command == "create_default") return make_entry(app, call, default_menu());
  if (command == "append" || command == "prepend" || command == "insert") return add_entries(app, call, command);
  if (command == "popup") return popup(app, call);
  if (command == "set_as_app_menu") return set_as_menu(app, call, true);
  if (command == "set_as_window_menu") return set_as_menu(app, call, false);
  if (command == "items") {
    BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, command));
    json items = json::array();
    for (const auto& entry : menu->entries()) items.push_back(entry_json(*entry));
    return to_json_text(items);
  }
  if (command == "remove") {
    BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, command));
    BRENVO_TRY(const std::shared_ptr<MenuEntry> item, entry_arg(app, call, command, "item"));
    const auto& entries = menu->entries();
    const auto found = std::find(entries.begin(), entries.end(), item);
    if (found == entries.end()) return fail_command("Menu entry " + std::to_string(item->rid) + " is not in this menu");
    BRENVO_TRY_STATUS(remove_entry_at(*menu, static_cast<std::size_t>(found - entries.begin())));
    return null_body();
  }
  if (command == "remove_at") {
    BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, command));
    // A position past the end answers null instead of failing. count_arg bounds the number at
    // kMaxMenuEntries.
    BRENVO_TRY(const std::uint64_t position, page_api::count_arg(args, command, "position", page_api::kMaxMenuEntries));
    if (position >= menu->entries().size()) return null_body();
    return remove_entry_at(*menu, static_cast<std::size_t>(position));
  }
  if (command == "get") {
    BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, command));
    BRENVO_TRY(const std::string id, page_api::text_arg(args, command, "id"));
    const MenuEntry* found = menu->find(id);
    return found ? to_json_text(entry_json(*found)) : null_body();
  }

  BRENVO_TRY(const std::shared_ptr<MenuEntry> entry, entry_arg(app, call, command));
  QAction* action = entry->item_action();
  // Turns a Status into this command's answer: a failure, or null.
  const auto status = [](Status done) -> CommandResult {
    if (!done) return fail_command(done.error());
    return null_body();
  };
  if (command == "text") return to_json_text(action->text().toStdString());
  if (command == "set_text") {
    BRENVO_TRY(const std::string text, page_api::kept_text_arg(args, command, "text"));
    action->setText(QString::fromStdString(text));
    // For menus and submenus, the menu's title follows the new text.
    if (entry->menu) entry->menu->setTitle(QString::fromStdString(text));
    return null_body();
  }
  if (command == "is_enabled") return to_json_text(action->isEnabled());
  if (command == "set_enabled") {
    BRENVO_TRY(const bool enabled, page_api::bool_arg(args, command, "enabled"));
    action->setEnabled(enabled);
    return null_body();
  }
  if (command == "is_checked" || command == "set_checked") {
    // Only check entries have a checked state.
    if (Status kind = kind_is(*entry, {MenuEntryKind::Check}, "checked state"); !kind) return status(kind);
    if (command == "is_checked") return to_json_text(action->isChecked());
    BRENVO_TRY(const bool checked, page_api::bool_arg(args, command, "checked"));
    action->setChecked(checked);
    return null_body();
  }
  if (command == "set_accelerator") {
    using K = MenuEntryKind;
    // Accelerators apply to items, checks and predefined items. A null accelerator clears the
    // shortcut, and any other value is normalized first.
    if (Status kind = kind_is(*entry, {K::Item, K::Check, K::Predefined}, "accelerator"); !kind) return status(kind);
    BRENVO_TRY(const std::optional<std::string> accelerator, page_api::optional_text_arg(args, command, "accelerator"));
    if (!accelerator) {
      action->setShortcut(QKeySequence());
      return null_body();
    }
    auto normalized = page_api::normalize_accelerator(*accelerator);
    if (!normalized) return fail_command(normalized.error());
    action->setShortcut(QKeySequence::fromString(QString::fromStdString(*normalized)));
    return null_body();
  }
  if (command == "set_icon") {
    using K = MenuEntryKind;
    // Icons apply to items, checks and submenus.
    if (Status kind = kind_is(*entry, {K::Item, K::Check, K::Submenu}, "icon"); !kind) return status(kind);
    BRENVO_TRY(const std::optional<ResourceId> icon, page_api::optional_rid_arg(args, command, "icon"));
    return status(set_icon(app, call, *entry, icon));
  }
  return fail_command("Command " + call.name + " is not available in this shell");
}

}  // namespace

// Records the window, which may be null, for the edit items. QMenu::popup returns at once, and a
// choice arrives later through the chosen action's triggered signal.
void popup_menu(MenuEntry& menu, WebViewWindow* window, QPoint global) {
  menu_window() = window;
  menu.menu->popup(global);
}

// Runs and answers on the calling thread, unlike the image and notification commands. The two
// _for_nsapp commands are refused as not on this platform.
void run_menu_command(QtApp& app, CommandCall& call) {
  const std::string_view command = std::string_view(call.name).substr(std::string_view("plugin:menu|").size());
  if (command == "set_as_help_menu_for_nsapp" || command == "set_as_windows_menu_for_nsapp") {
    return answer_invoke(call, fail_command(call.name + " is not on this platform"));
  }
  answer_invoke(call, menu_command(app, call));
}

}  // namespace brenvo::shell::qt
