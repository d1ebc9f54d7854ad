#pragma once

// The menus a page makes (plugin:menu|…) as plain data: the kinds of entry, the built-in
// ("predefined") items, the options of plugin:menu|new and the keyboard accelerators, checked
// here so that the native menus are only ever built from valid values. Every menu entry lives in
// the resource table under the kind "menu" (menus and their items alike). Any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/command_frame.h"
#include "shell/page_api/resources.h"

namespace brenvo::shell::page_api {

inline constexpr std::string_view kMenuKind = "menu";

// The page event of a chosen menu item: payload {id, rid, checked?}, sent to the web view that
// made the item.
inline constexpr std::string_view kMenuEvent = "menu://event";

// Bounds that keep menus small: entries one menu holds, submenus on any chain of submenus within
// submenus (kept by every change, menu_links.h), and entries (menus and items) a web view holds
// at once. A text is at most kMaxObjectText bytes (object_args.h).
inline constexpr std::size_t kMaxMenuEntries = 1000;
inline constexpr std::size_t kMaxMenuDepth = 16;
inline constexpr ResourceCap kMenuEntryCap{"menu entries", 4096};

enum class MenuEntryKind { Menu, Submenu, Item, Check, Predefined };

// "menu", "submenu", "menuitem", "check", "predefined"
std::string_view menu_entry_kind_name(MenuEntryKind kind);
std::optional<MenuEntryKind> menu_entry_kind_from_name(std::string_view name);
inline bool holds_entries(MenuEntryKind kind) { return kind == MenuEntryKind::Menu || kind == MenuEntryKind::Submenu; }

// The built-in items: edit actions on the page of the window the menu shows in, and window actions.
enum class PredefinedItem { Separator, Undo, Redo, Cut, Copy, Paste, SelectAll, Minimize, Maximize, CloseWindow };
// "separator", "undo", "redo", "cut", "copy", "paste", "select_all", "minimize", "maximize", "close_window"
std::string_view predefined_item_name(PredefinedItem item);
std::optional<PredefinedItem> predefined_item_from_name(std::string_view name);
// The English label a built-in item shows unless the page gives its own.
std::string_view predefined_item_text(PredefinedItem item);

struct MenuEntryOptions;
// An entry a menu is made with or given: one the page made before (its id), or a new one.
using MenuChild = std::variant<ResourceId, std::shared_ptr<MenuEntryOptions>>;

struct MenuEntryOptions {
  MenuEntryKind kind = MenuEntryKind::Item;
  std::optional<std::string> id;  // the page's own id, sent back in events; else one is made
  std::string text;
  bool enabled = true;
  bool checked = false;                     // check items
  std::optional<std::string> accelerator;   // normalized (see normalize_accelerator)
  std::optional<ResourceId> icon;           // an image
  PredefinedItem predefined = PredefinedItem::Separator;
  std::vector<MenuChild> items;             // menus and submenus
};

// plugin:menu|new {kind, options}: options is an object (or absent) with id, text, enabled,
// checked, accelerator, icon (image id), item (predefined name), items (array of ids or option
// objects with their own "kind", nested at most kMaxMenuDepth deep).
Result<MenuEntryOptions, CommandError> menu_entry_from_new_args(const nlohmann::json& args);
// The entries an append, prepend or insert names: "items", one id or an array of them.
Result<std::vector<ResourceId>, CommandError> menu_items_arg(const nlohmann::json& args, std::string_view command);

// An accelerator as pages write it ("CmdOrCtrl+Shift+K", "Alt+F4", "Ctrl+Plus") in the portable
// text of key sequences ("Ctrl+Shift+K"): modifiers first (Ctrl, Alt, Shift, Meta), then one key.
Result<std::string> normalize_accelerator(std::string_view accelerator);

// The page's own id of an entry: up to 256 bytes of any text; empty is refused.
Status check_entry_id(std::string_view id);

}  // namespace brenvo::shell::page_api
