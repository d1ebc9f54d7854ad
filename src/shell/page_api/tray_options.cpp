/*
 * Reads the options of plugin:tray|new from the call's JSON into TrayOptions and checks tray ids.
 * Reading stops at the first bad field, with that helper's failure.
 */
#include "shell/page_api/tray_options.h"

#include <algorithm>
#include <cctype>

#include "shell/page_api/object_args.h"

namespace brenvo::shell::page_api {

Status check_tray_id(std::string_view id) {
  // Casting to unsigned char keeps bytes above 127 from reaching isalnum as negative values.
  const bool allowed = std::all_of(id.begin(), id.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ':';
  });
  // all_of holds for an empty id, so the empty case needs its own test; size counts bytes.
  if (id.empty() || id.size() > 64 || !allowed) {
    return fail("A tray id is 1 to 64 letters, digits, '-', '_', '.' or ':'");
  }
  return {};
}

Result<TrayOptions, CommandError> tray_options_from_new_args(const nlohmann::json& args) {
  constexpr std::string_view kCommand = "new";
  static const nlohmann::json kNoOptions = nlohmann::json::object();
  const nlohmann::json* given = find_arg(args, "options");
  // A missing or null options argument reads as an empty object, so every field keeps its default.
  if (given == nullptr || given->is_null()) given = &kNoOptions;
  if (!given->is_object()) return Failure{bad_object_arg(kCommand, "options", "expected an object")};
  TrayOptions options;
  BRENVO_TRY(options.id, optional_text_arg(*given, kCommand, "id"));
  if (options.id) {
    BRENVO_TRY_STATUS(check_tray_id(*options.id));
  }
  BRENVO_TRY(options.icon, optional_rid_arg(*given, kCommand, "icon"));
  BRENVO_TRY(options.menu, optional_rid_arg(*given, kCommand, "menu"));
  BRENVO_TRY(options.tooltip, optional_kept_text_arg(*given, kCommand, "tooltip"));
  BRENVO_TRY(options.title, optional_kept_text_arg(*given, kCommand, "title"));
  BRENVO_TRY(options.temp_dir_path, optional_kept_text_arg(*given, kCommand, "tempDirPath"));
  // An absent key keeps the default of true; a present one must be a boolean.
  if (find_arg(*given, "showMenuOnLeftClick") != nullptr) {
    BRENVO_TRY(options.show_menu_on_left_click, bool_arg(*given, kCommand, "showMenuOnLeftClick"));
  }
  return options;
}

}  // namespace brenvo::shell::page_api
