/*
 * Decodes PNG bytes with libpng's simplified API into an Icon holding RGBA pixels. Any failure
 * returns libpng's own message.
 */
#include "main/png_image.h"

#include <cstring>

#include <png.h>

namespace brenvo {

Result<shell::Icon> decode_png_rgba(std::span<const std::uint8_t> bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    return fail(std::string("the tray image could not be decoded: ") + image.message);
  }
  image.format = PNG_FORMAT_RGBA;
  shell::Icon icon;
  icon.width = image.width;
  icon.height = image.height;
  // PNG_IMAGE_SIZE follows the RGBA format set above, giving width × height × 4 bytes; a 16×16
  // image needs 1024. The row stride of 0 asks for tightly packed rows.
  icon.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    return fail("the tray image could not be decoded: " + message);
  }
  return icon;
}

}  // namespace brenvo
