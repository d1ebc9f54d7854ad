// plugin:image|… : images a page makes from pixels, from encoded bytes or from an image file.

#include <string_view>

#include "formats/base64.h"
#include "shell/command_frame.h"
#include "shell/page_api/directories.h"
#include "shell/page_api/object_args.h"
#include "shell/qt/app/qt_app.h"
#include "shell/qt/page_api/page_commands.h"
#include "shell/qt/page_api/page_images.h"
#include "shell/qt/page_api/page_objects.h"

namespace brenvo::shell::qt {
namespace {

using page_api::PageImage;

page_api::ResourceLedger& ledger(QtApp& app) { return app.page_resources().ledger(); }

// The image already carries its weight in the ledger; a document that went while the image was
// decoded is refused by the table.
CommandResult keep_image(QtApp& app, const page_api::ResourceOwner& owner, PageImage image) {
  BRENVO_TRY(const page_api::ResourceId rid,
             app.page_resources().add(owner, std::string(page_api::kImageKind),
                                      std::make_shared<PageImage>(std::move(image)), page_api::kImageCap.what));
  // The web view may have gone while the image was decoded, after its resources were dropped:
  // then nobody would ever close this one.
  (void)app.gui()->post([&app, owner, rid] {
    if (!app.window_widget(owner.webview)) (void)app.page_resources().close(owner, rid);
  });
  return to_json_text(rid);
}

Result<std::shared_ptr<PageImage>, CommandError> owned_image(QtApp& app, const CommandCall& call,
                                                             const page_api::ResourceOwner& owner,
                                                             std::string_view command) {
  BRENVO_TRY(const page_api::ResourceId rid, page_api::rid_arg(call_args(call), command));
  BRENVO_TRY(std::shared_ptr<PageImage> image, app.page_resources().get_owned<PageImage>(owner, rid, page_api::kImageKind));
  return image;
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

// The pixels are weighed from the size asked for before they are read from the arguments.
CommandResult new_image(QtApp& app, CommandCall& call, const page_api::ResourceOwner& owner) {
  BRENVO_TRY(const page_api::ImageSize size, page_api::image_size_from_new_args(call_args(call)));
  BRENVO_TRY(page_api::LedgerShare weight, ledger(app).join(owner.webview, page_api::kImageCap, 1,
                                                            page_api::rgba_bytes(size.width, size.height)));
  BRENVO_TRY(PageImage image, page_api::image_from_new_args(call_args(call)));
  image.weight = std::move(weight);
  return keep_image(app, owner, std::move(image));
}

CommandResult from_bytes(QtApp& app, CommandCall& call, const page_api::ResourceOwner& owner) {
  BRENVO_TRY(const std::vector<std::uint8_t> bytes,
             page_api::bytes_arg(call_args(call), "from_bytes", "bytes", page_api::kMaxEncodedImageBytes));
  BRENVO_TRY(PageImage image, decode_page_image(bytes, ledger(app), owner.webview));
  return keep_image(app, owner, std::move(image));
}

CommandResult from_path(QtApp& app, CommandCall& call, const page_api::ResourceOwner& owner) {
  BRENVO_TRY(const std::string path, page_api::text_arg(call_args(call), "from_path", "path"));
  BRENVO_TRY(const std::vector<std::uint8_t> bytes, read_page_image_file(path, image_roots(app)));
  BRENVO_TRY(PageImage image, decode_page_image(bytes, ledger(app), owner.webview));
  return keep_image(app, owner, std::move(image));
}

CommandResult size(QtApp& app, CommandCall& call, const page_api::ResourceOwner& owner) {
  BRENVO_TRY(const std::shared_ptr<PageImage> image, owned_image(app, call, owner, "size"));
  return to_json_text(page_api::image_size_json(*image));
}

// Base64 of the pixels.
CommandResult rgba(QtApp& app, CommandCall& call, const page_api::ResourceOwner& owner) {
  BRENVO_TRY(const std::shared_ptr<PageImage> image, owned_image(app, call, owner, "rgba"));
  return to_json_text(formats::base64_encode(image->rgba));
}

// Decoding and Base64 of up to 64 MiB of pixels are work for a worker, not the GUI thread; who
// asks is known here.
template <CommandResult (*Body)(QtApp&, CommandCall&, const page_api::ResourceOwner&)>
void on_image_task(QtApp& app, CommandCall& call) {
  page_api::ResourceOwner owner = resource_owner(app, call);
  spawn_command_task(std::move(call), [&app, owner = std::move(owner)](CommandCall& call) {
    return Body(app, call, owner);
  });
}

constexpr Granted kYes = Granted::Yes;

constexpr PageCommand kCommands[] = {
    {"plugin:image|new", kYes, "new", on_image_task<new_image>},
    {"plugin:image|from_bytes", kYes, "fromBytes", on_image_task<from_bytes>},
    {"plugin:image|from_path", kYes, "fromPath", on_image_task<from_path>},
    {"plugin:image|rgba", kYes, "rgba", on_image_task<rgba>},
    {"plugin:image|size", kYes, "size", on_image_task<size>},
};

}  // namespace

const PageNamespace& image_page_api() {
  static constexpr PageNamespace kNamespace{"image", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
