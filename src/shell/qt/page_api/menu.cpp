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
#include "shell/qt/app/qt_app.h"
#include "shell/qt/page_api/page_commands.h"
#include "shell/qt/page_api/page_images.h"
#include "shell/qt/page_api/page_menus.h"
#include "shell/qt/page_api/page_objects.h"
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
  // A function-local static, made on first use. QPointer reads null by itself once that window is
  // destroyed, so run_predefined then falls back to the owner's window.
  static QPointer<WebViewWindow> window;
  return window;
}

// The app menu and the window menus, held weakly: a menu stays one while its document holds it.
struct MenuBars {
  // Set by set_as_app_menu; F10 falls back to it for a window with no live menu of its own.
  std::weak_ptr<MenuEntry> app;
  // Keyed by window label and written by set_as_window_menu; an expired pointer is not erased, and
  // menu_for_window passes over it.
  std::map<std::string, std::weak_ptr<MenuEntry>, std::less<>> windows;
  // menu_bars installs a filter only while this reads null; QPointer makes it null again if that
  // filter object is destroyed.
  QPointer<QObject> key_filter;
};

// Lookup order: the window's own menu if its weak pointer still locks, else the app menu, else
// null, which makes F10 do nothing. For example, a window "main" whose menu has expired, with a
// live app menu, gets the app menu.
std::shared_ptr<MenuEntry> menu_for_window(MenuBars& bars, const std::string& label) {
  if (const auto found = bars.windows.find(label); found != bars.windows.end()) {
    if (auto menu = found->second.lock()) return menu;
  }
  return bars.app.lock();
}

// F10 in a window opens its menu (its own, else the app menu) at the window's top left.
class MenuKeyFilter final : public QObject {
 public:
  // The filter shares ownership of the bars and is parented to qApp, so Qt deletes it together
  // with the application object.
  MenuKeyFilter(std::shared_ptr<MenuBars> bars, QObject* parent) : QObject(parent), bars_(std::move(bars)) {}

 protected:
  // Installed on qApp, it sees key presses for every object in the application; returning false
  // passes an event on untouched.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only a bare F10 counts: Shift+F10 or Ctrl+F10 goes through to the page.
    if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::NoModifier) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The watched object may be a child widget, so its top-level window is what is tested; keys in
    // windows that are not a WebViewWindow pass through.
    auto* window = widget ? qobject_cast<WebViewWindow*>(widget->window()) : nullptr;
    if (!window) return false;
    const auto menu = menu_for_window(*bars_, window->label());
    if (!menu) return false;
    // Returning true consumes the F10, so the page never sees it; the point is the window's top
    // left in screen coordinates.
    popup_menu(*menu, window, window->mapToGlobal(QPoint(0, 0)));
    return true;
  }

 private:
  std::shared_ptr<MenuBars> bars_;
};

// The F10 filter comes into being here. Within this file only set_as_app_menu and
// set_as_window_menu call this, so F10 does nothing until one of them has run.
std::shared_ptr<MenuBars> menu_bars(QtApp& app) {
  auto bars = app.managed_state().manage(std::make_shared<MenuBars>());
  if (!bars->key_filter) {
    bars->key_filter = new MenuKeyFilter(bars, qApp);
    qApp->installEventFilter(bars->key_filter);
  }
  return bars;
}

// The shape of every answer about an entry, for example {"rid": 7, "kind": <kind name>, "id":
// "menu-entry-7"}. It is used by items, get, remove_at and the set_as_* answers.
json entry_json(const MenuEntry& entry) {
  return {{"rid", entry.rid}, {"kind", page_api::menu_entry_kind_name(entry.kind)}, {"id", entry.id}};
}

// Looks the rid up in the resource table as a menu entry owned by the caller (resource_owner of
// the call); whatever that lookup refuses comes back as the failure.
Result<std::shared_ptr<MenuEntry>, CommandError> owned_entry(QtApp& app, const CommandCall& call, ResourceId rid) {
  BRENVO_TRY(std::shared_ptr<MenuEntry> entry,
             app.page_resources().get_owned<MenuEntry>(resource_owner(app, call), rid, page_api::kMenuKind));
  return entry;
}

// `key` defaults to "rid", the entry the command acts on; remove passes "item" to name the second
// entry.
Result<std::shared_ptr<MenuEntry>, CommandError> entry_arg(QtApp& app, const CommandCall& call,
                                                           std::string_view command, std::string_view key = "rid") {
  BRENVO_TRY(const ResourceId rid, page_api::rid_arg(call_args(call), command, key));
  return owned_entry(app, call, rid);
}

// For commands that need an entry able to hold others. A kind that holds_entries refuses (built as
// a QAction, not a QMenu) fails, and the message names its rid and kind.
Result<std::shared_ptr<MenuEntry>, CommandError> holder_arg(QtApp& app, const CommandCall& call,
                                                            std::string_view command) {
  BRENVO_TRY(std::shared_ptr<MenuEntry> entry, entry_arg(app, call, command));
  if (!page_api::holds_entries(entry->kind)) {
    return fail_command("Menu entry " + std::to_string(entry->rid) + " is a " +
                        std::string(page_api::menu_entry_kind_name(entry->kind)) + ", not a menu or submenu");
  }
  return entry;
}

// An empty Status means the entry is of one of `kinds`. Otherwise the failure names the missing
// feature, e.g. an Item asked for its checked state gets "…, which has no checked state".
Status kind_is(const MenuEntry& entry, std::initializer_list<MenuEntryKind> kinds, std::string_view what) {
  if (std::find(kinds.begin(), kinds.end(), entry.kind) != kinds.end()) return {};
  return fail("Menu entry " + std::to_string(entry.rid) + " is a " +
              std::string(page_api::menu_entry_kind_name(entry.kind)) + ", which has no " + std::string(what));
}

// `child` goes into `menu` at `position`; menu.may_hold(child) has said yes.
void insert_entry(MenuEntry& menu, std::size_t position, std::shared_ptr<MenuEntry> child) {
  // Qt inserts before the given action, or appends when it is null; so a position equal to the
  // entry count appends.
  QAction* before = position < menu.entries().size() ? menu.entries()[position]->item_action() : nullptr;
  menu.menu->insertAction(before, child->item_action());
  // `before` is read before link changes entries(), so the QMenu and the entry list both get the
  // child at the same index.
  menu.link(position, std::move(child));
}

// The slot holds the entry weakly, so a click that comes after the entry is gone sends nothing.
// The event is addressed to the owning web view's label; a check item with id "bold" sends
// {"id":"bold","rid":3,"checked":true}.
void deliver_choice(QtApp& app, const std::weak_ptr<MenuEntry>& weak, bool checked) {
  const auto entry = weak.lock();
  if (!entry) return;
  json payload = {{"id", entry->id}, {"rid", entry->rid}};
  if (entry->kind == MenuEntryKind::Check) payload["checked"] = checked;
  app.deliver_page_event(page_api::kMenuEvent, payload, entry->owner);
}

// Prefers the window the menu last popped up in, so an edit item acts on the page it was opened
// over; else the owner web view's window; with neither, nothing happens.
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
    // Separators are Predefined entries too and get the same connection; triggering one does
    // nothing.
    case PredefinedItem::Separator: return;
  }
}

// The entry keeps the image and its icon's copy of it; refused over the pixel cap, it keeps the
// icon it had.
Status set_entry_icon(QtApp& app, const CommandCall& call, MenuEntry& entry, std::optional<ResourceId> icon) {
  // With no icon asked for, the shown icon, the image it came from and its ledger share are all
  // let go.
  if (!icon) {
    entry.item_action()->setIcon(QIcon());
    entry.icon.reset();
    entry.icon_weight = {};
    return {};
  }
  // The image must be a PageImage that the caller owns. This lookup and page_icon can both fail,
  // and both run before the entry is touched.
  BRENVO_TRY(std::shared_ptr<page_api::PageImage> image,
             app.page_resources().get_owned<page_api::PageImage>(resource_owner(app, call), *icon,
                                                                 page_api::kImageKind));
  BRENVO_TRY(PageIcon made, page_icon(*image, app.page_resources().ledger(), call.webview_label));
  entry.item_action()->setIcon(made.icon);
  entry.icon = std::move(image);
  entry.icon_weight = std::move(made.weight);
  return {};
}

// Makes the entries an options tree describes, without putting them in the table yet: a failure
// half-way leaves nothing behind.
Result<std::shared_ptr<MenuEntry>, CommandError> build_entry(QtApp& app, const CommandCall& call,
                                                             const MenuEntryOptions& options,
                                                             std::vector<std::shared_ptr<MenuEntry>>& made) {
  // Recursive: each nested options tree makes its own entry. `made` collects them with children
  // first and parent last, so that keep_entries can register them together.
  auto entry = std::make_shared<MenuEntry>();
  // Counted before any of it is made; a refusal half-way lets go of what was made before.
  BRENVO_TRY(entry->weight,
             app.page_resources().ledger().join(call.webview_label, page_api::kMenuEntryCap, 1));
  entry->kind = options.kind;
  entry->predefined = options.predefined;
  entry->owner = call.webview_label;
  // An empty id is filled in by keep_entries, once the rid is known.
  entry->id = options.id.value_or("");
  const QString text = QString::fromStdString(options.text);
  // Holders get a QMenu and every other kind a QAction; the steps below reach either one through
  // item_action().
  if (page_api::holds_entries(options.kind)) {
    entry->menu.reset(new QMenu(text));
  } else {
    entry->action.reset(new QAction(text));
    // A separator is a Predefined entry whose action is marked as a separator; its text stays
    // whatever predefined_item_text gave.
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
  // The text goes straight to QKeySequence::fromString here, whereas set_accelerator passes it
  // through normalize_accelerator first.
  if (options.accelerator) action->setShortcut(QKeySequence::fromString(QString::fromStdString(*options.accelerator)));
  BRENVO_TRY_STATUS(set_entry_icon(app, call, *entry, options.icon));
  for (const page_api::MenuChild& child : options.items) {
    std::shared_ptr<MenuEntry> made_child;
    // A child is either the rid of an entry the caller already has, which is reused, or a nested
    // options tree, which is built here recursively into the same `made`.
    if (const auto* rid = std::get_if<ResourceId>(&child)) {
      BRENVO_TRY(made_child, owned_entry(app, call, *rid));
    } else {
      BRENVO_TRY(made_child, build_entry(app, call, *std::get<std::shared_ptr<MenuEntryOptions>>(child), made));
    }
    // A refusal by may_hold ends the build; the entries made so far go away with `made` and never
    // reach the table.
    BRENVO_TRY_STATUS(entry->may_hold(*made_child));
    insert_entry(*entry, entry->entries().size(), std::move(made_child));
  }
  // Pushed after its children, so the outermost entry is the last one in `made`.
  made.push_back(entry);
  return entry;
}

// Puts freshly made entries in the table, all or none, and connects their items to the page.
Status keep_entries(QtApp& app, const CommandCall& call, const std::vector<std::shared_ptr<MenuEntry>>& made) {
  // The loop below pairs rids[i] with made[i], so add_all's answer is taken in the same order in
  // which the entries were given.
  BRENVO_TRY(const std::vector<ResourceId> rids,
             app.page_resources().add_all(resource_owner(app, call), std::string(page_api::kMenuKind),
                                          std::vector<std::shared_ptr<void>>(made.begin(), made.end()),
                                          page_api::kMenuEntryCap.what));
  for (std::size_t i = 0; i < made.size(); ++i) {
    const auto& entry = made[i];
    entry->rid = rids[i];
    // For example, an entry given rid 12 and no id becomes "menu-entry-12".
    if (entry->id.empty()) entry->id = "menu-entry-" + std::to_string(entry->rid);
    // Menus and submenus have no QAction of their own here, so nothing is connected for them.
    if (!entry->action) continue;
    std::weak_ptr<MenuEntry> weak = entry;
    if (entry->kind == MenuEntryKind::Predefined) {
      // Predefined items run natively and send no event to the page. The action is the context
      // object, so the connection ends when the action is destroyed.
      QObject::connect(entry->action.get(), &QAction::triggered, entry->action.get(),
                       [&app, owner = entry->owner, item = entry->predefined] { run_predefined(app, owner, item); });
    } else {
      // Other items capture the entry only weakly, so the action that the entry owns holds no
      // strong reference back to it; `checked` is the action's new state.
      QObject::connect(entry->action.get(), &QAction::triggered, entry->action.get(),
                       [&app, weak](bool checked) { deliver_choice(app, weak, checked); });
    }
  }
  return {};
}

// Answers {"rid", "id"} of the outermost entry; its nested entries are given rids as well, and
// items can list them.
CommandResult make_entry(QtApp& app, const CommandCall& call, const MenuEntryOptions& options) {
  std::vector<std::shared_ptr<MenuEntry>> made;
  BRENVO_TRY(const std::shared_ptr<MenuEntry> entry, build_entry(app, call, options, made));
  BRENVO_TRY_STATUS(keep_entries(app, call, made));
  return to_json_text(json{{"rid", entry->rid}, {"id", entry->id}});
}

// The options for one built-in item, labelled with its predefined text.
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
  // No id is set on any of these, so each entry gets "menu-entry-<rid>" once it is kept.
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
  // The top entry has no text: it is a Menu that holds the two submenus.
  MenuEntryOptions menu;
  menu.kind = MenuEntryKind::Menu;
  menu.items.emplace_back(std::make_shared<MenuEntryOptions>(std::move(edit)));
  menu.items.emplace_back(std::make_shared<MenuEntryOptions>(std::move(window)));
  return menu;
}

// Where append, prepend and insert put the entries they are given.
enum class AddAt { End, Start, Position };

// Every rid is resolved and checked before the first insert, so a failure leaves the menu
// unchanged.
CommandResult add_entries(QtApp& app, const CommandCall& call, AddAt at) {
  const std::string_view command = at == AddAt::End ? "append" : at == AddAt::Start ? "prepend" : "insert";
  BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, command));
  BRENVO_TRY(const std::vector<ResourceId> rids, page_api::menu_items_arg(call_args(call), command));
  std::size_t position = 0;
  if (at == AddAt::End) position = menu->entries().size();
  if (at == AddAt::Position) {
    // count_arg is given the menu's current entry count as its limit.
    BRENVO_TRY(const std::uint64_t chosen,
               page_api::count_arg(call_args(call), command, "position", menu->entries().size()));
    position = static_cast<std::size_t>(chosen);
  }
  // The cap is checked on the plain sum of the current entries and the given ones, before any of
  // the given rids is looked up.
  if (menu->entries().size() + rids.size() > page_api::kMaxMenuEntries) {
    return fail_command("A menu holds at most " + std::to_string(page_api::kMaxMenuEntries) + " entries");
  }
  std::vector<std::shared_ptr<MenuEntry>> children;
  for (ResourceId rid : rids) {
    BRENVO_TRY(std::shared_ptr<MenuEntry> child, owned_entry(app, call, rid));
    BRENVO_TRY_STATUS(menu->may_hold(*child));
    // The same rid given twice in one call fails; it is not inserted twice.
    if (std::find(children.begin(), children.end(), child) != children.end()) {
      return fail_command("Menu entry " + std::to_string(rid) + " is named twice");
    }
    children.push_back(std::move(child));
  }
  // position++ keeps the given order: prepending [a, b] to [x] gives [a, b, x].
  for (auto& child : children) insert_entry(*menu, position++, std::move(child));
  return null_body();
}

// unlink and removeAction keep the entry list and the QMenu in step; `removed` keeps the entry
// alive long enough for it to be described.
CommandResult remove_entry_at(MenuEntry& menu, std::size_t position) {
  const std::shared_ptr<MenuEntry> removed = menu.unlink(position);
  menu.menu->removeAction(removed->item_action());
  return to_json_text(entry_json(*removed));
}

CommandResult new_menu(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const MenuEntryOptions options, page_api::menu_entry_from_new_args(call_args(call)));
  return make_entry(app, call, options);
}

// Each call builds a fresh default menu with new rids; nothing is shared between calls.
CommandResult create_default(QtApp& app, CommandCall& call) { return make_entry(app, call, default_menu()); }

// One instantiation per AddAt, so that each one can stand as its own table row.
template <AddAt At>
CommandResult add(QtApp& app, CommandCall& call) {
  return add_entries(app, call, At);
}

// The window is the one whose label the "window" argument gives as a string, else the caller's
// window. It is required only when "at" is given.
CommandResult popup(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, "popup"));
  const json& args = call_args(call);
  WebViewWindow* window = nullptr;
  if (const json* label = page_api::find_arg(args, "window"); label && label->is_string()) {
    window = app.window_widget(label->get<std::string>());
  } else if (call.window) {
    window = app.window_widget(*call.window);
  }
  // Without "at", the menu opens at the mouse pointer, whether or not there is a window.
  QPoint global = QCursor::pos();
  if (const json* at = page_api::find_arg(args, "at"); at != nullptr && !at->is_null()) {
    const json* x = page_api::find_arg(*at, "x");
    const json* y = page_api::find_arg(*at, "y");
    if (!x || !y || !x->is_number() || !y->is_number()) {
      return Failure{page_api::bad_object_arg("popup", "at", "expected {x, y} in the window's logical pixels")};
    }
    if (!window) return fail_command("window not found");
    // Coordinates are truncated toward zero: {x: 10.7, y: -0.5} becomes the window point (10, 0).
    global = window->mapToGlobal(QPoint(static_cast<int>(x->get<double>()), static_cast<int>(y->get<double>())));
  }
  // popup_menu also records `window`, possibly null, as the window that the edit items act on.
  popup_menu(*menu, window, global);
  return null_body();
}

CommandResult set_as_app_menu(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, "set_as_app_menu"));
  const auto bars = menu_bars(app);
  // Answers the menu it replaced, or null when there was none or it had expired.
  const std::shared_ptr<MenuEntry> previous = bars->app.lock();
  bars->app = menu;
  return previous ? to_json_text(entry_json(*previous)) : null_body();
}

CommandResult set_as_window_menu(QtApp& app, CommandCall& call) {
  constexpr std::string_view kCommand = "set_as_window_menu";
  BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, kCommand));
  // The default target is the caller's window label, or its web view label when the call has no
  // window; a named window must exist at the time of the call.
  std::string label = call.window ? call.window->label : call.webview_label;
  BRENVO_TRY(const std::optional<std::string> named, page_api::optional_text_arg(call_args(call), kCommand, "window"));
  if (named) {
    if (!app.window_widget(*named)) return fail_command("window not found");
    label = *named;
  }
  const auto bars = menu_bars(app);
  // operator[] creates an empty slot for a new label, so `previous` is null the first time.
  const std::shared_ptr<MenuEntry> previous = bars->windows[label].lock();
  bars->windows[label] = menu;
  return previous ? to_json_text(entry_json(*previous)) : null_body();
}

// Lists the direct children only, in menu order, as entry_json each.
CommandResult items(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, "items"));
  json items = json::array();
  for (const auto& entry : menu->entries()) items.push_back(entry_json(*entry));
  return to_json_text(items);
}

CommandResult remove(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, "remove"));
  BRENVO_TRY(const std::shared_ptr<MenuEntry> item, entry_arg(app, call, "remove", "item"));
  const auto& entries = menu->entries();
  // Compared by pointer: that very entry must be a direct child of this menu.
  const auto found = std::find(entries.begin(), entries.end(), item);
  if (found == entries.end()) return fail_command("Menu entry " + std::to_string(item->rid) + " is not in this menu");
  // remove_entry_at's answer is dropped, so remove answers null, whereas remove_at answers the
  // removed entry.
  BRENVO_TRY_STATUS(remove_entry_at(*menu, static_cast<std::size_t>(found - entries.begin())));
  return null_body();
}

CommandResult remove_at(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, "remove_at"));
  BRENVO_TRY(const std::uint64_t position,
             page_api::count_arg(call_args(call), "remove_at", "position", page_api::kMaxMenuEntries));
  // A position past the current entries is no error: it answers null and changes nothing.
  if (position >= menu->entries().size()) return null_body();
  return remove_entry_at(*menu, static_cast<std::size_t>(position));
}

CommandResult get(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> menu, holder_arg(app, call, "get"));
  BRENVO_TRY(const std::string id, page_api::text_arg(call_args(call), "get", "id"));
  // Answers the entry_json of the entry that find returns, or null when it returns none.
  const MenuEntry* found = menu->find(id);
  return found ? to_json_text(entry_json(*found)) : null_body();
}

CommandResult text(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> entry, entry_arg(app, call, "text"));
  return to_json_text(entry->item_action()->text().toStdString());
}

CommandResult set_text(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> entry, entry_arg(app, call, "set_text"));
  BRENVO_TRY(const std::string text, page_api::kept_text_arg(call_args(call), "set_text", "text"));
  entry->item_action()->setText(QString::fromStdString(text));
  // A holder's text is also its QMenu's title, so both are set.
  if (entry->menu) entry->menu->setTitle(QString::fromStdString(text));
  return null_body();
}

CommandResult is_enabled(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> entry, entry_arg(app, call, "is_enabled"));
  return to_json_text(entry->item_action()->isEnabled());
}

CommandResult set_enabled(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> entry, entry_arg(app, call, "set_enabled"));
  BRENVO_TRY(const bool enabled, page_api::bool_arg(call_args(call), "set_enabled", "enabled"));
  entry->item_action()->setEnabled(enabled);
  return null_body();
}

CommandResult is_checked(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> entry, entry_arg(app, call, "is_checked"));
  BRENVO_TRY_STATUS(kind_is(*entry, {MenuEntryKind::Check}, "checked state"));
  return to_json_text(entry->item_action()->isChecked());
}

CommandResult set_checked(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<MenuEntry> entry, entry_arg(app, call, "set_checked"));
  // The kind is checked before "checked" is read, so a wrong kind fails even when the argument is
  // missing.
  BRENVO_TRY_STATUS(kind_is(*entry, {MenuEntryKind::Check}, "checked state"));
  BRENVO_TRY(const bool checked, page_api::bool_arg(call_args(call), "set_checked", "checked"));
  entry->item_action()->setChecked(checked);
  return null_body();
}

CommandResult set_accelerator(QtApp& app, CommandCall& call) {
  using K = MenuEntryKind;
  BRENVO_TRY(const std::shared_ptr<MenuEntry> entry, entry_arg(app, call, "set_accelerator"));
  // Any kind other than Item, Check and Predefined fails here.
  BRENVO_TRY_STATUS(kind_is(*entry, {K::Item, K::Check, K::Predefined}, "accelerator"));
  BRENVO_TRY(const std::optional<std::string> accelerator,
             page_api::optional_text_arg(call_args(call), "set_accelerator", "accelerator"));
  // Without an accelerator, the shortcut is cleared.
  if (!accelerator) {
    entry->item_action()->setShortcut(QKeySequence());
    return null_body();
  }
  BRENVO_TRY(const std::string normalized, page_api::normalize_accelerator(*accelerator));
  entry->item_action()->setShortcut(QKeySequence::fromString(QString::fromStdString(normalized)));
  return null_body();
}

CommandResult set_icon(QtApp& app, CommandCall& call) {
  using K = MenuEntryKind;
  BRENVO_TRY(const std::shared_ptr<MenuEntry> entry, entry_arg(app, call, "set_icon"));
  // Predefined items and whole menus take no icon; a Submenu does.
  BRENVO_TRY_STATUS(kind_is(*entry, {K::Item, K::Check, K::Submenu}, "icon"));
  BRENVO_TRY(const std::optional<ResourceId> icon, page_api::optional_rid_arg(call_args(call), "set_icon", "icon"));
  BRENVO_TRY_STATUS(set_entry_icon(app, call, *entry, icon));
  return null_body();
}

// Every row that is carried out answers through answer_here on the GUI thread, where the QMenu and
// QAction objects are touched.
constexpr PageCommand kCommands[] = {
    {"plugin:menu|new", "new", answer_here<new_menu>},
    {"plugin:menu|create_default", "createDefault", answer_here<create_default>},
    {"plugin:menu|append", "append", answer_here<add<AddAt::End>>},
    {"plugin:menu|prepend", "prepend", answer_here<add<AddAt::Start>>},
    {"plugin:menu|insert", "insert", answer_here<add<AddAt::Position>>},
    {"plugin:menu|remove", "remove", answer_here<remove>},
    {"plugin:menu|remove_at", "removeAt", answer_here<remove_at>},
    {"plugin:menu|items", "items", answer_here<items>},
    {"plugin:menu|get", "get", answer_here<get>},
    {"plugin:menu|popup", "popup", answer_here<popup>},
    {"plugin:menu|set_as_app_menu", "setAsAppMenu", answer_here<set_as_app_menu>},
    {"plugin:menu|set_as_window_menu", "setAsWindowMenu", answer_here<set_as_window_menu>},
    {"plugin:menu|text", "text", answer_here<text>},
    {"plugin:menu|set_text", "setText", answer_here<set_text>},
    {"plugin:menu|is_enabled", "isEnabled", answer_here<is_enabled>},
    {"plugin:menu|set_enabled", "setEnabled", answer_here<set_enabled>},
    {"plugin:menu|is_checked", "isChecked", answer_here<is_checked>},
    {"plugin:menu|set_checked", "setChecked", answer_here<set_checked>},
    {"plugin:menu|set_accelerator", "setAccelerator", answer_here<set_accelerator>},
    {"plugin:menu|set_icon", "setIcon", answer_here<set_icon>},
    // The menus of the macOS application object, which Linux desktops do not have.
    {"plugin:menu|set_as_help_menu_for_nsapp", "", not_on_this_platform},
    {"plugin:menu|set_as_windows_menu_for_nsapp", "", not_on_this_platform},
};

}  // namespace

// This has external linkage, so other units reach the same path. The window is recorded first, so
// edit items chosen from this pop-up act on that window.
void popup_menu(MenuEntry& menu, WebViewWindow* window, QPoint global) {
  menu_window() = window;
  menu.menu->popup(global);
}

const PageNamespace& menu_page_api() {
  static constexpr PageNamespace kNamespace{"menu", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
