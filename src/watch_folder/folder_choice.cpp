/*
 * Lets the user choose the watched folder in a native dialog and reports the stored choice. A pick
 * runs the dialog, requires an absolute path to an existing folder, refuses a root or the profile
 * folder through check_pick_allowed, and only then saves the choice with save_watch_config,
 * answering with the folder's label. The status reads the stored choice and opens it with
 * open_watch_root, so it judges the folder that actually opens rather than the stored text. Both
 * answers are JSON built by hand with write_json_field, which counts on the buffer starting with
 * "{".
 */
#include "watch_folder/folder_choice.h"

#include <variant>

#include "base/utf8.h"
#include "formats/json.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "watch_folder/document_rules.h"
#include "watch_folder/watch_config.h"

namespace brenvo::watch_folder {
namespace {

// An empty split counts as having no parent, like a path whose last part is of the Root or Prefix
// kind.
bool has_no_parent(const std::string& path) {
  const auto parts = platform::split_path_components(path);
  if (parts.empty()) return true;
  const auto kind = parts.back().kind;
  return kind == platform::PathComponent::Kind::Root || kind == platform::PathComponent::Kind::Prefix;
}

// Parts must match in count, kind and exact text, so names that differ only in letter case count
// as different folders.
bool same_components(const std::string& a, const std::string& b) {
  const auto left = platform::split_path_components(a);
  const auto right = platform::split_path_components(b);
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (left[i].kind != right[i].kind || left[i].text != right[i].text) return false;
  }
  return true;
}

// A comma is added only once something follows the opening "{", so the first field gets none.
// `value_json` is inserted unchanged and must already be JSON text: a quoted string, true, false
// or null.
void write_json_field(std::string& out, std::string_view key, std::string_view value_json) {
  if (out.size() > 1) out += ',';
  out += formats::to_json_string(key);
  out += ':';
  out += value_json;
}

}  // namespace

const char* check_folder_allowed(const std::string& picked, const std::optional<std::string>& picked_real,
                                 const std::optional<std::string>& profile) {
  // A path that only leads to a root ("/..", a link to "/") is the whole disk as well.
  if (has_no_parent(picked) || (picked_real && has_no_parent(*picked_real))) return kWholeDisk;
  // Without a known profile folder, only the root check applies.
  if (!profile) return nullptr;
  const auto profile_real = platform::resolve_real_path(*profile);
  // Each side is compared in the same form: a canonical path against a raw one could differ even
  // for the same folder.
  const bool equal = picked_real && profile_real ? same_components(*picked_real, *profile_real)
                                                 : same_components(picked, *profile);
  return equal ? kWholeHome : nullptr;
}

const char* check_pick_allowed(const std::string& picked, const std::optional<std::string>& profile) {
  // If the path does not resolve, the check receives no canonical form and tests only the path as
  // given.
  auto picked_real = platform::resolve_real_path(picked);
  return check_folder_allowed(picked, picked_real ? std::optional(std::move(*picked_real)) : std::nullopt,
                              profile);
}

std::string folder_label(std::string_view path) {
  const auto last = platform::last_component(path);
  if (!last || last->empty() || !is_valid_utf8(*last)) return "folder";
  return *last;
}

std::string serialize_pick_result(const PickResult& result) {
  std::string out = "{";
  write_json_field(out, "path_label", formats::to_json_string(result.path_label));
  out += '}';
  return out;
}

std::string serialize_watch_status(const WatchStatus& status) {
  std::string out = "{";
  write_json_field(out, "configured", status.configured ? "true" : "false");
  write_json_field(out, "path_label", status.path_label ? formats::to_json_string(*status.path_label) : "null");
  write_json_field(out, "available", status.available ? "true" : "false");
  out += '}';
  return out;
}

shell::CommandResult pick_watch_folder(shell::AppHandle& app) {
  const auto dialogs = app.lookup_managed_state<shell::DialogService>();
  // The shell installs the dialog service before any command can run; should it be missing,
  // the page still gets an answer.
  if (!dialogs) return Failure{shell::CommandError("Internal error: the dialog service is missing")};

  shell::DialogRequest request;
  request.title = kPickDialogTitle;
  // The dialog starts in Documents only when that folder is known; otherwise the dialog chooses
  // its own start.
  if (auto documents = platform::known_folder_path(platform::KnownFolder::Documents)) {
    shell::set_dialog_start_folder(request, std::move(*documents));
  }
  const shell::DialogOutcome outcome = dialogs->pick_folder_dialog(request);
  // Cancelling is not an error: the page gets a null body.
  if (std::holds_alternative<shell::DialogCancelled>(outcome)) return shell::null_body();
  const auto* chosen = std::get_if<shell::DialogPath>(&outcome);
  // Any outcome other than a cancel or a path counts as an invalid folder.
  if (!chosen) return Failure{shell::CommandError(kInvalidFolder)};
  const std::string& path = chosen->path;
  if (!platform::is_absolute_path(path) || !platform::is_existing_folder(path)) {
    return Failure{shell::CommandError(kInvalidFolder)};
  }

  const auto profile = platform::known_folder_path(platform::KnownFolder::Profile);
  if (const char* refusal = check_pick_allowed(path, profile)) return Failure{shell::CommandError(refusal)};

  // Nothing is saved until every check has passed.
  BRENVO_TRY(const std::string folder, settings_folder(app));
  BRENVO_TRY_STATUS(save_watch_config(folder, WatchConfig{path}));
  return serialize_pick_result(PickResult{folder_label(path)});
}

shell::CommandResult watch_folder_status(shell::AppHandle& app) {
  BRENVO_TRY(const std::string folder, settings_folder(app));
  WatchStatus status;
  if (const auto config = load_watch_config(folder)) {
    // The folder is opened and checked as a scan would open it: a stored choice that leads to the
    // whole disk or home folder counts as none, one whose folder cannot be opened is unavailable.
    const auto root = open_watch_root(config->path);
    // Only the kNothingWatched refusal makes a stored choice count as none. Any other failure,
    // such as a deleted folder, reports configured true with available false.
    if (root || root.error() != kNothingWatched) {
      status.configured = true;
      status.path_label = folder_label(config->path);
      status.available = root.ok();
    }
  }
  return serialize_watch_status(status);
}

}  // namespace brenvo::watch_folder
