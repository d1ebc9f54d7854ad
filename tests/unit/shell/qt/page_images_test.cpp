// Images pages send or name: PNG, JPEG and ICO decode to straight-alpha RGBA, in every colour
// type, weighed in the ledger from their headers before they are decoded; other formats, broken
// bytes, images over the size bounds and images over the web view's pixel cap are refused; an
// icon's copy of an image is weighed too; image files are read only inside the roots, as regular
// files under the byte cap, and never through a link, also while names are swapped under the read.

#include "shell/qt/page_api/page_images.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "name_swapper.h"
#include "qt_test_app.h"

namespace brenvo::shell::qt {
namespace {

namespace fs = std::filesystem;

class PageImagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensure_qt_application<QApplication>();
  }

  void SetUp() override {
    root_ = fs::temp_directory_path() / ("brenvo-page-images-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "home" / "Pictures");
    fs::create_directories(root_ / "elsewhere");
  }
  void TearDown() override { fs::remove_all(root_); }

  static std::vector<std::uint8_t> encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return {bytes.begin(), bytes.end()};
  }

  static QImage two_pixels() {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 50, 255));
    image.setPixel(1, 0, qRgba(10, 20, 30, 128));
    return image;
  }

  void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::vector<std::string> roots() const { return {(root_ / "home").string()}; }

  Result<page_api::PageImage> decode(const std::vector<std::uint8_t>& bytes) {
    return decode_page_image(bytes, ledger_, "main");
  }

  fs::path root_;
  page_api::ResourceLedger ledger_;
};

TEST_F(PageImagesTest, PngAndIcoDecodeToStraightRgbaAndJpegToItsSize) {
  for (const char* format : {"png", "ico"}) {
    auto image = decode(encoded(two_pixels(), format));
    ASSERT_TRUE(image) << format << ": " << image.error();
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(image->height, 1u);
    EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{200, 100, 50, 255, 10, 20, 30, 128})) << format;
  }
  QImage photo(40, 30, QImage::Format_RGB32);
  photo.fill(Qt::darkCyan);
  auto jpeg = decode(encoded(photo, "jpeg"));
  ASSERT_TRUE(jpeg) << jpeg.error();
  EXPECT_EQ(jpeg->rgba.size(), 40u * 30 * 4);
}

// Each colour type a decoder gives (32-bit ones straight into the pixels kept, the others from
// an image of the decoder's own) ends as the same straight RGBA; while the image lives, the ledger
// holds exactly its pixels, and nothing once it ends.
TEST_F(PageImagesTest, EveryColourTypeDecodesToRgbaWeighedAsItsPixels) {
  QImage colour(3, 2, QImage::Format_ARGB32);
  colour.fill(qRgba(200, 100, 50, 255));
  colour.setPixel(1, 1, qRgba(10, 20, 30, 128));
  struct Case {
    const char* name;
    QImage image;
    const char* format;
  } cases[] = {
      {"argb png", colour, "png"},
      {"rgb png", colour.convertToFormat(QImage::Format_RGB32), "png"},
      {"grey png", colour.convertToFormat(QImage::Format_Grayscale8), "png"},
      {"palette png", colour.convertToFormat(QImage::Format_Indexed8), "png"},
      {"16-bit png", colour.convertToFormat(QImage::Format_RGBA64), "png"},
      {"ico", colour, "ico"},
      {"jpeg", colour.convertToFormat(QImage::Format_RGB32), "jpeg"},
      {"grey jpeg", colour.convertToFormat(QImage::Format_Grayscale8), "jpeg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = decode(encoded(c.image, c.format));
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, 3u);
    ASSERT_EQ(image->height, 2u);
    ASSERT_EQ(image->rgba.size(), 3u * 2 * 4);
    EXPECT_EQ(image->weight.bytes(), image->rgba.size());
    EXPECT_EQ(ledger_.bytes("main", page_api::kImageCap.what), image->rgba.size());
    EXPECT_EQ(ledger_.count("main", page_api::kImageCap.what), 1u);
    if (std::string_view(c.format) != "jpeg") {  // lossless: the very pixels
      const QImage expected = c.image.convertToFormat(QImage::Format_RGBA8888);
      for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(std::memcmp(image->rgba.data() + 12 * y, expected.constScanLine(y), 12), 0) << "row " << y;
      }
    }
    image = Result<page_api::PageImage>(fail("ended"));
    EXPECT_EQ(ledger_.bytes("main", page_api::kImageCap.what), 0u);
    EXPECT_EQ(ledger_.count("main", page_api::kImageCap.what), 0u);
  }
}

// Over the web view's cap nothing is decoded, whatever the bytes; an ICO file is weighed by the
// larger of its directory's size and its image's own, so a directory that claims a small icon
// takes no more than was weighed.
TEST_F(PageImagesTest, DecodesOverThePixelCapAreRefusedBeforeTheyStart) {
  const std::vector<std::uint8_t> png = encoded(two_pixels(), "png");
  auto held = ledger_.join("main", page_api::kImageCap, 0, page_api::kImageCap.bytes - 7);
  ASSERT_TRUE(held);
  auto refused = decode(png);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "A page's images may take at most 256 MiB together; close some first");
  EXPECT_TRUE(decode_page_image(png, ledger_, "oauth"));  // another web view's cap
  held = Result<page_api::LedgerShare>(fail("ended"));
  EXPECT_TRUE(decode(png));

  // An ICO file whose directory says 16 x 16 and which holds a PNG of 300 x 200.
  QImage large(300, 200, QImage::Format_ARGB32);
  large.fill(Qt::green);
  const std::vector<std::uint8_t> inner = encoded(large, "png");
  std::vector<std::uint8_t> ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
  for (std::uint32_t value : {static_cast<std::uint32_t>(inner.size()), 22u}) {
    for (int shift = 0; shift < 32; shift += 8) ico.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  ico.insert(ico.end(), inner.begin(), inner.end());
  held = ledger_.join("main", page_api::kImageCap, 0, page_api::kImageCap.bytes - 16 * 16 * 4 * 2);
  EXPECT_EQ(decode(ico).error(), "A page's images may take at most 256 MiB together; close some first");
  held = Result<page_api::LedgerShare>(fail("ended"));
  auto image = decode(ico);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 300u);
  EXPECT_EQ(image->weight.bytes(), 300u * 200 * 4);
}

// The icon's own copy of the pixels counts against the pixel cap while the icon is kept.
TEST_F(PageImagesTest, AnIconsCopyOfTheImageIsWeighed) {
  auto image = decode(encoded(two_pixels(), "png"));
  ASSERT_TRUE(image);
  auto icon = page_icon(*image, ledger_, "main");
  ASSERT_TRUE(icon) << icon.error();
  EXPECT_FALSE(icon->icon.isNull());
  EXPECT_EQ(ledger_.bytes("main", page_api::kImageCap.what), 16u);
  EXPECT_EQ(ledger_.count("main", page_api::kImageCap.what), 1u);  // an icon is no image of the page
  auto held = ledger_.join("main", page_api::kImageCap, 0, page_api::kImageCap.bytes - 16 - 7);
  ASSERT_TRUE(held);
  EXPECT_EQ(page_icon(*image, ledger_, "main").error(),
            "A page's images may take at most 256 MiB together; close some first");
  icon = Result<PageIcon>(fail("ended"));
  EXPECT_TRUE(page_icon(*image, ledger_, "main"));
}

TEST_F(PageImagesTest, OtherFormatsBrokenBytesAndOversizedImagesAreRefused) {
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><image href="file:///etc/passwd"/></svg>)";
  const std::vector<std::uint8_t> svg_bytes(svg.begin(), svg.end());
  EXPECT_EQ(decode(svg_bytes).error(), "The bytes are not a PNG, JPEG or ICO image");
  EXPECT_FALSE(decode(encoded(two_pixels(), "bmp")));
  EXPECT_FALSE(decode({}));
  std::vector<std::uint8_t> cut = encoded(two_pixels(), "png");
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(decode(cut));
  QImage wide(5000, 1, QImage::Format_ARGB32);
  wide.fill(Qt::red);
  auto refused = decode(encoded(wide, "png"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "The image of 5000 x 1 pixels is too large: at most 4096 pixels a side");
}

TEST_F(PageImagesTest, FilesAreReadOnlyInsideTheRootsAsRegularFilesUnderTheCap) {
  const fs::path inside = root_ / "home" / "Pictures" / "logo.png";
  write(inside, encoded(two_pixels(), "png"));
  auto bytes = read_page_image_file(inside.string(), roots());
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_TRUE(decode(*bytes));

  const fs::path outside = root_ / "elsewhere" / "logo.png";
  write(outside, encoded(two_pixels(), "png"));
  EXPECT_FALSE(read_page_image_file(outside.string(), roots()));
  // A pipe is never opened for reading (it could stall the reader).
  const fs::path pipe = root_ / "home" / "pipe.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(read_page_image_file(pipe.string(), roots()).error(), "The image path is not a regular file");
  const fs::path huge = root_ / "home" / "huge.png";
  { std::ofstream touch(huge); }
  fs::resize_file(huge, page_api::kMaxEncodedImageBytes + 1);
  EXPECT_FALSE(read_page_image_file(huge.string(), roots()));
  EXPECT_FALSE(read_page_image_file("Pictures/logo.png", roots()));
  EXPECT_FALSE(read_page_image_file((root_ / "home" / "missing.png").string(), roots()));
}

// Below a root no link is followed, wherever it leads.
TEST_F(PageImagesTest, LinksBelowTheRootAreNotFollowed) {
  const fs::path inside = root_ / "home" / "Pictures" / "logo.png";
  write(inside, encoded(two_pixels(), "png"));
  write(root_ / "elsewhere" / "logo.png", encoded(two_pixels(), "png"));
  fs::create_symlink(root_ / "elsewhere" / "logo.png", root_ / "home" / "out.png");
  fs::create_symlink(inside, root_ / "home" / "in.png");
  fs::create_symlink(root_ / "elsewhere", root_ / "home" / "out");
  fs::create_symlink(root_ / "home" / "Pictures", root_ / "home" / "pics");
  fs::create_symlink(root_ / "home", root_ / "home-link");
  const std::string through_link = "The image path holds a link or a part that is no folder; links are not followed";
  const std::vector<std::string> home = roots();
  const std::vector<std::string> linked_home = {(root_ / "home-link").string()};
  struct Case {
    fs::path path;
    const std::vector<std::string>* roots;
    std::string error;  // empty: read
  } cases[] = {
      {root_ / "home" / "out.png", &home, through_link},
      {root_ / "home" / "in.png", &home, through_link},  // also a link that stays inside
      {root_ / "home" / "out" / "logo.png", &home, through_link},
      {root_ / "home" / "pics" / "logo.png", &home, through_link},
      {inside / "x.png", &home, through_link},
      {root_ / "home" / "Pictures" / ".." / "Pictures" / "logo.png", &home,
       "Images are read only from .png, .jpg, .jpeg or .ico files in the user's home folder or the program's "
       "resources, outside hidden folders"},
      // A root that is itself a link: read below it as it is set and where it really lies.
      {root_ / "home-link" / "Pictures" / "logo.png", &linked_home, ""},
      {inside, &linked_home, ""},
  };
  for (const Case& c : cases) {
    auto bytes = read_page_image_file(c.path.string(), *c.roots);
    EXPECT_EQ(bytes ? "" : bytes.error(), c.error) << c.path;
  }
}

// A folder on the way swapped for a link while the reads run: the image that lies only outside
// the home folder never comes back.
TEST_F(PageImagesTest, AFolderSwappedForALinkDuringTheReadIsNotFollowed) {
  QImage other(3, 1, QImage::Format_ARGB32);
  other.fill(Qt::blue);
  const std::vector<std::uint8_t> inside = encoded(two_pixels(), "png");
  const std::vector<std::uint8_t> outside = encoded(other, "png");
  write(root_ / "home" / "Pictures" / "logo.png", inside);
  write(root_ / "elsewhere" / "logo.png", outside);
  fs::create_symlink(root_ / "elsewhere", root_ / "home" / "swap");
  const std::string path = (root_ / "home" / "Pictures" / "logo.png").string();
  int read_inside = 0, read_outside = 0, refused = 0;
  {
    testing::NameSwapper swapper((root_ / "home" / "Pictures").string(), (root_ / "home" / "swap").string());
    ASSERT_TRUE(swapper.ran());
    for (int i = 0; i < 3000; ++i) {
      auto bytes = read_page_image_file(path, roots());
      if (!bytes) {
        ++refused;
      } else {
        ++(*bytes == outside ? read_outside : read_inside);
        EXPECT_TRUE(*bytes == outside || *bytes == inside);
      }
    }
  }
  EXPECT_EQ(read_outside, 0) << read_inside << " read inside, " << refused << " refused";
}

}  // namespace
}  // namespace brenvo::shell::qt
