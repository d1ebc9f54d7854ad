#include "context/assets.h"

#include <gtest/gtest.h>

#include "context/window_icon.h"

namespace brenvo::context {
namespace {

constexpr std::string_view kExpectedStubPage =
    "<!DOCTYPE html>\r\n"
    "<html>\r\n"
    "<head>\r\n"
    "<meta charset=\"utf-8\">\r\n"
    "<style>\r\n"
    "body { background: #0e1013; margin: 0; display: flex; align-items: center; justify-content: center; "
    "height: 100vh; }\r\n"
    ".loader { color: #6b6862; font-family: 'IBM Plex Mono', monospace; font-size: 12px; letter-spacing: "
    "0.5px; }\r\n"
    "</style>\r\n"
    "</head>\r\n"
    "<body><div class=\"loader\">Loading...</div></body>\r\n"
    "</html>\r\n";

TEST(AssetTableTest, ServesTheStubPageAndNothingElse) {
  const AssetTable table;
  const auto page = table.get("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(*page, kExpectedStubPage);
  EXPECT_EQ(page->size(), 373u);
  // Decompressed at every lookup: a second lookup gives the same bytes.
  EXPECT_EQ(table.get("/index.html"), page);

  for (std::string_view other :
       {"/", "", "index.html", "/index.htm", "/INDEX.HTML", "/index.html/", "//index.html"})
    EXPECT_FALSE(table.get(other).has_value()) << other;
}

TEST(AssetTableTest, StoresOnlyTheCompressedBytes) {
  const AssetTable table;
  const auto entries = table.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "/index.html");
  EXPECT_LT(entries[0].second.size(), kExpectedStubPage.size());
  EXPECT_EQ(entries[0].second.find("Loading..."), std::string_view::npos);
  EXPECT_TRUE(table.csp_hashes("/index.html").empty());
}

TEST(AssetTableTest, ACorruptEntryGivesNothing) {
  const AssetTable good;
  const std::string_view compressed = good.entries()[0].second;
  const std::string truncated(compressed.substr(0, compressed.size() / 2));
  const std::string garbage(40, '\x7f');
  const EmbeddedAsset assets[] = {
      {"/truncated.html", truncated, 373},
      {"/garbage.html", garbage, 373},
      {"/wrong-size.html", compressed, 100},
  };
  const AssetTable table{assets};
  for (const EmbeddedAsset& asset : assets) EXPECT_FALSE(table.get(asset.path).has_value()) << asset.path;
}

TEST(WindowIconTest, IsADarkRoundedSquareWithACopperMark) {
  ASSERT_EQ(DEFAULT_WINDOW_ICON.size(), 1024u);
  auto pixel = [](int x, int y) {
    const std::size_t at = static_cast<std::size_t>((y * 16 + x) * 4);
    return std::array<int, 4>{DEFAULT_WINDOW_ICON[at], DEFAULT_WINDOW_ICON[at + 1],
                              DEFAULT_WINDOW_ICON[at + 2], DEFAULT_WINDOW_ICON[at + 3]};
  };
  // Body: the dark colour, opaque.
  EXPECT_EQ(pixel(3, 14), (std::array<int, 4>{0x0e, 0x10, 0x13, 255}));
  EXPECT_EQ(pixel(14, 8), (std::array<int, 4>{0x0e, 0x10, 0x13, 255}));
  // Soft corners: the outermost corner pixel is fully transparent, its neighbour partly.
  for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}}) EXPECT_EQ(pixel(x, y)[3], 0);
  const int edge = pixel(1, 0)[3];
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);
  // The mark sits at the top centre in the light copper, the stem below it in the darker one.
  EXPECT_EQ(pixel(7, 4), (std::array<int, 4>{0xc8, 0x84, 0x49, 255}));
  EXPECT_EQ(pixel(8, 5), (std::array<int, 4>{0xc8, 0x84, 0x49, 255}));
  const auto stem = pixel(7, 10);
  EXPECT_GT(stem[0], 0x60);
  EXPECT_EQ(stem[3], 255);
  // Nothing copper at the bottom.
  EXPECT_EQ(pixel(7, 14), (std::array<int, 4>{0x0e, 0x10, 0x13, 255}));
}

TEST(WindowIconTest, LargerSizesDrawTheSameDesign) {
  const std::vector<std::uint8_t> sixteen = draw_window_icon(16);
  EXPECT_TRUE(std::equal(sixteen.begin(), sixteen.end(), DEFAULT_WINDOW_ICON.begin(), DEFAULT_WINDOW_ICON.end()));
  for (std::size_t size : {22u, 48u, 512u}) {
    const std::vector<std::uint8_t> icon = draw_window_icon(size);
    ASSERT_EQ(icon.size(), size * size * 4);
    auto alpha = [&](std::size_t x, std::size_t y) { return icon[(y * size + x) * 4 + 3]; };
    auto red = [&](std::size_t x, std::size_t y) { return icon[(y * size + x) * 4]; };
    EXPECT_EQ(alpha(0, 0), 0) << size;                                // a transparent corner
    EXPECT_EQ(alpha(size / 2, size - 2), 255) << size;                // an opaque body
    EXPECT_EQ(red(size / 2, size * 5 / 16), 0xc8) << size;            // the mark's centre
    EXPECT_EQ(red(size * 3 / 16, size * 14 / 16), 0x0e) << size;      // dark below
  }
}

}  // namespace
}  // namespace brenvo::context
