#pragma once

// The tray icons a page makes (plugin:tray|…) as plain data: the options of plugin:tray|new and
// the tray id rules. A page's tray lives in the resource table under the kind "tray" and is also
// found by its id text. Any thread.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "shell/command_frame.h"
#include "shell/page_api/resources.h"

namespace brenvo::shell::page_api {

inline constexpr std::string_view kTrayKind = "tray";

// The page event of a click on a page's tray icon: payload {id, rid, type, button, buttonState},
// sent to the web view that made the tray.
inline constexpr std::string_view kTrayEvent = "tray://event";

// What one web view holds at once.
inline constexpr ResourceCap kTrayCap{"trays", 16};

struct TrayOptions {
  std::optional<std::string> id;  // else one is made
  std::optional<ResourceId> icon;  // an image
  std::optional<ResourceId> menu;  // a menu
  std::optional<std::string> tooltip;
  std::optional<std::string> title;
  bool show_menu_on_left_click = true;
  std::optional<std::string> temp_dir_path;
};

// plugin:tray|new {options: {id, icon, menu, tooltip, title, showMenuOnLeftClick, tempDirPath}};
// the texts are of at most kMaxObjectText bytes.
Result<TrayOptions, CommandError> tray_options_from_new_args(const nlohmann::json& args);

// A tray id: 1 to 64 letters, digits, '-', '_', '.' or ':'.
Status check_tray_id(std::string_view id);

}  // namespace brenvo::shell::page_api
