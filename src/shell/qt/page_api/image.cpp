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
#include "shell/runtime.h"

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

// Base64 of the pixels, the largest answer a page can ask for: weighed under kAnswerCap from when
// it is asked until its last slice has left for the page (or it is dropped), so that answers
// asked at once never take more than the cap together; over it the call is refused before any
// text is made.
void on_rgba(QtApp& app, CommandCall& call) {
  const page_api::ResourceOwner owner = resource_owner(app, call);
  auto image = owned_image(app, call, owner, "rgba");
  if (!image) return answer_invoke(call, Failure{std::move(image).error()});
  const std::size_t body_bytes = formats::base64_encoded_size((*image)->rgba.size()) + 2;
  auto weight = ledger(app).join(owner.webview, page_api::kAnswerCap, 0, body_bytes);
  if (!weight) return answer_invoke(call, fail_command(std::move(weight).error()));
  auto held = std::make_shared<const page_api::LedgerShare>(std::move(weight).value());
  auto owned = std::make_shared<CommandCall>(std::move(call));
  spawn_task([owned, pixels = std::move(image).value(), held = std::move(held)]() mutable {
    Answer answer{true, formats::base64_json_string(pixels->rgba), std::move(held)};
    pixels.reset();
    owned->responder.respond(std::move(answer));
  });
}

// Decoding up to 64 MiB of pixels is work for a worker, not the GUI thread; who asks is known here.
template <CommandResult (*Body)(QtApp&, CommandCall&, const page_api::ResourceOwner&)>
void on_image_task(QtApp& app, CommandCall& call) {
  page_api::ResourceOwner owner = resource_owner(app, call);
  spawn_command_task(std::move(call), [&app, owner = std::move(owner)](CommandCall& call) {
    return Body(app, call, owner);
  });
}

constexpr PageCommand kCommands[] = {
    {"plugin:image|new", "new", on_image_task<new_image>},
    {"plugin:image|from_bytes", "fromBytes", on_image_task<from_bytes>},
    {"plugin:image|from_path", "fromPath", on_image_task<from_path>},
    {"plugin:image|rgba", "rgba", on_rgba},
    {"plugin:image|size", "size", on_image_task<size>},
};

}  // namespace

const PageNamespace& image_page_api() {
  static constexpr PageNamespace kNamespace{"image", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
