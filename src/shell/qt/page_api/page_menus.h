#pragma once

// A page's menu entry on Qt: a menu or submenu (a QMenu) or an item (a QAction), with the
// entries a menu holds. Entries are shared: a menu keeps its entries alive, and one entry may
// sit in several menus, so an entry counts in its web view's ledger from when it is made until it
// ends, whether the page still holds it by id or not, and so does its icon's copy of an image.
// GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QPoint>

#include "shell/page_api/images.h"
#include "shell/page_api/menu_items.h"
#include "shell/page_api/menu_links.h"

namespace brenvo::shell::qt {

class QtApp;
class WebViewWindow;

// Its kind, ids and the entries it holds are its links (page_api/menu_links.h).
struct MenuEntry : page_api::MenuLinks<MenuEntry> {
  page_api::PredefinedItem predefined = page_api::PredefinedItem::Separator;
  std::string owner;  // the web view that made it: its events go there
  std::unique_ptr<QMenu, void (*)(QMenu*)> menu{nullptr, [](QMenu* m) { m->deleteLater(); }};
  std::unique_ptr<QAction, void (*)(QAction*)> action{nullptr, [](QAction* a) { a->deleteLater(); }};
  std::shared_ptr<page_api::PageImage> icon;
  page_api::LedgerShare icon_weight;  // the icon's copy of `icon`'s pixels, under kImageCap
  page_api::LedgerShare weight;       // the entry itself, under kMenuEntryCap

  // What stands for the entry inside a menu: the item, or the submenu's own action.
  QAction* item_action() const { return action ? action.get() : menu->menuAction(); }
};

// Shows `menu` (a menu or submenu) at `global`, without waiting for the choice; its built-in
// edit items then act on `window`'s page.
void popup_menu(MenuEntry& menu, WebViewWindow* window, QPoint global);

}  // namespace brenvo::shell::qt
