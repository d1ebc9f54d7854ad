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
#include "shell/qt/page_api/page_images.h"
#include "shell/qt/page_api/page_menus.h"
#include "shell/qt/page_api/page_objects.h"
#include "shell/qt/app/qt_app.h"

namespace brenvo::shell::qt {
namespace {

using nlohmann::json;
using page_api::ResourceId;

// One tray a page made. The resource table holds it by `rid`, and `PageTrays` knows it weakly by
// `id`. Holding `menu` and `image` shared keeps the QMenu given to `setContextMenu` and the icon's
// image alive for as long as the tray uses them.
struct PageTray {
  std::string id;
  std::string owner;
  ResourceId rid = 0;
  QPointer<QSystemTrayIcon> icon;
  std::shared_ptr<MenuEntry> menu;
  std::shared_ptr<page_api::PageImage> image;
  std::string title;                    // kept: a tray on this desktop shows no title
  std::optional<std::string> temp_dir;  // kept: icons go to the tray directly, no file is written
  bool show_menu_on_left_click = true;

  ~PageTray() {
    // The QPointer is null once the QSystemTrayIcon has been deleted elsewhere, and then there is
    // nothing to hide or detach.
    if (!icon) return;
    icon->hide();  // gone from the tray now, not when the event loop next runs
    // This detaches the context menu before the icon's deferred deletion, so the icon keeps no
    // pointer to a QMenu that may end with this tray's `menu`.
    icon->setContextMenu(nullptr);
    icon->deleteLater();
  }
};

// Trays by their id, held weakly: a tray ends when its page lets go of it or its document goes.
struct PageTrays {
  std::map<std::string, std::weak_ptr<PageTray>, std::less<>> by_id;
  std::uint64_t next = 1;

  // An id whose tray has ended is erased here, on lookup, and answered as absent. Expired entries
  // stay in the map until someone looks them up.
  std::shared_ptr<PageTray> find(std::string_view id) {
    const auto found = by_id.find(id);
    if (found == by_id.end()) return nullptr;
    auto tray = found->second.lock();
    if (!tray) by_id.erase(found);
    return tray;
  }
};

// Every tray command reaches the id map through this call. `new_tray` checks ids against that map,
// so an id taken by any page's live tray is refused.
std::shared_ptr<PageTrays> page_trays(QtApp& app) { return app.managed_state().manage(std::make_shared<PageTrays>()); }

// A call whose args are not JSON reads as having no arguments, so each argument helper sees an
// empty object.
const json& args_of(const CommandCall& call) {
  static const json kNoArgs = json::object();
  const auto* args = std::get_if<json>(&call.args);
  return args ? *args : kNoArgs;
}

// The tray is held weakly, so a click arriving after the tray ended delivers nothing. For example,
// `Trigger` (left click) pops the menu when enabled and still sends Click/Left, and `Context`
// sends Click/Right. `Unknown` sends no event, and `buttonState` is always "Up".
void deliver_click(QtApp& app, const std::weak_ptr<PageTray>& weak, QSystemTrayIcon::ActivationReason reason) {
  const auto tray = weak.lock();
  if (!tray) return;
  std::string_view type = "Click";
  std::string_view button = "Left";
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      // With no window, the menu's built-in edit items have no page to act on.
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
      return;
  }
  app.deliver_page_event(page_api::kTrayEvent,
                         json{{"id", tray->id}, {"rid", tray->rid}, {"type", type}, {"button", button},
                              {"buttonState", "Up"}},
                         tray->owner);
}

// No rid clears the menu. A rid must name an entry owned by the caller's document whose kind holds
// entries, so a plain item is refused. On any failure the tray keeps its old menu.
Status set_tray_menu(QtApp& app, const CommandCall& call, PageTray& tray, std::optional<ResourceId> rid) {
  std::shared_ptr<MenuEntry> menu;
  if (rid) {
    BRENVO_TRY(menu, app.page_resources().get_owned<MenuEntry>(resource_owner(app, call), *rid, page_api::kMenuKind));
    if (!page_api::holds_entries(menu->kind)) return fail("Menu entry " + std::to_string(*rid) + " is not a menu");
  }
  // The shared pointer is stored before `setContextMenu`, so the QMenu handed to the icon is
  // already kept alive by the tray.
  tray.menu = std::move(menu);
  tray.icon->setContextMenu(tray.menu ? tray.menu->menu.get() : nullptr);
  return {};
}

// No rid clears the icon to an empty QIcon. A rid must be an image the caller's document owns, and
// on failure the old icon stays.
Status set_tray_icon(QtApp& app, const CommandCall& call, PageTray& tray, std::optional<ResourceId> rid) {
  std::shared_ptr<page_api::PageImage> image;
  if (rid) {
    BRENVO_TRY(image, app.page_resources().get_owned<page_api::PageImage>(resource_owner(app, call), *rid,
                                                                          page_api::kImageKind));
  }
  tray.image = std::move(image);
  tray.icon->setIcon(tray.image ? icon_of(*tray.image) : QIcon());
  return {};
}

CommandResult new_tray(QtApp& app, const CommandCall& call) {
  BRENVO_TRY(page_api::TrayOptions options, page_api::tray_options_from_new_args(args_of(call)));
  const auto trays = page_trays(app);
  std::string id = options.id.value_or("");
  // A missing or empty id is generated. For example, if a page already named a tray "tray-1", the
  // first generated id skips it and becomes "tray-2", and `next` is then 3.
  if (id.empty()) {
    do id = "tray-" + std::to_string(trays->next++);
    while (trays->find(id));
  } else if (trays->find(id)) {
    return fail_command("A tray with id \"" + id + "\" exists already");
  }
  auto tray = std::make_shared<PageTray>();
  tray->id = id;
  tray->owner = call.webview_label;
  tray->icon = new QSystemTrayIcon();
  tray->show_menu_on_left_click = options.show_menu_on_left_click;
  tray->title = options.title.value_or("");
  tray->temp_dir = options.temp_dir_path;
  // Returning here drops the only strong hold, so the destructor hides and disposes of the icon,
  // which was never shown.
  if (Status icon = set_tray_icon(app, call, *tray, options.icon); !icon) return fail_command(icon.error());
  if (Status menu = set_tray_menu(app, call, *tray, options.menu); !menu) return fail_command(menu.error());
  if (options.tooltip) tray->icon->setToolTip(QString::fromStdString(*options.tooltip));
  // Over the page's cap the tray ends here, never shown.
  auto rid = app.page_resources().add(resource_owner(app, call), std::string(page_api::kTrayKind), tray,
                                      page_api::kTrayCap);
  if (!rid) return fail_command(rid.error());
  tray->rid = *rid;
  // The connection holds the tray weakly so it does not keep the tray alive. With the icon as its
  // context, the connection ends when the icon is deleted.
  std::weak_ptr<PageTray> weak = tray;
  QObject::connect(tray->icon.data(), &QSystemTrayIcon::activated, tray->icon.data(),
                   [&app, weak](QSystemTrayIcon::ActivationReason reason) { deliver_click(app, weak, reason); });
  // Where the desktop has no tray the icon stays invisible; the page's tray still exists.
  tray->icon->show();
  // The id is registered only after every step succeeded, so a failed `new` leaves no id taken.
  trays->by_id[id] = tray;
  return to_json_text(json{{"rid", tray->rid}, {"id", id}});
}

CommandResult tray_command(QtApp& app, CommandCall& call) {
  // The namespace prefix is cut off, so the command name is assumed to start with "plugin:tray|".
  const std::string_view command = std::string_view(call.name).substr(std::string_view("plugin:tray|").size());
  const json& args = args_of(call);
  if (command == "new") return new_tray(app, call);
  if (command == "get_by_id" || command == "remove_by_id") {
    BRENVO_TRY(const std::string id, page_api::text_arg(args, command, "id"));
    auto tray = page_trays(app)->find(id);
    // Another page's tray is none of this page's business: answered as absent.
    const page_api::ResourceOwner owner = resource_owner(app, call);
    // `find` searches every page's trays, so this also checks that the caller's document owns the
    // tray.
    if (tray && !app.page_resources().get_owned<PageTray>(owner, tray->rid, page_api::kTrayKind)) tray.reset();
    if (command == "get_by_id") return tray ? to_json_text(tray->rid) : null_body();
    if (!tray) return fail_command("There is no tray with id \"" + id + "\"");
    const ResourceId rid = tray->rid;
    // The local strong hold is dropped first, so once the table releases the tray it ends and its
    // icon is hidden at once.
    tray.reset();
    if (Status closed = app.page_resources().close(owner, rid); !closed) return fail_command(closed.error());
    return null_body();
  }
  // Every other command names its tray by rid, and the rid must belong to the caller's document.
  BRENVO_TRY(const ResourceId rid, page_api::rid_arg(args, command));
  auto found = app.page_resources().get_owned<PageTray>(resource_owner(app, call), rid, page_api::kTrayKind);
  if (!found) return fail_command(found.error());
  PageTray& tray = **found;
  // Turns a setter's Status into either its error or an empty answer.
  const auto status = [](Status done) -> CommandResult {
    if (!done) return fail_command(done.error());
    return null_body();
  };
  if (command == "set_icon") {
    BRENVO_TRY(const std::optional<ResourceId> icon, page_api::optional_rid_arg(args, command, "icon"));
    return status(set_tray_icon(app, call, tray, icon));
  }
  if (command == "set_menu") {
    BRENVO_TRY(const std::optional<ResourceId> menu, page_api::optional_rid_arg(args, command, "menu"));
    return status(set_tray_menu(app, call, tray, menu));
  }
  if (command == "set_tooltip") {
    BRENVO_TRY(const std::optional<std::string> tooltip, page_api::optional_kept_text_arg(args, command, "tooltip"));
    // A missing tooltip clears it.
    tray.icon->setToolTip(QString::fromStdString(tooltip.value_or("")));
    return null_body();
  }
  if (command == "set_title") {
    BRENVO_TRY(const std::optional<std::string> title, page_api::optional_kept_text_arg(args, command, "title"));
    // Only stored; nothing on screen changes.
    tray.title = title.value_or("");
    return null_body();
  }
  if (command == "set_visible") {
    BRENVO_TRY(const bool visible, page_api::bool_arg(args, command, "visible"));
    tray.icon->setVisible(visible);
    return null_body();
  }
  if (command == "set_show_menu_on_left_click") {
    BRENVO_TRY(tray.show_menu_on_left_click, page_api::bool_arg(args, command, "onLeft"));
    return null_body();
  }
  if (command == "set_temp_dir_path") {
    BRENVO_TRY(tray.temp_dir, page_api::optional_kept_text_arg(args, command, "path"));
    return null_body();
  }
  // Template icons are a macOS notion (a mask the menu bar tints); here an icon is drawn as it is.
  if (command == "set_icon_as_template") {
    // The flag is still checked for form, then ignored.
    BRENVO_TRY_STATUS(page_api::bool_arg(args, command, "asTemplate"));
    return null_body();
  }
  if (command == "set_icon_with_as_template") {
    BRENVO_TRY_STATUS(page_api::bool_arg(args, command, "asTemplate"));
    // The template flag is ignored, and the icon is set as with `set_icon`.
    BRENVO_TRY(const std::optional<ResourceId> icon, page_api::optional_rid_arg(args, command, "icon"));
    return status(set_tray_icon(app, call, tray, icon));
  }
  // Unknown command names end here.
  return fail_command("Command " + call.name + " is not available in this shell");
}

}  // namespace

// Each tray call is answered exactly once, with the result or the failure of `tray_command`.
void run_tray_command(QtApp& app, CommandCall& call) { answer_invoke(call, tray_command(app, call)); }

}  // namespace brenvo::shell::qt
