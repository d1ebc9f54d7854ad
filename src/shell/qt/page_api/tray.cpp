// plugin:tray|… : tray icons a page makes, beside the program's own. Each has an id text of its
// own; clicks reach the page as "tray://event", its menu's choices as "menu://event".

#include <QCursor>
#include <QPointer>
#include <QSystemTrayIcon>

#include <map>
#include <string_view>

#include "shell/command_frame.h"
#include "shell/page_api/object_args.h"
#include "shell/page_api/tray_options.h"
#include "shell/qt/app/qt_app.h"
#include "shell/qt/page_api/page_commands.h"
#include "shell/qt/page_api/page_images.h"
#include "shell/qt/page_api/page_menus.h"
#include "shell/qt/page_api/page_objects.h"

namespace brenvo::shell::qt {
namespace {

using nlohmann::json;
using page_api::ResourceId;

// One tray icon made by a page. The resource table holds it through its rid and PageTrays only
// weakly, and the click handler only weakly, so the destructor takes the Qt icon down once the
// page's resource goes.
struct PageTray {
  // Either the caller's id or a generated "tray-N". It is unique among live trays, is the key in
  // PageTrays::by_id, and is sent with every click event.
  std::string id;
  // Label of the web view that made the tray; its click events go to that web view only.
  std::string owner;
  // The tray's handle in the resource table. It is 0 until new_tray adds it, and ownership checks
  // and events use it.
  ResourceId rid = 0;
  // QPointer becomes null if Qt deletes the icon first, which the destructor tests before touching
  // it.
  QPointer<QSystemTrayIcon> icon;
  // Kept so the QMenu handed to setContextMenu lives as long as the icon shows it; null means no
  // menu.
  std::shared_ptr<MenuEntry> menu;
  // Keeps the image resource alive for as long as the tray shows it.
  std::shared_ptr<page_api::PageImage> image;
  page_api::LedgerShare icon_weight;    // the icon's copy of `image`'s pixels, under kImageCap
  page_api::LedgerShare weight;         // the tray itself, under kTrayCap
  std::string title;                    // kept: a tray on this desktop shows no title
  std::optional<std::string> temp_dir;  // kept: icons go to the tray directly, no file is written
  // When true, a left click (Trigger) pops up the menu at the pointer and is still sent to the
  // page.
  bool show_menu_on_left_click = true;

  ~PageTray() {
    if (!icon) return;
    icon->hide();  // gone from the tray now, not when the event loop next runs
    // The menu is detached in the destructor body, before the member `menu` is released, so the
    // icon never points at a QMenu that MenuEntry may free; deleteLater leaves the deletion to the
    // event loop, so the icon is not deleted while one of its own signals may still be running.
    icon->setContextMenu(nullptr);
    icon->deleteLater();
  }
};

// Trays by their id, held weakly: a tray ends when its page lets go of it or its document goes.
struct PageTrays {
  // std::less<> lets find take a string_view without building a std::string. An entry whose tray
  // has ended stays until find comes across it.
  std::map<std::string, std::weak_ptr<PageTray>, std::less<>> by_id;
  // Counter for generated ids. It only grows, so a number is never handed out twice.
  std::uint64_t next = 1;

  // Returns the live tray or null, and erases an expired entry it meets. For example, once tray-3
  // has ended, find("tray-3") drops the entry and returns null, and that id may be chosen again.
  std::shared_ptr<PageTray> find(std::string_view id) {
    const auto found = by_id.find(id);
    if (found == by_id.end()) return nullptr;
    auto tray = found->second.lock();
    if (!tray) by_id.erase(found);
    return tray;
  }
};

// Builds a PageTrays on every call and passes it to the app's managed state; the pointer that
// manage returns is used as the id map and counter.
std::shared_ptr<PageTrays> page_trays(QtApp& app) { return app.managed_state().manage(std::make_shared<PageTrays>()); }

void deliver_click(QtApp& app, const std::weak_ptr<PageTray>& weak, QSystemTrayIcon::ActivationReason reason) {
  const auto tray = weak.lock();
  if (!tray) return;
  std::string_view type = "Click";
  std::string_view button = "Left";
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      // The popup has no parent widget and opens at the current pointer position; the event is
      // still delivered after the switch.
      if (tray->show_menu_on_left_click && tray->menu) popup_menu(*tray->menu, nullptr, QCursor::pos());
      break;
    case QSystemTrayIcon::DoubleClick:
      type = "DoubleClick";
      break;
    case QSystemTrayIcon::MiddleClick:
      button = "Middle";
      break;
    case QSystemTrayIcon::Context:
      button = "Right";
      break;
    case QSystemTrayIcon::Unknown:
      // An Unknown activation is not reported to the page.
      return;
  }
  app.deliver_page_event(page_api::kTrayEvent,
                         json{{"id", tray->id}, {"rid", tray->rid}, {"type", type}, {"button", button},
                              {"buttonState", "Up"}},
                         tray->owner);
}

// With an rid, the resource must belong to the caller, be of menu kind and hold entries; any
// failure returns before the tray changes. Without one, the menu is removed from the icon.
Status set_tray_menu(QtApp& app, const CommandCall& call, PageTray& tray, std::optional<ResourceId> rid) {
  std::shared_ptr<MenuEntry> menu;
  if (rid) {
    BRENVO_TRY(menu, app.page_resources().get_owned<MenuEntry>(resource_owner(app, call), *rid, page_api::kMenuKind));
    // A menu resource that holds no entries cannot serve as a context menu.
    if (!page_api::holds_entries(menu->kind)) return fail("Menu entry " + std::to_string(*rid) + " is not a menu");
  }
  tray.menu = std::move(menu);
  // Qt is given only a raw QMenu pointer, so tray.menu is what keeps that menu's owner alive.
  tray.icon->setContextMenu(tray.menu ? tray.menu->menu.get() : nullptr);
  return {};
}

// The tray keeps the image and its icon's copy of it; refused over the pixel cap, it keeps the
// icon it had.
Status set_tray_icon(QtApp& app, const CommandCall& call, PageTray& tray, std::optional<ResourceId> rid) {
  // Without an rid nothing is looked up: the icon is set from a default PageIcon, and the tray
  // drops its image and weight.
  std::shared_ptr<page_api::PageImage> image;
  PageIcon made;
  if (rid) {
    BRENVO_TRY(image, app.page_resources().get_owned<page_api::PageImage>(resource_owner(app, call), *rid,
                                                                          page_api::kImageKind));
    // page_icon charges the icon's pixel copy to the caller's web view in the ledger. If that is
    // refused, the function returns before any part of the tray changes.
    BRENVO_TRY(made, page_icon(*image, app.page_resources().ledger(), call.webview_label));
  }
  tray.icon->setIcon(made.icon);
  tray.image = std::move(image);
  tray.icon_weight = std::move(made.weight);
  return {};
}

// The steps are ordered so that failures stay cheap. The options are parsed, the id is chosen and
// the tray's weight is joined before any Qt object exists; then the icon and menu are set, the
// resource is added, and only then are the handler, the show and the map entry done. A failure
// after the icon is made destroys the tray with the local shared_ptr, and its destructor hides the
// icon.
CommandResult new_tray(QtApp& app, CommandCall& call) {
  BRENVO_TRY(page_api::TrayOptions options, page_api::tray_options_from_new_args(call_args(call)));
  const auto trays = page_trays(app);
  std::string id = options.id.value_or("");
  // A missing or empty id gets a generated one that skips ids pages chose themselves. For example,
  // with next at 1 and a page-made "tray-1" alive, the tray gets "tray-2" and next becomes 3.
  if (id.empty()) {
    do id = "tray-" + std::to_string(trays->next++);
    while (trays->find(id));
  } else if (trays->find(id)) {
    // A chosen id that a live tray already uses is refused; the id of a tray that has ended is
    // free again.
    return fail_command("A tray with id \"" + id + "\" exists already");
  }
  auto tray = std::make_shared<PageTray>();
  // Over the page's cap the tray ends here, before its icon is made.
  BRENVO_TRY(tray->weight, app.page_resources().ledger().join(call.webview_label, page_api::kTrayCap, 1));
  tray->id = id;
  tray->owner = call.webview_label;
  tray->icon = new QSystemTrayIcon();
  tray->show_menu_on_left_click = options.show_menu_on_left_click;
  tray->title = options.title.value_or("");
  tray->temp_dir = options.temp_dir_path;
  // Setting the icon and then the menu can each fail; the error is returned and the unfinished
  // tray is discarded.
  BRENVO_TRY_STATUS(set_tray_icon(app, call, *tray, options.icon));
  BRENVO_TRY_STATUS(set_tray_menu(app, call, *tray, options.menu));
  if (options.tooltip) tray->icon->setToolTip(QString::fromStdString(*options.tooltip));
  // The tray becomes the caller's resource only after the icon and menu have succeeded, so a
  // failed new leaves no resource behind.
  BRENVO_TRY(tray->rid, app.page_resources().add(resource_owner(app, call), std::string(page_api::kTrayKind), tray,
                                                 page_api::kTrayCap.what));
  std::weak_ptr<PageTray> weak = tray;
  // The handler captures the tray weakly, so it does not keep the tray alive. The icon is its
  // context object, so the connection ends when the icon is deleted.
  QObject::connect(tray->icon.data(), &QSystemTrayIcon::activated, tray->icon.data(),
                   [&app, weak](QSystemTrayIcon::ActivationReason reason) { deliver_click(app, weak, reason); });
  // Where the desktop has no tray the icon stays invisible; the page's tray still exists.
  tray->icon->show();
  // The id is registered last, after every step that can fail, so the map never names a tray whose
  // creation failed.
  trays->by_id[id] = tray;
  return to_json_text(json{{"rid", tray->rid}, {"id", id}});
}

// Another page's tray is none of this page's business: it is answered as absent.
std::shared_ptr<PageTray> own_tray_by_id(QtApp& app, const CommandCall& call, const std::string& id) {
  // The id is looked up across all pages and then checked as a tray resource owned by the caller;
  // a tray of another web view gives null, just like an unknown id.
  auto tray = page_trays(app)->find(id);
  if (tray && !app.page_resources().get_owned<PageTray>(resource_owner(app, call), tray->rid, page_api::kTrayKind)) {
    tray.reset();
  }
  return tray;
}

CommandResult get_by_id(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::string id, page_api::text_arg(call_args(call), "get_by_id", "id"));
  const auto tray = own_tray_by_id(app, call, id);
  // The page gets the tray's rid, or null when it has no tray with that id.
  return tray ? to_json_text(tray->rid) : null_body();
}

CommandResult remove_by_id(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::string id, page_api::text_arg(call_args(call), "remove_by_id", "id"));
  auto tray = own_tray_by_id(app, call, id);
  if (!tray) return fail_command("There is no tray with id \"" + id + "\"");
  const ResourceId rid = tray->rid;
  // Drops this function's own reference first, so nothing here still holds the tray when its
  // resource is closed.
  tray.reset();
  BRENVO_TRY_STATUS(app.page_resources().close(resource_owner(app, call), rid));
  return null_body();
}

// Common start of the set_* commands: it reads "rid" and returns the tray only if the caller owns
// it as a tray resource. `command` names the call in argument errors.
Result<std::shared_ptr<PageTray>, CommandError> tray_arg(QtApp& app, const CommandCall& call, std::string_view command) {
  BRENVO_TRY(const ResourceId rid, page_api::rid_arg(call_args(call), command));
  BRENVO_TRY(std::shared_ptr<PageTray> tray,
             app.page_resources().get_owned<PageTray>(resource_owner(app, call), rid, page_api::kTrayKind));
  return tray;
}

CommandResult set_icon(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<PageTray> tray, tray_arg(app, call, "set_icon"));
  // A missing icon argument clears the tray's icon, as in set_tray_icon.
  BRENVO_TRY(const std::optional<ResourceId> icon, page_api::optional_rid_arg(call_args(call), "set_icon", "icon"));
  BRENVO_TRY_STATUS(set_tray_icon(app, call, *tray, icon));
  return null_body();
}

CommandResult set_menu(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<PageTray> tray, tray_arg(app, call, "set_menu"));
  BRENVO_TRY(const std::optional<ResourceId> menu, page_api::optional_rid_arg(call_args(call), "set_menu", "menu"));
  BRENVO_TRY_STATUS(set_tray_menu(app, call, *tray, menu));
  return null_body();
}

CommandResult set_tooltip(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<PageTray> tray, tray_arg(app, call, "set_tooltip"));
  BRENVO_TRY(const std::optional<std::string> tooltip,
             page_api::optional_kept_text_arg(call_args(call), "set_tooltip", "tooltip"));
  // A missing tooltip becomes the empty text, which clears the tooltip.
  tray->icon->setToolTip(QString::fromStdString(tooltip.value_or("")));
  return null_body();
}

CommandResult set_title(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<PageTray> tray, tray_arg(app, call, "set_title"));
  BRENVO_TRY(const std::optional<std::string> title,
             page_api::optional_kept_text_arg(call_args(call), "set_title", "title"));
  tray->title = title.value_or("");
  return null_body();
}

CommandResult set_visible(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<PageTray> tray, tray_arg(app, call, "set_visible"));
  BRENVO_TRY(const bool visible, page_api::bool_arg(call_args(call), "set_visible", "visible"));
  // Hiding leaves the tray a live resource with the same id and rid; showing it again needs no new
  // tray.
  tray->icon->setVisible(visible);
  return null_body();
}

CommandResult set_show_menu_on_left_click(QtApp& app, CommandCall& call) {
  constexpr std::string_view kCommand = "set_show_menu_on_left_click";
  BRENVO_TRY(const std::shared_ptr<PageTray> tray, tray_arg(app, call, kCommand));
  // The value is written straight into the tray; deliver_click reads it at the next left click.
  BRENVO_TRY(tray->show_menu_on_left_click, page_api::bool_arg(call_args(call), kCommand, "onLeft"));
  return null_body();
}

CommandResult set_temp_dir_path(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<PageTray> tray, tray_arg(app, call, "set_temp_dir_path"));
  BRENVO_TRY(tray->temp_dir, page_api::optional_kept_text_arg(call_args(call), "set_temp_dir_path", "path"));
  return null_body();
}

// Template icons are a macOS notion (a mask the menu bar tints); here an icon is drawn as it is.
CommandResult set_icon_as_template(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const std::shared_ptr<PageTray> tray, tray_arg(app, call, "set_icon_as_template"));
  // The flag is still parsed, so a missing or non-boolean asTemplate is refused as it is
  // elsewhere, and is then ignored.
  BRENVO_TRY_STATUS(page_api::bool_arg(call_args(call), "set_icon_as_template", "asTemplate"));
  return null_body();
}

CommandResult set_icon_with_as_template(QtApp& app, CommandCall& call) {
  constexpr std::string_view kCommand = "set_icon_with_as_template";
  BRENVO_TRY(const std::shared_ptr<PageTray> tray, tray_arg(app, call, kCommand));
  BRENVO_TRY_STATUS(page_api::bool_arg(call_args(call), kCommand, "asTemplate"));
  // After asTemplate is parsed and ignored, this works like set_icon, and a missing icon clears
  // it.
  BRENVO_TRY(const std::optional<ResourceId> icon, page_api::optional_rid_arg(call_args(call), kCommand, "icon"));
  BRENVO_TRY_STATUS(set_tray_icon(app, call, *tray, icon));
  return null_body();
}

// Each row pairs a full command name and a shorter name with its handler; answer_here wraps
// handlers that return a CommandResult.
constexpr PageCommand kCommands[] = {
    {"plugin:tray|new", "new", answer_here<new_tray>},
    {"plugin:tray|get_by_id", "getById", answer_here<get_by_id>},
    {"plugin:tray|remove_by_id", "removeById", answer_here<remove_by_id>},
    {"plugin:tray|set_icon", "setIcon", answer_here<set_icon>},
    {"plugin:tray|set_menu", "setMenu", answer_here<set_menu>},
    {"plugin:tray|set_tooltip", "setTooltip", answer_here<set_tooltip>},
    {"plugin:tray|set_title", "setTitle", answer_here<set_title>},
    {"plugin:tray|set_visible", "setVisible", answer_here<set_visible>},
    {"plugin:tray|set_show_menu_on_left_click", "setShowMenuOnLeftClick",
     answer_here<set_show_menu_on_left_click>},
    {"plugin:tray|set_temp_dir_path", "setTempDirPath", answer_here<set_temp_dir_path>},
    {"plugin:tray|set_icon_as_template", "setIconAsTemplate", answer_here<set_icon_as_template>},
    {"plugin:tray|set_icon_with_as_template", "setIconWithAsTemplate", answer_here<set_icon_with_as_template>},
};

}  // namespace

const PageNamespace& tray_page_api() {
  // Static and constexpr, so the table exists once and needs no set-up at run time.
  static constexpr PageNamespace kNamespace{"tray", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
