// plugin:image|… : images a page makes from pixels, from encoded bytes or from an image file.

#include <string_view>

#include "formats/base64.h"
#include "shell/command_frame.h"
#include "shell/page_api/directories.h"
#include "shell/page_api/object_args.h"
#include "shell/qt/page_api/page_images.h"
#include "shell/qt/page_api/page_objects.h"
#include "shell/qt/app/qt_app.h"

namespace brenvo::shell::qt {
namespace {

using nlohmann::json;
using page_api::PageImage;

const json& args_of(const CommandCall& call) {
  static const json kNoArgs = json::object();
  const auto* args = std::get_if<json>(&call.args);
  return args ? *args : kNoArgs;
}

// The image's pixels count against the page's cap; a document that went while the image was
// decoded is refused by the table.
CommandResult keep_image(QtApp& app, const page_api::ResourceOwner& owner, PageImage image) {
  const std::uint64_t bytes = image.rgba.size();
  auto rid = app.page_resources().add(owner, std::string(page_api::kImageKind),
                                      std::make_shared<PageImage>(std::move(image)), page_api::kImageCap, bytes);
  if (!rid) return fail_command(rid.error());
  // The web view may have gone while the image was decoded, after its resources were dropped:
  // then nobody would ever close this one.
  (void)app.gui()->post([&app, owner, rid = *rid] {
    if (!app.window_widget(owner.webview)) (void)app.page_resources().close(owner, rid);
  });
  return to_json_text(*rid);
}

Result<std::shared_ptr<PageImage>, CommandError> owned_image(QtApp& app, const CommandCall& call,
                                                             const page_api::ResourceOwner& owner,
                                                             std::string_view command) {
  BRENVO_TRY(const page_api::ResourceId rid, page_api::rid_arg(args_of(call), command));
  auto image = app.page_resources().get_owned<PageImage>(owner, rid, page_api::kImageKind);
  if (!image) return fail_command(image.error());
  return std::move(image).value();
}

// The folders from_path may read below: the user's home folder and the program's resources.
std::vector<std::string> image_roots(QtApp& app) {
  const auto folders = page_api::desktop_folders_of_this_process(app.context().config.identifier);
  std::vector<std::string> roots;
  for (std::string_view name : {"home", "resources"}) {
    if (auto folder = page_api::resolve_named_directory(folders, name, std::nullopt)) roots.push_back(*folder);
  }
  return roots;
}

CommandResult image_command(QtApp& app, CommandCall& call, const page_api::ResourceOwner& owner) {
  const std::string_view command = std::string_view(call.name).substr(std::string_view("plugin:image|").size());
  const json& args = args_of(call);
  if (command == "new") {
    BRENVO_TRY(PageImage image, page_api::image_from_new_args(args));
    return keep_image(app, owner, std::move(image));
  }
  if (command == "from_bytes") {
    BRENVO_TRY(const std::vector<std::uint8_t> bytes,
               page_api::bytes_arg(args, command, "bytes", page_api::kMaxEncodedImageBytes));
    auto image = decode_page_image(bytes);
    if (!image) return fail_command(image.error());
    return keep_image(app, owner, std::move(*image));
  }
  if (command == "from_path") {
    BRENVO_TRY(const std::string path, page_api::text_arg(args, command, "path"));
    auto bytes = read_page_image_file(path, image_roots(app));
    if (!bytes) return fail_command(bytes.error());
    auto image = decode_page_image(*bytes);
    if (!image) return fail_command(image.error());
    return keep_image(app, owner, std::move(*image));
  }
  BRENVO_TRY(const std::shared_ptr<PageImage> image, owned_image(app, call, owner, command));
  if (command == "size") return to_json_text(page_api::image_size_json(*image));
  if (command == "rgba") return to_json_text(formats::base64_encode(image->rgba));  // Base64 of the pixels
  return fail_command("Command plugin:image|" + std::string(command) + " is not available in this shell");
}

}  // namespace

void run_image_command(QtApp& app, CommandCall& call) {
  // Decoding and Base64 of up to 64 MiB of pixels are work for a worker, not the GUI thread; who
  // asks is known here.
  page_api::ResourceOwner owner = resource_owner(app, call);
  spawn_command_task(std::move(call), [&app, owner = std::move(owner)](CommandCall& call) {
    return image_command(app, call, owner);
  });
}

}  // namespace brenvo::shell::qt
