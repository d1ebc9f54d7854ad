/*
 * Turns the arguments of plugin:menu|new into a tree of MenuEntryOptions and checks menu arguments
 * of other commands. parse_entry reads one entry's fields and hands its items to parse_children,
 * which calls parse_entry again for each inline entry; both carry a depth and one running count of
 * entries, so one request cannot build an unbounded tree. The kind and predefined tables map names
 * both ways, and normalize_accelerator rewrites a shortcut into one canonical text.
 */
#include "shell/page_api/menu_items.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "shell/page_api/object_args.h"

namespace brenvo::shell::page_api {
namespace {

using nlohmann::json;

// Each kind with the name pages write for it; the lookups in both directions scan this table.
constexpr std::array<std::pair<MenuEntryKind, std::string_view>, 5> kKindNames = {{
    {MenuEntryKind::Menu, "menu"},
    {MenuEntryKind::Submenu, "submenu"},
    {MenuEntryKind::Item, "menuitem"},
    {MenuEntryKind::Check, "check"},
    {MenuEntryKind::Predefined, "predefined"},
}};

struct PredefinedName {
  PredefinedItem item;
  std::string_view name;
  std::string_view text;
};

// Each predefined item with its page name and the text it shows when the page gives none; the
// separator shows no text.
constexpr std::array<PredefinedName, 10> kPredefined = {{
    {PredefinedItem::Separator, "separator", ""},
    {PredefinedItem::Undo, "undo", "Undo"},
    {PredefinedItem::Redo, "redo", "Redo"},
    {PredefinedItem::Cut, "cut", "Cut"},
    {PredefinedItem::Copy, "copy", "Copy"},
    {PredefinedItem::Paste, "paste", "Paste"},
    {PredefinedItem::SelectAll, "select_all", "Select All"},
    {PredefinedItem::Minimize, "minimize", "Minimize"},
    {PredefinedItem::Maximize, "maximize", "Maximize"},
    {PredefinedItem::CloseWindow, "close_window", "Close Window"},
}};

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Declared ahead because parse_children and parse_entry call each other.
Result<MenuEntryOptions, CommandError> parse_entry(MenuEntryKind kind, const json& options, std::size_t depth,
                                                   std::size_t& entries);

Result<std::vector<MenuChild>, CommandError> parse_children(const json& items, std::size_t depth, std::size_t& entries) {
  if (!items.is_array()) return Failure{bad_object_arg("new", "items", "expected an array of menu entries")};
  // depth counts the levels above this list: the top entry's items are read at 0 and each inline
  // submenu's at one more, so nesting is bounded before any entry of this level is read.
  if (depth >= kMaxMenuDepth) {
    return fail_command("Menus may nest at most " + std::to_string(kMaxMenuDepth) + " submenus deep");
  }
  std::vector<MenuChild> children;
  for (const json& item : items) {
    // entries is shared by reference across the whole tree, so the limit counts every entry of the
    // request together, resource ids included.
    if (++entries > kMaxMenuEntries) {
      return fail_command("A menu may be made with at most " + std::to_string(kMaxMenuEntries) + " entries");
    }
    // A whole number names an existing entry by resource id; it is wrapped in an object so rid_arg
    // checks it like a named argument.
    if (whole_number(item)) {
      BRENVO_TRY(ResourceId rid, rid_arg(json{{"items", item}}, "new", "items"));
      children.emplace_back(rid);
      continue;
    }
    if (!item.is_object()) {
      return Failure{bad_object_arg("new", "items", "expected a resource id or an object for each entry")};
    }
    const json* kind_value = find_arg(item, "kind");
    // Without a kind, the entry's fields choose one in this order: "item" makes it predefined,
    // "items" a submenu, "checked" a check, anything else a menuitem. A kind that is not a string
    // becomes unknown and fails below.
    std::optional<MenuEntryKind> kind = MenuEntryKind::Item;
    if (kind_value != nullptr) {
      kind = kind_value->is_string() ? menu_entry_kind_from_name(kind_value->get<std::string>()) : std::nullopt;
    } else if (find_arg(item, "item") != nullptr) {
      kind = MenuEntryKind::Predefined;
    } else if (find_arg(item, "items") != nullptr) {
      kind = MenuEntryKind::Submenu;
    } else if (find_arg(item, "checked") != nullptr) {
      kind = MenuEntryKind::Check;
    }
    // A top-level menu cannot sit inside another entry.
    if (!kind || *kind == MenuEntryKind::Menu) {
      return Failure{bad_object_arg("new", "kind", "an entry is a submenu, menuitem, check or predefined")};
    }
    BRENVO_TRY(MenuEntryOptions child, parse_entry(*kind, item, depth + 1, entries));
    children.emplace_back(std::make_shared<MenuEntryOptions>(std::move(child)));
  }
  return children;
}

Result<MenuEntryOptions, CommandError> parse_entry(MenuEntryKind kind, const json& options, std::size_t depth,
                                                   std::size_t& entries) {
  constexpr std::string_view kCommand = "new";
  static const json kNoOptions = json::object();
  // Null options count as an empty object, so an entry given no options gets the defaults.
  const json& given = options.is_null() ? kNoOptions : options;
  if (!given.is_object()) return Failure{bad_object_arg(kCommand, "options", "expected an object")};
  MenuEntryOptions entry;
  entry.kind = kind;
  BRENVO_TRY(entry.id, optional_text_arg(given, kCommand, "id"));
  if (entry.id) {
    BRENVO_TRY_STATUS(check_entry_id(*entry.id));
  }
  BRENVO_TRY(std::optional<std::string> text, optional_kept_text_arg(given, kCommand, "text"));
  // enabled and checked are set only when present, so otherwise the defaults of MenuEntryOptions
  // stay.
  if (find_arg(given, "enabled") != nullptr) {
    BRENVO_TRY(entry.enabled, bool_arg(given, kCommand, "enabled"));
  }
  if (find_arg(given, "checked") != nullptr) {
    BRENVO_TRY(entry.checked, bool_arg(given, kCommand, "checked"));
  }
  BRENVO_TRY(std::optional<std::string> accelerator, optional_text_arg(given, kCommand, "accelerator"));
  if (accelerator) {
    BRENVO_TRY(entry.accelerator, normalize_accelerator(*accelerator));
  }
  BRENVO_TRY(entry.icon, optional_rid_arg(given, kCommand, "icon"));
  // A predefined entry must name its item; without text of its own it takes the table's, so {item:
  // "select_all"} shows "Select All".
  if (kind == MenuEntryKind::Predefined) {
    BRENVO_TRY(const std::string name, text_arg(given, kCommand, "item"));
    const auto item = predefined_item_from_name(name);
    if (!item) return fail_command("There is no predefined menu item \"" + name + "\"");
    entry.predefined = *item;
    if (!text) text = std::string(predefined_item_text(*item));
  }
  entry.text = text.value_or("");
  // A null items field counts as absent; items on a kind that holds no entries fail rather than
  // being dropped.
  if (const json* items = find_arg(given, "items"); items != nullptr && !items->is_null()) {
    if (!holds_entries(kind)) return Failure{bad_object_arg(kCommand, "items", "only a menu or submenu holds items")};
    BRENVO_TRY(entry.items, parse_children(*items, depth, entries));
  }
  return entry;
}

}  // namespace

// An unknown value falls back to "menuitem"; predefined_item_name falls back to "separator" and
// predefined_item_text to no text.
std::string_view menu_entry_kind_name(MenuEntryKind kind) {
  for (const auto& [each, name] : kKindNames) {
    if (each == kind) return name;
  }
  return "menuitem";
}

std::optional<MenuEntryKind> menu_entry_kind_from_name(std::string_view name) {
  for (const auto& [kind, each] : kKindNames) {
    if (each == name) return kind;
  }
  return std::nullopt;
}

std::string_view predefined_item_name(PredefinedItem item) {
  for (const PredefinedName& each : kPredefined) {
    if (each.item == item) return each.name;
  }
  return "separator";
}

std::optional<PredefinedItem> predefined_item_from_name(std::string_view name) {
  for (const PredefinedName& each : kPredefined) {
    if (each.name == name) return each.item;
  }
  return std::nullopt;
}

std::string_view predefined_item_text(PredefinedItem item) {
  for (const PredefinedName& each : kPredefined) {
    if (each.item == item) return each.text;
  }
  return "";
}

Status check_entry_id(std::string_view id) {
  // Only the length is checked; an id may hold any bytes.
  if (id.empty()) return fail("A menu entry's id must not be empty");
  if (id.size() > 256) return fail("A menu entry's id may be at most 256 bytes long");
  return {};
}

Result<MenuEntryOptions, CommandError> menu_entry_from_new_args(const json& args) {
  BRENVO_TRY(const std::string kind_name, text_arg(args, "new", "kind"));
  const auto kind = menu_entry_kind_from_name(kind_name);
  if (!kind) {
    return Failure{bad_object_arg("new", "kind", "expected menu, submenu, menuitem, check or predefined, not \"" +
                                                     kind_name + "\"")};
  }
  static const json kNoOptions = json::object();
  const json* options = find_arg(args, "options");
  std::size_t entries = 0;
  // The top entry is read at depth 0 with a fresh count; a missing options field counts as an
  // empty object.
  return parse_entry(*kind, options ? *options : kNoOptions, 0, entries);
}

Result<std::vector<ResourceId>, CommandError> menu_items_arg(const json& args, std::string_view command) {
  const json* items = find_arg(args, "items");
  // A single whole number is taken as a list of one entry.
  if (items != nullptr && whole_number(*items)) {
    BRENVO_TRY(ResourceId rid, rid_arg(args, command, "items"));
    return std::vector<ResourceId>{rid};
  }
  // An array must be non-empty and hold at most kMaxMenuEntries elements; each is checked as a
  // resource id on its own, so one bad element fails the whole list.
  if (items == nullptr || !items->is_array() || items->empty() || items->size() > kMaxMenuEntries) {
    return Failure{bad_object_arg(command, "items", "expected a menu entry's id or a non-empty array of them")};
  }
  std::vector<ResourceId> rids;
  for (const json& item : *items) {
    BRENVO_TRY(ResourceId rid, rid_arg(json{{"items", item}}, command, "items"));
    rids.push_back(rid);
  }
  return rids;
}

Result<std::string> normalize_accelerator(std::string_view accelerator) {
  const std::string bad = "\"" + std::string(accelerator) + "\" is not an accelerator";
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The `<=` also yields the part after the last '+', so "Ctrl+" ends in an empty part and fails;
  // a plus key is written "plus".
  while (start <= accelerator.size()) {
    std::size_t plus = accelerator.find('+', start);
    if (plus == std::string_view::npos) plus = accelerator.size();
    parts.emplace_back(accelerator.substr(start, plus - start));
    start = plus + 1;
  }
  if (parts.size() < 1 || parts.back().empty()) return fail(bad);
  bool ctrl = false, alt = false, shift = false, meta = false;
  // Every part but the last is a modifier, matched without regard to case; a repeated modifier
  // only sets its flag again.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string name = lower(parts[i]);
    if (name == "ctrl" || name == "control" || name == "cmdorctrl" || name == "commandorcontrol") {
      ctrl = true;
    } else if (name == "alt" || name == "option") {
      alt = true;
    } else if (name == "shift") {
      shift = true;
    } else if (name == "super" || name == "meta" || name == "cmd" || name == "command") {
      meta = true;
    } else {
      return fail(bad + ": unknown modifier \"" + parts[i] + "\"");
    }
  }
  // The key is tried against the named keys, then as a single printable non-space character
  // (upper-cased), then as F1 to F24.
  const std::string key = lower(parts.back());
  std::string key_text;
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"plus", "+"},          {"space", "Space"},       {"tab", "Tab"},         {"enter", "Return"},
      {"return", "Return"},   {"esc", "Esc"},           {"escape", "Esc"},      {"backspace", "Backspace"},
      {"delete", "Del"},      {"del", "Del"},           {"insert", "Ins"},      {"home", "Home"},
      {"end", "End"},         {"pageup", "PgUp"},       {"pagedown", "PgDown"}, {"up", "Up"},
      {"down", "Down"},       {"left", "Left"},         {"right", "Right"},     {"arrowup", "Up"},
      {"arrowdown", "Down"},  {"arrowleft", "Left"},    {"arrowright", "Right"}};
  for (const auto& [name, text] : kNamed) {
    if (key == name) key_text = text;
  }
  if (key_text.empty() && key.size() == 1 && std::isprint(static_cast<unsigned char>(key[0])) && key[0] != ' ') {
    key_text = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
  }
  // "f12" gives F12; "f0" and "f25" fit the pattern but not the range and fail as unknown keys,
  // while "f" alone was already taken as the letter F.
  if (key_text.empty() && key.size() >= 2 && key.size() <= 3 && key[0] == 'f' &&
      std::all_of(key.begin() + 1, key.end(), [](unsigned char c) { return std::isdigit(c); })) {
    const int number = std::stoi(key.substr(1));
    if (number >= 1 && number <= 24) key_text = "F" + std::to_string(number);
  }
  if (key_text.empty()) return fail(bad + ": unknown key \"" + parts.back() + "\"");
  // Modifiers are written in a fixed order whatever order the page used, so "shift+CmdOrCtrl+a"
  // becomes "Ctrl+Shift+A".
  std::string out;
  if (ctrl) out += "Ctrl+";
  if (alt) out += "Alt+";
  if (shift) out += "Shift+";
  if (meta) out += "Meta+";
  return out + key_text;
}

}  // namespace brenvo::shell::page_api
